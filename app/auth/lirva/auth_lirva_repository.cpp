/*
 * Reads and writes the account token in one of two places, chosen on each call by whether a shared
 * identity was given. With one, the host holds the token and a session copy stands in after a
 * refused write; without one, the storage object is used and must not be null. Both coroutines own
 * a reference to the shared state, so they can outlive the repository.
 */
#include "app/auth/lirva/auth_lirva_repository.h"

#include "app/auth/lirva/macos_shared_identity.h"
#include "toolkit/method_call.h"
#include "utils/logger.h"

namespace lirva::app::auth::lirva {

namespace {

using RepositoryState = AuthLirvaRepository::State;

QCoro::Task<std::optional<QString>> lirvaRepositoryRead(std::shared_ptr<RepositoryState> state) {
    if (!state->sharedIdentity) {
        co_return co_await state->storage->readAsync(
            QString::fromLatin1(AuthLirvaRepository::kKey));
    }
    // The host's answer comes first and the session copy fills in for none: after a refused write
    // of "abc", a read that finds nothing at the host gives "abc". A channel error is passed on
    // without trying the copy.
    const std::optional<QString> held = co_await state->sharedIdentity->readToken();
    // A copy: the coroutine library moves from what co_return names.
    const std::optional<QString> token = held ? held : state->sessionToken;
    co_return token;
}

QCoro::Task<void> lirvaRepositoryWrite(std::shared_ptr<RepositoryState> state,
                                       std::optional<QString> token) {
    if (!state->sharedIdentity) {
        co_await state->storage->writeAsync(QString::fromLatin1(AuthLirvaRepository::kKey), token);
        co_return;
    }
    bool refused = false;
    try {
        co_await state->sharedIdentity->writeToken(token);
    } catch (const toolkit::PlatformException &error) {
        // Falling back makes sense just for a token that has to be kept. A failed removal is
        // rethrown, because the host may still hold the old token and the caller must not take it
        // for gone.
        if (error.code() != QStringLiteral("identity_keychain") || !token) {
            throw;
        }
        refused = true;
    }
    if (refused) {
        state->logger->w(QStringLiteral("the host keeps no account token; it is kept in memory "
                                        "until the app quits"),
                         QString::fromLatin1(AuthLirvaRepository::kTag));
        state->sessionToken = token;
    } else {
        // A successful write or removal drops the session copy; otherwise a later read could bring
        // back a token that was replaced or cleared.
        state->sessionToken.reset();
    }
}

} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStorage::readAsync(QString key) {
    // find() rather than operator[], which would insert an empty string and make a missing key
    // look like a stored value.
    const auto it = m_values.find(key);
    co_return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
}

QCoro::Task<void> MemorySecureStorage::writeAsync(QString key, std::optional<QString> value) {
    if (value) {
        m_values[key] = *value;
    } else {
        m_values.erase(key);
    }
    co_return;
}

AuthLirvaRepository::AuthLirvaRepository(std::shared_ptr<MacosSharedIdentity> sharedIdentity,
                                         std::shared_ptr<SecureStorage> storage,
                                         utils::Logger &logger)
    : m_state(std::make_shared<State>(
          State{std::move(sharedIdentity), std::move(storage), &logger, std::nullopt})) {}

QCoro::Task<std::optional<QString>> AuthLirvaRepository::getToken() {
    return lirvaRepositoryRead(m_state);
}

QCoro::Task<void> AuthLirvaRepository::setToken(std::optional<QString> token) {
    return lirvaRepositoryWrite(m_state, std::move(token));
}

} // namespace lirva::app::auth::lirva
