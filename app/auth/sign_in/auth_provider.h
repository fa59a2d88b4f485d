#pragma once

#include "app/auth/sign_in/auth_model.h"
#include "toolkit/value.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::services::common {
class AudioService;
}

namespace lirva::app::services::http_service_base {
class HttpService;
}

namespace lirva::app::auth::sign_in {

class AuthStore;

// What the sign-in flows are built with. The store, the host's token calls
// (through the playback services, the one caller of "/music"), the music
// service's web API and the catalogue outlive the provider.
struct AuthProviderDeps {
    AuthStore *store = nullptr;
    services::common::AudioService *audio = nullptr;
    services::http_service_base::HttpService *web = nullptr;
    utils::Scheduler *scheduler = nullptr;
    utils::Logger *logger = nullptr;
    // Null before the catalogue is loaded: the provider cannot be made then.
    const l10n::CustomLocalization *texts = nullptr;
    // The developer token from the product backend; may throw.
    std::function<QCoro::Task<QString>()> developerToken;
    // Starts a forced refresh of the product account token (not awaited).
    std::function<void()> refreshAccountToken;
    // An analytics event, awaited where the flow waits for it.
    std::function<QCoro::Task<void>(QString name, toolkit::Value parameters)> logEvent;
    // The host's error report for the error analytics (not awaited).
    std::function<void(toolkit::Value report)> reportAuthError;
    // A sign-in succeeded: the authorisation state is told.
    std::function<void()> signedIn;
    // The configuration file names the test environment: the token is
    // polled every millisecond instead of every 100.
    bool testEnvironment = false;
};

// The music-service sign-in: the developer token from the product backend,
// the user token from the host (interactively, in up to three polling
// cycles, or silently at start-up), the user's storefront from the web API
// (a 403 asks the host for a fresh token once), the list of all storefronts
// and the subscription offer. Lives for the process on the UI loop; it does
// not guard against two sign-ins at once (the screens disable their
// controls while one runs).
class AuthProvider {
public:
    static constexpr auto kTag = "AuthProvider";
    static constexpr qint64 kWarmUpMs = 1111;
    static constexpr qint64 kPollMs = 100;
    static constexpr qint64 kTestPollMs = 1;
    static constexpr int kCycles = 3;
    static constexpr int kSilentPolls = 40;
    static constexpr int kRefreshPolls = 100;
    static constexpr qint64 kRefreshPollMs = 1000;
    static constexpr int kStorefrontTries = 3;

    // Throws utils::LocalizationNotInitialized without the catalogue.
    explicit AuthProvider(AuthProviderDeps deps);
    ~AuthProvider();
    AuthProvider(const AuthProvider &) = delete;
    AuthProvider &operator=(const AuthProvider &) = delete;

    // True once a user token and a storefront are kept; throws
    // AppleConnectException, AuthFailedException or the lookup's failure.
    [[nodiscard]] QCoro::Task<bool> authenticateAsync();
    // The start-up check: true when signed in; never throws.
    [[nodiscard]] QCoro::Task<bool> authenticateSilentlyAsync();
    // The developer token, or none when the backend gave none.
    [[nodiscard]] QCoro::Task<std::optional<QString>> getDeveloperTokenAsync();
    // Every storefront of the music service, or none.
    [[nodiscard]] QCoro::Task<std::optional<std::vector<StorefrontData>>>
    getStorefrontAllDataAsync();
    // Opens the music service's subscription offer; failures reach the caller.
    [[nodiscard]] QCoro::Task<void> startTrial();

    // Maps the host's error report of a failed authorisation to the error
    // the user sees; always throws an AppleConnectException.
    [[nodiscard]] QCoro::Task<void> authErrorAsync(toolkit::Value report);

    // The host's error code seen by the last silent check.
    [[nodiscard]] const std::optional<QString> &appleMusicErrorCode() const;
    // The host's error code of the most recent failed attempt, interactive
    // or silent ("7": the account has no subscription).
    [[nodiscard]] const std::optional<QString> &lastAppleMusicErrorCode() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::sign_in
