/*
 * Sends the account requests to the backend's auth API: device sign-in, version check, push
 * registration and realtime tokens. Each method builds a shared, immutable request on a URL from
 * endpoint and awaits it through the base service. Push registration and the realtime connect go
 * through authLirvaSendRenewing, which answers a 401 with one token renewal and one more send.
 * Sign-in and the version check are sent directly and pass their errors on.
 */
#include "app/auth/lirva/auth_lirva_https_service.h"

#include "api/models/ws_connect_response.h"
#include "app/services/network/https/transport_error.h"
#include "utils/dynamic_casts.h"

namespace lirva::app::auth::lirva {

using base::config::EndPoint;
using services::network::HttpResponse;
using services::network::HttpsException;
using services::network::HttpsRequest;

namespace {

// A missing key gives no value, which keeps "not sent" apart from false.
std::optional<bool> versionFlag(const utils::Json &map, const char *key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : utils::DynamicCasts::asBool(*it);
}

// An error without a client error, such as one with no HTTP status to read, is not taken as a
// refusal.
bool authLirvaUnauthorized(const HttpsException &error) {
    return error.underlinedClientError() != nullptr &&
           error.underlinedClientError()->statusCode() == 401;
}

// The backend refused the account token even after the pipeline's resend:
// the stored token is stale, so the device signs in again once.
template <typename T>
QCoro::Task<T> authLirvaSendRenewing(AuthLirvaHttpsService *service,
                                     std::shared_ptr<const HttpsRequest<T>> request) {
    // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the
    // renewal runs after it.
    bool renew = false;
    try {
        co_return co_await service->template invokeSingleResponse<T>(request);
    } catch (const HttpsException &error) {
        // Other errors, and a 401 when no renewal was given, reach the caller unchanged.
        if (!authLirvaUnauthorized(error) || !service->renewToken()) {
            throw;
        }
        renew = true;
    }
    if (renew) {
        // The renewal is fetched as a function, then called and awaited. If it throws, its error
        // replaces the 401 and nothing is sent again.
        co_await service->renewToken()();
    }
    // This send is outside the try, so a second 401 goes to the caller and cannot start a loop.
    co_return co_await service->template invokeSingleResponse<T>(request);
}

// Plain text comes first, then a JSON string without its quotes, so a body of "abc" in quotes
// gives abc. Other bodies give their printed form, and no body gives an empty string.
QString authLirvaBodyText(const HttpResponse &response) {
    if (const QString *text = response.text()) {
        return *text;
    }
    if (const utils::Json *json = response.json(); json != nullptr && json->is_string()) {
        return QString::fromStdString(json->get<std::string>());
    }
    return response.hasBody() ? response.toString() : QString();
}

} // namespace

VersionResponse VersionResponse::fromMap(const utils::Json &map) {
    VersionResponse response;
    if (const auto it = map.find("message"); it != map.end() && !it->is_null()) {
        // A message that is not a string is kept as its JSON text, so 5 becomes "5"; null or a
        // missing key leaves the field as it was.
        response.message = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                           : QString::fromStdString(it->dump());
    }
    response.show = versionFlag(map, "show");
    response.replace = versionFlag(map, "replace");
    return response;
}

AuthLirvaHttpsService::AuthLirvaHttpsService(
    std::shared_ptr<const services::network::ApiResolverService> resolver,
    std::unique_ptr<services::network::HttpClient> client, utils::Logger &logger,
    TokenRenewal renewToken)
    : BaseHttpsService(std::move(resolver), std::move(client), QString::fromLatin1(kTag), logger)
    , m_renewToken(std::move(renewToken)) {}

// A resolver without an auth API is a setup error, so it throws instead of returning an empty URL.
QUrl AuthLirvaHttpsService::endpoint(const QString &path) const {
    const std::optional<services::network::Api> api = getApi(services::network::ApiPath::auth);
    if (!api) {
        throw std::logic_error("no auth endpoint");
    }
    return api->getUrl(EndPoint::withoutParams(path));
}

// Does not use the renewing helper: renewal is itself a device sign-in, so a refused sign-in would
// ask for another.
QCoro::Task<QString>
AuthLirvaHttpsService::signInDeviceAuthLirvaRequest(api::models::UserAuthDto dto) {
    auto request = std::make_shared<const AuthLirvaRequest<HttpResponse>>(
        QStringLiteral("SignInDeviceAuthLirvaRequest"), endpoint(QStringLiteral("signIn")),
        dto.toJson(), false, kSignInRetries, AuthLirvaRequest<HttpResponse>::Transform{});
    const HttpResponse response = co_await invokeSingleResponse<HttpResponse>(request);
    // Trimming comes before the empty check, so "abc\n" gives "abc" and a body of blanks alone is
    // refused.
    const QString token = authLirvaBodyText(response).trimmed();
    if (token.isEmpty()) {
        // Stored, an empty token would fail every later request.
        throw services::network::UnexpectedResponseException(authLirvaBodyText(response));
    }
    co_return token;
}

QCoro::Task<VersionResponse> AuthLirvaHttpsService::check(std::optional<QString> languageCode) {
    // Without a language the key is still sent, with an explicit null.
    const utils::Json body{{"version", kVersion},
                           {"languageCode", languageCode ? utils::Json(languageCode->toStdString())
                                                         : utils::Json(nullptr)}};
    auto request = std::make_shared<const AuthLirvaRequest<VersionResponse>>(
        QStringLiteral("CheckAuthLirvaRequest"), endpoint(QStringLiteral("version")), body, false,
        services::network::HttpsRequestBase::kDefaultRetries,
        [](const utils::Json &map) { return VersionResponse::fromMap(map); });
    co_return co_await invokeSingleResponse<VersionResponse>(request);
}

QCoro::Task<void> AuthLirvaHttpsService::addPush(QString pushToken) {
    const utils::Json body{{"value", pushToken.toStdString()}};
    auto request = std::make_shared<const AuthLirvaRequest<HttpResponse>>(
        QStringLiteral("AddPushAuthLirvaRequest"), endpoint(QStringLiteral("add/push")), body, true,
        services::network::HttpsRequestBase::kDefaultRetries,
        AuthLirvaRequest<HttpResponse>::Transform{});
    // The helper keeps the request for both sends, so the second carries the same body. It holds
    // this service by plain pointer, so the service must live until the task ends.
    std::shared_ptr<const HttpsRequest<HttpResponse>> typed = request;
    (void)co_await authLirvaSendRenewing<HttpResponse>(this, typed);
}

QCoro::Task<std::optional<QString>>
AuthLirvaHttpsService::connectWs(api::models::WSConnectRequest connect) {
    using Result = std::optional<QString>;
    auto request = std::make_shared<const AuthLirvaRequest<Result>>(
        QStringLiteral("ConnectWsLirvaRequest"), endpoint(QStringLiteral("ws/connect")),
        connect.toJson(), true, services::network::HttpsRequestBase::kDefaultRetries,
        [](const utils::Json &map) -> Result {
            const std::optional<api::models::WSConnectResponse> answer =
                api::models::WSConnectResponse::fromJson(map);
            // An answer that cannot be read, or has a missing or empty token, gives no value and
            // not an error. Callers must check for that; failed requests still throw.
            if (!answer || !answer->token || answer->token->isEmpty()) {
                return std::nullopt;
            }
            return answer->token;
        });
    std::shared_ptr<const HttpsRequest<Result>> typed = request;
    co_return co_await authLirvaSendRenewing<Result>(this, typed);
}

// Wraps the channel in a connect request and passes on what connectWs gives, including no value. A
// missing channel is handed over as it is.
QCoro::Task<std::optional<QString>>
AuthLirvaHttpsService::realtimeToken(std::optional<QString> channel) {
    api::models::WSConnectRequest request;
    request.channel = std::move(channel);
    std::optional<QString> token = co_await connectWs(std::move(request));
    co_return token;
}

} // namespace lirva::app::auth::lirva
