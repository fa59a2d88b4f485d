/*
 * Assembles the legacy request stack from one set of options. The context, client and retry runner
 * are built first and then handed to the HTTP service, which is what callers get through `http()`.
 */
#include "app/services/common/di/legacy_http_road.h"

#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::services::common::di {

namespace {

// The client, the runner and the service all take their clock from here, so a scheduler given in
// the options drives the three together.
utils::Scheduler &legacyRoadScheduler(const LegacyHttpRoad::Options &options) {
    return options.scheduler != nullptr ? *options.scheduler : utils::QtScheduler::instance();
}

http_client_base::HttpClientBase::Settings
legacyRoadClientSettings(const LegacyHttpRoad::Options &options) {
    http_client_base::HttpClientBase::Settings settings;
    settings.musicApiBase = options.musicApiBase;
    settings.sslConfiguration = options.sslConfiguration;
    // Development builds print the road's traffic, credentials masked.
    settings.requestLog = options.environment == base::di::Environment::dev;
    return settings;
}

} // namespace

// Members are built in the order the header declares them, not the order written here:
// `m_systemRandom` has to stay above `m_runner`, and the context, client and runner above
// `m_http`, because the later ones are given the earlier ones.
LegacyHttpRoad::LegacyHttpRoad(base::di::ServiceContainer &container, utils::Logger &contextLogger,
                               Options options)
    : m_context(container, contextLogger)
    , m_client(legacyRoadScheduler(options),
               utils::LoggerDi::logger(QStringLiteral("HttpClientBase")),
               legacyRoadClientSettings(options))
    , m_runner(legacyRoadScheduler(options),
               options.random != nullptr ? *options.random : m_systemRandom)
    , m_http(
          m_client, m_context, m_runner, legacyRoadScheduler(options),
          utils::LoggerDi::logger(QStringLiteral("HttpService")),
          http_service_base::HttpService::Config{options.lirvaBaseUrl, options.musicApiBase,
                                                 base::di::environmentText(options.environment)}) {}

} // namespace lirva::app::services::common::di
