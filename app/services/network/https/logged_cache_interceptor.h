#pragma once

#include "app/services/network/https/interceptor.h"

namespace lirva::utils {
class Clock;
class Logger;
} // namespace lirva::utils

namespace lirva::app::services::network {

// The in-memory response cache of a service's client, steered by the cache
// options each request carries (the service's store with the request's own
// policy). Only GETs take part; a cancelled request is never answered from
// the store.
class LoggedCacheInterceptor final : public Interceptor {
public:
    LoggedCacheInterceptor(CacheOptions options, utils::Clock &clock, utils::Logger &logger);

    [[nodiscard]] QString name() const override { return QStringLiteral("LoggedCacheInterceptor"); }
    [[nodiscard]] const CacheOptions &options() const { return m_options; }

    QCoro::Task<std::optional<HttpResponse>>
    onRequest(std::shared_ptr<RequestOptions> request) override;
    QCoro::Task<void> onResponse(std::shared_ptr<HttpResponse> response) override;
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override;

private:
    [[nodiscard]] CacheOptions optionsOf(const RequestOptions &request) const;
    // A stored JSON body of 51,200 characters or more is decoded on the pool.
    [[nodiscard]] static QCoro::Task<HttpResponse> fromStore(CachedResponse entry,
                                                             RequestOptions request);

    CacheOptions m_options;
    utils::Clock *m_clock;
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::network
