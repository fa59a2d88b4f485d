/*
 * Obtains the music user token and collects the outcome for the app. Each fetch clears the former
 * result, takes a new generation number and, if the usage description is present, may start a
 * chain: authorization where needed, capabilities, user token, storefront. The steps share
 * m_loginRes and m_userToken, so after a wait a step first confirms that the object exists and
 * that its generation is current. Failures are recorded in the same map as the tokens, and a
 * notification carries that map without the tokens.
 */
#include "host/music/token_flows.h"

#include "host/music/main_thread.h"
#include "host/platform/player_error.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace lirva::host::music {

namespace {

using platform::AuthorizationStatus;
using platform::CloudServiceReply;
using platform::PlayerError;

// Authorized and Other give an empty text; both callers handle those two before they ask for a
// name.
QString failureName(AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return QStringLiteral("MusicAuthorizationNotDetermined");
    case AuthorizationStatus::Denied:
        return QStringLiteral("SKCloudServiceAuthorizationStatusDenied");
    case AuthorizationStatus::Restricted:
        return QStringLiteral("SKCloudServiceAuthorizationStatusRestricted");
    case AuthorizationStatus::Authorized:
    case AuthorizationStatus::Other:
        break;
    }
    return {};
}

const QString &missingUsageDescription() {
    static const QString name = QStringLiteral("MissingNSAppleMusicUsageDescription");
    return name;
}

// The error made when the subscription lacks catalogue playback.
PlayerError missingCatalogPlayback() {
    return {QStringLiteral("SKErrorDomain"), 7,
            QStringLiteral("The operation couldn\u2019t be completed. (SKErrorDomain error 7.)")};
}

PlayerError completionTimedOut() {
    return {QString::fromLatin1(platform::error_domain::kMusicService), TokenFlows::kTimeoutCode,
            QStringLiteral("The music service did not answer in time.")};
}

// Sends one controller request and waits, on the main thread, for its
// completion: whichever thread the controller completes on, the reply is
// handed over through the main loop. Throws utils::TimeoutError when no
// completion came within the limit; a completion after that is dropped.
template <typename T>
QCoro::Task<CloudServiceReply<T>> replyOnMainThreadAsync(
    utils::Scheduler *scheduler,
    std::function<void(platform::CloudServiceController::Completion<T>)> request) {
    // Copies share one state, so the copy inside the callback stays valid when the controller
    // completes after the wait below has timed out.
    utils::SharedCompletion<CloudServiceReply<T>> reply;
    request([reply](CloudServiceReply<T> value) mutable {
        auto *app = QCoreApplication::instance();
        // Without an application object there is no main loop to post to, so the reply is
        // completed on the thread that delivered it.
        if (app == nullptr) {
            reply.complete(std::move(value));
            return;
        }
        // The queued connection matters even when the controller completes on the main thread: the
        // waiting flow then resumes from the event loop and not from inside the controller's
        // callback.
        QMetaObject::invokeMethod(
            app, [reply, value = std::move(value)]() mutable { reply.complete(std::move(value)); },
            Qt::QueuedConnection);
    });
    co_return co_await reply.waitAsync(scheduler, TokenFlows::kCompletionTimeoutMs);
}

} // namespace

TokenFlows::TokenFlows(platform::MusicAuthorization &authorization,
                       const platform::BundleInfo &bundleInfo, utils::Scheduler &scheduler,
                       std::function<void()> startPlayerObservation, QObject *parent)
    : QObject(parent)
    , m_authorization(authorization)
    , m_bundleInfo(bundleInfo)
    , m_scheduler(scheduler)
    , m_startPlayerObservation(std::move(startPlayerObservation)) {}

bool TokenFlows::hasUsageDescription() const {
    return m_bundleInfo.hasNonEmptyText(QString::fromLatin1(platform::kMusicUsageDescriptionKey));
}

// Starts the work and returns without waiting for it to end. Because m_userToken is cleared first,
// a token from an earlier call is not returned; the new one is stored later by
// capabilitiesAndTokenAsync.
std::optional<QString> TokenFlows::fetchUserToken(std::optional<QString> developerToken,
                                                  bool interactive, bool renewal) {
    m_userToken.reset();
    m_loginRes = toolkit::Value::object();
    // Flows of earlier calls carry a smaller number, so whatever they still try to record or post
    // is dropped.
    const quint64 generation = ++m_generation;

    if (!hasUsageDescription()) {
        recordFailureName(generation, missingUsageDescription());
        // A silent fetch leaves the reason in m_loginRes for whoever asks; an interactive one is
        // also told through the signal.
        if (interactive) {
            postLoginResult(generation);
        }
        return m_userToken;
    }
    // The flow receives its own Controller value, so a later fetch that replaces this member
    // doesn't change the controller of a flow under way.
    m_cloudController = m_authorization.createCloudServiceController();
    m_cloudCapabilities.reset();
    const auto status = m_authorization.status();
    if (interactive) {
        // Already authorised: straight to the capability request; else the
        // authorisation is asked for first.
        if (status == AuthorizationStatus::Authorized && !renewal) {
            utils::spawn(capabilitiesAndTokenAsync(generation, m_cloudController,
                                                   std::move(developerToken)));
        } else {
            // A renewal takes this path even when the status is Authorized, as it has to request
            // the renewal first.
            utils::spawn(authorizeThenRequestAsync(generation, m_cloudController,
                                                   std::move(developerToken), renewal));
        }
        // Observation starts alongside the flow and doesn't wait for the authorization's outcome.
        // The callback may be empty.
        if (m_startPlayerObservation) {
            m_startPlayerObservation();
        }
        return m_userToken;
    }
    // A silent fetch doesn't request authorization: it goes on when that is already granted and
    // otherwise records a name for the status. The renewal flag has no effect here.
    if (status == AuthorizationStatus::Authorized) {
        utils::spawn(
            capabilitiesAndTokenAsync(generation, m_cloudController, std::move(developerToken)));
    } else if (status == AuthorizationStatus::Other) {
        recordFailureName(generation, QStringLiteral("MusicAuthorizationUnknown"));
    } else {
        recordFailureName(generation, failureName(status));
    }
    return m_userToken;
}

QCoro::Task<void> TokenFlows::authorizeThenRequestAsync(quint64 generation, Controller controller,
                                                        std::optional<QString> developerToken,
                                                        bool renewal) {
    // Tested before isCurrent after the wait, since isCurrent is a member and needs a living
    // object.
    QPointer<TokenFlows> self(this);
    if (!hasUsageDescription()) {
        recordFailureName(generation, missingUsageDescription());
        postLoginResult(generation);
        co_return;
    }
    auto &authorization = m_authorization;
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    if (renewal) {
        status = co_await authorization.requestRenewalAsync();
    } else {
        status = co_await authorization.requestAsync();
    }
    MainThreadHop hop;
    co_await hop;
    if (!self || !isCurrent(generation)) {
        co_return;
    }
    if (status == AuthorizationStatus::Authorized) {
        co_await capabilitiesAndTokenAsync(generation, std::move(controller),
                                           std::move(developerToken));
    } else if (status == AuthorizationStatus::Other) {
        // The text differs from the "MusicAuthorizationUnknown" that a silent fetch records for
        // the same status, so code that compares these texts has to know both.
        recordFailureName(generation, QStringLiteral("status: other"));
    } else {
        recordFailureName(generation, failureName(status));
    }
}

QCoro::Task<void> TokenFlows::capabilitiesAndTokenAsync(quint64 generation, Controller controller,
                                                        std::optional<QString> developerToken) {
    QPointer<TokenFlows> self(this);
    if (!controller) {
        co_return;
    }
    if (!hasUsageDescription()) {
        recordFailureName(generation, missingUsageDescription());
        postLoginResult(generation);
        co_return;
    }
    // Taken before the first wait, so that the later requests don't read the member again.
    utils::Scheduler *scheduler = &m_scheduler;

    CloudServiceReply<quint64> capabilities;
    try {
        const std::function<void(platform::CloudServiceController::Completion<quint64>)> request =
            [controller](platform::CloudServiceController::Completion<quint64> done) {
                controller->requestCapabilities(std::move(done));
            };
        capabilities = co_await replyOnMainThreadAsync<quint64>(scheduler, request);
    } catch (const utils::TimeoutError &) {
        // A timeout is stored as the reply's error, so it takes the same path as a failure
        // reported by the controller.
        capabilities.error = completionTimedOut();
    }
    if (!self || !isCurrent(generation)) {
        co_return;
    }
    if (capabilities.error) {
        recordError(generation, *capabilities.error);
        co_return;
    }
    // A reply with neither error nor value counts as no capabilities and so fails the playback
    // test that follows.
    m_cloudCapabilities = capabilities.value.value_or(0);
    // Just this one bit decides; other capability bits may be set or clear.
    if ((*m_cloudCapabilities & platform::cloud_capability::kMusicCatalogPlayback) == 0) {
        recordError(generation, missingCatalogPlayback());
        co_return;
    }
    // Without a developer token the flow ends here with the capabilities stored, no error recorded
    // and nothing posted.
    if (!developerToken) {
        co_return;
    }

    // One copy serves both the request and "dev_token", so the stored pair belongs together.
    const QString issuedFor = *developerToken;
    CloudServiceReply<QString> token;
    try {
        const std::function<void(platform::CloudServiceController::Completion<QString>)> request =
            [controller, issuedFor](platform::CloudServiceController::Completion<QString> done) {
                controller->requestUserToken(issuedFor, std::move(done));
            };
        token = co_await replyOnMainThreadAsync<QString>(scheduler, request);
    } catch (const utils::TimeoutError &) {
        token.error = completionTimedOut();
    }
    if (!self || !isCurrent(generation)) {
        co_return;
    }
    if (token.error) {
        recordError(generation, *token.error);
        co_return;
    }
    if (!token.value) {
        co_return;
    }
    m_userToken = *token.value;
    m_loginRes["user_token"] = toolkit::toStdString(*token.value);
    m_loginRes["dev_token"] = toolkit::toStdString(issuedFor);
    // Posted before the storefront is asked for, so a slow or missing answer to that request
    // doesn't hold the login result back.
    postLoginResult(generation);

    CloudServiceReply<QString> storefront;
    try {
        const std::function<void(platform::CloudServiceController::Completion<QString>)> request =
            [controller](platform::CloudServiceController::Completion<QString> done) {
                controller->requestStorefrontCountryCode(std::move(done));
            };
        storefront = co_await replyOnMainThreadAsync<QString>(scheduler, request);
    } catch (const utils::TimeoutError &) {
        // The storefront is a nicety: without an answer nothing changes.
        co_return;
    }
    // An error or an empty reply leaves the former country code in place; fetchUserToken doesn't
    // clear it either.
    if (self && isCurrent(generation) && !storefront.error && storefront.value) {
        m_storefrontCountryCode = storefront.value;
    }
}

void TokenFlows::postLoginResult(quint64 generation) {
    if (!isCurrent(generation)) {
        return;
    }
    // Nobody needs the tokens from a notification: they are asked for
    // through "tryGetUserToken" and "getLoginRes".
    toolkit::Value result = m_loginRes;
    // Erased from a copy, so m_loginRes keeps both tokens. After a successful fetch they are its
    // two entries, and the posted map is then empty: success shows as the absence of "error".
    result.erase("user_token");
    result.erase("dev_token");
    emit loginResultPosted(result);
}

// Stores the name without posting; a caller that wants the app notified calls postLoginResult
// afterwards. recordError does both.
void TokenFlows::recordFailureName(quint64 generation, const QString &name) {
    if (!isCurrent(generation)) {
        return;
    }
    m_loginRes["error"] = toolkit::toStdString(name);
}

void TokenFlows::recordError(quint64 generation, const PlayerError &error) {
    if (!isCurrent(generation)) {
        return;
    }
    const std::string text = toolkit::toStdString(error.description());
    m_loginRes["error"] = text;
    m_loginRes["error.localizedDescription"] = text;
    // For the error of missingCatalogPlayback this text begins with Error Domain=SKErrorDomain
    // Code=7, followed by the description in quotes.
    m_loginRes["error.description"] = toolkit::toStdString(
        QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
            .arg(error.domain(), QString::number(error.code()), error.description()));
    m_loginRes["error.debugDescription"] = m_loginRes["error.description"];
    m_loginRes["error.code"] = error.code();
    // Posting comes last, so the notification carries the complete set of error entries.
    postLoginResult(generation);
}

} // namespace lirva::host::music
