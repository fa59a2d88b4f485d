#include "app/services/network/https/http_client.h"

#include "app/services/network/https/https_exception.h"
#include "utils/replies_in_flight.h"
#include "utils/scheduler.h"
#include "utils/stack_trace.h"
#include "utils/transformer_json.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace lirva::app::services::network {

namespace {

// What one reply went through while it was in flight.
struct HttpClientWatch {
    utils::Scheduler::TimerId timer = 0;
    std::optional<TransportErrorKind> abortedAs;
    bool bytesSent = false;
    bool requestSent = false;
};

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("http") ? 80 : 443) ==
               b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}

QByteArray encodeBody(RequestOptions &request) {
    if (!request.data || request.data->is_null()) {
        return {};
    }
    if (request.data->is_string()) {
        return QByteArray::fromStdString(request.data->get<std::string>());
    }
    if (!request.headers.contains(QStringLiteral("content-type"))) {
        request.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    }
    return utils::JsonSync::encodeBytes(*request.data);
}

} // namespace

QCoro::Task<std::optional<HttpResponse>> Interceptor::onRequest(std::shared_ptr<RequestOptions>) {
    co_return std::nullopt;
}

QCoro::Task<void> Interceptor::onResponse(std::shared_ptr<HttpResponse>) {
    co_return;
}

QCoro::Task<ErrorStepOutcome> Interceptor::onError(TransportError error) {
    co_return ErrorStepOutcome::next(std::move(error));
}

namespace {

// Aborts a reply and delivers at once the queued call by which its exchange
// awaits its end, so that the exchange resumes now: while its client and the
// owners up its chain still stand, not on a later turn of the loop (or, at
// exit, never).
void endReplyNow(QNetworkReply *reply) {
    reply->abort();
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
}

QPointer<QNetworkAccessManager> &sharedNetworkAccessSlot() {
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs first thing when the application object goes. Left to the
// application's children, the manager went only after the application had
// let go of itself, while the manager's own network thread could still
// deliver an event: the process crashed at exit.
// The replies it still holds (of a client that lives as long as the process)
// end first: deleted with it, they would leave their exchanges suspended.
void releaseSharedNetworkAccess() {
    QNetworkAccessManager *manager = sharedNetworkAccessSlot().data();
    if (manager == nullptr) {
        return;
    }
    // Ending one resumes code that may let others go.
    std::vector<QPointer<QNetworkReply>> replies;
    for (QNetworkReply *reply :
         manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        replies.emplace_back(reply);
    }
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply) {
            endReplyNow(reply);
        }
    }
    delete manager;
}

} // namespace

QNetworkAccessManager &sharedNetworkAccess() {
    QPointer<QNetworkAccessManager> &manager = sharedNetworkAccessSlot();
    if (manager.isNull()) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(releaseSharedNetworkAccess);
    }
    return *manager;
}

bool isJsonContentType(const QString &contentType) {
    const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return mime == QLatin1String("application/json") || mime == QLatin1String("text/json") ||
           mime.endsWith(QLatin1String("+json"));
}

struct HttpClient::Exchange {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray bytes;
    QUrl url;
};

HttpClient::HttpClient(utils::Scheduler &scheduler, ClientSettings settings,
                       QNetworkAccessManager *network)
    : m_scheduler(&scheduler)
    , m_settings(std::move(settings))
    , m_network(network != nullptr ? network : &sharedNetworkAccess()) {}

HttpClient::~HttpClient() {
    close();
}

void HttpClient::close() {
    // Every exchange still open ends here, with a cancelled error its callers
    // handle: one left suspended would keep its whole chain of callers'
    // frames forever. From here on an exchange touches nothing of the client
    // (see m_alive).
    if (!*m_alive) {
        return;
    }
    *m_alive = false;
    const std::vector<QPointer<QObject>> inFlight = std::move(m_inFlight);
    m_inFlight.clear();
    for (const QPointer<QObject> &object : inFlight) {
        if (auto *reply = qobject_cast<QNetworkReply *>(object.data())) {
            endReplyNow(reply);
        }
        if (!object.isNull()) {
            object->deleteLater();
        }
    }
}

void HttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor) {
    m_interceptors.push_back(std::move(interceptor));
}

RequestOptions HttpClient::newRequest(QString method, QUrl uri) const {
    RequestOptions request;
    request.method = std::move(method);
    request.uri = std::move(uri);
    request.connectTimeoutMs = m_settings.connectTimeoutMs;
    request.sendTimeoutMs = m_settings.sendTimeoutMs;
    request.receiveTimeoutMs = m_settings.receiveTimeoutMs;
    request.maxRedirects = m_settings.maxRedirects;
    return request;
}

namespace {

TransportError closedClientError(const RequestOptions &request) {
    return TransportError(TransportErrorKind::cancelled, request, std::nullopt,
                          QStringLiteral("The request was cancelled: its client closed"));
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options) {
    // Held by the frame: after every suspension it tells whether the client
    // (its interceptors) is still there.
    const std::shared_ptr<const bool> alive = m_alive;
    if (!*alive) {
        throw closedClientError(options);
    }
    auto request = std::make_shared<RequestOptions>(std::move(options));
    std::shared_ptr<HttpResponse> response;
    for (const auto &interceptor : m_interceptors) {
        if (!interceptor->has(Interceptor::kRequest)) {
            continue;
        }
        std::optional<HttpResponse> early;
        std::exception_ptr failure;
        try {
            early = co_await interceptor->onRequest(request);
        } catch (const TransportError &) {
            if (!*alive) {
                throw closedClientError(*request);
            }
            throw;
        } catch (const std::exception &error) {
            // A request step that fails (a credential provider) fails the
            // request at once, carrying what went wrong.
            failure = std::current_exception();
            throw TransportError(
                TransportErrorKind::other, *request, std::nullopt, QString::fromUtf8(error.what()),
                failure, isExpectedFailure(failure) ? QString() : utils::StackTrace::current());
        }
        if (!*alive) {
            throw closedClientError(*request);
        }
        if (early) {
            response = std::make_shared<HttpResponse>(std::move(*early));
            break;
        }
    }
    if (!response) {
        std::optional<TransportError> failure;
        try {
            HttpResponse sent = co_await send(*request);
            response = std::make_shared<HttpResponse>(std::move(sent));
        } catch (const TransportError &error) {
            failure = error;
        }
        if (failure && !*alive) {
            // The client's error steps went with it: the caller hears the
            // error as it came (cancelled, when the client ended it).
            throw *failure;
        }
        if (!*alive) {
            throw closedClientError(*request);
        }
        if (failure) {
            HttpResponse resolved = co_await runErrorSteps(std::move(*failure));
            co_return resolved;
        }
    }
    for (const auto &interceptor : m_interceptors) {
        if (interceptor->has(Interceptor::kResponse)) {
            co_await interceptor->onResponse(response);
            if (!*alive) {
                throw closedClientError(*request);
            }
        }
    }
    co_return std::move(*response);
}

QCoro::Task<HttpResponse> HttpClient::runErrorSteps(TransportError error) {
    const std::shared_ptr<const bool> alive = m_alive;
    for (const auto &interceptor : m_interceptors) {
        if (!interceptor->has(Interceptor::kError)) {
            continue;
        }
        ErrorStepOutcome outcome = co_await interceptor->onError(error);
        if (!*alive) {
            throw closedClientError(error.request());
        }
        if (outcome.response) {
            co_return std::move(*outcome.response);
        }
        if (outcome.error) {
            error = std::move(*outcome.error);
        }
    }
    throw error;
}

QCoro::Task<HttpResponse> HttpClient::send(RequestOptions request) {
    RequestOptions current = std::move(request);
    for (int redirects = 0;; ++redirects) {
        Exchange exchanged = co_await exchange(current);
        const std::optional<QString> location = exchanged.headers.value(QStringLiteral("location"));
        if (isRedirectStatus(exchanged.statusCode) && location && !location->isEmpty()) {
            if (redirects >= current.maxRedirects) {
                throw TransportError(
                    TransportErrorKind::other, current, std::nullopt,
                    QStringLiteral("Redirect limit of %1 reached").arg(current.maxRedirects));
            }
            const QUrl next = current.uri.resolved(QUrl(*location));
            if (!next.isValid() ||
                (next.scheme() != QLatin1String("https") &&
                 next.scheme() != QLatin1String("http")) ||
                (current.uri.scheme() == QLatin1String("https") &&
                 next.scheme() != QLatin1String("https"))) {
                // Never from a secure address to a plain one, nor anywhere
                // but the web.
                throw TransportError(TransportErrorKind::other, current, std::nullopt,
                                     QStringLiteral("Redirect refused"));
            }
            if (!sameOrigin(current.uri, next)) {
                const HttpHeaders before = current.headers;
                for (const auto &[name, value] : before.entries()) {
                    if (isCredentialHeader(name)) {
                        current.headers.remove(name);
                    }
                }
            }
            const int status = exchanged.statusCode;
            if (status == 303 ||
                ((status == 301 || status == 302) &&
                 current.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0)) {
                current.method = QStringLiteral("GET");
                current.data.reset();
                current.headers.remove(QStringLiteral("content-type"));
            }
            current.uri = next;
            continue;
        }

        HttpResponse response;
        response.statusCode = exchanged.statusCode;
        response.headers = std::move(exchanged.headers);
        response.realUri = exchanged.url;
        response.rawBody = exchanged.bytes;
        const bool ok = response.statusCode >= 200 && response.statusCode < 300;
        const bool json = isJsonContentType(
            response.headers.value(QStringLiteral("content-type")).value_or(QString()));
        if (json) {
            if (!exchanged.bytes.isEmpty()) {
                std::optional<utils::Json> decoded;
                std::exception_ptr decodeError;
                try {
                    utils::Json value =
                        co_await utils::TransformerJson::decodeHttp(exchanged.bytes);
                    decoded = std::move(value);
                } catch (const std::exception &) {
                    decodeError = std::current_exception();
                }
                if (decoded && !decoded->is_null()) {
                    response.body = std::move(*decoded);
                } else if (decodeError && !ok) {
                    // An error page that only claims to be JSON: kept as text
                    // so the status still reaches the error mapping.
                    response.body = QString::fromUtf8(exchanged.bytes);
                } else if (decodeError) {
                    response.request = current;
                    throw TransportError(TransportErrorKind::other, current, std::move(response),
                                         QStringLiteral("The reply is not valid JSON"), decodeError,
                                         utils::StackTrace::current());
                }
            }
        } else {
            response.body = QString::fromUtf8(exchanged.bytes);
        }
        response.request = current;
        if (!ok) {
            const QString message =
                QStringLiteral("The request failed with status %1").arg(response.statusCode);
            // An answer, however unwelcome: the app expects it, so it takes
            // no stack trace (see isExpectedFailure).
            throw TransportError(TransportErrorKind::badResponse, current, std::move(response),
                                 message);
        }
        co_return response;
    }
}

QCoro::Task<HttpClient::Exchange> HttpClient::exchange(RequestOptions request) {
    if (!*m_alive) {
        throw closedClientError(request);
    }
    if (request.cancelToken.isCancelled()) {
        throw TransportError(TransportErrorKind::cancelled, request, std::nullopt,
                             QStringLiteral("The request was cancelled"));
    }
    const QByteArray body = encodeBody(request);
    QNetworkRequest networkRequest(request.uri);
    for (const auto &[name, value] : request.headers.entries()) {
        networkRequest.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    if (m_settings.sslConfiguration) {
        networkRequest.setSslConfiguration(*m_settings.sslConfiguration);
    }
    QNetworkReply *raw =
        body.isEmpty() && request.isGet()
            ? m_network->get(networkRequest)
            : m_network->sendCustomRequest(networkRequest, request.method.toUpper().toUtf8(), body);
    utils::countReplyInFlight(raw);
    // The client drops a reply still in flight when it goes; one that ended
    // is released here.
    const auto release = qScopeGuard([reply = QPointer<QNetworkReply>(raw)]() {
        if (reply) {
            reply->deleteLater();
        }
    });
    std::erase_if(m_inFlight, [](const QPointer<QObject> &reply) { return reply.isNull(); });
    m_inFlight.emplace_back(raw);

    auto watch = std::make_shared<HttpClientWatch>();
    utils::Scheduler *scheduler = m_scheduler;
    // News of the reply can come after the client closed (sent while it
    // ended the reply): its time-outs went with it, and so may its scheduler.
    const auto arm = [scheduler, watch, raw, alive = std::shared_ptr<const bool>(m_alive)](
                         qint64 delayMs, TransportErrorKind kind) {
        if (!*alive) {
            return;
        }
        if (watch->timer != 0) {
            scheduler->cancel(watch->timer);
        }
        watch->timer = scheduler->schedule(delayMs, raw, [watch, raw, kind]() {
            watch->timer = 0;
            if (!raw->isFinished()) {
                watch->abortedAs = kind;
                raw->abort();
            }
        });
    };
    arm(request.connectTimeoutMs, TransportErrorKind::connectionTimeout);
    const qint64 sendTimeoutMs = request.sendTimeoutMs;
    const qint64 receiveTimeoutMs = request.receiveTimeoutMs;
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw,
                     [watch, arm, sendTimeoutMs](qint64 sent, qint64) {
                         if (sent > 0 && !watch->requestSent) {
                             watch->bytesSent = true;
                             arm(sendTimeoutMs, TransportErrorKind::sendTimeout);
                         }
                     });
    const auto receiving = [watch, arm, receiveTimeoutMs]() {
        watch->requestSent = true;
        // The limit is on silence: every chunk that arrives restarts it.
        arm(receiveTimeoutMs, TransportErrorKind::receiveTimeout);
    };
    QObject::connect(raw, &QNetworkReply::requestSent, raw, receiving);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, receiving);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, receiving);
    request.cancelToken.onCancel(raw, [watch, raw]() {
        if (!raw->isFinished()) {
            watch->abortedAs = TransportErrorKind::cancelled;
            raw->abort();
        }
    });

    const std::shared_ptr<const bool> alive = m_alive;
    if (!raw->isFinished()) {
        co_await qCoro(*raw).waitForFinished();
    }
    if (!*alive) {
        // Its scheduler may be gone too; the time-out, tied to the reply,
        // goes with it.
        throw closedClientError(request);
    }
    if (watch->timer != 0) {
        scheduler->cancel(watch->timer);
        watch->timer = 0;
    }
    std::erase_if(m_inFlight, [raw](const QPointer<QObject> &reply) {
        return reply.isNull() || reply.data() == raw;
    });

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!watch->abortedAs && raw->error() == QNetworkReply::OperationCanceledError) {
        // Aborted by no time-out or token of its own: the shared manager
        // ended it as it went.
        watch->abortedAs = TransportErrorKind::cancelled;
    }
    if (watch->abortedAs) {
        const TransportErrorKind kind = *watch->abortedAs;
        const QString message =
            kind == TransportErrorKind::cancelled
                ? QStringLiteral("The request was cancelled")
                : QStringLiteral("The request timed out (%1)").arg(transportErrorKindName(kind));
        TransportError error(kind, request, std::nullopt, message);
        error.setCouldHaveReachedServer(!(kind == TransportErrorKind::connectionTimeout &&
                                          !watch->bytesSent && !watch->requestSent));
        throw error;
    }
    if (!status.isValid()) {
        const QNetworkReply::NetworkError code = raw->error();
        // No network, a host not found, a refused connection: expected, so
        // no stack trace.
        TransportError error(TransportErrorKind::other, request, std::nullopt, raw->errorString());
        error.setCouldHaveReachedServer(code != QNetworkReply::ConnectionRefusedError &&
                                        code != QNetworkReply::HostNotFoundError &&
                                        code != QNetworkReply::SslHandshakeFailedError);
        throw error;
    }
    Exchange exchanged;
    exchanged.statusCode = status.toInt();
    for (const auto &[name, value] : raw->rawHeaderPairs()) {
        exchanged.headers.set(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    exchanged.bytes = raw->readAll();
    exchanged.url = raw->url();
    co_return exchanged;
}

} // namespace lirva::app::services::network
