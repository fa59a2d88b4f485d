/*
 * Asks the backend for a realtime token and hands the answer back as an optional string. A call to
 * realtimeToken builds the endpoint address from the auth API, wraps it with the channel in a
 * ConnectRequest and awaits the service's single response, which the request's transform turns
 * into the token or nothing. registerBackendRealtimeTokens puts this source in the container and
 * needs the backend service to be there already.
 */
#pragma once

#include "app/base/config/api.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/realtime_token_source.h"
#include "utils/json_sync.h"

#include <memory>
#include <optional>

// Realtime tokens for tests that build the service registry without the
// auth module: the backend's "ws/connect" asked through the registry's own
// backend service, as the app's auth service asks it.
namespace lirva::test {

namespace backend_tokens_detail {
namespace network = app::services::network;

// The backend's "ws/connect" through the registry's backend service, as the
// app's auth service asks it.
class ConnectRequest final : public network::HttpsRequest<std::optional<QString>> {
public:
    ConnectRequest(QUrl uri, std::optional<QString> channel)
        : m_uri(std::move(uri)), m_channel(std::move(channel)) {}
    [[nodiscard]] QString className() const override { return QStringLiteral("ConnectRequest"); }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] network::HttpsMethod method() const override {
        return network::HttpsMethod::post;
    }
    // The body is an empty object when no channel was given, so the key is absent rather than
    // null; with channel "news" it is {"channel": "news"}.
    [[nodiscard]] network::RequestBody data() const override {
        utils::Json body = utils::Json::object();
        if (m_channel) {
            body["channel"] = m_channel->toStdString();
        }
        return body;
    }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] int retries() const override { return 0; }
    [[nodiscard]] bool refresh() const override { return true; }
    [[nodiscard]] Transform transform() const override {
        // A reply without a "token" key, or with one that is not a string, gives no token instead
        // of throwing from the string conversion.
        return [](const utils::Json &map) -> std::optional<QString> {
            const auto token = map.find("token");
            if (token == map.end() || !token->is_string()) {
                return std::nullopt;
            }
            return QString::fromStdString(token->get<std::string>());
        };
    }

private:
    QUrl m_uri;
    std::optional<QString> m_channel;
};

class BackendRealtimeTokens final : public network::RealtimeTokenSource {
public:
    explicit BackendRealtimeTokens(std::shared_ptr<network::AuthLirvaHttpsService> auth)
        : m_auth(std::move(auth)) {}
    QCoro::Task<std::optional<QString>> realtimeToken(std::optional<QString> channel) override {
        // The coroutine holds its own reference to the service, so the service outlives the wait
        // below even if this object is destroyed while it is suspended.
        const std::shared_ptr<network::AuthLirvaHttpsService> auth = m_auth;
        const QUrl uri =
            auth->getApi(app::base::config::ApiPath::auth)
                ->getUrl(app::base::config::EndPoint::withoutParams(QStringLiteral("ws/connect")));
        std::shared_ptr<const network::HttpsRequest<std::optional<QString>>> request =
            std::make_shared<const ConnectRequest>(uri, std::move(channel));
        std::optional<QString> token =
            co_await auth->invokeSingleResponse<std::optional<QString>>(request);
        co_return token;
    }

private:
    std::shared_ptr<network::AuthLirvaHttpsService> m_auth;
};

} // namespace backend_tokens_detail

using backend_tokens_detail::BackendRealtimeTokens;

// Registers the registry's backend service as the realtime token source.
inline void registerBackendRealtimeTokens(app::base::di::ServiceContainer &container) {
    namespace network = app::services::network;
    // The service is looked up now, not at the first token request, so it has to be registered
    // under this name before this function runs.
    container.registerSingleton<network::RealtimeTokenSource>(
        std::make_shared<BackendRealtimeTokens>(container.get<network::AuthLirvaHttpsService>(
            QStringLiteral("_authLirvaHttpsService"))));
}

} // namespace lirva::test
