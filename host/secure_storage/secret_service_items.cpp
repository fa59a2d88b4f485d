#include "host/secure_storage/secret_items.h"

#include "host/identity/system_keychain.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace lirva::host::secure_storage {

namespace {

// What a finished job left behind; shared with its finished handler, which
// may run after the wait gave up.
struct SecretItemsOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;
};

// Runs one keychain job on the calling (worker) thread, at most `timeoutMs`;
// the job deletes itself once it is done, however late.
SecretItemsOutcome secretItemsRun(QKeychain::Job *job, int timeoutMs) {
    const auto outcome = std::make_shared<SecretItemsOutcome>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done)) {
            outcome->data = read->binaryData();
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
    if (!outcome->finished) {
        loop.exec();
    }
    if (!outcome->finished) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store did not answer");
    }
    return *outcome;
}

} // namespace

SecretServiceItems::SecretServiceItems(QString applicationId, bool storeAvailable)
    : m_service(std::move(applicationId) + QStringLiteral(".secrets"))
    , m_storeAvailable(storeAvailable) {}

bool SecretServiceItems::hasStore() {
    return m_storeAvailable && identity::secretServiceOnSessionBus();
}

std::optional<QByteArray> SecretServiceItems::read(const QString &key) {
    if (!hasStore()) {
        return std::nullopt;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const SecretItemsOutcome outcome = secretItemsRun(job, kTimeoutMs);
    if (outcome.error == QKeychain::EntryNotFound) {
        return std::nullopt;
    }
    if (outcome.error != QKeychain::NoError) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store refused a read");
    }
    return outcome.data;
}

void SecretServiceItems::write(const QString &key, const QByteArray &value) {
    if (!hasStore()) {
        throw SecretItemsError(SecretItemsError::Kind::unavailable, "no secret store");
    }
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(value);
    const SecretItemsOutcome outcome = secretItemsRun(job, kTimeoutMs);
    if (outcome.error == QKeychain::NoBackendAvailable) {
        throw SecretItemsError(SecretItemsError::Kind::unavailable, "no secret store");
    }
    if (outcome.error != QKeychain::NoError) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store refused a write");
    }
}

void SecretServiceItems::remove(const QString &key) {
    if (!hasStore()) {
        return;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const SecretItemsOutcome outcome = secretItemsRun(job, kTimeoutMs);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store refused a delete");
    }
}

} // namespace lirva::host::secure_storage
