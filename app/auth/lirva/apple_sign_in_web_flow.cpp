/*
 * Runs one browser sign-in with Apple and turns the link that comes back into a credential.
 * authenticate subscribes to the incoming links, opens the page built by authorizationUri, then
 * waits on a completion it shares with the link handler. The handler filters links with isCallback
 * and hands the first match to credentialFromCallback, whose result or exception settles the wait.
 * The state sent to the page must be the one the callback echoes, so both steps get the same
 * string. Failures found here are thrown as AppleSignInException, with a kind to branch on.
 */
#include "app/auth/lirva/apple_sign_in_web_flow.h"

#include "app/auth/common/browser_launcher.h"
#include "app/base/deep_link/incoming_links.h"
#include "utils/json_sync.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QUrlQuery>

namespace lirva::app::auth::lirva {

namespace {

// An absent key gives no value, while "key=" gives an empty string. Percent codes are fully
// decoded, so "a%2Bb" comes back as "a+b".
std::optional<QString> appleCallbackValue(const QUrlQuery &query, const QString &key) {
    if (!query.hasQueryItem(key)) {
        return std::nullopt;
    }
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

[[noreturn]] void appleInvalidUser() {
    throw AppleSignInException(AppleSignInErrorKind::invalidResponse,
                               QStringLiteral("Sign in with Apple returned invalid user data."));
}

// Text or null; anything else is invalid user data.
std::optional<QString> appleUserText(const utils::Json &object, const char *name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    // A wrong type is refused, not converted: {"email": 5} throws, while {"email": null} and {}
    // both give no value.
    if (!it->is_string()) {
        appleInvalidUser();
    }
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

AppleSignInException::AppleSignInException(AppleSignInErrorKind kind, const QString &message)
    : utils::BaseException(utils::L10NMessage::defaultOnly(message))
    , m_kind(kind)
    , m_text(message) {}

// Only addresses are kept for the links, launcher and scheduler, so they must stay valid while a
// sign-in uses them.
AppleSignInWebFlow::AppleSignInWebFlow(base::deep_link::IncomingLinks &links,
                                       BrowserLauncher &launcher, utils::Scheduler &scheduler,
                                       QString clientId)
    : m_links(&links)
    , m_launcher(&launcher)
    , m_scheduler(&scheduler)
    , m_clientId(std::move(clientId)) {}

// QUrl lowercases the scheme and host as it parses, but the path must match exactly:
// "/apple/callback/" is not a callback. The query plays no part here.
bool AppleSignInWebFlow::isCallback(const QUrl &uri) {
    return uri.scheme() == QStringLiteral("lirvaapp") && uri.host() == QStringLiteral("auth") &&
           uri.path() == QStringLiteral("/apple/callback");
}

QUrl AppleSignInWebFlow::authorizationUri(const QString &clientId, const QString &nonce,
                                          const QString &redirectUri, const QString &state) {
    QUrl uri;
    uri.setScheme(QStringLiteral("https"));
    uri.setHost(QString::fromLatin1(kAuthorizeHost));
    uri.setPath(QStringLiteral("/auth/authorize"));
    QUrlQuery query;
    const auto add = [&query](const QString &key, const QString &value) {
        // Encoded here so that '+', '&' and '=' in a value stay data.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("client_id"), clientId);
    add(QStringLiteral("redirect_uri"), redirectUri);
    // Apple accepts a request for the name or email only with the form_post mode set below. The
    // space is encoded by add, so this goes out as "email%20name".
    add(QStringLiteral("scope"), QStringLiteral("email name"));
    add(QStringLiteral("response_type"), QStringLiteral("code id_token"));
    add(QStringLiteral("response_mode"), QStringLiteral("form_post"));
    add(QStringLiteral("nonce"), nonce);
    add(QStringLiteral("state"), state);
    uri.setQuery(query);
    return uri;
}

AppleIdCredential AppleSignInWebFlow::credentialFromCallback(const QString &state,
                                                             const QUrl &uri) {
    const QUrlQuery query(uri);
    const std::optional<QString> echoed = appleCallbackValue(query, QStringLiteral("state"));
    // A missing state counts as a mismatch even if the expected one is empty. Nothing from a link
    // that belongs to another sign-in, not even its error, is acted on.
    if (!isCallback(uri) || !echoed || *echoed != state) {
        throw AppleSignInException(AppleSignInErrorKind::invalidResponse,
                                   QStringLiteral("Sign in with Apple returned an invalid state."));
    }
    if (const auto error = appleCallbackValue(query, QStringLiteral("error"));
        error && !error->isEmpty()) {
        // "user_cancelled_authorize" becomes cancelled; another value, such as "access_denied",
        // becomes failed. An empty error is taken as no error.
        throw AppleSignInException(*error == QStringLiteral("user_cancelled_authorize")
                                       ? AppleSignInErrorKind::cancelled
                                       : AppleSignInErrorKind::failed,
                                   QStringLiteral("Sign in with Apple failed: ") + *error);
    }
    const std::optional<QString> code = appleCallbackValue(query, QStringLiteral("code"));
    if (!code || code->isEmpty()) {
        throw AppleSignInException(
            AppleSignInErrorKind::invalidResponse,
            QStringLiteral("Sign in with Apple did not return an authorization code."));
    }
    AppleIdCredential credential;
    credential.authorizationCode = *code;
    // Unlike the code, the identity token may be absent; the field then stays unset and the
    // sign-in still succeeds.
    credential.identityToken = appleCallbackValue(query, QStringLiteral("id_token"));
    credential.state = echoed;
    // Apple sends the user data only at the first authorisation, so its absence is normal and
    // leaves the names and email unset.
    if (const auto user = appleCallbackValue(query, QStringLiteral("user"));
        user && !user->isEmpty()) {
        utils::Json parsed;
        try {
            parsed = utils::JsonSync::decode(*user);
        } catch (const std::exception &) {
            // The parser's exception is replaced, so malformed text ends in the same kind of error
            // as a wrong type.
            appleInvalidUser();
        }
        if (!parsed.is_object()) {
            appleInvalidUser();
        }
        credential.email = appleUserText(parsed, "email");
        const auto name = parsed.find("name");
        if (name != parsed.end() && !name->is_null()) {
            if (!name->is_object()) {
                appleInvalidUser();
            }
            credential.givenName = appleUserText(*name, "firstName");
            credential.familyName = appleUserText(*name, "lastName");
        }
    }
    return credential;
}

QCoro::Task<AppleIdCredential> AppleSignInWebFlow::authenticate(QString nonce, QString redirectUri,
                                                                QString state) {
    const utils::SharedCompletion<AppleIdCredential> completion;
    // Destroying the context ends the subscription on every way out.
    auto subscription = std::make_unique<QObject>();
    // The handler captures copies and neither this nor a local by reference, so it does not depend
    // on where the coroutine is suspended.
    QObject::connect(m_links, &base::deep_link::IncomingLinks::linkArrived, subscription.get(),
                     [completion, state](const QUrl &link) {
                         if (!isCallback(link) || completion.isCompleted()) {
                             return;
                         }
                         // Captures are const inside the lambda, so a copy is settled; it shares
                         // its state with the completion awaited below.
                         auto done = completion;
                         try {
                             done.complete(credentialFromCallback(state, link));
                         } catch (...) {
                             // An exception must not escape into the signal's emitter, so it is
                             // carried to the waiting coroutine instead.
                             done.fail(std::current_exception());
                         }
                     });
    // Members are read before the first suspension; after it the coroutine works on its own locals
    // and parameters.
    utils::Scheduler *scheduler = m_scheduler;
    const QUrl page = authorizationUri(m_clientId, nonce, redirectUri, state);
    const bool opened = co_await m_launcher->launchAsync(page);
    // If the launcher reports failure but a callback has already settled the completion, that
    // answer still counts.
    if (!opened && !completion.isCompleted()) {
        subscription.reset();
        throw AppleSignInException(AppleSignInErrorKind::notHandled,
                                   QStringLiteral("Could not open the Sign in with Apple page."));
    }
    std::optional<AppleIdCredential> credential;
    std::exception_ptr failure;
    try {
        credential = co_await completion.waitAsync(scheduler, kCallbackWaitMs);
    } catch (const utils::TimeoutError &) {
        // A page closed without an answer sends no link, so running out of time is reported as
        // cancelled.
        failure = std::make_exception_ptr(
            AppleSignInException(AppleSignInErrorKind::cancelled,
                                 QStringLiteral("Sign in with Apple did not return to the app.")));
    } catch (...) {
        failure = std::current_exception();
    }
    // Ends the subscription before the caller resumes, so no later link runs the handler. With no
    // failure recorded, the credential holds a value.
    subscription.reset();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return *credential;
}

} // namespace lirva::app::auth::lirva
