#include "app/core/share_link/share_link_di.h"

#include "app/base/config/app_config.h"
#include "app/base/device/linux_device_information.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/song_provider.h"
#include "app/core/owner_devices/owner_devices_pages.h"
#include "app/core/pages/page_theme.h"
#include "app/core/share_link/share_links_page.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/share_link/share_link_error_host.h"
#include "app/services/common/macos_remote_controls.h"
#include "app/services/push/shared_playback_wake.h"
#include "app/services/sharing.h"
#include "app/services/translate_service.h"
#include "app/share_link/devices/owner_devices_bloc.h"
#include "app/share_link/share_invitation_clipboard.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_wake_host.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_di.h"
#include "app/shared_playback/shared_volume_controller.h"
#include "app/ui/app_window.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::share_link {

namespace {

using app::share_link::ShareLinkBloc;

QCoro::Task<std::vector<apple::SongPtr>>
shareLinkSongsByIsrc(std::shared_ptr<catalogue::SongProvider> provider, QStringList isrcs) {
    std::vector<apple::SongPtr> songs =
        co_await provider->lookup().getSongsByIsrcAsync(std::move(isrcs));
    co_return songs;
}

bool isTestEnvironment(base::di::Environment environment) {
    return environment == base::di::Environment::test ||
           environment == base::di::Environment::testIntegration;
}

std::shared_ptr<ShareLinkBloc> makeShareLinkBloc(base::di::ServiceContainer &container,
                                                 base::di::Environment environment) {
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        shared_playback::SharedPlaybackDi::coordinator(container);
    app::share_link::ShareLinkBlocServices services;
    services.api =
        std::dynamic_pointer_cast<shared_playback::SharedPlaybackApi>(coordinator->api());
    services.scheduler = container.isRegistered<utils::Scheduler>()
                             ? container.get<utils::Scheduler>().get()
                             : &utils::QtScheduler::instance();
    if (container.isRegistered<catalogue::SongProvider>()) {
        std::shared_ptr<catalogue::SongProvider> provider =
            container.get<catalogue::SongProvider>();
        services.songsByIsrc = [provider](QStringList isrcs) {
            return shareLinkSongsByIsrc(provider, std::move(isrcs));
        };
    }
    if (container.isRegistered<services::TranslateService>()) {
        // Asked for when a handler needs a text: the catalogue loads later
        // than the bloc may be made.
        base::di::ServiceContainer *const c = &container;
        services.localization = [c]() -> const l10n::CustomLocalization * {
            return c->get<services::TranslateService>()->localization();
        };
        services.languageCode = [c]() {
            return c->get<services::TranslateService>()->languageCode();
        };
    }
    if (container.isRegistered<services::Sharing>()) {
        base::di::ServiceContainer *const c = &container;
        services.invitationOutlet = std::make_shared<app::share_link::ShareInvitationClipboard>(
            [c]() { return c->get<services::Sharing>(); },
            utils::LoggerDi::logger(QStringLiteral("ShareLinkBloc")));
    }
    if (container.isRegistered<base::config::AppConfig>()) {
        services.webHost = container.get<base::config::AppConfig>()->webHosts().value(0);
    }
    // This computer's name comes from systemd-hostnamed on the system bus.
    services.deviceInformation = std::make_shared<base::device::LinuxDeviceInformation>(
        QDBusConnection::systemBus(), utils::LoggerDi::logger(QStringLiteral("DeviceInformation")));
    // The one volume controller of the process, already started with the
    // coordinator: a second one would send every volume command twice.
    services.volume = shared_playback::SharedPlaybackDi::volume(container);
    services.ownerDevices = container.get<app::share_link::OwnerDevicesBloc>();
    auto bloc = std::make_shared<ShareLinkBloc>(
        playback::CurrentPlayDi::bloc(container),
        playback::CurrentPlayDi::deviceRegistry(container),
        utils::LoggerDi::logger(QStringLiteral("ShareLinkBloc")),
        playback::CurrentPlayDi::manager(container), coordinator, std::move(services));
    if (isTestEnvironment(environment)) {
        return bloc;
    }
    if (container.isRegistered<toolkit::BinaryMessenger>() && bloc->context().services().volume) {
        auto controls = std::make_shared<services::common::MacosRemoteControls>(
            *container.get<toolkit::BinaryMessenger>(),
            *container.get<services::common::SharedPlaybackCoordinator>(),
            *container.get<services::common::SharedVolumeController>(),
            [](std::exception_ptr error, const QString &stackTrace) {
                const utils::LogError logError(error);
                utils::LoggerDi::logger(QStringLiteral("MacosRemoteControls"))
                    .e(QStringLiteral("Hardware control failed"), logError,
                       QStringLiteral("MacosRemoteControls"), stackTrace);
            });
        controls->start();
        bloc->setRemoteControls(std::move(controls));
    }
    bloc->add(std::make_shared<app::share_link::RegisterOwnerPlaybackDeviceEvent>(true));
    return bloc;
}

} // namespace

void ShareLinkDi::registerScreenUserScope(base::di::ServiceContainer &container,
                                          base::di::Environment environment) {
    base::di::ServiceContainer *const c = &container;
    // The account's devices, which the share-link bloc's events write and
    // the devices page, the quick connections and the share sheet read.
    container.registerLazySingleton<app::share_link::OwnerDevicesBloc>(
        []() { return std::make_shared<app::share_link::OwnerDevicesBloc>(); });
    container.registerLazySingleton<ShareLinkBloc>(
        [c, environment]() { return makeShareLinkBloc(*c, environment); });
    // In the app the signed-in user's session work starts at once: the
    // computer offers itself as a playback device without waiting for a
    // screen to ask for the bloc.
    if (!isTestEnvironment(environment)) {
        const std::shared_ptr<ShareLinkBloc> bloc = container.get<ShareLinkBloc>();
        // Its errors show over the app's window from the start: a link opened
        // from outside can fail before any shared-listening screen is made.
        container.registerSingleton(std::make_shared<screens::share_link::ShareLinkErrorHost>(
            bloc,
            [c]() {
                return ui::UiContext{
                    pages::pageTheme(*c),
                    c->isRegistered<utils::Scheduler>()
                        ? *c->get<utils::Scheduler>()
                        : static_cast<utils::Scheduler &>(utils::QtScheduler::instance())};
            },
            &ui::appWindowOnScreen));
    }
}

void ShareLinkDi::registerScreenBaseScope(base::di::ServiceContainer &container) {
    registerShareLinksPage(container);
    base::di::ServiceContainer *const c = &container;
    // A push wake of a hosted session reaches the signed-in user's bloc,
    // when it has been made; the container keeps the host as long as the wake.
    if (container.isRegistered<services::push::SharedPlaybackWake>()) {
        auto host = std::make_shared<app::share_link::ShareLinkWakeHost>(
            [c]() { return c->isBuilt<ShareLinkBloc>() ? ShareLinkDi::bloc(*c) : nullptr; });
        container.get<services::push::SharedPlaybackWake>()->setHost(host.get());
        container.registerSingleton(std::move(host));
    }
    // The bloc belongs to the user scope, pushed later: asked for when the
    // page is built.
    owner_devices::registerOwnerDevicesPage(container, [c]() -> std::shared_ptr<ShareLinkBloc> {
        return c->isRegistered<ShareLinkBloc>() ? ShareLinkDi::bloc(*c) : nullptr;
    });
}

std::shared_ptr<ShareLinkBloc> ShareLinkDi::bloc(base::di::ServiceContainer &container) {
    return container.get<ShareLinkBloc>();
}

void ShareLinkDi::registerOwnerDevice(base::di::ServiceContainer &container) {
    if (!container.isRegistered<ShareLinkBloc>()) {
        // The user scope comes later; its bloc registers this computer.
        return;
    }
    const std::shared_ptr<ShareLinkBloc> bloc = container.get<ShareLinkBloc>();
    if (bloc->isClosed()) {
        return;
    }
    const app::share_link::ShareLinkState &state = bloc->state();
    if (!state.ownerDeviceConnectionAttempt && !bloc->ownerDevices().state().loading &&
        !state.activeSession) {
        // No registration has run on this bloc yet: the one its creation
        // asked for is still queued, and registering twice in a row would
        // only make the second one a needless recovery.
        return;
    }
    bloc->add(std::make_shared<app::share_link::RegisterOwnerPlaybackDeviceEvent>(true));
}

} // namespace lirva::app::core::share_link
