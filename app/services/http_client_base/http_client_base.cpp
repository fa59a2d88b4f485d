/*
 * Sends plain HTTP requests through two clients that differ in their time-outs and in whether they
 * can log. The public calls choose a client, which is made at its first use, and hand it to
 * `send`, which builds the request and awaits the reply. Both clients share the TLS settings and
 * the network manager given at construction.
 */
#include "app/services/http_client_base/http_client_base.h"

#include "app/services/http_client_base/legacy_request_log.h"

#include "utils/logger.h"

namespace lirva::app::services::http_client_base {

namespace {

using network::ClientSettings;
using network::HttpClient;

constexpr qint64 kStandardTimeoutMs = 60'000;
constexpr qint64 kQuickTimeoutMs = 15'000;

// A client that gives up connecting, and waiting for an answer, after
// `timeoutMs`.
std::unique_ptr<HttpClient> httpClientWithTimeout(utils::Scheduler &scheduler,
                                                  const HttpClientBase::Settings &base,
                                                  qint64 timeoutMs) {
    ClientSettings settings;
    // The two limits are set separately: 15'000 allows 15 s to connect and another 15 s to wait
    // for the answer.
    settings.connectTimeoutMs = timeoutMs;
    settings.receiveTimeoutMs = timeoutMs;
    settings.sslConfiguration = base.sslConfiguration;
    return std::make_unique<HttpClient>(scheduler, settings, base.network);
}

} // namespace

// Scheduler and logger are kept as bare pointers and not owned, so both have to outlive this
// object.
HttpClientBase::HttpClientBase(utils::Scheduler &scheduler, utils::Logger &logger,
                               Settings settings)
    : m_scheduler(&scheduler), m_logger(&logger), m_settings(std::move(settings)) {}

HttpClientBase::~HttpClientBase() = default;

HttpClient &HttpClientBase::standard() {
    if (!m_standard) {
        m_standard = httpClientWithTimeout(*m_scheduler, m_settings, kStandardTimeoutMs);
        // Attached inside the creation branch, so the log is added once and not at each call. The
        // quick client gets no log, whatever the setting says.
        if (m_settings.requestLog) {
            m_standard->addInterceptor(std::make_unique<LegacyRequestLog>(*m_logger));
        }
    }
    return *m_standard;
}

HttpClient &HttpClientBase::quick() {
    if (!m_quick) {
        m_quick = httpClientWithTimeout(*m_scheduler, m_settings, kQuickTimeoutMs);
    }
    return *m_quick;
}

// The client is owned by this object and the coroutine's frame holds only a pointer to it, so the
// object has to stay until the request has ended.
QCoro::Task<HttpResponse> HttpClientBase::send(HttpClient *client, QString method, QString address,
                                               network::RequestBody body, HttpHeaders headers) {
    // Strict mode does not repair a malformed address, so callers pass it already percent-encoded.
    network::RequestOptions request =
        client->newRequest(std::move(method), QUrl(address, QUrl::StrictMode));
    // Replaces any headers `newRequest` may have set; nothing is merged.
    request.headers = std::move(headers);
    request.data = std::move(body);
    HttpResponse response = co_await client->fetch(std::move(request));
    co_return response;
}

QCoro::Task<std::optional<HttpResponse>> HttpClientBase::get(QString address, HttpHeaders headers) {
    if (address == m_settings.musicApiBase + QStringLiteral("null")) {
        m_logger->i(QStringLiteral("try get null string"), QStringLiteral("http"));
        co_return std::nullopt;
    }
    HttpResponse response = co_await send(&standard(), QStringLiteral("GET"), std::move(address),
                                          std::nullopt, std::move(headers));
    co_return response;
}

// Has no check for a "null" address, so it always returns a response or throws.
QCoro::Task<HttpResponse> HttpClientBase::getQuick(QString address, HttpHeaders headers) {
    HttpResponse response = co_await send(&quick(), QStringLiteral("GET"), std::move(address),
                                          std::nullopt, std::move(headers));
    co_return response;
}

QCoro::Task<HttpResponse> HttpClientBase::post(QString address, utils::Json body,
                                               HttpHeaders headers) {
    HttpResponse response = co_await send(&standard(), QStringLiteral("POST"), std::move(address),
                                          std::move(body), std::move(headers));
    co_return response;
}

} // namespace lirva::app::services::http_client_base
