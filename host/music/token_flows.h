#pragma once

#include "host/platform/bundle_info.h"
#include "host/platform/music_service.h"
#include "toolkit/value.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lirva::host::music {

// The music-service user token: the flows that ask the service for it and
// the results the "/music" token methods answer. Tokens are credentials:
// nothing here writes one to a log.
class TokenFlows : public QObject {
    Q_OBJECT
public:
    // `startPlayerObservation` starts watching the player when it is not
    // watched yet (the interactive flow does so).
    TokenFlows(platform::MusicAuthorization &authorization, const platform::BundleInfo &bundleInfo,
               std::function<void()> startPlayerObservation, QObject *parent = nullptr);

    // Clears the last results, starts the flow, and returns the token as it
    // is right after the start (normally none: the flow runs on).
    std::optional<QString> fetchUserToken(std::optional<QString> developerToken, bool interactive);

    [[nodiscard]] const std::optional<QString> &userToken() const { return m_userToken; }
    [[nodiscard]] const toolkit::Value &loginResult() const { return m_loginRes; }

signals:
    // A flow stored its outcome (the login result without any token).
    void loginResultPosted();

private:
    void startLater(std::function<void()> start);
    QCoro::Task<void> interactiveFlowAsync(quint64 generation);
    QCoro::Task<void> capabilitiesAndTokenAsync(quint64 generation);
    void recordError(quint64 generation, const QString &domain, int code,
                     const QString &description);
    void recordFailureName(quint64 generation, const QString &name);
    [[nodiscard]] bool hasUsageDescription() const;
    [[nodiscard]] bool isCurrent(quint64 generation) const { return generation == m_generation; }

    platform::MusicAuthorization &m_authorization;
    const platform::BundleInfo &m_bundleInfo;
    std::function<void()> m_startPlayerObservation;
    std::optional<QString> m_userToken;
    std::optional<QString> m_developerToken;
    toolkit::Value m_loginRes = toolkit::Value::object();
    // A newer flow supersedes an older one: the older one's results are
    // dropped, so a token issued for an old developer token never
    // overwrites the newer outcome.
    quint64 m_generation = 0;
};

} // namespace lirva::host::music
