#include "host/identity/system_keychain.h"

#include "toolkit/value.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>

#include <qt6keychain/keychain.h>

namespace lirva::host::identity {

namespace {

Q_LOGGING_CATEGORY(lcIdentity, "lirva.host.identity")

// Runs a keychain job to the end on the calling (worker) thread.
void runJob(QKeychain::Job &job) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    limit.start(SecretServiceKeychain::kTimeoutMs);
    loop.exec();
    if (limit.isActive()) {
        return;
    }
    throw IdentityError::keychain(QKeychain::OtherError);
}

} // namespace

std::optional<QByteArray> SecretServiceKeychain::read() {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(QLatin1String(kAccount));
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound) {
        return std::nullopt;
    }
    if (job.error() != QKeychain::NoError) {
        throw IdentityError::keychain(job.error());
    }
    return job.binaryData();
}

bool SecretServiceKeychain::add(const QByteArray &data) {
    // The store's worker is serial, so nothing in this process can slip in
    // between this read and the write.
    if (read().has_value()) {
        return false;
    }
    update(data);
    return true;
}

void SecretServiceKeychain::update(const QByteArray &data) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(QLatin1String(kAccount));
    job.setBinaryData(data);
    runJob(job);
    if (job.error() != QKeychain::NoError) {
        throw IdentityError::keychain(job.error());
    }
}

std::optional<QByteArray> DeviceFileKeychain::read() {
    if (m_session) {
        return m_session;
    }
    QFile file(m_path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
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
    // Only the device id goes to disk; the token stays in this session.
    toolkit::Value record =
        toolkit::Value::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!record.is_object()) {
        throw IdentityError::invalidRecord();
    }
    record.erase("token");
    const std::string onDisk = record.dump();

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw IdentityError::keychain(QKeychain::AccessDenied);
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(onDisk.data(), static_cast<qint64>(onDisk.size()));
    if (!file.commit()) {
        throw IdentityError::keychain(QKeychain::OtherError);
    }
    m_session = data;
}

template <typename Fn>
auto ResilientKeychain::run(Fn fn) {
    if (m_usePrimary) {
        try {
            auto result = fn(*m_primary);
            m_probed = true;
            return result;
        } catch (const IdentityError &error) {
            const bool noStore = error.kind() == IdentityError::Kind::Keychain &&
                                 (error.status() == QKeychain::NoBackendAvailable ||
                                  error.status() == QKeychain::OtherError);
            if (m_probed || !noStore) {
                throw;
            }
            qCWarning(lcIdentity)
                << "no secret store available; the account token is kept for this session only";
            m_usePrimary = false;
        }
    }
    return fn(*m_fallback);
}

std::optional<QByteArray> ResilientKeychain::read() {
    return run([](IdentityKeychain &keychain) { return keychain.read(); });
}

bool ResilientKeychain::add(const QByteArray &data) {
    return run([&data](IdentityKeychain &keychain) { return keychain.add(data); });
}

void ResilientKeychain::update(const QByteArray &data) {
    run([&data](IdentityKeychain &keychain) {
        keychain.update(data);
        return true;
    });
}

} // namespace lirva::host::identity
