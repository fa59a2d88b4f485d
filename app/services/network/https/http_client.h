#pragma once

#include "app/services/network/https/http_response.h"
#include "app/services/network/https/interceptor.h"
#include "app/services/network/https/request_options.h"

#include <QtCore/QPointer>
#include <QtNetwork/QSslConfiguration>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::services::network {

// The settings a client gives every request it makes.
struct ClientSettings {
    qint64 connectTimeoutMs = 90'000;
    qint64 sendTimeoutMs = 90'000;
    qint64 receiveTimeoutMs = 90'000;
    int maxRedirects = 5;
    // The TLS settings of every request (tests trust their own certificate
    // here); the system's defaults when absent.
    std::optional<QSslConfiguration> sslConfiguration;
};

// The network access manager of the UI thread that every client shares.
[[nodiscard]] QNetworkAccessManager &sharedNetworkAccess();

// An HTTP client with a chain of interceptors over one network access
// manager. Redirects are followed here, not by the manager, so that
// credentials never follow a redirect to another origin; time-outs run on the
// injected scheduler. Lives on the UI thread.
class HttpClient {
public:
    explicit HttpClient(utils::Scheduler &scheduler, ClientSettings settings = {},
                        QNetworkAccessManager *network = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Ends every exchange still open with a cancelled TransportError, its
    // callers resuming before this returns; every later one fails so at
    // once. The destructor closes; an owner closes first when its callers'
    // frames must resume over members of its own that go before the client.
    void close();
    // True while the client is open. What goes with the client (its steps)
    // and waits on something else holds this across the wait and touches
    // nothing of its own once it reads false.
    [[nodiscard]] std::shared_ptr<const bool> openToken() const { return m_alive; }

    void addInterceptor(std::unique_ptr<Interceptor> interceptor);
    [[nodiscard]] const std::vector<std::unique_ptr<Interceptor>> &interceptors() const {
        return m_interceptors;
    }
    template <typename T>
    [[nodiscard]] T *findInterceptor() const {
        for (const auto &interceptor : m_interceptors) {
            if (auto *typed = dynamic_cast<T *>(interceptor.get())) {
                return typed;
            }
        }
        return nullptr;
    }

    [[nodiscard]] const ClientSettings &settings() const { return m_settings; }
    [[nodiscard]] utils::Scheduler &scheduler() const { return *m_scheduler; }

    // A request with the client's time-outs and redirect limit.
    [[nodiscard]] RequestOptions newRequest(QString method, QUrl uri) const;

    // Runs the whole chain (a resend calls this again). Fails with a
    // TransportError.
    [[nodiscard]] QCoro::Task<HttpResponse> fetch(RequestOptions request);
    // One exchange with the network, redirects included, without the chain.
    [[nodiscard]] QCoro::Task<HttpResponse> send(RequestOptions request);

private:
    struct Exchange;
    [[nodiscard]] QCoro::Task<Exchange> exchange(RequestOptions request);
    [[nodiscard]] QCoro::Task<HttpResponse> runErrorSteps(TransportError error);

    utils::Scheduler *m_scheduler;
    ClientSettings m_settings;
    QNetworkAccessManager *m_network;
    std::vector<std::unique_ptr<Interceptor>> m_interceptors;
    // The replies of the exchanges in flight. The network access manager is
    // shared and outlives the client: a reply it still holds when the client
    // closes is aborted then, and its exchange ends with a cancelled error.
    std::vector<QPointer<QObject>> m_inFlight;
    // False once the client closed (it closes as it goes): an exchange
    // resumed from then on ends without touching the client's members (they
    // may be freed), and no new one starts.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Whether a content type names JSON ("application/json", "…+json").
[[nodiscard]] bool isJsonContentType(const QString &contentType);

} // namespace lirva::app::services::network
