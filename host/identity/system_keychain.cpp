/*
 * Stores the identity record in the desktop's secret store or in a device file, and chooses
 * between them. Secret store calls become QtKeychain jobs, which runKeychainJob() turns into
 * blocking calls with a nested event loop and a time limit. ResilientKeychain looks at the session
 * bus on each read, add and update, then passes the call to one of the two stores; its read and
 * add may consult both. Failures leave as IdentityError with a status.
 */
#include "host/identity/system_keychain.h"

#include "host/identity/keychain_job.h"

#include "toolkit/value.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>

#include <qt6keychain/keychain.h>

namespace lirva::host::identity {

namespace {

Q_LOGGING_CATEGORY(lcIdentity, "lirva.host.identity")

constexpr auto kSecretServiceName = "org.freedesktop.secrets";

// A store that did not answer in time is an error of its own.
KeychainJobOutcome runSecretJob(QKeychain::Job *job, int timeoutMs) {
    std::optional<KeychainJobOutcome> outcome = runKeychainJob(job, timeoutMs);
    if (!outcome) {
        throw IdentityError::keychain(keychain_status::kTimedOut);
    }
    return std::move(*outcome);
}

} // namespace

std::optional<KeychainJobOutcome> runKeychainJob(QKeychain::Job *job, int timeoutMs) {
    // Shared with the job's finished handler, which may run after the wait
    // gave up.
    struct Shared {
        bool finished = false;
        KeychainJobOutcome outcome;
    };
    const auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    // The loop lives on this stack frame, so a job finishing after the time-out finds this pointer
    // null and skips quit().
    const QPointer<QEventLoop> waiting(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [shared, waiting](QKeychain::Job *done) {
        shared->finished = true;
        // Copied out here because the job deletes itself after finishing; the waiting code must
        // not touch it again.
        shared->outcome.error = done->error();
        if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done)) {
            shared->outcome.data = read->binaryData();
        }
        if (waiting) {
            waiting->quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    limit.start(timeoutMs);
    // A job may finish inside start(). Its quit() would then have hit a loop not yet running, and
    // exec() would sit out the whole time limit.
    if (!shared->finished) {
        loop.exec();
    }
    // The flag decides, not what ended the loop: the timer and the job both call quit().
    if (!shared->finished) {
        return std::nullopt;
    }
    return shared->outcome;
}

bool secretServiceOnSessionBus() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    const QString name = QString::fromLatin1(kSecretServiceName);
    if (bus.interface()->isServiceRegistered(name).value()) {
        return true;
    }
    // A store that is not running yet but that D-Bus can start on demand counts as present; a
    // failed query counts as none.
    const QDBusReply<QStringList> activatable =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(name);
}

std::optional<QByteArray> SecretServiceKeychain::read() {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QLatin1String(kAccount));
    const KeychainJobOutcome outcome = runSecretJob(job, m_timeoutMs);
    // A missing item is a normal answer, not a failure: IdentityStore::initialize() creates a
    // record only after seeing none.
    if (outcome.error == QKeychain::EntryNotFound) {
        return std::nullopt;
    }
    if (outcome.error != QKeychain::NoError) {
        throw IdentityError::keychain(outcome.error);
    }
    return outcome.data;
}

bool SecretServiceKeychain::add(const QByteArray &data) {
    // The store's worker is serial, so nothing in this process can slip in
    // between this read and the write.
    if (read().has_value()) {
        return false;
    }
    // Relies on the write job creating the item when it is missing, not just overwriting it.
    update(data);
    return true;
}

void SecretServiceKeychain::update(const QByteArray &data) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(QLatin1String(kAccount));
    job->setBinaryData(data);
    const KeychainJobOutcome outcome = runSecretJob(job, m_timeoutMs);
    if (outcome.error != QKeychain::NoError) {
        throw IdentityError::keychain(outcome.error);
    }
}

std::optional<QByteArray> DeviceFileKeychain::read() {
    QFile file(m_path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Must not be reported as "no item": the caller would then take this for a new device and
        // make a new device id.
        throw IdentityError::keychain(QKeychain::AccessDenied);
    }
    return file.readAll();
}

bool DeviceFileKeychain::add(const QByteArray &data) {
    if (read().has_value()) {
        return false;
    }
    write(data);
    return true;
}

void DeviceFileKeychain::update(const QByteArray &data) {
    if (!read().has_value()) {
        throw IdentityError::keychain(QKeychain::EntryNotFound);
    }
    write(data);
}

void DeviceFileKeychain::write(const QByteArray &data) {
    // Only the device id goes to disk.
    toolkit::Value record =
        toolkit::Value::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    // The parser is told not to throw, so broken JSON arrives here as a non-object and is refused
    // before the file is touched.
    if (!record.is_object()) {
        throw IdentityError::invalidRecord();
    }
    // For example {"deviceId":"a","token":"t","version":1} is written as
    // {"deviceId":"a","version":1}; without a token the erase does nothing.
    record.erase("token");
    const std::string onDisk = record.dump();

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failure
    // part-way leaves the previous record whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw IdentityError::keychain(QKeychain::AccessDenied);
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(onDisk.data(), static_cast<qint64>(onDisk.size()));
    // An error from the write above also surfaces here, as commit() fails after one.
    if (!file.commit()) {
        throw IdentityError::keychain(QKeychain::OtherError);
    }
}

bool ResilientKeychain::usePrimary() {
    // Remembered for keepsToken(), which must describe the store that the latest operation used.
    m_lastUsedPrimary = m_primaryExists();
    if (!m_lastUsedPrimary && !m_warnedNoStore) {
        m_warnedNoStore = true;
        qCWarning(lcIdentity) << "no secret store on the session bus; the device id is kept in a "
                                 "file and the account token is not kept";
    }
    return m_lastUsedPrimary;
}

std::optional<QByteArray> ResilientKeychain::read() {
    if (!usePrimary()) {
        return m_fallback->read();
    }
    if (auto stored = m_primary->read()) {
        return stored;
    }
    // A session without a secret store may have left the record in the file:
    // that record is this device's identity. Copy it over so both stores
    // agree; if the copy fails the file still answers, and the next call
    // tries again.
    auto fromFile = m_fallback->read();
    if (fromFile) {
        try {
            // The result is not needed: false only means that the secret store already has a
            // record.
            static_cast<void>(m_primary->add(*fromFile));
        } catch (const IdentityError &error) {
            qCWarning(lcIdentity) << "could not copy the device identity into the secret store:"
                                  << error.status();
        }
    }
    return fromFile;
}

bool ResilientKeychain::add(const QByteArray &data) {
    if (!usePrimary()) {
        return m_fallback->add(data);
    }
    // Without this check a new record would go into the secret store and hide the file's device
    // id. read() copies the file's record over, and false makes IdentityStore::initialize() read
    // again and find it.
    if (m_fallback->read().has_value()) {
        // The file's record comes first (see read()).
        static_cast<void>(read());
        return false;
    }
    return m_primary->add(data);
}

void ResilientKeychain::update(const QByteArray &data) {
    if (!usePrimary()) {
        m_fallback->update(data);
        return;
    }
    // The file keeps its older copy, which read() does not reach while the secret store holds a
    // record.
    m_primary->update(data);
}

// Does not look at the bus itself, so call it after a read, add or update. IdentityStore reads
// first each time; before any operation the flag starts as true.
bool ResilientKeychain::keepsToken() const {
    return m_lastUsedPrimary && m_primary->keepsToken();
}

} // namespace lirva::host::identity
