#pragma once

#include "api/models/user_auth_dto.h"
#include "api/models/ws_connect_request.h"
#include "app/services/network/https/apis/realtime_token_source.h"
#include "app/services/network/https/base_https_service.h"

#include <functional>
#include <optional>

namespace lirva::app::auth::lirva {

// The backend's answer to the version check.
struct VersionResponse {
    std::optional<QString> message;
    std::optional<bool> show;
    std::optional<bool> replace;

    [[nodiscard]] static VersionResponse fromMap(const utils::Json &map);
    friend bool operator==(const VersionResponse &, const VersionResponse &) = default;
};

// One POST below the backend's "auth" segment.
template <typename T>
class AuthLirvaRequest : public services::network::HttpsRequest<T> {
public:
    using Transform = typename services::network::HttpsRequest<T>::Transform;

    AuthLirvaRequest(QString className, QUrl uri, utils::Json body, bool withAccountToken,
                     int retries, Transform transform)
        : m_className(std::move(className))
        , m_uri(std::move(uri))
        , m_body(std::move(body))
        , m_withAccountToken(withAccountToken)
        , m_retries(retries)
        , m_transform(std::move(transform)) {}

    [[nodiscard]] QString className() const override { return m_className; }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] services::network::HttpsMethod method() const override {
        return services::network::HttpsMethod::post;
    }
    [[nodiscard]] services::network::RequestBody data() const override { return m_body; }
    [[nodiscard]] bool authorized() const override { return false; }
    // The account token goes in anonymous mode; a sign-in asks for none.
    [[nodiscard]] bool anonymousTokenRequired() const override { return m_withAccountToken; }
    [[nodiscard]] int retries() const override { return m_retries; }
    [[nodiscard]] Transform transform() const override { return m_transform; }

private:
    QString m_className;
    QUrl m_uri;
    utils::Json m_body;
    bool m_withAccountToken;
    int m_retries;
    Transform m_transform;
};

// The backend's "auth" endpoints. Requests with the account token that the
// backend refuses with 401 get one fresh sign-in (through `renewToken`) and
// are sent once more.
class AuthLirvaHttpsService final
    : public services::network::BaseHttpsService
    , public services::network::RealtimeTokenSource {
public:
    static constexpr auto kTag = "_AuthLirvaHttpService";
    static constexpr int kSignInRetries = 3;
    static constexpr auto kVersion = "7.1.3477+1142";

    // Signs the device in again and stores the new token.
    using TokenRenewal = std::function<QCoro::Task<void>()>;

    AuthLirvaHttpsService(std::shared_ptr<const services::network::ApiResolverService> resolver,
                          std::unique_ptr<services::network::HttpClient> client,
                          utils::Logger &logger, TokenRenewal renewToken);

    // The new account token, trimmed. An empty answer fails with
    // UnexpectedResponseException.
    [[nodiscard]] QCoro::Task<QString> signInDeviceAuthLirvaRequest(api::models::UserAuthDto dto);
    // "languageCode" is null without a language.
    [[nodiscard]] QCoro::Task<VersionResponse> check(std::optional<QString> languageCode);
    [[nodiscard]] QCoro::Task<void> addPush(QString pushToken);
    // The connection token without a channel, the channel's subscription
    // token with one; none for an empty answer.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    connectWs(api::models::WSConnectRequest request);
    // The realtime tokens of the other services go through `connectWs`.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    realtimeToken(std::optional<QString> channel) override;

    [[nodiscard]] QUrl endpoint(const QString &path) const;
    [[nodiscard]] const TokenRenewal &renewToken() const { return m_renewToken; }

private:
    TokenRenewal m_renewToken;
};

} // namespace lirva::app::auth::lirva
