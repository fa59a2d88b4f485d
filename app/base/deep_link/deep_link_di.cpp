/*
 * Registers the link services in the container and then starts listening for links. One DeepLink
 * is shared by its own registration and by the opener through which push messages reach
 * processLink. Feature actions come from an optional factory that is stored now and called when
 * they are first needed.
 */
#include "app/base/deep_link/deep_link_di.h"

#include "app/base/deep_link/deep_link.h"

#include "app/base/config/app_config.h"
#include "app/base/deep_link/deep_link_handlers.h"
#include "app/base/deep_link/deep_link_opener.h"
#include "app/base/deep_link/incoming_links.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::base::deep_link {

namespace {

// Push messages open their links through the same routing as links from
// outside.
class PushDeepLinkOpener final : public DeepLinkOpener {
public:
    explicit PushDeepLinkOpener(std::shared_ptr<DeepLink> link) : m_link(std::move(link)) {}
    QCoro::Task<bool> processLinkAsync(QUrl uri) override {
        // Held by the coroutine frame, so the DeepLink outlives the wait even if this opener is
        // destroyed.
        const std::shared_ptr<DeepLink> link = m_link;
        co_return co_await link->processLink(uri);
    }

private:
    std::shared_ptr<DeepLink> m_link;
};

} // namespace

DeepLinkDi::DeepLinkDi()
    : m_links(&IncomingLinks::instance()), m_scheduler(&utils::QtScheduler::instance()) {}

DeepLinkDi::DeepLinkDi(HandlersFactory handlers)
    : m_links(&IncomingLinks::instance())
    , m_scheduler(&utils::QtScheduler::instance())
    , m_handlers(std::move(handlers)) {}

void DeepLinkDi::registerServiceBaseScope(di::ServiceContainer &container,
                                          di::Environment environment) {
    utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("serviceDeepLink"));
    // The critical scope has loaded the configuration by now.
    single_instance::LinkPolicy policy;
    if (container.isReady(di::ServiceKey::of<config::AppConfig>())) {
        policy = single_instance::LinkPolicy(container.get<config::AppConfig>()->webHosts());
    } else {
        logger.w(QStringLiteral("No configuration: web links are not routed"),
                 QString::fromLatin1(DeepLink::kTag));
    }
    auto link = std::make_shared<DeepLink>(container, *m_scheduler, logger, std::move(policy));
    container.registerSingleton(link);
    container.registerSingleton(std::make_shared<ShareLink>());
    container.registerSingleton<DeepLinkOpener>(std::make_shared<PushDeepLinkOpener>(link));
    // Actions registered earlier win over the factory.
    if (m_handlers && !container.isRegistered<DeepLinkHandlers>()) {
        // The lambda runs later and so does not capture this, which would need the delegate to
        // live on; the container and scheduler are held as plain pointers and must outlive it.
        di::ServiceContainer *c = &container;
        utils::Scheduler *scheduler = m_scheduler;
        container.registerLazySingleton<DeepLinkHandlers>(
            [c, scheduler, factory = m_handlers]() { return factory(*c, *scheduler); });
    }
    // Comes last because initUniLinks handles the kept links at once, and they may look up the
    // handlers registered above.
    if (environment != di::Environment::test) {
        link->initUniLinks(*m_links);
    }
}

std::shared_ptr<ShareLink> DeepLinkDi::share(const di::ServiceContainer &container) {
    return container.get<ShareLink>();
}

std::shared_ptr<DeepLink> DeepLinkDi::deepLink(const di::ServiceContainer &container) {
    return container.get<DeepLink>();
}

} // namespace lirva::app::base::deep_link
