/*
 * Builds push handling as one block of parts and publishes only its messaging service. The wake
 * object is registered at once; the rest is built by an async singleton, which creates the parts,
 * awaits the messaging service's init and then, outside the test environment, schedules the
 * permission request. Deep links, the token registrar and the banner host may register later, so
 * small forwarders stand in for them and ask the container again on each call. When a target is
 * absent, the forwarder logs a warning and drops the call without failing.
 */
#include "app/services/di/push_service_di.h"

#include "app/services/di/app_services_di.h"

#include "app/base/config/app_settings.h"
#include "app/base/deep_link/deep_link_opener.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/page_readiness.h"
#include "app/services/push/push_message_handler.h"
#include "app/services/push/push_messaging_service.h"
#include "app/services/push/push_presenter.h"
#include "app/services/push/push_service.h"
#include "app/services/push/push_transport.h"
#include "app/services/push/shared_playback_wake.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/url_opener.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::services::di {

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;

utils::Logger &pushLogger() {
    return utils::LoggerDi::logger(QStringLiteral("servicePush"));
}

// Features that register after push handling are found when first needed.
class LateDeepLinks final : public push::DeepLinkOpener {
public:
    explicit LateDeepLinks(ServiceContainer &container) : container_(container) {}
    QCoro::Task<bool> processLinkAsync(QUrl uri) override {
        // Checked on each call, so links are dropped only until an opener is registered; false
        // tells the caller that the link was not processed.
        if (!container_.isRegistered<push::DeepLinkOpener>()) {
            pushLogger().w(QStringLiteral("no deep-link service; push link dropped"),
                           QStringLiteral("PushServiceDi"));
            co_return false;
        }
        // The shared pointer stays in the coroutine frame and keeps the opener alive while its
        // work is suspended.
        const std::shared_ptr<push::DeepLinkOpener> target = container_.get<push::DeepLinkOpener>();
        co_return co_await target->processLinkAsync(std::move(uri));
    }

private:
    ServiceContainer &container_;
};

class LateRegistrar final : public push::PushTokenRegistrar {
public:
    explicit LateRegistrar(ServiceContainer &container) : container_(container) {}
    QCoro::Task<void> addPushAsync(QString token) override {
        // Returning normally means that the caller cannot tell a missing registrar from a
        // successful registration; only the log shows the difference.
        if (!container_.isRegistered<push::PushTokenRegistrar>()) {
            pushLogger().w(QStringLiteral("no backend registrar; push token kept locally"),
                           QStringLiteral("PushServiceDi"));
            co_return;
        }
        // Held across the await for the same reason as the opener above: the registrar must
        // outlast its suspended call.
        const std::shared_ptr<push::PushTokenRegistrar> target =
            container_.get<push::PushTokenRegistrar>();
        co_await target->addPushAsync(std::move(token));
    }

private:
    ServiceContainer &container_;
};

class LateBannerHost final : public push::PushBannerHost {
public:
    explicit LateBannerHost(ServiceContainer &container) : container_(container) {}
    void showBanner(const push::PushModel &model, qint64 durationMs) override {
        // The banner is not queued: one that arrives before a host is registered is not shown when
        // the host appears.
        if (!container_.isRegistered<push::PushBannerHost>()) {
            pushLogger().w(QStringLiteral("no banner overlay; push banner dropped"),
                           QStringLiteral("PushPresenter"));
            return;
        }
        container_.get<push::PushBannerHost>()->showBanner(model, durationMs);
    }

private:
    ServiceContainer &container_;
};

// Everything push handling is made of, owned together for the process.
struct PushParts {
    // Unlike the forwarders' targets, the transport is chosen once: if none is registered at this
    // point, the no-op one stays for the life of these parts. The other services are fetched here
    // too and must be registered by now.
    PushParts(ServiceContainer &container, bool configIsTest)
        : transport(container.isRegistered<push::PushTransport>()
                        ? container.get<push::PushTransport>()
                        : std::shared_ptr<push::PushTransport>(
                              std::make_shared<push::NoopPushTransport>()))
        , analytics(container.get<reporting::AnalyticService>())
        , opener(ensureUrlOpener(container))
        , settings(container.get<settings::SettingsService>())
        , readiness(container.get<base::navigation::PageReadiness>())
        , wake(container.get<push::SharedPlaybackWake>())
        , deepLinks(container)
        , registrar(container)
        , banners(container)
        , presenter(*readiness, banners, pushLogger())
        , handler(*analytics, presenter, deepLinks, *opener, *wake, pushLogger())
        , pushService(*settings, registrar, pushLogger())
        , messaging(*transport, pushService, handler, pushLogger(), configIsTest) {}

    // The order of the members matters. They are initialised from top to bottom, and the later
    // ones are built from references to earlier ones: presenter from readiness and banners,
    // handler from presenter and deepLinks, messaging from pushService and handler. Destruction
    // runs in reverse, so messaging goes first and the shared services last.
    std::shared_ptr<push::PushTransport> transport;
    std::shared_ptr<reporting::AnalyticService> analytics;
    std::shared_ptr<UrlOpener> opener;
    std::shared_ptr<settings::SettingsService> settings;
    std::shared_ptr<base::navigation::PageReadiness> readiness;
    std::shared_ptr<push::SharedPlaybackWake> wake;
    LateDeepLinks deepLinks;
    LateRegistrar registrar;
    LateBannerHost banners;
    push::PushPresenter presenter;
    push::PushMessageHandler handler;
    push::PushService pushService;
    push::PushMessagingService messaging;
};

QCoro::Task<std::shared_ptr<push::PushMessagingService>>
makePush(ServiceContainer *container, base::di::Environment environment) {
    // This flag comes from the app settings and goes to the messaging service, while the
    // environment parameter decides about the permission request below; the two are read from
    // different sources and can differ.
    const bool configIsTest =
        base::config::AppSettingsDi::environment(*container) == base::di::Environment::test;
    auto parts = std::make_shared<PushParts>(*container, configIsTest);
    // The messaging service is returned only after init has finished, and an exception from it
    // leaves the coroutine before a permission request is scheduled.
    co_await parts->messaging.init();
    if (environment != base::di::Environment::test) {
        parts->messaging.schedulePermissionRequest(*parts->readiness,
                                                   utils::QtScheduler::instance());
    }
    // An aliasing shared pointer: it points at messaging but shares ownership of the whole
    // PushParts, so the transport, handler and forwarders live as long as someone holds the
    // messaging service.
    co_return std::shared_ptr<push::PushMessagingService>(parts, &parts->messaging);
}

} // namespace

void PushServiceDi::registerServiceBaseScope(ServiceContainer &container,
                                             base::di::Environment environment) {
    // Registered before the async singleton because the PushParts constructor takes it from the
    // container.
    container.registerSingleton<push::SharedPlaybackWake>(
        std::make_shared<push::SharedPlaybackWake>(pushLogger()));
    ServiceContainer *target = &container;
    // The two keys name services that the PushParts constructor fetches, which makes them
    // dependencies of this singleton. The closure captures the container as a plain pointer, so
    // the container must outlive the creation and the forwarders that keep a reference to it.
    container.registerSingletonAsync<push::PushMessagingService>(
        [target, environment]() { return makePush(target, environment); },
        {ServiceKey::of<reporting::AnalyticService>(),
         ServiceKey::of<settings::SettingsService>()});
}

} // namespace lirva::app::services::di
