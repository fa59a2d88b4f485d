#pragma once

#include "app/services/network/https/api_resolver_service.h"
#include "app/services/network/https/credential_mask.h"
#include "app/services/network/https/http_client.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/https_request.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"
#include "utils/transformer_json.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace lirva::app::services::network {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The base of every backend service: sends a request through the service's
// client, sends identical requests that are in flight at the same time only
// once, maps every failure onto the HttpsException family and turns the reply
// into the request's result. The service closes its client as it goes, so
// that its exchanges end while it stands; a frame of it resumed after it went
// (its request was still waiting on credentials) touches nothing of it.
class BaseHttpsService {
public:
    // From the reply body to the caller's value; an empty value is "absent".
    using BodyTransform = std::function<QCoro::Task<std::any>(ResponseBody)>;

    BaseHttpsService(std::shared_ptr<const ApiResolverService> apiResolver,
                     std::unique_ptr<HttpClient> client, QString tag, utils::Logger &logger);
    virtual ~BaseHttpsService();
    BaseHttpsService(const BaseHttpsService &) = delete;
    BaseHttpsService &operator=(const BaseHttpsService &) = delete;

    [[nodiscard]] const QString &tag() const { return m_tag; }
    [[nodiscard]] HttpClient &client() const { return *m_client; }
    [[nodiscard]] const std::optional<CacheOptions> &cacheOptions() const { return m_cacheOptions; }
    // Requests in flight now; a request's entry goes when it ends.
    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }

    // The resolver's API for `path`; nothing for a service without a resolver.
    [[nodiscard]] std::optional<Api> getApi(ApiPath path) const;

    // Without `transform`, the raw HttpResponse. A caller that joins an
    // identical request in flight waits at most `timeoutMs` (the client's
    // receive time-out when absent) and then fails with
    // CoalescedRequestTimeoutException.
    [[nodiscard]] QCoro::Task<std::any> invoke(std::shared_ptr<const HttpsRequestBase> request,
                                               std::optional<qint64> timeoutMs = std::nullopt,
                                               BodyTransform transform = {});

    template <typename T>
    [[nodiscard]] QCoro::Task<T>
    invokeSingleResponse(std::shared_ptr<const HttpsRequest<T>> request) {
        BodyTransform wrapper;
        if (typename HttpsRequest<T>::Transform transform = request->transform()) {
            wrapper = [transform](ResponseBody body) {
                return singleTransform<T>(transform, std::move(body));
            };
        }
        FailureLog log =
            failureLog(CredentialMask::maskUrl(request->uri()) + QStringLiteral(" - "));
        return singleResponse<T>(
            invoke(request, m_client->settings().receiveTimeoutMs, std::move(wrapper)),
            std::move(log));
    }

    template <typename T>
    [[nodiscard]] QCoro::Task<std::vector<T>>
    invokeMultiResponse(std::shared_ptr<const HttpsRequest<T>> request) {
        BodyTransform wrapper;
        if (typename HttpsRequest<T>::Transform transform = request->transform()) {
            wrapper = [transform](ResponseBody body) {
                return multiTransform<T>(transform, std::move(body));
            };
        }
        FailureLog log = failureLog({});
        return multiResponse<T>(
            invoke(request, m_client->settings().receiveTimeoutMs, std::move(wrapper)),
            std::move(log));
    }

private:
    // How a request's failure is logged, held by frames that may outlive the
    // service: written only while the service lives.
    struct FailureLog {
        std::shared_ptr<const bool> alive;
        utils::Logger *logger = nullptr;
        QString tag;
        QString prefix;
    };

    [[nodiscard]] FailureLog failureLog(QString prefix) const {
        return FailureLog{m_alive, m_logger, m_tag, std::move(prefix)};
    }
    static void writeFailure(const FailureLog &log, const std::exception_ptr &failure);

    // The answer of a request made by invokeSingleResponse. Static, like
    // multiResponse: the frame may resume after the service went, and then
    // touches nothing of it.
    template <typename T>
    static QCoro::Task<T> singleResponse(QCoro::Task<std::any> invoked, FailureLog log) {
        std::any value;
        std::exception_ptr failure;
        try {
            value = co_await std::move(invoked);
            if (!value.has_value()) {
                if constexpr (!IsOptional<T>::value) {
                    throw UnexpectedResponseException();
                }
            } else if (std::any_cast<T>(&value) == nullptr) {
                throw UnexpectedResponseException(value);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            writeFailure(log, failure);
            std::rethrow_exception(failure);
        }
        if constexpr (IsOptional<T>::value) {
            if (!value.has_value()) {
                co_return T{};
            }
        }
        co_return std::any_cast<T>(std::move(value));
    }

    template <typename T>
    static QCoro::Task<std::vector<T>> multiResponse(QCoro::Task<std::any> invoked,
                                                     FailureLog log) {
        std::any value;
        std::exception_ptr failure;
        try {
            value = co_await std::move(invoked);
            if (std::any_cast<std::vector<T>>(&value) == nullptr) {
                throw UnexpectedResponseException(value);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            writeFailure(log, failure);
            std::rethrow_exception(failure);
        }
        co_return std::any_cast<std::vector<T>>(std::move(value));
    }

    struct Pending {
        utils::SharedCompletion<std::any> completion;
        quint64 id = 0;
        // Callers that joined this exchange; without any, the result is not
        // copied for them (a large body's copy is work on the UI loop).
        int joined = 0;
    };

    template <typename T>
    static QCoro::Task<std::any> singleTransform(typename HttpsRequest<T>::Transform transform,
                                                 ResponseBody body) {
        utils::Json map;
        if (const QString *text = std::get_if<QString>(&body)) {
            // Text of another content type: decoded on the pool, whatever its size.
            map = co_await utils::TransformerJson::decode(text->toUtf8());
        } else if (utils::Json *json = std::get_if<utils::Json>(&body)) {
            map = std::move(*json);
        }
        if (!map.is_object()) {
            throw utils::RequiredException(
                QStringLiteral("Cast exception as required for method = asrMap - and type = "
                               "Map<String, dynamic>"));
        }
        co_return std::any(transform(map));
    }

    template <typename T>
    static QCoro::Task<std::any> multiTransform(typename HttpsRequest<T>::Transform transform,
                                                ResponseBody body) {
        utils::Json list;
        if (const QString *text = std::get_if<QString>(&body)) {
            try {
                list = co_await utils::TransformerJson::decodeList(text->toUtf8());
            } catch (const std::exception &) {
                list = utils::Json();
            }
        } else if (utils::Json *json = std::get_if<utils::Json>(&body)) {
            list = std::move(*json);
        }
        if (!list.is_array()) {
            throw utils::RequiredException(QStringLiteral(
                "Cast exception as required for method = asrSafeList - and type = List"));
        }
        std::vector<T> result;
        result.reserve(list.size());
        for (const utils::Json &element : list) {
            if (!element.is_object()) {
                throw utils::RequiredException(
                    QStringLiteral("Cast exception as required for method = asrMap - and type = "
                                   "Map<String, dynamic>"));
            }
            result.push_back(transform(element));
        }
        co_return std::any(std::move(result));
    }

    [[nodiscard]] QCoro::Task<std::any>
    completeInvoke(std::shared_ptr<const HttpsRequestBase> request, BodyTransform transform,
                   QString text, quint64 id);
    [[nodiscard]] QCoro::Task<std::any> exchange(std::shared_ptr<const HttpsRequestBase> request,
                                                 BodyTransform transform);
    void logFailure(const QString &prefix, const std::exception_ptr &failure) const;

    std::unordered_map<QString, Pending> m_pending;
    quint64 m_nextId = 1;
    utils::Logger *m_logger;
    QString m_tag;
    std::shared_ptr<const ApiResolverService> m_apiResolver;
    std::unique_ptr<HttpClient> m_client;
    std::optional<CacheOptions> m_cacheOptions;
    HttpsExceptionParser m_parser;
    // False once the service went: every frame of it holds this across its
    // waits and checks it before touching the service.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lirva::app::services::network
