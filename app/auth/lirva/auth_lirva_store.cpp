/*
 * Puts an optional memory copy in front of the repository. With a shared identity the copy is
 * bypassed on both reads and writes, so a token changed at the host is seen at the next read.
 */
#include "app/auth/lirva/auth_lirva_store.h"

#include "app/auth/lirva/auth_lirva_repository.h"

namespace lirva::app::auth::lirva {

namespace {

QCoro::Task<std::optional<QString>> lirvaStoreToken(std::shared_ptr<AuthLirvaStore::State> state) {
    if (state->repository->hasSharedIdentity()) {
        co_return co_await state->repository->getToken();
    }
    // An absent token is not remembered: while the repository answers none, further calls ask it
    // again.
    if (!state->token) {
        state->token = co_await state->repository->getToken();
    }
    // A copy: the coroutine library moves from what co_return names.
    const std::optional<QString> token = state->token;
    co_return token;
}

QCoro::Task<void> lirvaStoreSet(std::shared_ptr<AuthLirvaStore::State> state,
                                std::optional<QString> token) {
    // The repository goes first, so a write that throws leaves the memory copy unchanged. It gets
    // a copy of the token, which is moved from below.
    co_await state->repository->setToken(token);
    if (!state->repository->hasSharedIdentity()) {
        state->token = std::move(token);
    }
}

} // namespace

AuthLirvaStore::AuthLirvaStore(std::shared_ptr<AuthLirvaRepository> repository)
    : m_state(std::make_shared<State>(State{std::move(repository), std::nullopt})) {}

QCoro::Task<std::optional<QString>> AuthLirvaStore::token() {
    return lirvaStoreToken(m_state);
}

QCoro::Task<void> AuthLirvaStore::setToken(std::optional<QString> token) {
    return lirvaStoreSet(m_state, std::move(token));
}

QCoro::Task<void> AuthLirvaStore::clearToken() {
    return lirvaStoreSet(m_state, std::nullopt);
}

} // namespace lirva::app::auth::lirva
