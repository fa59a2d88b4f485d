/*
 * Reads, writes and deletes named secrets through QtKeychain jobs. Each operation first asks
 * hasStore(), then builds a job for the shared service name, runs it under a time limit through
 * secretItemsRun() and turns the job's error code into a result or a SecretItemsError. A missing
 * store is treated differently by operation: a read finds nothing, a delete has nothing to do, and
 * a write throws.
 */
#include "host/secure_storage/secret_items.h"

#include "host/identity/keychain_job.h"
#include "host/identity/system_keychain.h"

#include <qt6keychain/keychain.h>

namespace lirva::host::secure_storage {

namespace {

// A store that did not answer in time failed the call.
identity::KeychainJobOutcome secretItemsRun(QKeychain::Job *job, int timeoutMs) {
    // An empty outcome means the time limit passed, and becomes an exception here. Errors the job
    // itself reports are returned, because each caller judges them differently.
    std::optional<identity::KeychainJobOutcome> outcome = identity::runKeychainJob(job, timeoutMs);
    if (!outcome) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store did not answer");
    }
    return std::move(*outcome);
}

} // namespace

// The suffix is part of where entries live: an id "demo" stores under "demo.secrets". Changing it
// would leave entries written earlier out of reach.
SecretServiceItems::SecretServiceItems(QString applicationId, bool storeAvailable)
    : m_service(std::move(applicationId) + QStringLiteral(".secrets"))
    , m_storeAvailable(storeAvailable) {}

bool SecretServiceItems::hasStore() {
    return m_storeAvailable && identity::secretServiceOnSessionBus();
}

// No value means either that there is no store or that the key has no entry; the caller cannot
// tell these apart. Other errors throw.
std::optional<QByteArray> SecretServiceItems::read(const QString &key) {
    if (!hasStore()) {
        return std::nullopt;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const identity::KeychainJobOutcome outcome = secretItemsRun(job, kTimeoutMs);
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
    const identity::KeychainJobOutcome outcome = secretItemsRun(job, kTimeoutMs);
    // The backend can still turn out to be missing after hasStore() said yes, so this reports the
    // same kind as the check above.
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
    const identity::KeychainJobOutcome outcome = secretItemsRun(job, kTimeoutMs);
    // A missing entry counts as deleted, so removing the same key twice succeeds.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store refused a delete");
    }
}

} // namespace lirva::host::secure_storage
