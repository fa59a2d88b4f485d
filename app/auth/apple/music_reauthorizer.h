#pragma once

#include "app/services/reporting/error_service.h"

#include <functional>
#include <memory>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::apple {

class AuthAppleProvider;

// The interactive music-service sign-in of the sign-in feature, which owns
// the authorisation state and registers this in the container.
class MusicSignIn {
public:
    virtual ~MusicSignIn() = default;
    // True when the user authorised the music service again.
    [[nodiscard]] virtual QCoro::Task<bool> authenticateAsync() = 0;
    virtual void notifyAuthSuccess() = 0;
};

// What the error service calls when the music service says the
// authorisation is gone (401, 403, "40015"): the developer token may be the
// one refused, so it is dropped first and fetched fresh for the sign-in and
// every request after it; then the user signs in again.
class AppleMusicReauthorizer final : public services::reporting::MusicReauthorizer {
public:
    AppleMusicReauthorizer(std::function<std::shared_ptr<AuthAppleProvider>()> provider,
                           std::function<std::shared_ptr<MusicSignIn>()> signIn,
                           utils::Logger &logger)
        : m_provider(std::move(provider)), m_signIn(std::move(signIn)), m_logger(&logger) {}

    // False without a sign-in feature to ask.
    QCoro::Task<bool> authenticateAsync() override;
    void notifyAuthSuccess() override;

private:
    std::function<std::shared_ptr<AuthAppleProvider>()> m_provider;
    std::function<std::shared_ptr<MusicSignIn>()> m_signIn;
    utils::Logger *m_logger;
};

} // namespace lirva::app::auth::apple
