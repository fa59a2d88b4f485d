/*
 * Talks to the backend's "spotify" endpoints for the code exchange, the token refresh and the
 * anonymous token. Each call builds an immutable request with its address, method and body, and
 * passes it to the base class's invokeSingleResponse. The exchange and the refresh turn the JSON
 * answer into a token model, while the anonymous token is taken from the raw response, whose body
 * may be text or JSON. Token text is returned as received; stripping quotes and prefixes is left
 * to the provider.
 */
#include "app/auth/spotify/auth_spotify_lirva_https_service.h"

namespace lirva::app::auth::spotify {

using base::config::EndPoint;
using services::network::HttpResponse;
using services::network::HttpsMethod;
using services::network::HttpsRequest;

namespace {

// One request below the backend's "spotify" segment; never with a credential.
template <typename T>
class SpotifyLirvaRequest final : public HttpsRequest<T> {
public:
    using Transform = typename HttpsRequest<T>::Transform;

    // All values are fixed here and the overrides only hand them out, so one request can be shared
    // through a pointer to const.
    SpotifyLirvaRequest(QString className, QUrl uri, HttpsMethod method,
                        services::network::RequestBody body, Transform transform)
        : m_className(std::move(className))
        , m_uri(std::move(uri))
        , m_method(method)
        , m_body(std::move(body))
        , m_transform(std::move(transform)) {}

    [[nodiscard]] QString className() const override { return m_className; }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] HttpsMethod method() const override { return m_method; }
    [[nodiscard]] services::network::RequestBody data() const override { return m_body; }
    [[nodiscard]] bool authorized() const override { return false; }
    // Tokens are never answered from the response cache: a stored one would
    // outlive its expiry.
    [[nodiscard]] bool refresh() const override { return true; }
    [[nodiscard]] Transform transform() const override { return m_transform; }

private:
    QString m_className;
    QUrl m_uri;
    HttpsMethod m_method;
    services::network::RequestBody m_body;
    Transform m_transform;
};

// Absent members are left out of the body.
void spotifyPut(utils::Json &body, const char *key, const std::optional<QString> &value) {
    // Only a missing value is skipped: a present but empty string is still sent as "".
    if (value) {
        body[key] = value->toStdString();
    }
}

using SpotifyModelResult = std::optional<SpotifyTokenResponseModel>;

SpotifyModelResult spotifyModelOf(const utils::Json &map) {
    return SpotifyTokenResponseModel::fromMap(map);
}

} // namespace

AuthSpotifyLirvaHttpsService::AuthSpotifyLirvaHttpsService(
    std::shared_ptr<const services::network::ApiResolverService> resolver,
    std::unique_ptr<services::network::HttpClient> client, utils::Logger &logger)
    : BaseHttpsService(std::move(resolver), std::move(client), QString::fromLatin1(kTag), logger) {}

// Throws when the resolver has no entry for the "spotify" path. The callers are coroutines, so the
// exception reaches whoever awaits their task.
QUrl AuthSpotifyLirvaHttpsService::endpoint(const QString &path) const {
    const std::optional<services::network::Api> api = getApi(services::network::ApiPath::spotify);
    if (!api) {
        throw std::logic_error("no spotify endpoint");
    }
    return api->getUrl(EndPoint::withoutParams(path));
}

// The arguments are taken by value because the coroutine can outlive the caller's own strings.
// With code "abc" and no state or redirect address, the body is {"code":"abc"}.
QCoro::Task<std::optional<SpotifyTokenResponseModel>> AuthSpotifyLirvaHttpsService::exchangeCode(
    std::optional<QString> code, std::optional<QString> redirectUri, std::optional<QString> state) {
    utils::Json body = utils::Json::object();
    spotifyPut(body, "code", code);
    spotifyPut(body, "state", state);
    spotifyPut(body, "redirect_uri", redirectUri);
    auto request = std::make_shared<const SpotifyLirvaRequest<SpotifyModelResult>>(
        QStringLiteral("SpotifyExchangeRequest"), endpoint(QStringLiteral("exchange")),
        HttpsMethod::post, body, spotifyModelOf);
    co_return co_await invokeSingleResponse<SpotifyModelResult>(request);
}

QCoro::Task<std::optional<SpotifyTokenResponseModel>>
AuthSpotifyLirvaHttpsService::refresh(std::optional<QString> refreshToken,
                                      std::optional<QString> scope) {
    utils::Json body = utils::Json::object();
    spotifyPut(body, "refresh_token", refreshToken);
    spotifyPut(body, "scope", scope);
    auto request = std::make_shared<const SpotifyLirvaRequest<SpotifyModelResult>>(
        QStringLiteral("SpotifyRefreshRequest"), endpoint(QStringLiteral("refresh")),
        HttpsMethod::post, body, spotifyModelOf);
    co_return co_await invokeSingleResponse<SpotifyModelResult>(request);
}

QCoro::Task<std::optional<QString>> AuthSpotifyLirvaHttpsService::tokenByLirva() {
    // T is the raw HttpResponse and the transform is empty, because the answer need not be a JSON
    // object that a model could be read from.
    auto request = std::make_shared<const SpotifyLirvaRequest<HttpResponse>>(
        QStringLiteral("TokenByLirva"), endpoint(QStringLiteral("token")), HttpsMethod::get,
        std::nullopt, SpotifyLirvaRequest<HttpResponse>::Transform{});
    const HttpResponse response = co_await invokeSingleResponse<HttpResponse>(request);
    QString text;
    if (const QString *body = response.text()) {
        text = *body;
    } else if (const utils::Json *json = response.json(); json != nullptr && json->is_string()) {
        // A JSON string answer: its quotes are part of what gets normalised.
        text = QString::fromStdString(json->dump());
    } else if (response.hasBody()) {
        text = response.toString();
    }
    // Reached with empty text also when the response has no body. Text of blanks alone passes this
    // test and is dropped later by the provider's trimming.
    if (text.isEmpty()) {
        co_return std::nullopt;
    }
    co_return text;
}

} // namespace lirva::app::auth::spotify
