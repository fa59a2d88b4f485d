#pragma once

#include "app/core/di/di_delegate.h"
#include "app/core/di/service_container.h"

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::core::deep_link {

class DeepLink;
class IncomingLinks;
class ShareLink;

// Service-base hook: `DeepLink` and `ShareLink`, and, outside the test
// environment, the subscription to incoming links. The web hosts links may
// point to come from the configuration (`config::AppConfig`); without it only
// links of the application's scheme are routed.
class DeepLinkDi final : public di::ServiceBaseDIDelegate {
public:
    DeepLinkDi();
    DeepLinkDi(IncomingLinks &links, utils::Scheduler &scheduler)
        : m_links(&links), m_scheduler(&scheduler) {}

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
};

} // namespace lirva::app::core::deep_link
