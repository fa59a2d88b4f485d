#include "host/music/token_flows.h"

#include "host/music/main_thread.h"
#include "host/platform/player_error.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::host::music {

namespace {

QString failureName(platform::AuthorizationStatus status) {
    switch (status) {
    case platform::AuthorizationStatus::NotDetermined:
        return QStringLiteral("MusicAuthorizationNotDetermined");
    case platform::AuthorizationStatus::Denied:
        return QStringLiteral("SKCloudServiceAuthorizationStatusDenied");
    case platform::AuthorizationStatus::Restricted:
        return QStringLiteral("SKCloudServiceAuthorizationStatusRestricted");
    case platform::AuthorizationStatus::Authorized:
    case platform::AuthorizationStatus::Other:
        break;
    }
    return {};
}

} // namespace

TokenFlows::TokenFlows(platform::MusicAuthorization &authorization,
                       const platform::BundleInfo &bundleInfo,
                       std::function<void()> startPlayerObservation, QObject *parent)
    : QObject(parent)
    , m_authorization(authorization)
    , m_bundleInfo(bundleInfo)
    , m_startPlayerObservation(std::move(startPlayerObservation)) {}

void TokenFlows::startLater(std::function<void()> start) {
    // The flow runs on after the call has been answered.
    QMetaObject::invokeMethod(this, std::move(start), Qt::QueuedConnection);
}

bool TokenFlows::hasUsageDescription() const {
    return m_bundleInfo.hasNonEmptyText(QString::fromLatin1(platform::kMusicUsageDescriptionKey));
}

std::optional<QString> TokenFlows::fetchUserToken(std::optional<QString> developerToken,
                                                  bool interactive) {
    m_userToken.reset();
    m_loginRes = toolkit::Value::object();
    m_developerToken = std::move(developerToken);
    const quint64 generation = ++m_generation;

    if (!hasUsageDescription()) {
        recordFailureName(generation, QStringLiteral("MissingNSAppleMusicUsageDescription"));
        if (interactive) {
            emit loginResultPosted();
        }
        return m_userToken;
    }
    if (interactive) {
        startLater([this, generation]() { utils::spawn(interactiveFlowAsync(generation)); });
        if (m_startPlayerObservation) {
            m_startPlayerObservation();
        }
        return m_userToken;
    }
    const auto status = m_authorization.status();
    if (status == platform::AuthorizationStatus::Authorized) {
        startLater([this, generation]() { utils::spawn(capabilitiesAndTokenAsync(generation)); });
    } else if (status == platform::AuthorizationStatus::Other) {
        recordFailureName(generation, QStringLiteral("MusicAuthorizationUnknown"));
    } else {
        recordFailureName(generation, failureName(status));
    }
    return m_userToken;
}

QCoro::Task<void> TokenFlows::interactiveFlowAsync(quint64 generation) {
    QPointer<TokenFlows> self(this);
    if (m_authorization.status() != platform::AuthorizationStatus::Authorized) {
        auto &authorization = m_authorization;
        const auto status = co_await authorization.requestAsync();
        MainThreadHop hop;
        co_await hop;
        if (!self || !isCurrent(generation)) {
            co_return;
        }
        if (status == platform::AuthorizationStatus::Other) {
            recordFailureName(generation, QStringLiteral("status: other"));
            co_return;
        }
        if (status != platform::AuthorizationStatus::Authorized) {
            recordFailureName(generation, failureName(status));
            co_return;
        }
    }
    co_await capabilitiesAndTokenAsync(generation);
}

QCoro::Task<void> TokenFlows::capabilitiesAndTokenAsync(quint64 generation) {
    QPointer<TokenFlows> self(this);
    auto &authorization = m_authorization;
    MainThreadHop hop;
    bool canPlay = false;
    std::optional<platform::PlayerError> failure;
    try {
        canPlay = co_await authorization.canPlayCatalogContentAsync();
    } catch (const platform::PlayerError &error) {
        failure = error;
    }
    co_await hop;
    if (!self || !isCurrent(generation)) {
        co_return;
    }
    if (failure) {
        recordError(generation, failure->domain(), failure->code(), failure->description());
        co_return;
    }
    if (!canPlay) {
        recordError(
            generation, QStringLiteral("SKErrorDomain"), 7,
            QStringLiteral("The operation couldn\u2019t be completed. (SKErrorDomain error 7.)"));
        co_return;
    }
    if (!m_developerToken) {
        co_return;
    }
    const QString developerToken = *m_developerToken;
    QString token;
    try {
        token = co_await authorization.userTokenAsync(developerToken);
    } catch (const platform::PlayerError &error) {
        failure = error;
    }
    co_await hop;
    if (!self || !isCurrent(generation)) {
        co_return;
    }
    if (failure) {
        recordError(generation, failure->domain(), failure->code(), failure->description());
        co_return;
    }
    m_userToken = token;
    m_loginRes["user_token"] = toolkit::toStdString(token);
    m_loginRes["dev_token"] = toolkit::toStdString(developerToken);
    emit loginResultPosted();
}

void TokenFlows::recordFailureName(quint64 generation, const QString &name) {
    if (!isCurrent(generation)) {
        return;
    }
    m_loginRes["error"] = toolkit::toStdString(name);
}

void TokenFlows::recordError(quint64 generation, const QString &domain, int code,
                             const QString &description) {
    if (!isCurrent(generation)) {
        return;
    }
    const std::string text = toolkit::toStdString(description);
    m_loginRes["error"] = text;
    m_loginRes["error.localizedDescription"] = text;
    m_loginRes["error.description"] = toolkit::toStdString(
        QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain).arg(code).arg(description));
    m_loginRes["error.debugDescription"] = m_loginRes["error.description"];
    m_loginRes["error.code"] = code;
    emit loginResultPosted();
}

} // namespace lirva::host::music
