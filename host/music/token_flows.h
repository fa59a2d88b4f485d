#pragma once

#include "host/platform/bundle_info.h"
#include "host/platform/music_service.h"
#include "toolkit/value.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::music {

// The music-service user token: the flows that ask the service for it and
// the results the "/music" token methods answer. Every flow makes its own
// cloud-service controller, whose completions may come on any thread: they
// cross to the main thread before anything is written, a flow that a newer
// one replaced writes nothing, and a completion that does not come within
// kCompletionTimeoutMs ends the flow with a time-out error. Tokens are
// credentials: nothing here writes one to a log, and the posted result
// carries none.
class TokenFlows : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCompletionTimeoutMs = 60'000;
    // Code of the time-out error, in error_domain::kMusicService.
    static constexpr int kTimeoutCode = 2;

    // `startPlayerObservation` starts watching the player when it is not
    // watched yet (the interactive flow does so).
    TokenFlows(platform::MusicAuthorization &authorization, const platform::BundleInfo &bundleInfo,
               utils::Scheduler &scheduler, std::function<void()> startPlayerObservation,
               QObject *parent = nullptr);

    // Clears the last results, starts the flow, and returns the token as it
    // is right after the start (normally none: the flow runs on). A renewal
    // (the app's token was refused) asks the user again even when authorised.
    std::optional<QString> fetchUserToken(std::optional<QString> developerToken, bool interactive,
                                          bool renewal = false);

    [[nodiscard]] const std::optional<QString> &userToken() const { return m_userToken; }
    [[nodiscard]] const toolkit::Value &loginResult() const { return m_loginRes; }
    // The capability bits the current flow's controller reported.
    [[nodiscard]] std::optional<quint64> cloudCapabilities() const { return m_cloudCapabilities; }
    [[nodiscard]] const std::optional<QString> &storefrontCountryCode() const {
        return m_storefrontCountryCode;
    }

signals:
    // A flow stored its outcome: the login result without its tokens.
    void loginResultPosted(const toolkit::Value &result);

private:
    using Controller = std::shared_ptr<platform::CloudServiceController>;

    QCoro::Task<void> authorizeThenRequestAsync(quint64 generation, Controller controller,
                                                std::optional<QString> developerToken,
                                                bool renewal);
    QCoro::Task<void> capabilitiesAndTokenAsync(quint64 generation, Controller controller,
                                                std::optional<QString> developerToken);
    void postLoginResult(quint64 generation);
    void recordError(quint64 generation, const platform::PlayerError &error);
    void recordFailureName(quint64 generation, const QString &name);
    [[nodiscard]] bool hasUsageDescription() const;
    [[nodiscard]] bool isCurrent(quint64 generation) const { return generation == m_generation; }

    platform::MusicAuthorization &m_authorization;
    const platform::BundleInfo &m_bundleInfo;
    utils::Scheduler &m_scheduler;
    std::function<void()> m_startPlayerObservation;
    Controller m_cloudController;
    std::optional<QString> m_userToken;
    std::optional<quint64> m_cloudCapabilities;
    std::optional<QString> m_storefrontCountryCode;
    toolkit::Value m_loginRes = toolkit::Value::object();
    // A newer flow supersedes an older one: the older one's results are
    // dropped, so a token issued for an old developer token never
    // overwrites the newer outcome.
    quint64 m_generation = 0;
};

} // namespace lirva::host::music
