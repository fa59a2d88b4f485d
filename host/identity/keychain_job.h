#pragma once

#include <QtCore/QByteArray>

#include <qt6keychain/keychain.h>

#include <optional>

namespace lirva::host::identity {

// What a finished keychain job left behind.
struct KeychainJobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    // What a read job read; empty for other jobs.
    QByteArray data;
};

// Runs a keychain job on the calling (worker) thread, waiting at most
// `timeoutMs`; none when the store did not answer by then. The job owns
// itself: it deletes itself once it has finished, also when that happens
// after a time-out, so a late answer never reaches a destroyed job or a
// finished wait.
[[nodiscard]] std::optional<KeychainJobOutcome> runKeychainJob(QKeychain::Job *job, int timeoutMs);

} // namespace lirva::host::identity
