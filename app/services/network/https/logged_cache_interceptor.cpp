/*
 * Answers GETs from a response store and fills that store from successful replies. The request
 * step serves an entry only under cacheFirst, the response step keeps 2xx replies under cacheFirst
 * and refreshAndStore, and the error step turns a 304 into the stored reply. Each step first
 * settles its options with optionsOf and derives the key from the address, so all three meet at
 * the same entry. Replies rebuilt by fromStore are marked fromCache, which keeps the response step
 * from storing them again.
 */
#include "app/services/network/https/logged_cache_interceptor.h"

#include "app/services/network/https/response_cache_store.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/transformer_json.h"

namespace lirva::app::services::network {

namespace {

const QString kLoggedCacheTag = QStringLiteral("LoggedCacheInterceptor");

} // namespace

LoggedCacheInterceptor::LoggedCacheInterceptor(CacheOptions options, utils::Clock &clock,
                                               utils::Logger &logger)
    : Interceptor(kRequest | kResponse | kError)
    , m_options(std::move(options))
    , m_clock(&clock)
    , m_logger(&logger) {}

// Options carried by the request replace the service's as a whole; only a null store is filled in.
// A request that carries just a policy therefore uses its own default maxStaleMs, not the
// service's. The store can still be null afterwards, so callers check it.
CacheOptions LoggedCacheInterceptor::optionsOf(const RequestOptions &request) const {
    std::optional<CacheOptions> carried = request.extra.get<CacheOptions>(CacheOptions::kKey);
    CacheOptions options = carried ? *carried : m_options;
    if (!options.store) {
        options.store = m_options.store;
    }
    return options;
}

// Both arguments are taken by value so that they live in the coroutine while decoding is
// suspended.
QCoro::Task<HttpResponse> LoggedCacheInterceptor::fromStore(CachedResponse entry,
                                                            RequestOptions request) {
    HttpResponse response;
    response.statusCode = entry.statusCode;
    response.headers = std::move(entry.headers);
    // The address has to be read before the request is moved on the next line.
    response.realUri = request.uri;
    response.request = std::move(request);
    response.fromCache = true;
    // Copied before decoding, which moves entry.body away.
    response.rawBody = entry.body;
    if (entry.bodyIsJson) {
        utils::Json value;
        try {
            value = co_await utils::TransformerJson::decodeHttp(std::move(entry.body));
        } catch (const std::exception &) {
            // Stored from a reply that decoded; should it not now, the entry
            // answers as if it had no body.
            value = utils::Json();
        }
        // A failed decode and a stored JSON null both end here, with the response's body left at
        // its default.
        if (!value.is_null()) {
            response.body = std::move(value);
        }
    } else {
        response.body = QString::fromUtf8(entry.body);
    }
    co_return response;
}

QCoro::Task<std::optional<HttpResponse>>
LoggedCacheInterceptor::onRequest(std::shared_ptr<RequestOptions> request) {
    m_logger->i(QStringLiteral("onRequest - Check whether to return a stored response."),
                kLoggedCacheTag);
    const CacheOptions options = optionsOf(*request);
    // The other three policies go on to the network even when an entry exists.
    if (!request->isGet() || !options.store || request->cancelToken.isCancelled() ||
        options.policy != ResponseCachePolicy::cacheFirst) {
        co_return std::nullopt;
    }
    const QString key = ResponseCacheStore::keyFor(request->uri);
    // The store hands out a copy, so an eviction during the later co_await cannot affect it. The
    // lookup also counts as a use, even if the entry proves too old.
    const std::optional<CachedResponse> entry = options.store->get(key);
    if (!entry) {
        co_return std::nullopt;
    }
    // The limit itself is already too old: an entry stored at 10,000 ms with a maxStaleMs of
    // 3,600,000 is served at 3,609,999 and refused at 3,610,000.
    if (m_clock->monotonicMs() >= entry->maxStaleAtMs) {
        // Too old to serve: the fresh reply replaces it.
        co_return std::nullopt;
    }
    m_logger->i(QStringLiteral("onRequest - Stored response returned."), kLoggedCacheTag);
    HttpResponse stored = co_await fromStore(*entry, *request);
    co_return stored;
}

QCoro::Task<void> LoggedCacheInterceptor::onResponse(std::shared_ptr<HttpResponse> response) {
    m_logger->i(QStringLiteral("onResponse - Check whether to store the response."),
                kLoggedCacheTag);
    const CacheOptions options = optionsOf(response->request);
    // Storing a reply that came from the store would give it a new deadline and keep old data
    // alive.
    if (response->fromCache || !response->request.isGet() || !options.store ||
        response->statusCode < 200 || response->statusCode > 299) {
        co_return;
    }
    const QString key = ResponseCacheStore::keyFor(response->request.uri);
    switch (options.policy) {
    case ResponseCachePolicy::noCache:
        // A successful noCache reply also drops the older entry, so a later cacheFirst request
        // does not find it.
        options.store->remove(key);
        co_return;
    case ResponseCachePolicy::standard:
        // No request of the app uses the caching headers' own rules; such
        // replies are not kept.
        co_return;
    case ResponseCachePolicy::cacheFirst:
    case ResponseCachePolicy::refreshAndStore:
        break;
    }
    // The size is known from the bytes that came, before anything is
    // prepared: a body too large to keep costs the UI loop nothing.
    const std::shared_ptr<ResponseCacheStore> store = options.store;
    // The lambda is used again after a co_await; its reference stays valid because the store
    // pointer is a local of this coroutine, which also keeps the store alive.
    const auto tooLarge = [this, &store](qsizetype size) {
        if (store->fits(size)) {
            return false;
        }
        m_logger->i(QStringLiteral("onResponse - Response too large to store."), kLoggedCacheTag);
        return true;
    };
    // Headers count too, as in CachedResponse::byteSize: 511,000 body bytes and 2,000 header bytes
    // make 513,000, over the default entry limit of 512,000.
    const qsizetype headerBytes = response->headers.byteSize();
    if (tooLarge(response->rawBody.size() + headerBytes)) {
        co_return;
    }
    CachedResponse entry;
    entry.statusCode = response->statusCode;
    entry.headers = response->headers;
    // A monotonic deadline is not moved by changes to the system's wall clock.
    entry.maxStaleAtMs = m_clock->monotonicMs() + options.maxStaleMs;
    // A reply with neither JSON nor text is stored with its status, its headers and an empty body.
    if (const utils::Json *json = response->json()) {
        entry.bodyIsJson = true;
        if (!response->rawBody.isEmpty()) {
            entry.body = response->rawBody;
        } else {
            // A body no network bytes stand behind (made by a step of the
            // chain): encoded on the pool, as it may be large.
            std::optional<QByteArray> encoded = co_await utils::TransformerJson::encode(*json);
            // The first check counted this body as 0 bytes, so its real size is tested once it is
            // encoded. A failed encoding stores nothing.
            if (!encoded || tooLarge(encoded->size() + headerBytes)) {
                co_return;
            }
            entry.body = std::move(*encoded);
        }
    } else if (const QString *text = response->text()) {
        entry.bodyIsJson = false;
        entry.body = response->rawBody.isEmpty() ? text->toUtf8() : response->rawBody;
    }
    // Text without raw bytes was also counted as 0 above, so this is the first check of its real
    // size.
    if (!store->put(key, std::move(entry))) {
        m_logger->i(QStringLiteral("onResponse - Response too large to store."), kLoggedCacheTag);
    }
}

QCoro::Task<ErrorStepOutcome> LoggedCacheInterceptor::onError(TransportError error) {
    m_logger->i(QStringLiteral("onError - Check whether to return a stored response."),
                kLoggedCacheTag);
    const RequestOptions &request = error.request();
    const CacheOptions options = optionsOf(request);
    // Policy and age are not looked at here, since 304 means the server confirmed that the
    // client's copy is still current. An error without a reply has status 0 and passes on.
    if (error.statusCode() != 304 || !request.isGet() || !options.store ||
        request.cancelToken.isCancelled()) {
        co_return ErrorStepOutcome::next(std::move(error));
    }
    const QString key = ResponseCacheStore::keyFor(request.uri);
    const std::optional<CachedResponse> entry = options.store->get(key);
    if (!entry) {
        co_return ErrorStepOutcome::next(std::move(error));
    }
    HttpResponse response = co_await fromStore(*entry, request);
    if (error.response()) {
        // The headers of the 304 go into this response only; the stored entry keeps its own
        // headers and deadline.
        response.headers.merge(error.response()->headers);
    }
    // Resolving turns the error into a normal reply.
    co_return ErrorStepOutcome::resolve(std::move(response));
}

} // namespace lirva::app::services::network
