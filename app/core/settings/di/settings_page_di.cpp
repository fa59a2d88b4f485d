/*
 * Connects the settings page and its bloc to the app's services. The page factory fills a struct
 * of callbacks and leaves many of them unset when the service behind them is not registered, so a
 * smaller container still gives a page. The callbacks keep a bare container pointer and look
 * services up when called, so the container must outlive the page and the bloc. Both the page and
 * the storefront selection use the one lazy SettingsBloc, so the screen-user scope has to be
 * registered before a page is built.
 */
#include "app/core/settings/di/settings_page_di.h"

#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/auth_provider.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/auth/spotify/spotify_authorization.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/all_playlist_bloc.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/listening_filter/di/listening_filter_di.h"
#include "app/core/pages/page_theme.h"
#include "app/core/sign_in/auth_di.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/screens/settings/settings_page.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/common/macos_remote_controls.h"
#include "app/services/common/playback_types.h"
#include "app/services/lang_song_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/review_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/sharing.h"
#include "app/services/translate_service.h"
#include "app/services/url_opener.h"
#include "app/settings/settings_bloc.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/theme_bloc.h"
#include "app/ui/theme/theme_di.h"
#include "router/base_router_delegate.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

namespace lirva::app::core::settings {

// The registrations build the domain module's blocs and stores.
using namespace ::lirva::app::settings;

namespace {

using base::di::ServiceContainer;
namespace sign = auth::sign_in;

// Builds the storefront picker's dependencies. The auth store and bloc are fetched without a
// check, so callers have to make sure that sign-in is registered.
StorefrontSelectionDeps settingsDiSelection(ServiceContainer *c) {
    StorefrontSelectionDeps deps;
    deps.scheduler = &utils::QtScheduler::instance();
    deps.selectedId = [c]() { return core::sign_in::AuthDi::store(*c)->selectedStoreFrontId(); };
    // The listener gets only the signal that the state changed, not the state itself, and has to
    // read selectedId again.
    deps.onAuthState = [c](QObject *context, std::function<void()> onState) {
        core::sign_in::AuthDi::bloc(*c)->listen(
            context, [onState = std::move(onState)](const sign::AuthState &) { onState(); });
    };
    // The choice goes through the auth bloc as an event and is not written to the store here, so
    // selectedId may still give the old value right after this call.
    deps.setStoreFront = [c](const StorefrontData &storefront) {
        core::sign_in::AuthDi::bloc(*c)->add(
            std::make_shared<sign::SetStoreFrontEvent>(storefront));
    };
    // The one all-playlists list follows the storefront (700 ms after the
    // pick). The charts have no list of the container's own: each charts
    // page makes its own and sets `reloadTopPlaylists` for its picker.
    deps.reloadAllPlaylists = [c]() {
        if (!c->isRegistered<catalogue::AllPlaylistBloc>()) {
            return;
        }
        // Without a settings store the event carries -1 in place of a stored version.
        const int version = c->isRegistered<services::settings::SettingsStore>()
                                ? c->get<services::settings::SettingsStore>()->allPlVersion()
                                : -1;
        c->get<catalogue::AllPlaylistBloc>()->add(
            std::make_shared<catalogue::LoadAllPlaylistEvent>(version));
    };
    // Reaches the same bloc that the settings page shows, so a choice made in another page's
    // picker is also announced there.
    deps.updateSettings = [c]() {
        SettingsPageDi::bloc(*c)->add(std::make_shared<UpdateSettingsEvent>());
    };
    deps.logSelection = [c](const QString &id) {
        if (c->isRegistered<services::reporting::AnalyticService>()) {
            toolkit::Value parameters = toolkit::Value::object();
            parameters["store"] = id.toStdString();
            // Runs detached, so the choice does not wait for the analytics call.
            utils::spawn(c->get<services::reporting::AnalyticService>()->logEventAsync(
                QStringLiteral("setting_store"), std::move(parameters)));
        }
    };
    return deps;
}

// Reads the user id from the account token's claims. The result is nullopt without a provider,
// without claims, or when "UserId" is missing or not a string: a claim of 42 as a number gives
// nullopt.
QCoro::Task<std::optional<QString>> settingsDiAccountUserId(ServiceContainer *c) {
    if (!c->isRegistered<auth::lirva::AuthLirvaProvider>()) {
        co_return std::nullopt;
    }
    // The local shared pointer keeps the provider alive while the coroutine is suspended.
    const auto provider = c->get<auth::lirva::AuthLirvaProvider>();
    const std::optional<utils::Json> claims = co_await provider->jwtMap();
    if (!claims || !claims->is_object()) {
        co_return std::nullopt;
    }
    const auto userId = claims->find("UserId");
    if (userId == claims->end() || !userId->is_string()) {
        co_return std::nullopt;
    }
    co_return QString::fromStdString(userId->get<std::string>());
}

// Disconnecting the Apple ID forgets only that link: the account token
// that carries it goes, and the device signs in again without it, so the
// backend still knows this device (its ratings, lists and shares).
QCoro::Task<void> settingsDiUnlinkAccount(ServiceContainer *c) {
    const auto provider = c->get<auth::lirva::AuthLirvaProvider>();
    // Clearing has to finish before the new token is asked for; the other way round, the fresh
    // token would be the one removed.
    co_await provider->clearToken();
    (void)co_await provider->getToken(false, true);
}

// Unlike unlinking, this leaves the present token in place and passes true as the first argument
// of getToken. The provider is fetched without a check; the page sets this callback only when it
// is registered.
QCoro::Task<void> settingsDiLinkAccount(ServiceContainer *c) {
    const auto provider = c->get<auth::lirva::AuthLirvaProvider>();
    (void)co_await provider->getToken(true, true);
}

// The second streaming service's account, as the import page connects it;
// none where the build names no client id with that service.
components::StreamingAccountDeps settingsDiStreamingAccount(const ServiceContainer &container) {
    if (!container.isRegistered<auth::spotify::SpotifyAuthorization>()) {
        return {};
    }
    const std::shared_ptr<auth::spotify::SpotifyAuthorization> account =
        auth::spotify::AuthSpotifyDi::authorization(container);
    // Read once, while the page is being built, so a later change shows only on the next page.
    if (!account->isAvailable()) {
        return {};
    }
    // The callbacks share ownership of the account object. The connected state is read anew at
    // each call, and the watch connection ends when its context object is destroyed.
    return {.connected = [account]() { return account->isConnected(); },
            .connect = [account]() { return account->startAsync(); },
            .watch =
                [account](QObject *context, std::function<void()> changed) {
                    QObject::connect(account.get(),
                                     &auth::spotify::SpotifyAuthorization::connectedChanged,
                                     context, std::move(changed));
                }};
}

// Gives nullopt only when there is no answer or it is not a JSON object, so the page can tell a
// failed load from flags that are off.
QCoro::Task<std::optional<screens::settings::ArtistPrivacy>>
settingsDiLoadPrivacy(ServiceContainer *c) {
    const auto service = c->get<services::common::lirva::LirvaService>();
    const std::optional<utils::Json> answer = co_await service->getArtistPrivacy();
    if (!answer || !answer->is_object()) {
        co_return std::nullopt;
    }
    // A flag that is missing or not a boolean counts as false: {"hideLikes": true} gives true for
    // likes and false for dislikes.
    const auto flag = [&answer](const char *name) {
        const auto it = answer->find(name);
        return it != answer->end() && it->is_boolean() && it->get<bool>();
    };
    // The two flags are filled by position, so their order must match the fields of ArtistPrivacy;
    // a swap would compile unnoticed.
    co_return screens::settings::ArtistPrivacy{flag("hideLikes"), flag("hideDislikes")};
}

// The privacy value is taken by copy, so it lives in the coroutine's frame and does not depend on
// the caller while the request runs.
QCoro::Task<bool> settingsDiSavePrivacy(ServiceContainer *c,
                                        screens::settings::ArtistPrivacy privacy) {
    const auto service = c->get<services::common::lirva::LirvaService>();
    const bool saved = co_await service->setArtistPrivacy(privacy.hideLikes, privacy.hideDislikes);
    co_return saved;
}

// Returns the name of the quality value as text, read from the audio service at each call.
QCoro::Task<QString> settingsDiAudioQuality(ServiceContainer *c) {
    const auto audio = c->get<services::common::AudioService>();
    const services::common::PlaybackAudioQuality quality =
        co_await audio->currentAudioQualityAsync();
    co_return services::common::valueName(quality);
}

QCoro::Task<std::optional<bool>> settingsDiMediaKeys(ServiceContainer *c) {
    // The call below takes the messenger by reference, so this local share has to last until the
    // answer arrives.
    const auto messenger = c->get<toolkit::BinaryMessenger>();
    const std::optional<bool> access =
        co_await services::common::MacosRemoteControls::accessibilityPermissionAsync(*messenger);
    co_return access;
}

// Collects all the page's dependencies. Each check for a registered service guards callbacks that
// later fetch that service without asking again, so a new callback needs its own check.
std::unique_ptr<QWidget> settingsDiPage(ServiceContainer *c) {
    screens::settings::SettingsPageDeps deps;
    deps.bloc = SettingsPageDi::bloc(*c);
    // The page gets a raw pointer, so the container's store has to outlive it.
    if (c->isRegistered<services::settings::SettingsStore>()) {
        deps.store = c->get<services::settings::SettingsStore>().get();
    }
    if (c->isRegistered<services::TranslateService>()) {
        deps.currentLocale = [c]() { return c->get<services::TranslateService>()->locale(); };
        deps.changeLocale = [c](l10n::LocaleId locale) -> QCoro::Task<void> {
            // The pointer c belongs to the lambda object and not to the coroutine's frame, so it
            // is read before the first suspension. The service and the locale live in the frame
            // until the change is done.
            const auto translate = c->get<services::TranslateService>();
            co_await translate->changeLocale(std::move(locale));
        };
    }
    // The selection's callbacks need the auth store, so without one the default selection stays.
    if (c->isRegistered<sign::AuthStore>()) {
        deps.selection = settingsDiSelection(c);
    }
    if (c->isRegistered<playback::CurrentPlayBloc>()) {
        deps.showControlPanel = [c]() {
            const auto &model = playback::CurrentPlayDi::bloc(*c)->state().data();
            // The panel counts as shown unless a stored value says otherwise: no model gives true,
            // an unset value gives true, and only a stored false gives false.
            return !model || model->showControlPanel.value_or(true);
        };
        // The setting is changed first and does not depend on analytics, which may be absent.
        deps.setShowControlPanel = [c](bool show) {
            playback::CurrentPlayDi::bloc(*c)->add(
                std::make_shared<playback::SetHowPlayCurrentPlayEvent>(show));
            if (c->isRegistered<services::reporting::AnalyticService>()) {
                toolkit::Value parameters = toolkit::Value::object();
                // Sent as the text "true" or "false", not as a boolean.
                parameters["show"] = show ? "true" : "false";
                utils::spawn(c->get<services::reporting::AnalyticService>()->logEventAsync(
                    QStringLiteral("setting_control"), std::move(parameters)));
            }
        };
    }
    // Both switches go to the same service, so they are set or left out together.
    if (c->isRegistered<services::LangSongService>()) {
        deps.setSkipExplicit = [c](bool on) {
            c->get<services::LangSongService>()->skipExplicit(on);
        };
        deps.setSkipCyrillic = [c](bool on) {
            c->get<services::LangSongService>()->skipCyrillic(on);
        };
    }
    // Set without a check; the filter screen is made only when the page asks for it, under the
    // parent it passes.
    deps.filterScreen = [c](QWidget *parent) {
        return core::listening_filter::makeFilterScreen(*c, true, parent);
    };
    if (c->isRegistered<services::common::AudioService>()) {
        deps.audioQuality = [c]() { return settingsDiAudioQuality(c); };
        deps.watchSound = [c](QObject *context, std::function<void()> changed) {
            // Runs on each player event, whatever it reports, without comparing the quality. The
            // listener therefore has to read audioQuality again, and should be cheap. The wrapper
            // takes no arguments, so the event's own data is dropped.
            QObject::connect(c->get<services::common::AudioService>().get(),
                             &services::common::AudioService::playerEventReceived, context,
                             [changed = std::move(changed)]() { changed(); });
        };
    }
    // Checked here because settingsDiMediaKeys dereferences the messenger.
    if (c->isRegistered<toolkit::BinaryMessenger>()) {
        deps.mediaKeyAccess = [c]() { return settingsDiMediaKeys(c); };
    }
    if (c->isRegistered<services::common::lirva::LirvaService>()) {
        deps.loadArtistPrivacy = [c]() { return settingsDiLoadPrivacy(c); };
        deps.saveArtistPrivacy = [c](screens::settings::ArtistPrivacy privacy) {
            return settingsDiSavePrivacy(c, privacy);
        };
    }
    // The three account callbacks depend on the same provider, so the page has either all of them
    // or none.
    if (c->isRegistered<auth::lirva::AuthLirvaProvider>()) {
        deps.accountUserId = [c]() { return settingsDiAccountUserId(c); };
        deps.linkAccount = [c]() { return settingsDiLinkAccount(c); };
        deps.unlinkAccount = [c]() { return settingsDiUnlinkAccount(c); };
    }
    // Needs no check here: the helper itself returns empty callbacks when the service is not
    // registered or not available.
    deps.streamingAccount = settingsDiStreamingAccount(*c);
    if (c->isRegistered<services::UrlOpener>()) {
        deps.openUrl = [c](const QUrl &url) { return c->get<services::UrlOpener>()->open(url); };
    }
    if (c->isRegistered<services::Sharing>()) {
        deps.copyToClipboard = [c](const QString &text) {
            // Started detached: the page gets no result back from the copy.
            utils::spawn(c->get<services::Sharing>()->copyToClipboard(text));
        };
    }
    if (c->isRegistered<services::ReviewService>()) {
        deps.review = [c]() {
            utils::spawn(c->get<services::ReviewService>()->review(services::ReviewType::about));
        };
    }
    deps.showMessage = [](const QString &text) { components::CustomSnackBar::showMessage(text); };
    deps.showError = [](std::exception_ptr error) { components::CustomSnackBar::showError(error); };
    // The router is looked up when the user goes back, not when the page is built.
    deps.onBack = [c]() { base::navigation::goBack(*base::navigation::NavigationDi::homeI(*c)); };
    deps.supportAddress = QString::fromLatin1(SettingsPageDi::kSupportAddress);
    deps.website = QUrl(QString::fromLatin1(SettingsPageDi::kWebsite));
    deps.version = QString::fromLatin1(base::di::MainDIConfiguratorX::kAppVersion);
    const ui::UiContext ui = pages::pageUi(*c);
    return std::make_unique<screens::settings::SettingsPage>(ui, std::move(deps));
}

} // namespace

// The route state is ignored, so the route opens the same page whatever arguments it carries.
void SettingsPageDi::registerScreenBaseScope(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::settings,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> { return settingsDiPage(c); });
}

// Registers the bloc without building it; its first use may come from the page or from a
// storefront selection. The settings service and store are fetched unchecked by the callbacks, so
// both must be registered before these run.
void SettingsPageDi::registerScreenUserScope(ServiceContainer &container,
                                             base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<SettingsBloc>([c]() {
        SettingsBlocDeps deps;
        deps.storefronts = [c]() {
            return core::sign_in::AuthDi::provider(*c)->getStorefrontAllDataAsync();
        };
        deps.brightness = [c]() {
            return c->get<services::settings::SettingsService>()->brightness();
        };
        deps.isRotated = [c]() { return c->get<services::settings::SettingsStore>()->isRotated(); };
        // The storefront the user picked wins over the account's own: with "de" picked and "us" on
        // the account the result is "de", and with nothing picked it is "us". With neither it is
        // empty.
        deps.selectedStoreFront = [c]() -> std::optional<StorefrontData> {
            const sign::AuthModel &model = core::sign_in::AuthDi::store(*c)->current();
            return model.selectedStoreFront ? model.selectedStoreFront : model.storeFront;
        };
        // Without a theme bloc the choice is dropped silently. Otherwise it is sent to that bloc
        // as a manual change, and nothing is stored here.
        deps.chooseBrightness = [c](services::settings::Brightness brightness) {
            if (c->isRegistered<ui::theme::ThemeBloc>()) {
                ui::theme::ThemeDi::bloc(*c)->add(
                    std::make_shared<ui::theme::ManuallyBrightnessChangedThemeEvent>(brightness));
            }
        };
        return std::make_shared<SettingsBloc>(std::move(deps));
    });
    // The interface language (with its script) is stored by the app root's
    // locale follower, the one place that reacts to a language change.
}

// Builds the bloc on the first call, and needs registerScreenUserScope to have run on this
// container.
std::shared_ptr<SettingsBloc> SettingsPageDi::bloc(const ServiceContainer &container) {
    return container.get<SettingsBloc>();
}

// Each call returns a fresh set, so a page can put its own reloadTopPlaylists into it without
// touching the settings page's. The container must outlive the result, as the callbacks point to
// it.
StorefrontSelectionDeps SettingsPageDi::storefrontSelection(ServiceContainer &container) {
    return settingsDiSelection(&container);
}

} // namespace lirva::app::core::settings
