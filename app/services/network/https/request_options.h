#pragma once

#include "app/services/network/https/http_headers.h"
#include "utils/cancellation_token.h"
#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace lirva::app::services::network {

class ResponseCacheStore;
struct CachedResponse;
class TransportError;

// How the response cache treats one request.
enum class ResponseCachePolicy {
    standard,
    noCache,
    cacheFirst,
    refreshAndStore
};

// Whether a request carries a credential and which one; renewed at most once.
struct BearerNeededOption {
    static constexpr const char *kKey = "bearer_needed_for_request";

    bool needed = true;
    bool anonymous = true;
    bool isRetried = false;

    [[nodiscard]] static BearerNeededOption make(bool needed, bool anonymous) {
        return BearerNeededOption{needed, anonymous, false};
    }
    [[nodiscard]] BearerNeededOption retried() const {
        return BearerNeededOption{needed, anonymous, true};
    }
    // Needed, not yet renewed, and the reply was 401 or 403.
    [[nodiscard]] bool bearerRenewRequired(const TransportError &error) const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const BearerNeededOption &, const BearerNeededOption &) = default;
};

// The retry budget of a request and how much of it is spent.
struct RetryOptions {
    static constexpr const char *kKey = "cache_retry_request";

    int retries = 0;
    int retriesDoneCount = 0;
    qint64 intervalMs = 1000;

    // The budget every request object uses: interval 5 s.
    [[nodiscard]] static RetryOptions withRetries(int retries) { return {retries, 0, 5000}; }
    [[nodiscard]] RetryOptions next() const { return {retries, retriesDoneCount + 1, intervalMs}; }
    // Linear back-off: the interval times the attempt about to be made.
    [[nodiscard]] qint64 retryIntervalMs() const { return intervalMs * (retriesDoneCount + 1); }
    [[nodiscard]] QString toString() const;

    friend bool operator==(const RetryOptions &a, const RetryOptions &b) {
        return a.retries == b.retries && a.retriesDoneCount == b.retriesDoneCount;
    }
};

// Extra measurements around a request; nothing turns them on today.
struct ExtraDataCollectOptions {
    static constexpr const char *kKey = "extra_data_collection";

    bool requestDuration = false;

    [[nodiscard]] bool collect() const { return requestDuration; }
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ExtraDataCollectOptions &,
                           const ExtraDataCollectOptions &) = default;
};

// A service's response cache and the policy of the request at hand.
struct CacheOptions {
    static constexpr const char *kKey = "cache_options";

    ResponseCachePolicy policy = ResponseCachePolicy::standard;
    std::shared_ptr<ResponseCacheStore> store;
    qint64 maxStaleMs = 3'600'000;
    bool allowPostMethod = false;

    [[nodiscard]] CacheOptions withPolicy(ResponseCachePolicy newPolicy) const {
        CacheOptions copy = *this;
        copy.policy = newPolicy;
        return copy;
    }
    [[nodiscard]] QString toString() const;

    friend bool operator==(const CacheOptions &, const CacheOptions &) = default;
};

using ExtraValue =
    std::variant<BearerNeededOption, RetryOptions, ExtraDataCollectOptions, CacheOptions>;

// The per-request options that travel with a request through the chain, in
// the order they were put in.
class ExtraMap {
public:
    void set(const QString &key, ExtraValue value);
    template <typename T>
    [[nodiscard]] std::optional<T> get(const QString &key) const {
        for (const auto &[name, value] : m_entries) {
            if (name == key) {
                if (const T *typed = std::get_if<T>(&value)) {
                    return *typed;
                }
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    // "{key: value, ...}".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ExtraMap &, const ExtraMap &) = default;

private:
    std::vector<std::pair<QString, ExtraValue>> m_entries;
};

// A request body: a JSON map or list (sent as JSON), a JSON text (sent
// unchanged), or none.
using RequestBody = std::optional<utils::Json>;

// The text form of a body as logs and request identities write it: a map as
// "{key: value, ...}", "null" for none.
[[nodiscard]] QString bodyText(const RequestBody &body);

// Everything the client needs to send one request; interceptors change it on
// the way and a resend copies it.
struct RequestOptions {
    QString method = QStringLiteral("GET");
    QUrl uri;
    HttpHeaders headers;
    RequestBody data;
    ExtraMap extra;
    qint64 connectTimeoutMs = 90'000;
    qint64 sendTimeoutMs = 90'000;
    qint64 receiveTimeoutMs = 90'000;
    int maxRedirects = 5;
    // Cancelling it aborts the exchange (a cancellation, never a time-out).
    utils::CancellationToken cancelToken;

    [[nodiscard]] bool isGet() const {
        return method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
    }
};

} // namespace lirva::app::services::network
