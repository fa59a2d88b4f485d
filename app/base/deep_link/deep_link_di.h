#pragma once

#include "app/base/di/di_delegate.h"
#include "app/base/di/service_container.h"

#include <functional>
#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::deep_link {

class DeepLink;
class DeepLinkHandlers;
class IncomingLinks;
class ShareLink;

// Service-base hook: `DeepLink` and `ShareLink`, the link actions of the
// app's features when a factory is given, and, outside the test environment,
// the subscription to incoming links. The web hosts links may
// point to come from the configuration (`config::AppConfig`); without it only
// links of the application's scheme are routed.
class DeepLinkDi final : public di::ServiceBaseDIDelegate {
public:
    // Makes the link actions of the app's features (`DeepLinkHandlers`),
    // registered lazily: they are made for the first link that needs them.
    using HandlersFactory = std::function<std::shared_ptr<DeepLinkHandlers>(
        di::ServiceContainer &container, utils::Scheduler &scheduler)>;

    DeepLinkDi();
    explicit DeepLinkDi(HandlersFactory handlers);
    DeepLinkDi(IncomingLinks &links, utils::Scheduler &scheduler, HandlersFactory handlers = {})
        : m_links(&links), m_scheduler(&scheduler), m_handlers(std::move(handlers)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("DeepLinkDi"); }
    void registerServiceBaseScope(di::ServiceContainer &container,
                                  di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<ShareLink>
    share(const di::ServiceContainer &container = di::ServiceContainer::instance());
    [[nodiscard]] static std::shared_ptr<DeepLink>
    deepLink(const di::ServiceContainer &container = di::ServiceContainer::instance());

private:
    IncomingLinks *m_links;
    utils::Scheduler *m_scheduler;
    HandlersFactory m_handlers;
};

} // namespace lirva::app::base::deep_link
