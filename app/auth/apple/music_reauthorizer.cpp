/*
 * Resolves the provider and the sign-in through stored callbacks at each call, so either may be
 * registered later or be absent, then hands both to a coroutine that does not touch the object
 * again.
 */
#include "app/auth/apple/music_reauthorizer.h"

#include "app/auth/apple/auth_apple_provider.h"
#include "utils/logger.h"

namespace lirva::app::auth::apple {

namespace {

QCoro::Task<bool> appleReauthorize(std::shared_ptr<AuthAppleProvider> provider,
                                   std::shared_ptr<MusicSignIn> signIn, utils::Logger *logger) {
    // Runs before the sign-in check, so the cached token goes even when nobody can be asked.
    if (provider) {
        provider->clearDeveloperToken();
    }
    if (!signIn) {
        logger->w(QStringLiteral("no music-service sign-in to ask; re-authorisation skipped"),
                  QStringLiteral("AppleMusicReauthorizer"));
        co_return false;
    }
    co_return co_await signIn->authenticateAsync();
}

} // namespace

QCoro::Task<bool> AppleMusicReauthorizer::authenticateAsync() {
    return appleReauthorize(m_provider ? m_provider() : nullptr, m_signIn ? m_signIn() : nullptr,
                            m_logger);
}

void AppleMusicReauthorizer::notifyAuthSuccess() {
    if (const std::shared_ptr<MusicSignIn> signIn = m_signIn ? m_signIn() : nullptr) {
        signIn->notifyAuthSuccess();
    }
}

} // namespace lirva::app::auth::apple
