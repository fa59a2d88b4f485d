/*
 * Obtains an Apple Music user token and storefront through the host's audio service and the web
 * API, interactively or silently, and keeps the result in the auth store. Both flows start the
 * account refresh, get a developer token, build a fresh AuthModel, poll the host for a user token,
 * look up the storefront with it and save. The interactive flow ends in true or an exception; the
 * silent one turns failures of its steps into false and a signed-out record. The coroutines share
 * one State and check at each use that the store is still there.
 */
#include "app/auth/sign_in/auth_provider.h"

#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/l10n/custom_localization.h"
#include "app/services/common/audio_service.h"
#include "app/services/http_service_base/http_service.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/transport_error.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"
#include "utils/stack_trace.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

namespace lirva::app::auth::sign_in {

// Shared by the provider and the coroutines it starts. Each flow takes the shared_ptr by value, so
// the state stays in place across a co_await even when the provider has been destroyed meanwhile.
struct AuthProvider::State {
    AuthProviderDeps deps;
    // The store as the flows reach it: gone once the container lets it go.
    QPointer<AuthStore> store;
    // The code left by the last silent check: cleared when one starts and copied from
    // lastAppleMusicErrorCode once its polling ends. Interactive attempts leave it alone.
    std::optional<QString> appleMusicErrorCode;
    // Written by authMapError and the silent polling, and cleared when an attempt of either kind
    // starts. None can also mean a report that carried no code.
    std::optional<QString> lastAppleMusicErrorCode;
    // The first interactive attempt of the process waits a moment before
    // its first request: the host may still be settling its own start.
    bool authWarmUpPending = true;
};

namespace {

using ProviderState = AuthProvider::State;
using services::http_service_base::MusicCredentials;

const QString kProviderTag = QString::fromLatin1(AuthProvider::kTag);
const QString kDenied = QStringLiteral("SKCloudServiceAuthorizationStatusDenied");
const QString kRestricted = QStringLiteral("SKCloudServiceAuthorizationStatusRestricted");

// The container lets the store go at quit while a flow may still wait on
// the host (the secret store's read is answered empty as the messenger
// goes): the flow then ends, keeping nothing, rather than writing through a
// store that is no more.
class AuthStoreGone : public std::runtime_error {
public:
    AuthStoreGone() : std::runtime_error("the sign-in store has gone") {}
};

// Gives the store for immediate use. Callers ask for it again after a co_await instead of keeping
// the reference, since the store can go while a flow is suspended; the throw then unwinds the flow
// before it writes.
AuthStore &authStore(const ProviderState &state) {
    if (state.store.isNull()) {
        throw AuthStoreGone();
    }
    return *state.store;
}

// The text form of a member of the host's report; none when missing or null.
std::optional<QString> authReportText(const toolkit::Value &report, const char *key) {
    if (!report.is_object()) {
        return std::nullopt;
    }
    const auto it = report.find(key);
    return it == report.end() ? std::nullopt : storefrontText(*it);
}

// A map with a non-null "error" member: the host reports a failure.
bool authIsErrorReport(const toolkit::Value &report) {
    if (!report.is_object() || report.empty()) {
        return false;
    }
    const auto it = report.find("error");
    return it != report.end() && !it->is_null();
}

// Rethrows the stored exception to find its type. An HttpsException gives the status of the
// transport error it wraps, a TransportError its own; with no wrapped transport error, or with
// another exception, there is none.
std::optional<int> authHttpStatus(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const services::network::HttpsException &failure) {
        if (const auto *transport = failure.underlinedClientError()) {
            return transport->statusCode();
        }
    } catch (const services::network::TransportError &failure) {
        return failure.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

bool authIsHttpsFailure(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const services::network::HttpsException &) {
        return true;
    } catch (const services::network::TransportError &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Missing tokens and storefronts become empty strings. With no browsing storefront the user's own
// id stands in: storeFront "de" and no selection give "de" for both.
MusicCredentials authCredentialsOf(const AuthModel &model) {
    MusicCredentials credentials;
    credentials.developerToken = model.developerToken.value_or(QString());
    credentials.userToken = model.userToken.value_or(QString());
    credentials.storeFront = model.storeFront ? model.storeFront->id : QString();
    credentials.selectedStoreFront =
        model.selectedStoreFront ? model.selectedStoreFront->id : credentials.storeFront;
    return credentials;
}

std::optional<QString> authNonEmpty(std::optional<QString> token) {
    return token && !token->isEmpty() ? token : std::nullopt;
}

// A fresh attempt's model: the developer token, the browsing storefront and
// the account id carried over; user token and storefront to be found.
AuthModel authFreshModel(const ProviderState &state, std::optional<QString> developerToken) {
    const AuthModel &current = authStore(state).current();
    AuthModel model;
    model.developerToken = std::move(developerToken);
    model.selectedStoreFront = current.selectedStoreFront;
    // Carrying the id over keeps the saved play queue filed under the same account when the user
    // signs in again without a sign-out.
    model.accountId = current.accountId;
    return model;
}

// The storefront found, and the browsing storefront when none was chosen;
// an account id for an account that had none.
void authCompleteModel(AuthModel &model, StorefrontData storefront) {
    model.storeFront = storefront;
    if (!model.selectedStoreFront) {
        model.selectedStoreFront = StorefrontData::fromJson(storefront.toJson());
    }
    if (!model.accountId) {
        model.accountId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
}

// Name and parameters are taken by value because the task may be spawned and outlive its caller.
// An empty hook makes this a no-op.
QCoro::Task<void> authLogEvent(std::shared_ptr<ProviderState> state, QString name,
                               toolkit::Value parameters) {
    if (state->deps.logEvent) {
        co_await state->deps.logEvent(std::move(name), std::move(parameters));
    }
}

// Treats an absent hook, an empty token and a std::exception alike: the result is none, and the
// caller decides whether to go on. The interactive flow does and hands the host no token; the
// silent flow stops.
QCoro::Task<std::optional<QString>> authDeveloperToken(std::shared_ptr<ProviderState> state) {
    state->deps.logger->i(QStringLiteral("getDeveloperTokenAsync"), kProviderTag);
    if (!state->deps.developerToken) {
        co_return std::nullopt;
    }
    std::exception_ptr failure;
    try {
        QString token = co_await state->deps.developerToken();
        co_return authNonEmpty(std::move(token));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    services::network::logCaughtFailure(
        *state->deps.logger, QStringLiteral("developer token unavailable"), failure, kProviderTag);
    co_return std::nullopt;
}

void authStartAccountRefresh(const ProviderState &state) {
    if (state.deps.refreshAccountToken) {
        state.deps.refreshAccountToken();
    }
}

// Picks the exception for a reported error and throws it. Denied and restricted are matched first,
// by the whole text; then codes "1" and "7" count when the text contains SKErrorDomain. What is
// left becomes code and text joined: "SKErrorDomain" with code "5" gives "5: SKErrorDomain".
[[noreturn]] void authThrowMapped(const ProviderState &state, const QString &error,
                                  const QString &code) {
    const l10n::CustomLocalization &texts = *state.deps.texts;
    if (error == kDenied) {
        throw AppleConnectException(AppleMusicConnectionIssue::permissionDenied,
                                    texts.skCloudServiceAuthorizationStatusDenied());
    }
    if (error == kRestricted) {
        throw AppleConnectException(AppleMusicConnectionIssue::restricted,
                                    texts.skCloudServiceAuthorizationStatusRestricted());
    }
    const bool storeKit = error.contains(QLatin1String("SKErrorDomain"));
    if (storeKit && code == QLatin1String("1")) {
        throw AppleConnectException(
            AppleMusicConnectionIssue::unknown,
            QStringLiteral("Error calling Apple Music Authorization.\r\n'") +
                texts.errorAuthCode1() + QStringLiteral("'\r\n") + texts.errorAuthCode1_music());
    }
    if (storeKit && code == QLatin1String("7")) {
        throw AppleConnectException(
            AppleMusicConnectionIssue::subscription,
            QStringLiteral("Error calling Apple Music Authorization.\r\n'") +
                texts.errorAuthCode7() + QStringLiteral("'\r\n") + texts.errorAuthAgain());
    }
    throw AppleConnectException(AppleMusicConnectionIssue::unknown,
                                code + QStringLiteral(": ") + error);
}

// Records a host report, then ends by throwing through authThrowMapped, so nothing after a
// co_await on it runs. Missing texts are replaced before the mapping: a report lacking both gives
// the message "null: null".
QCoro::Task<void> authMapError(std::shared_ptr<ProviderState> state, toolkit::Value report) {
    const std::optional<QString> error = authReportText(report, "error");
    const std::optional<QString> code = authReportText(report, "error.code");
    const std::optional<QString> description = authReportText(report, "error.description");
    const QString errorText = error.value_or(QStringLiteral("null"));
    const QString codeText = code.value_or(QStringLiteral("null"));
    // Stored before the logout and the throw, so that the code can be read when the exception
    // arrives. A missing code stays none here rather than the text "null".
    state->lastAppleMusicErrorCode = code;
    if (state->deps.reportAuthError) {
        state->deps.reportAuthError(report);
    }
    state->deps.logger->d(description.value_or(QStringLiteral("null")),
                          QStringLiteral("ErrorService"));
    if (error && error->contains(QLatin1String("SKErrorDomain")) &&
        codeText == QLatin1String("7")) {
        // The account has no subscription: a stored sign-in is no longer
        // good for playback.
        if (authStore(*state).current().isSignedIn()) {
            co_await authStore(*state).logoutAsync();
        }
    }
    authThrowMapped(*state, errorText, codeText);
}

// The user's storefront for `model`'s tokens: up to three tries; none when
// the answer holds none. 403 and 429 fail at once, as does an empty list.
QCoro::Task<std::optional<StorefrontData>>
authLookupStorefront(std::shared_ptr<ProviderState> state, AuthModel model) {
    state->deps.logger->i(QStringLiteral("_getStorefrontDataAsync"), kProviderTag);
    // Built from the model under trial, not from the store, so the new token is tried before
    // anything is saved.
    const MusicCredentials credentials = authCredentialsOf(model);
    for (int attempt = 0; attempt < AuthProvider::kStorefrontTries; ++attempt) {
        std::exception_ptr failure;
        std::optional<StorefrontAutogenerated> parsed;
        try {
            const std::optional<utils::Json> answer = co_await state->deps.web->getAppleHttpAsync(
                QStringLiteral("me/storefront"), true, 3, credentials);
            if (!answer || !answer->is_object() || !answer->contains("data")) {
                co_return std::nullopt;
            }
            parsed = StorefrontAutogenerated::fromJson(*answer);
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        if (!failure) {
            if (!parsed->data) {
                co_return std::nullopt;
            }
            // An empty list is an answer, not a failure: asking again would
            // give the same.
            if (parsed->data->empty()) {
                // Thrown outside the try block, so the handler above does not catch it and no
                // further try is made.
                throw StorefrontLookupException(
                    utils::L10NMessage::defaultOnly(QStringLiteral("No element")));
            }
            const StorefrontData first = parsed->data->front();
            co_return first;
        }
        const std::optional<int> status = authHttpStatus(failure);
        // A 403 leaves with its original type so that authTokenCycles can recognise the refused
        // token and ask for a fresh one. A 500, or a failure without a status, falls through to
        // the log and the next try.
        if (authIsHttpsFailure(failure) && status && (*status == 403 || *status == 429)) {
            std::rethrow_exception(failure);
        }
        toolkit::Value parameters = toolkit::Value::object();
        parameters["message"] = "error load store front";
        parameters["type"] = "auth_storefront";
        // Spawned rather than awaited, so a slow event log does not hold up the next try.
        utils::spawn(authLogEvent(state, QStringLiteral("error_auth"), std::move(parameters)));
        services::network::logCaughtFailure(
            *state->deps.logger, QStringLiteral("storefront lookup failed"), failure, kProviderTag);
    }
    throw StorefrontLookupException(
        utils::L10NMessage::defaultOnly(QStringLiteral("Error load store front")));
}

// One poll of the host: waits `intervalMs`, then takes the token the host
// has by now. None when it had one, else the host's login report.
QCoro::Task<std::optional<toolkit::Value>> authPollHost(std::shared_ptr<ProviderState> state,
                                                        AuthModel *model, qint64 intervalMs) {
    co_await state->deps.scheduler->sleepAsync(intervalMs);
    // The model belongs to the awaiting caller's side, which stays alive until this task ends, so
    // a plain pointer is enough.
    model->userToken = co_await state->deps.audio->tryGetUserTokenAsync();
    if (model->hasUserToken()) {
        co_return std::nullopt;
    }
    // The report is asked for after the token came back empty, so a token that is there wins over
    // an older error report.
    co_return co_await state->deps.audio->getLoginResAsync();
}

// The host is asked for a new token (the saved one was refused) and polled
// for it once a second. A report of the host ends the polling at once: the
// user closed or refused the prompt, and no token is coming.
QCoro::Task<void> authForcedRefresh(std::shared_ptr<ProviderState> state, AuthModel *model) {
    // Without dropping the refused token the loop below would not run at all, and the old token
    // would be taken for a new one.
    model->userToken.reset();
    // The call starts the request; its return value is left aside and the token is taken from the
    // polls.
    const std::optional<QString> ignored =
        co_await state->deps.audio->fetchUserTokenAsync(model->developerToken, true);
    Q_UNUSED(ignored);
    for (int poll = 0; poll < AuthProvider::kRefreshPolls && !model->hasUserToken(); ++poll) {
        const std::optional<toolkit::Value> report =
            co_await authPollHost(state, model, AuthProvider::kRefreshPollMs);
        if (!report || !authIsErrorReport(*report)) {
            continue;
        }
        // Denied and restricted leave through authMapError with their own messages; another error
        // ends the polling and meets the general failure below.
        const QString error = authReportText(*report, "error").value_or(QString());
        if (error == kDenied || error == kRestricted) {
            co_await authMapError(state, *report);
        }
        break;
    }
    if (!model->hasUserToken()) {
        throw AppleConnectException(AppleMusicConnectionIssue::unknown,
                                    QStringLiteral("Unable to refresh Apple Music authorization"));
    }
}

// What the three cycles end with: a token, or nothing at all.
QCoro::Task<void> authTokenCycles(std::shared_ptr<ProviderState> state, AuthModel *model) {
    state->deps.logger->i(QStringLiteral("_appleKitAsync"), kProviderTag);
    state->lastAppleMusicErrorCode.reset();
    // Counts forgiven error reports over the whole attempt, not per cycle, so a second report in a
    // later cycle is mapped and thrown.
    int tolerated = 0;
    const qint64 interval =
        state->deps.testEnvironment ? AuthProvider::kTestPollMs : AuthProvider::kPollMs;
    for (int cycle = 1; cycle <= AuthProvider::kCycles && !model->hasUserToken(); ++cycle) {
        if (state->authWarmUpPending) {
            co_await state->deps.scheduler->sleepAsync(AuthProvider::kWarmUpMs);
            state->authWarmUpPending = false;
        }
        model->userToken = co_await state->deps.audio->fetchUserTokenAsync(model->developerToken);
        // The patience grows with the square of the cycle: 100 polls in cycle 1, 2 * 2 * 100 = 400
        // in cycle 2 and 900 in cycle 3. A token ends both loops early.
        const int polls = cycle * cycle * 100;
        for (int poll = 0; poll < polls && !model->hasUserToken(); ++poll) {
            const std::optional<toolkit::Value> report =
                co_await authPollHost(state, model, interval);
            if (!report || !authIsErrorReport(*report)) {
                continue;
            }
            const QString error = authReportText(*report, "error").value_or(QStringLiteral("null"));
            toolkit::Value parameters = toolkit::Value::object();
            parameters["message"] = error.toStdString();
            parameters["type"] = "auth_apple_error";
            co_await authLogEvent(state, QStringLiteral("error_auth"), std::move(parameters));
            // Denied, restricted and an error in the last cycle are not forgiven; after the last
            // cycle no new request would follow.
            if (error != kDenied && error != kRestricted && tolerated == 0 &&
                cycle != AuthProvider::kCycles) {
                // One report is forgiven: the next cycle asks again and
                // waits longer.
                tolerated = 1;
                break;
            }
            co_await authMapError(state, *report);
        }
    }
    // Running out of polls is no exception here: the model goes back without token and storefront,
    // and authInteractive finds the saved record not signed in.
    if (!model->hasUserToken()) {
        co_return;
    }
    std::optional<StorefrontData> storefront;
    std::exception_ptr refused;
    try {
        storefront = co_await authLookupStorefront(state, *model);
    } catch (const std::exception &) {
        const std::exception_ptr failure = std::current_exception();
        const std::optional<int> status = authHttpStatus(failure);
        if (!authIsHttpsFailure(failure) || status != 403) {
            throw;
        }
        // Kept for after the handler, because co_await is not allowed inside a catch block.
        refused = failure;
    }
    if (refused) {
        state->deps.logger->w(QStringLiteral("Apple Music rejected the saved user token (403); "
                                             "requesting a fresh token"),
                              kProviderTag);
        co_await authForcedRefresh(state, model);
        // This lookup is outside the try block, so a second 403 goes to the caller and an attempt
        // makes one forced refresh at most.
        storefront = co_await authLookupStorefront(state, *model);
    }
    if (!storefront) {
        throw AppleConnectException(AppleMusicConnectionIssue::unknown,
                                    QStringLiteral("Error load store front"));
    }
    authCompleteModel(*model, *storefront);
}

// An exception from the token cycles leaves before saveAsync, so the stored record stays as it was
// unless authMapError logged it out. A result of true means that the store itself reports a
// signed-in record after the save.
QCoro::Task<bool> authInteractive(std::shared_ptr<ProviderState> state) {
    state->deps.logger->i(QStringLiteral("authenticateAsync"), kProviderTag);
    authStartAccountRefresh(*state);
    std::optional<QString> developerToken = co_await authDeveloperToken(state);
    AuthModel model = authFreshModel(*state, std::move(developerToken));
    co_await authTokenCycles(state, &model);
    co_await authStore(*state).saveAsync(model);
    // Asks the store, not the local model. Polls that ran out end here: the record is logged out
    // and the failure thrown, and the signedIn hook is not called.
    if (!authStore(*state).current().isSignedIn()) {
        co_await authStore(*state).logoutAsync();
        throw AuthFailedException(
            utils::L10NMessage(state->deps.texts->authError(), QStringLiteral("authError")));
    }
    if (state->deps.signedIn) {
        state->deps.signedIn();
    }
    co_return true;
}

// Polls like the interactive flow, but in one round and without mapping: a report with an "error"
// member ends the polling and leaves its code behind, and nothing is thrown for it.
QCoro::Task<void> authSilentPolling(std::shared_ptr<ProviderState> state, AuthModel *model) {
    state->lastAppleMusicErrorCode.reset();
    model->userToken =
        co_await state->deps.audio->fetchUserTokenSilentlyAsync(model->developerToken);
    for (int poll = 0; poll < AuthProvider::kSilentPolls && !model->hasUserToken(); ++poll) {
        const std::optional<toolkit::Value> report =
            co_await authPollHost(state, model, AuthProvider::kPollMs);
        if (report && report->is_object() && report->contains("error")) {
            std::optional<QString> code = authReportText(*report, "error.code");
            // The dotted name is one literal key, not a path; the plain "code" is the second place
            // to look.
            if (!code) {
                code = authReportText(*report, "code");
            }
            state->lastAppleMusicErrorCode = code;
            break;
        }
    }
}

// Each way out by co_return saves the model first, so the store ends up matching the answer; when
// a step throws, the clean-up is left to authSilent.
QCoro::Task<bool> authSilentSteps(std::shared_ptr<ProviderState> state, AuthModel *model) {
    co_await authSilentPolling(state, model);
    state->appleMusicErrorCode = state->lastAppleMusicErrorCode;
    if (!model->hasUserToken()) {
        co_await authStore(*state).saveAsync(*model);
        co_return false;
    }
    const std::optional<StorefrontData> storefront = co_await authLookupStorefront(state, *model);
    if (!storefront) {
        // A token without a storefront is no sign-in; it is dropped so that no half-filled record
        // is kept.
        model->userToken.reset();
        co_await authStore(*state).saveAsync(*model);
        co_return false;
    }
    authCompleteModel(*model, *storefront);
    co_await authStore(*state).saveAsync(*model);
    co_return authStore(*state).current().isSignedIn();
}

// Once the model is built, a std::exception from the steps is logged, the user token removed and
// the record saved as signed out, and the caller gets false.
QCoro::Task<bool> authSilent(std::shared_ptr<ProviderState> state) {
    state->deps.logger->i(QStringLiteral("authenticateSilentlyAsync"), kProviderTag);
    state->lastAppleMusicErrorCode.reset();
    state->appleMusicErrorCode.reset();
    authStartAccountRefresh(*state);
    std::optional<QString> developerToken = co_await authDeveloperToken(state);
    AuthModel model = authFreshModel(*state, std::move(developerToken));
    std::exception_ptr failure;
    try {
        // Without a developer token the host is not asked; the model, which has no user token yet,
        // is saved as the signed-out record.
        if (!model.developerToken) {
            co_await authStore(*state).saveAsync(model);
            co_return false;
        }
        const bool signedIn = co_await authSilentSteps(state, &model);
        co_return signedIn;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // With the store gone there is nothing to write the signed-out record to.
    if (state->store.isNull()) {
        co_return false;
    }
    services::network::logCaughtFailure(
        *state->deps.logger, QStringLiteral("Silent Apple Music authorization check failed"),
        failure, kProviderTag);
    // The failure may have come after a token was found, even from the save of a complete model;
    // without this the model could be stored as signed in.
    model.userToken.reset();
    try {
        co_await authStore(*state).saveAsync(model);
    } catch (const std::exception &error) {
        state->deps.logger->e(QStringLiteral("the signed-out record could not be kept"), error,
                              kProviderTag);
    }
    co_return false;
}

std::optional<std::vector<StorefrontData>>
authStorefrontList(const std::optional<utils::Json> &answer) {
    if (!answer || !answer->is_object()) {
        return std::nullopt;
    }
    const auto data = answer->find("data");
    if (data == answer->end() || !data->is_array()) {
        return std::nullopt;
    }
    return StorefrontAutogenerated::fromJson(*answer).data;
}

QCoro::Task<std::optional<std::vector<StorefrontData>>>
authFetchStorefronts(std::shared_ptr<ProviderState> state, QString language) {
    state->deps.logger->i(QStringLiteral("_getStorefrontAllDataAsync"), kProviderTag);
    // The language goes in as one query value, whatever it holds.
    const QString path =
        QStringLiteral("storefronts?l=") + QString::fromLatin1(QUrl::toPercentEncoding(language));
    // One snapshot serves both requests, so a change of the store between them does not mix
    // credentials.
    const MusicCredentials stored = authCredentialsOf(authStore(*state).current());
    std::optional<utils::Json> filtered;
    bool filteredFailed = false;
    try {
        filtered = co_await state->deps.web->getAppleHttpAsync(path, false, 3, stored);
    } catch (const std::exception &) {
        services::network::logCaughtFailure(*state->deps.logger,
                                            QStringLiteral("filtered storefront list failed"),
                                            std::current_exception(), kProviderTag);
        filteredFailed = true;
    }
    // A failed request and an answer without a list both lead on to the unfiltered request below.
    if (!filteredFailed) {
        if (std::optional<std::vector<StorefrontData>> list = authStorefrontList(filtered)) {
            co_return list;
        }
    }
    const std::optional<utils::Json> all = co_await state->deps.web->getAppleHttpAsync(
        QStringLiteral("storefronts"), false, 3, stored);
    co_return authStorefrontList(all);
}

QCoro::Task<std::optional<std::vector<StorefrontData>>>
authStorefronts(std::shared_ptr<ProviderState> state) {
    // A second round is made for an exception; a result of none is returned as it is. The second
    // round is unguarded, so its exception reaches the caller.
    std::exception_ptr failure;
    try {
        std::optional<std::vector<StorefrontData>> list =
            co_await authFetchStorefronts(state, authStore(*state).languageCode());
        co_return list;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    services::network::logCaughtFailure(
        *state->deps.logger, QStringLiteral("storefront list failed"), failure, kProviderTag);
    std::optional<std::vector<StorefrontData>> list =
        co_await authFetchStorefronts(state, authStore(*state).storeFront());
    co_return list;
}

} // namespace

// Missing texts are refused here because authThrowMapped dereferences them without a test. The
// store is also kept as a QPointer, which turns null when the store is destroyed, so the flows use
// that one and not deps.store.
AuthProvider::AuthProvider(AuthProviderDeps deps) {
    if (deps.texts == nullptr) {
        throw utils::LocalizationNotInitialized();
    }
    m_state = std::make_shared<State>();
    m_state->deps = std::move(deps);
    m_state->store = m_state->deps.store;
}

AuthProvider::~AuthProvider() = default;

QCoro::Task<bool> AuthProvider::authenticateAsync() {
    return authInteractive(m_state);
}

QCoro::Task<bool> AuthProvider::authenticateSilentlyAsync() {
    return authSilent(m_state);
}

QCoro::Task<std::optional<QString>> AuthProvider::getDeveloperTokenAsync() {
    return authDeveloperToken(m_state);
}

QCoro::Task<std::optional<std::vector<StorefrontData>>> AuthProvider::getStorefrontAllDataAsync() {
    return authStorefronts(m_state);
}

QCoro::Task<void> AuthProvider::startTrial() {
    return m_state->deps.audio->showAppleMusicSubscriptionAsync();
}

// Ends in an exception whatever the report holds, since authMapError finishes by throwing; a
// caller has to expect it.
QCoro::Task<void> AuthProvider::authErrorAsync(toolkit::Value report) {
    return authMapError(m_state, std::move(report));
}

// The reference points into the shared state and changes with the next silent check; copy the
// value to keep it.
const std::optional<QString> &AuthProvider::appleMusicErrorCode() const {
    return m_state->appleMusicErrorCode;
}

const std::optional<QString> &AuthProvider::lastAppleMusicErrorCode() const {
    return m_state->lastAppleMusicErrorCode;
}

} // namespace lirva::app::auth::sign_in
