#include "app/services/network/https/base_https_service.h"

#include "app/services/network/https/logged_cache_interceptor.h"
#include "utils/scheduler.h"
#include "utils/stack_trace.h"

#include <QtCore/QHash>

namespace lirva::app::services::network {

namespace {

QString failureText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// The request log prints a short key; the map itself is keyed by the whole
// text, so two different requests can never share one exchange.
QString shortKey(const QString &text) {
    return QString::number(qHash(text));
}

} // namespace

BaseHttpsService::BaseHttpsService(std::shared_ptr<const ApiResolverService> apiResolver,
                                   std::unique_ptr<HttpClient> client, QString tag,
                                   utils::Logger &logger)
    : m_logger(&logger)
    , m_tag(std::move(tag))
    , m_apiResolver(std::move(apiResolver))
    , m_client(std::move(client))
    , m_parser(&logger) {
    if (auto *cache = m_client->findInterceptor<LoggedCacheInterceptor>()) {
        m_cacheOptions = cache->options();
    }
}

BaseHttpsService::~BaseHttpsService() {
    // The exchanges still open end now, their frames in this service resuming
    // over members that still stand (the parser, the pending map); left to
    // the client's own destructor, some of them would already be gone. A
    // frame that resumes later (a request still waiting on credentials) finds
    // the service gone.
    m_client->close();
    *m_alive = false;
}

std::optional<Api> BaseHttpsService::getApi(ApiPath path) const {
    if (!m_apiResolver) {
        return std::nullopt;
    }
    return m_apiResolver->getApi(path);
}

void BaseHttpsService::logFailure(const QString &prefix, const std::exception_ptr &failure) const {
    writeFailure(failureLog(prefix), failure);
}

void BaseHttpsService::writeFailure(const FailureLog &log, const std::exception_ptr &failure) {
    if (!*log.alive) {
        return;
    }
    const QString &prefix = log.prefix;
    if (isExpectedFailure(failure)) {
        // The request log has said in one line what failed and why; only a
        // caller that gave up on a shared exchange still under way is news.
        try {
            std::rethrow_exception(failure);
        } catch (const CoalescedRequestTimeoutException &) {
            log.logger->w(prefix + failureReason(failure), log.tag);
        } catch (...) {
        }
        return;
    }
    const QString text = failureText(failure);
    log.logger->e(prefix + text, failure, log.tag, utils::StackTrace::current());
}

QCoro::Task<std::any> BaseHttpsService::invoke(std::shared_ptr<const HttpsRequestBase> request,
                                               std::optional<qint64> timeoutMs,
                                               BodyTransform transform) {
    const QString text = request->toString();
    const std::shared_ptr<const bool> alive = m_alive;
    std::any result;
    std::exception_ptr failure;
    try {
        const auto found = m_pending.find(text);
        if (found != m_pending.end() && !found->second.completion.isCompleted()) {
            m_logger->i(
                QStringLiteral("Awaiting for the result of the executed request with the key: ") +
                    shortKey(text),
                m_tag);
            ++found->second.joined;
            const qint64 limit = timeoutMs.value_or(m_client->settings().receiveTimeoutMs);
            const utils::SharedCompletion<std::any> completion = found->second.completion;
            bool timedOut = false;
            try {
                result = co_await completion.waitAsync(&m_client->scheduler(), limit);
            } catch (const utils::TimeoutError &) {
                timedOut = true;
            }
            if (timedOut) {
                // Only this caller gives up; the exchange and the other
                // callers waiting on it go on.
                throw CoalescedRequestTimeoutException();
            }
        } else {
            m_logger->i(QStringLiteral("Request has been assigned a key: ") + shortKey(text),
                        m_tag);
            const quint64 id = m_nextId++;
            m_pending[text] = Pending{utils::SharedCompletion<std::any>(), id};
            result = co_await completeInvoke(request, std::move(transform), text, id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An expected failure is the request log's line, or (a waiter that
        // gave up) the line of the caller that names the request.
        if (*alive && !isExpectedFailure(failure)) {
            logFailure({}, failure);
        }
        std::rethrow_exception(failure);
    }
    co_return result;
}

QCoro::Task<std::any>
BaseHttpsService::completeInvoke(std::shared_ptr<const HttpsRequestBase> request,
                                 BodyTransform transform, QString text, quint64 id) {
    const std::shared_ptr<const bool> alive = m_alive;
    // The frame's own copy: callers that joined still hear the end when the
    // service went meanwhile.
    utils::SharedCompletion<std::any> shared = m_pending.at(text).completion;
    std::any result;
    std::exception_ptr failure;
    try {
        result = co_await exchange(std::move(request), std::move(transform));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) {
        if (failure) {
            shared.fail(failure);
            std::rethrow_exception(failure);
        }
        shared.complete(result);
        co_return result;
    }
    const auto found = m_pending.find(text);
    if (found == m_pending.end() || found->second.id != id) {
        co_return failure ? (std::rethrow_exception(failure), std::any()) : result;
    }
    utils::SharedCompletion<std::any> completion = found->second.completion;
    const bool joined = found->second.joined > 0;
    // The request has ended: its entry goes, so the next identical request
    // starts a new exchange and the map never grows past what is in flight.
    m_pending.erase(found);
    if (failure) {
        completion.fail(failure);
        std::rethrow_exception(failure);
    }
    completion.complete(joined ? result : std::any());
    co_return result;
}

QCoro::Task<std::any> BaseHttpsService::exchange(std::shared_ptr<const HttpsRequestBase> request,
                                                 BodyTransform transform) {
    RequestBody data = request->data();
    if (data && data->is_object()) {
        for (auto entry = data->begin(); entry != data->end();) {
            entry = entry->is_null() ? data->erase(entry) : std::next(entry);
        }
    }
    RequestOptions options = m_client->newRequest(description(request->method()), request->uri());
    options.data = std::move(data);
    options.extra = request->extra();
    if (m_cacheOptions) {
        options.extra.set(QString::fromLatin1(CacheOptions::kKey),
                          m_cacheOptions->withPolicy(request->cachePolicy()));
    }

    const std::shared_ptr<const bool> alive = m_alive;
    std::optional<HttpResponse> response;
    std::exception_ptr mapped;
    try {
        HttpResponse answered = co_await m_client->fetch(std::move(options));
        response = std::move(answered);
    } catch (const TransportError &error) {
        if (error.error()) {
            try {
                std::rethrow_exception(error.error());
            } catch (const HttpsException &) {
                mapped = error.error();
            } catch (...) {
            }
        }
        if (!mapped && error.kind() == TransportErrorKind::cancelled) {
            // What the error steps make of it; a client that closed ends
            // its exchanges without them.
            mapped = std::make_exception_ptr(
                RequestCanceledException(std::make_exception_ptr(error), error.stackTrace()));
        }
        if (!mapped && *alive) {
            // The parser went with the service.
            mapped = m_parser.parseError(std::make_exception_ptr(error));
        }
        if (!mapped) {
            mapped = std::make_exception_ptr(
                UnknownHttpsException(std::make_exception_ptr(error), error.stackTrace()));
        }
    } catch (const utils::BaseException &) {
        mapped = std::current_exception();
    } catch (const std::exception &) {
        mapped = std::make_exception_ptr(
            utils::UnknownException(std::current_exception(), utils::StackTrace::current()));
    }
    if (mapped) {
        std::rethrow_exception(mapped);
    }
    if (!transform) {
        co_return std::any(std::move(*response));
    }
    if (!response->hasBody()) {
        throw NoDataToTransformException();
    }
    if (const QString *text = response->text(); text != nullptr && text->isEmpty()) {
        co_return std::any();
    }
    std::any value;
    bool transformFailed = false;
    try {
        value = co_await transform(std::move(response->body));
    } catch (const std::exception &error) {
        if (!*alive) {
            throw;
        }
        m_logger->e(QString::fromUtf8(error.what()), error, m_tag, utils::StackTrace::current());
        transformFailed = true;
    }
    if (transformFailed) {
        throw ResponseTransformException();
    }
    co_return value;
}

} // namespace lirva::app::services::network
