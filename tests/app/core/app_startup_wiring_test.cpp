/*
 * Starts the app's whole service container against fake backend services and a scripted host, then
 * checks that the pieces are joined and work together. The fixture prepares the environment, the
 * host's channels and the configuration before it runs the start-up, since the start-up reads
 * them. One test walks a table of connections by name; the others follow single paths, such as
 * play to statistic, browser to callback, or share link to joined session. Results are read from
 * the fake backend's request log, the host's timeline and the state of the blocs, with time moved
 * on a virtual scheduler.
 */
#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song.h"
#include "app/auth/apple/auth_apple_di.h"
#include "app/auth/apple/token_lirva_https_service.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/common/browser_launcher.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/auth/spotify/auth_spotify_lirva_https_service.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/auth/spotify/spotify_authorization.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "app/base/config/app_settings.h"
#include "app/base/deep_link/deep_link_handlers.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/base/foreground/foreground_returns.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/base/navigation/page_registry.h"
#include "app/base/navigation/play_control_factory.h"
#include "app/catalogue/resource_recent_blocs.h"
#include "app/catalogue/search_bloc.h"
#include "app/catalogue/song_di.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_repository.h"
#include "app/catalogue/song_store.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/play_buttons/add_resource_button.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/components/settings_list.h"
#include "app/core/app_root/app_di.h"
#include "app/core/library/library_di.h"
#include "app/core/main.h"
#include "app/core/now_playing/now_playing_di.h"
#include "app/core/pages/page_theme.h"
#include "app/core/settings/di/settings_page_di.h"
#include "app/core/share_link/share_link_di.h"
#include "app/core/sign_in/auth_di.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/playback/listening_filter/genres_store.h"
#include "app/screens/now_playing/now_playing_rating_hints.h"
#include "app/screens/now_playing/now_playing_rules.h"
#include "app/screens/now_playing/rating_hint_toast.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/output_volume.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/realtime_token_source.h"
#include "app/services/push/shared_playback_wake.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/sharing.h"
#include "app/services/toast_lirva_service.h"
#include "app/services/update/app_version_check.h"
#include "app/services/vibration_service.h"
#include "app/share_link/devices/owner_devices_bloc.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_wake_host.h"
#include "app/shared_playback/shared_playback_di.h"
#include "app/shared_playback/shared_volume_controller.h"
#include "app/spotify_import/partner_spotify.h"
#include "app/ui/page_frame.h"
#include "app/ui/relative_size.h"
#include "tests/app/core/finish_database_jobs.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_host_control.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/fake_services/fake_streaming_account.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

using services::common::AudioService;

// The host's end of "/volume/events": counts the app's subscriptions.
class StartupVolumeEvents final : public toolkit::StreamHandler {
public:
    std::optional<toolkit::MethodError> onListen(const toolkit::Value &,
                                                 std::shared_ptr<toolkit::EventSink>) override {
        // Only ever goes up, since a cancel leaves it alone. A second subscription would therefore
        // show even if the first had been given up. The empty result accepts the subscription.
        ++listens;
        return std::nullopt;
    }
    std::optional<toolkit::MethodError> onCancel(const toolkit::Value &) override {
        return std::nullopt;
    }
    int listens = 0;
};

// The user's browser: it opens the page it is given and follows the page's
// answer back to the app as the desktop would, through the incoming links.
class StartupBrowser final : public auth::BrowserLauncher {
public:
    // Answers true as soon as the request is on its way, before any reply. The callback link
    // therefore arrives later, while the caller pumps events, and tests have to wait for its
    // effects.
    QCoro::Task<bool> launchAsync(QUrl uri) override {
        opened << uri;
        QNetworkRequest request(uri);
        // With redirects left to the caller, the reply ends at the redirect and its Location
        // header can be read. That address has the app's own scheme, which the network manager
        // could not fetch.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply]() {
            // Deleted later because this code runs inside one of the reply's own signals.
            reply->deleteLater();
            const QUrl back(QString::fromUtf8(reply->rawHeader("Location")));
            // A reply without a Location header gives an empty address, and nothing is delivered
            // to the app.
            if (back.isValid() && !back.isEmpty()) {
                followed << back;
                base::deep_link::IncomingLinks::instance().deliver(back);
            }
        });
        co_return true;
    }
    QList<QUrl> opened;
    // The callback links handed to the app, in the order they came back; it stays empty while no
    // page has redirected.
    QList<QUrl> followed;
    QNetworkAccessManager network;
};

// The whole start-up as the program runs it (every delegate of the app, in
// its order, in the release environment) against the fake services on
// loopback ports and a scripted host at the other end of the messenger. Only
// the clock of the player's tick is the test's.
class AppStartupWiringTest : public ::testing::Test {
protected:
    // The order matters: home folder and test paths first, then the fake services, then the
    // configuration that tells the app where they are, then the host's channel handlers, and the
    // app's start-up last. A handler set after the start-up would miss the calls the start-up
    // itself makes.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Kept so that TearDown can put it back: the environment belongs to the process, and later
        // tests share it.
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        Main::initialiseAssets();
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        const QString config = home.filePath(QStringLiteral("config.json"));
        ASSERT_TRUE(fakes.writeConfiguration(config));
        // The app finds its configuration through this variable, so it has to be set before
        // initDependencies runs.
        qputenv(base::config::AppSettingsPersistent::kConfigFileVariable, config.toLocal8Bit());

        // Joins the two messengers, so that what the app sends arrives at the host's handlers and
        // the other way round.
        toolkit::BinaryMessenger::connectPeers(host, app);
        peer = std::make_unique<test::MusicChannelPeer>(host, scheduler);
        identity = std::make_unique<toolkit::MethodChannel>(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
        identity->setMethodCallHandler([](const toolkit::MethodCall &,
                                          std::shared_ptr<toolkit::MethodResponder> responder) {
            // The same answer for whichever method is called on this channel: a fixed device id
            // and a null token.
            responder->success(toolkit::Value{{"deviceId", "startup-device"}, {"token", nullptr}});
        });
        volumeEvents = std::make_shared<StartupVolumeEvents>();
        toolkit::EventChannel(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kVolumeEvents))
            .setStreamHandler(volumeEvents);

        // The scheduler is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing. With the usual one the container would delete memory it does not own.
        container.registerSingleton(
            std::shared_ptr<utils::Scheduler>(&scheduler, [](utils::Scheduler *) {}));
        // Registered before the start-up, so that sign-in pages go to the test's browser and not
        // to the desktop's.
        container.registerSingleton<auth::BrowserLauncher>(browser);
        // Replaces only the environment in the file the fakes wrote and leaves the other keys in
        // their order. The file is closed before it is opened again for writing, because opening
        // an already open QFile fails.
        if (const std::optional<std::string> environment = configEnvironment()) {
            QFile file(config);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            nlohmann::ordered_json json =
                nlohmann::ordered_json::parse(file.readAll().toStdString());
            file.close();
            json["environment"] = *environment;
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::fromStdString(json.dump(2)));
        }
        // Runs the start-up to its end in the release environment, with the test's scheduler and
        // browser already in the container. From here on the tests find a running app.
        configurator = test::runTask(Main::initDependencies(
            base::di::Environment::release, utils::LoggerDi::logger(QStringLiteral("main")), app,
            container));
    }

    // Calls still held by the host are released and database jobs finished while the services they
    // report to exist; only then is the container taken down. The check for the peer is needed
    // because the test framework also runs TearDown after a fatal failure in SetUp, when the peer
    // may not have been made.
    void TearDown() override {
        if (peer) {
            peer->releasePending();
        }
        test_support::finishDatabaseJobs();
        container.tearDown();
        qunsetenv(base::config::AppSettingsPersistent::kConfigFileVariable);
        qputenv("HOME", oldHome);
    }

    // The configuration's environment when a test needs another one.
    [[nodiscard]] virtual std::optional<std::string> configEnvironment() const {
        return std::nullopt;
    }

    [[nodiscard]] std::shared_ptr<AudioService> audio() { return container.get<AudioService>(); }

    // What the presenter marks once the app and home pages are shown: links
    // are taken from then on.
    void showPages() {
        const auto readiness = container.get<base::navigation::PageReadiness>();
        readiness->markAppPageReady();
        readiness->markHomePageReady();
    }

    // Counts the log lines that contain the given text, so a short text matches more than one
    // address: "/snapshot" counts the reads of all sessions together, while "/party1/join" counts
    // one link's joins.
    [[nodiscard]] int backendCount(const QString &path) const {
        int count = 0;
        for (const QString &line : fakes.requestLog()) {
            count += line.contains(path) ? 1 : 0;
        }
        return count;
    }
    [[nodiscard]] bool backendSaw(const QString &path) const { return backendCount(path) > 0; }

    QTemporaryDir home;
    QByteArray oldHome;
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    std::unique_ptr<test::MusicChannelPeer> peer;
    std::unique_ptr<toolkit::MethodChannel> identity;
    std::shared_ptr<StartupVolumeEvents> volumeEvents;
    std::shared_ptr<StartupBrowser> browser = std::make_shared<StartupBrowser>();
    // Declared after the scheduler, the fakes and the messengers, so it is destroyed before them.
    // Services that still hold references to those find them alive while they end.
    base::di::ServiceContainer container;
    std::shared_ptr<base::di::MainDIConfiguratorX> configurator;
};

// One row per connection the composition root makes; a piece that is built
// but left unconnected shows up here by name.
struct RootConnection {
    // Printed when the connection is missing, so it should say which piece is left open.
    const char *name;
    // Gets the started container and returns true when the connection is made. Rows check for
    // registration before they ask for an optional service, so that a missing one gives false and
    // the remaining rows still run.
    std::function<bool(base::di::ServiceContainer &)> connected;
};

// Takes a plain function pointer, which the rows' lambdas can become because they capture nothing.
// When the audio service is not registered the second half is not evaluated, and the row counts as
// missing.
bool audioHas(base::di::ServiceContainer &c,
              bool (*has)(const services::common::AudioServiceHooks &)) {
    return c.isRegistered<AudioService>() && has(c.get<AudioService>()->hooks());
}

const std::vector<RootConnection> &rootConnections() {
    using Hooks = services::common::AudioServiceHooks;
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<RootConnection> rows{
        {"audio: analytics",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.analytics); });
         }},
        {"audio: recent song",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.recentSong); });
         }},
        {"audio: songs by id",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.songsById); });
         }},
        {"audio: statistic post",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.postStatistic); });
         }},
        {"audio: subscription offer",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.offerSubscription); });
         }},
        {"audio: storefront",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.storefront); });
         }},
        {"audio: slider changed",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.sliderChanged); });
         }},
        {"audio: slider tick",
         [](base::di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.sliderTick); });
         }},
        {"audio: current-play link",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<AudioService>() && c.get<AudioService>()->hasPlaybackLink();
         }},
        {"audio: output volume started",
         [](base::di::ServiceContainer &c) {
             // Each condition protects the next: the service must be registered before it is
             // fetched, and its output volume must exist before it is asked whether it is
             // subscribed.
             return c.isRegistered<AudioService>() &&
                    c.get<AudioService>()->outputVolume() != nullptr &&
                    c.get<AudioService>()->outputVolume()->isSubscribed();
         }},
        {"current play: storefront",
         [](base::di::ServiceContainer &c) {
             // Asks the same function that supplies the current-play bloc with its dependencies,
             // so the row tests what a bloc would be given, without having to make one.
             return bool(playback::currentPlayBlocDeps(c).storefront);
         }},
        {"current play: account id",
         [](base::di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).accountId);
         }},
        {"current play: settings",
         [](base::di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return bool(deps.boolSetting) && deps.playback.settings != nullptr;
         }},
        {"current play: listening rules",
         [](base::di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return deps.playback.songs != nullptr && bool(deps.continuity.canPlaySong) &&
                    bool(deps.continuity.allLoved);
         }},
        {"current play: recents",
         [](base::di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return bool(deps.playback.playlistRecent) && bool(deps.playback.albumRecent);
         }},
        {"current play: song side",
         [](base::di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return deps.playback.artists != nullptr && bool(deps.fillSong) &&
                    bool(deps.continuity.refreshSong) && bool(deps.continuity.personalRating) &&
                    bool(deps.continuity.knownIsrcKeys) && bool(deps.continuity.publishNowPlaying);
         }},
        {"current play: only new",
         [](base::di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.onlyNew);
         }},
        {"current play: stored shuffle",
         [](base::di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.shuffle);
         }},
        {"current play: song station",
         [](base::di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.songStation);
         }},
        {"current play: infinite playback setting",
         [](base::di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.setInfinitePlayback);
         }},
        {"known songs: saved set and backend list",
         [](base::di::ServiceContainer &c) {
             // Both services are needed: one holds the songs known from earlier listening, the
             // other brings the list from the backend. The provider's dependencies are then
             // checked for the settings and for the function that fetches that list.
             if (!c.isRegistered<catalogue::SongProvider>() ||
                 !c.isRegistered<catalogue::ListenedSongsSource>()) {
                 return false;
             }
             const auto &deps = c.get<catalogue::SongProvider>()->known().deps();
             return deps.settings != nullptr && bool(deps.listenedIsrcs);
         }},
        {"realtime tokens: the backend's one auth service",
         [](base::di::ServiceContainer &c) {
             using services::network::RealtimeTokenSource;
             // Compares addresses: the token source and the sign-in's auth service must be one
             // object. The cast turns the service into its base type first, so that both sides
             // point to the same part of it. Two separate instances would each pass a mere
             // registration check.
             return c.isRegistered<RealtimeTokenSource>() &&
                    c.get<RealtimeTokenSource>().get() ==
                        static_cast<RealtimeTokenSource *>(
                            auth::lirva::AuthLirvaDi::service(c).get());
         }},
        {"now playing: rating hint toast",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<services::RatingHintPresenter>() &&
                    c.isRegistered<services::ToastLirvaService>() &&
                    c.get<services::ToastLirvaService>() != nullptr;
         }},
        {"current play: slider",
         [](base::di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).playback.sliderChanged);
         }},
        {"backend services: the auth features' own, one per name",
         [](base::di::ServiceContainer &c) {
             namespace net = services::network;
             // True only when the feature's own class is registered under the name and the general
             // one is not, since both under one name would be ambiguous. The types cannot be
             // deduced from the argument, which is why the calls below spell out operator() with
             // its template arguments.
             const auto one = [&c]<typename Own, typename Plain>(const char *name) {
                 const QString instance = QString::fromLatin1(name);
                 return c.isRegistered<Own>(instance) && !c.isRegistered<Plain>(instance);
             };
             return one.template operator()<auth::lirva::AuthLirvaHttpsService,
                                            net::AuthLirvaHttpsService>("_authLirvaHttpsService") &&
                    one.template
                    operator()<auth::apple::TokenLirvaHttpsService, net::TokenLirvaHttpsService>(
                        "_tokenLirvaHttpsService") &&
                    one.template operator()<auth::spotify::AuthSpotifyLirvaHttpsService,
                                            net::AuthSpotifyLirvaHttpsService>(
                        "_authSpotifyLirvaHttpsService") &&
                    one.template operator()<auth::spotify::AuthSpotifyHttpsService,
                                            net::AuthSpotifyHttpsService>(
                        "_authSpotifyHttpsService");
         }},
        {"streaming account: the link actions and the authorisation",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<base::deep_link::DeepLinkHandlers>() &&
                    c.isRegistered<auth::spotify::SpotifyAuthorization>() &&
                    auth::spotify::AuthSpotifyDi::authorization(c)->isAvailable();
         }},
        {"navigation: opens report taps and openings",
         [](base::di::ServiceContainer &c) {
             // Each report is a function that may be empty, so the row tests the functions
             // themselves as well as the registration.
             const auto &feedback = base::navigation::NavigationDi::homeI(c)->feedback();
             return c.isRegistered<base::navigation::NavigateFeedback>() && bool(feedback.tap) &&
                    bool(feedback.albumOpened) && bool(feedback.playlistOpened);
         }},
        {"foreground: returns to the foreground told apart from clicks into the window",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<base::foreground::ForegroundReturns>();
         }},
        {"partner import: its provider, and a new bloc on each request",
         [](base::di::ServiceContainer &c) {
             if (!c.isRegistered<spotify_import::PartnerSpotifyProvider>() ||
                 !c.isRegistered<spotify_import::PartnerSpotifyBloc>()) {
                 return false;
             }
             (void)c.get<spotify_import::PartnerSpotifyProvider>();
             // Held while the second bloc is made, so the two cannot share an address by reuse,
             // and unequal pointers do mean two objects. The remaining conditions show that a new
             // bloc starts empty: version 0, not loading, no data, no error.
             const auto bloc = c.get<spotify_import::PartnerSpotifyBloc>();
             return bloc != c.get<spotify_import::PartnerSpotifyBloc>() &&
                    bloc->state().version() == 0 && !bloc->state().isLoading() &&
                    !bloc->state().data() && !bloc->state().error();
         }},
        {"add to library: the button's view of the library over the store",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<components::play_buttons::LibraryPlaylistAccess>() &&
                    library::CopyToLibraryDi::playlistAccess(c) != nullptr;
         }},
        {"settings: a storefront pick reloads the all-playlists list",
         [](base::di::ServiceContainer &c) {
             // Without this function a new storefront could be picked while the list of all
             // playlists kept its old content.
             return bool(core::settings::SettingsPageDi::storefrontSelection(c).reloadAllPlaylists);
         }},
        {"genre filter: every song read registers its genres",
         [](base::di::ServiceContainer &c) {
             // The sink is reached through a static function and not through the container, so it
             // has to be looked at separately: the store may be registered and still receive no
             // genres.
             return c.isRegistered<playback::listening_filter::GenresStore>() &&
                    apple::GenreNameSink::app() != nullptr;
         }},
        {"recents: imported playlists from the import's metadata",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<catalogue::PlaylistRecentProvider>() &&
                    bool(c.get<catalogue::PlaylistRecentProvider>()->sources().importedPlaylists);
         }},
        {"haptics: registered with the common services",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<services::VibrationService>();
         }},
        {"relative size: registered for the root's screens",
         [](base::di::ServiceContainer &c) { return c.isRegistered<ui::RelativeSize>(); }},
        {"audio: listening-controller seek through the current-play manager",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<AudioService>() && c.get<AudioService>()->hasPlaybackLink() &&
                    playback::CurrentPlayDi::manager(c) != nullptr;
         }},
        {"app bar: the random playlist of \"/allPlaylist\" over the all-playlists list",
         [](base::di::ServiceContainer &c) {
             using components::play_buttons::RandomPlaylistSource;
             return c.isRegistered<RandomPlaylistSource>() &&
                    c.get<RandomPlaylistSource>() != nullptr;
         }},
        {"shared playback: volume row over the started volume sync",
         [](base::di::ServiceContainer &c) {
             if (!c.isRegistered<services::common::SharedVolumeController>()) {
                 return false;
             }
             // The volume row must use the very object that was started. The address comparison
             // catches a second controller that is registered but never started.
             const auto volume = shared_playback::SharedPlaybackDi::volume(c);
             return volume && volume->isStarted() &&
                    c.get<services::common::SharedVolumeController>().get() == volume.get();
         }},
        {"share link: the bloc over the one coordinator, volume sync and current play",
         [](base::di::ServiceContainer &c) {
             if (!c.isRegistered<app::share_link::ShareLinkBloc>()) {
                 return false;
             }
             // Every part the bloc works with is compared by address with the one the container
             // gives out: coordinator, volume sync, current-play bloc and manager. A bloc built
             // over copies would look complete and still act on a session or queue that nobody
             // else sees.
             const auto bloc = share_link::ShareLinkDi::bloc(c);
             return bloc != nullptr &&
                    &bloc->context().coordinator() ==
                        shared_playback::SharedPlaybackDi::coordinator(c).get() &&
                    bloc->context().services().volume ==
                        shared_playback::SharedPlaybackDi::volume(c) &&
                    bloc->context().currentPlayBloc() == playback::CurrentPlayDi::bloc(c) &&
                    &bloc->context().manager() == playback::CurrentPlayDi::manager(c).get();
         }},
        {"push: a shared-playback wake reaches the share-link bloc through the root's host",
         [](base::di::ServiceContainer &c) {
             if (!c.isRegistered<services::push::SharedPlaybackWake>() ||
                 !c.isRegistered<app::share_link::ShareLinkWakeHost>()) {
                 return false;
             }
             // The wake handler's host must be the registered wake host itself. An empty pointer,
             // or another host, would let wakes arrive without reaching the share-link bloc.
             const services::push::SharedSessionHost *host =
                 c.get<services::push::SharedPlaybackWake>()->host();
             return host != nullptr && host == c.get<app::share_link::ShareLinkWakeHost>().get();
         }},
        {"services: a copy's confirmation on the window's message bar, so sharing can be made",
         [](base::di::ServiceContainer &c) {
             return c.isRegistered<services::SnackBarPresenter>() &&
                    c.isRegistered<services::Sharing>() && c.get<services::Sharing>() != nullptr;
         }},
        {"share link: the page of \"Listen together\"",
         [](base::di::ServiceContainer &c) {
             return base::navigation::NavigationDi::pages(c)->has(
                 base::navigation::RouteId::shareLinks);
         }},
        {"share link: this computer's name from the system, for its owner-device registration",
         [](base::di::ServiceContainer &c) {
             // The registration of this computer takes its name from this service, so a null
             // pointer here counts as not connected.
             return c.isRegistered<app::share_link::ShareLinkBloc>() &&
                    share_link::ShareLinkDi::bloc(c)->context().services().deviceInformation !=
                        nullptr;
         }},
    };
    return rows;
}

TEST_F(AppStartupWiringTest, EveryConnectionOfTheRootIsMade) {
    QStringList missing;
    // Goes through all rows and collects the names, so one run reports each open connection and
    // not just the first.
    for (const RootConnection &row : rootConnections()) {
        if (!row.connected(container)) {
            missing << QString::fromLatin1(row.name);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(AppStartupWiringTest, TheOutputVolumeListensToTheHostFromStartUp) {
    // Exactly one: zero would mean that volume changes are not heard, two that they are handled
    // twice.
    EXPECT_EQ(volumeEvents->listens, 1);
}

TEST_F(AppStartupWiringTest, ThirtySecondsOfPlayingPostOneListeningStatistic) {
    const std::shared_ptr<AudioService> player = audio();
    // The player must be subscribed to the host before anything plays, otherwise the early state
    // events would be lost.
    player->listen();
    ASSERT_TRUE(test::pumpUntil([this]() { return peer->hasListener(); }, scheduler));
    (void)test::runTaskAdvancing(player->playAsync({QStringLiteral("700000001")}), scheduler);
    // As the desktop host does, "playing" comes at once, while the app lets
    // the new queue settle for a second, and not again.
    peer->setPlaying(true);
    // Waits for the line the host writes when it has sent the playing state. The app holds that
    // state back during the settling second, so isPlaying() becomes true only after the clock is
    // moved on below.
    ASSERT_TRUE(test::pumpUntil(
        [this]() {
            return peer->timeline().contains(QStringLiteral("< MPMusicPlaybackStatePlaying"));
        },
        scheduler));
    EXPECT_TRUE(player->isUpdatingPlay());
    scheduler.advance(1'000);
    ASSERT_TRUE(test::pumpUntil([&player]() { return player->isPlaying(); }, scheduler));
    // The now-playing read of the held state.
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return peer->count(QStringLiteral("nowPlayingInfo")) >= 1; }, scheduler))
        << peer->timeline().join(QLatin1Char(' ')).toStdString();
    const QString statistic = QStringLiteral("songs/statistic/add");
    // Moves one second at a time, as the player's own tick does. After 29 steps the tick count is
    // 29 and no statistic has been sent; the next second makes it 30 and the request appears.
    for (int second = 0; second < 29; ++second) {
        scheduler.advance(1'000);
    }
    // The statistic is asked for on the thirtieth tick, not before.
    EXPECT_EQ(player->tickCount(), 29);
    EXPECT_FALSE(backendSaw(statistic));
    scheduler.advance(1'000);
    EXPECT_TRUE(test::pumpUntil([this, &statistic]() { return backendSaw(statistic); }, scheduler));
    // The wait above ends with the first request, so the count is checked on its own to rule out a
    // double post for the same thirty seconds.
    EXPECT_EQ(backendCount(statistic), 1);
    // The synced song's own lookup ends before the services go.
    const auto bloc = container.get<playback::CurrentPlayBloc>();
    // Two conditions are needed: no handler is running before the event arrives either, so the
    // idle check alone could pass too early.
    EXPECT_TRUE(test::pumpUntil(
        [&bloc]() {
            return bloc->handledCount(QStringLiteral("NativeSongLoadedCurrentPlayEvent")) >= 1 &&
                   bloc->runningHandlers() == 0;
        },
        scheduler));
}

TEST_F(AppStartupWiringTest, PlayerStatesGoToTheSelectedDevicesBloc) {
    const auto primary = container.get<playback::CurrentPlayBloc>();
    // Activating the second device makes it the selected one. The first bloc was fetched before,
    // so the test can compare the two.
    const auto speaker =
        playback::CurrentPlayDi::deviceRegistry(container)->activate(QStringLiteral("speaker"));
    audio()->listen();
    ASSERT_TRUE(test::pumpUntil([this]() { return peer->hasListener(); }, scheduler));
    peer->setPlaying(true);
    const QString event = QStringLiteral("SetPlayerStateTypeCurrentPlayEvent");
    // The state must be handled once by the selected device's bloc and not at all by the first
    // one, or the player's state would show on the wrong device.
    EXPECT_TRUE(test::pumpUntil([&speaker, &event]() { return speaker->handledCount(event) == 1; },
                                scheduler));
    EXPECT_EQ(primary->handledCount(event), 0);
}

TEST_F(AppStartupWiringTest, TheStoredShuffleReachesTheNativeSync) {
    const auto deps = playback::currentPlayBlocDeps(container);
    ASSERT_TRUE(deps.continuity.shuffle);
    // The same function is called before and after the setting changes and gives two answers, so
    // it reads the stored value on each call. A value copied at start-up would fail the second
    // check.
    EXPECT_EQ(test::runTask(deps.continuity.shuffle()), services::common::ShuffleState::none);
    container.get<services::settings::SettingsService>()->setShuffle(1);
    EXPECT_EQ(test::runTask(deps.continuity.shuffle()), services::common::ShuffleState::shuffle);
}

TEST_F(AppStartupWiringTest, OnlyNewLeavesOutTheSongsListenedBefore) {
    const auto settings = container.get<services::settings::SettingsStore>();
    // The song is put in the local settings before the load. The backend list is asked for as
    // well, and the store ends up with exactly this one entry.
    settings->setRecentSongs({QStringLiteral("QZFKE2400001")});
    settings->setOnlyNew(true);
    const auto provider = container.get<catalogue::SongProvider>();
    test::runTask(provider->loadRecentsAsync());
    EXPECT_TRUE(backendSaw(QStringLiteral("songs/recent/isrcs")));
    EXPECT_EQ(container.get<catalogue::SongStore>()->recents(),
              QSet<QString>{QStringLiteral("QZFKE2400001")});
    EXPECT_EQ(provider->recents(), 1);

    // Two songs of the user's own storefront, the first one listened to.
    const QString storefront = container.get<auth::AuthStoreReader>()->storeFront();
    std::vector<apple::SongPtr> songs;
    for (const char *isrc : {"QZFKE2400001", "QZFKE2400002"}) {
        const std::string id = std::string("id-") + isrc;
        // The smallest song map these rules need: an id, a type and the attributes, with the
        // recording code that ties the song to the listened set. The two songs differ only in id
        // and code, so the different answers below can come only from the listening history.
        const apple::Json map = {{"id", id},
                                 {"type", "songs"},
                                 {"attributes",
                                  {{"name", "Song"},
                                   {"artistName", "Artist"},
                                   {"isrc", isrc},
                                   {"durationInMillis", 180000},
                                   {"playParams", {{"id", id}, {"kind", "song"}}}}}};
        // Current and user storefront are the same, so neither song can be left out for belonging
        // to another country's catalogue.
        apple::ReadContext context;
        context.currentStoreFront = storefront;
        context.userStoreFront = storefront;
        songs.push_back(apple::Song::fromMap(map, context));
        // Marks the recording code as already known, so the rules can compare it without a lookup
        // first.
        songs.back()->loadedIsrc = apple::LoadedState::loaded;
    }
    const auto rules = container.get<playback::CurrentPlayListeningRules>();
    // The first song is in the listened set and is refused while "only new" is on; the second is
    // not in it and may play.
    EXPECT_FALSE(rules->canPlaySong(songs[0], false, false));
    EXPECT_TRUE(rules->canPlaySong(songs[1], false, false));
}

// The page as the router builds it, in a window on screen.
struct StartupNowPlayingWindow {
    explicit StartupNowPlayingWindow(base::di::ServiceContainer &container) {
        // The builder can be empty when no page is registered for the route. The page pointer then
        // stays null, and the tests check it before going on.
        auto builder = base::navigation::NavigationDi::pages(container)->builderFor(
            base::navigation::RouteId::currentPlay);
        if (builder) {
            // release() gives up the unique pointer because setParent makes the window the owner.
            // The page is thus deleted with the window at the end of the test body, while the
            // container still exists.
            page = builder(router::RouteState{}).release();
            page->setParent(&window);
            page->resize(1280, 800);
        }
        window.resize(1280, 800);
        window.show();
    }
    QWidget window;
    QWidget *page = nullptr;
};

TEST_F(AppStartupWiringTest, TheNowPlayingPageHasNoMiniPlayerUnderIt) {
    StartupNowPlayingWindow shown(container);
    ASSERT_NE(shown.page, nullptr);
    const ui::PageFrame *frame = ui::PageFrame::of(shown.page);
    ASSERT_NE(frame, nullptr);
    // The now-playing page has the full controls itself, so its frame must ask for no small player
    // below it.
    EXPECT_FALSE(frame->showPlayControl);
    EXPECT_EQ(frame->navigationRouteName, QStringLiteral("/current"));
}

TEST_F(AppStartupWiringTest, ASongRatingShowsTheHintOverTheNowPlayingWindowForFourSeconds) {
    StartupNowPlayingWindow shown(container);
    ASSERT_NE(shown.page, nullptr);
    const auto toast = container.get<services::ToastLirvaService>();
    // The hint is asked for through the toast service, as a rating does it, and then looked up in
    // the page's own hints. This covers the whole way between the two.
    test::runTask(toast->doubleRatingForSongAsync(QStringLiteral("900000001"), 1));
    const auto hints = container.get<screens::now_playing::NowPlayingRatingHints>();
    const screens::now_playing::RatingHintToast *shownToast = hints->current();
    ASSERT_NE(shownToast, nullptr);
    EXPECT_EQ(shownToast->window(), &shown.window);
    EXPECT_TRUE(shownToast->isVisible());
    EXPECT_EQ(shownToast->text(), QStringLiteral("x2 tap + like = artist liked"));
    // Over the bottom of the window, in the middle.
    EXPECT_EQ(shownToast->x(), 1280 - shownToast->x() - shownToast->width());
    EXPECT_GT(shownToast->geometry().top(), 700);
    // 3,999 ms leave the hint in place and the last one takes it away, so the hint lasts exactly
    // four seconds.
    scheduler.advance(3'999);
    EXPECT_NE(hints->current(), nullptr);
    scheduler.advance(1);
    EXPECT_EQ(hints->current(), nullptr);
}

TEST_F(AppStartupWiringTest, WithoutANowPlayingViewOnScreenNoHintShows) {
    const auto toast = container.get<services::ToastLirvaService>();
    // The same request as in the test before, but without a window. It must end quietly and leave
    // nothing that could appear later.
    test::runTask(toast->doubleRatingForSongAsync(QStringLiteral("900000001"), 1));
    EXPECT_EQ(container.get<screens::now_playing::NowPlayingRatingHints>()->current(), nullptr);
}

struct StartupImport {
    // Tells an import that has ended without a playlist from one that is still running; the empty
    // optional alone looks the same in both cases.
    bool done = false;
    std::optional<services::network::PlaylistSpotify> playlist;
};

QCoro::Task<void>
startupImport(std::shared_ptr<services::network::PlaylistSpotifyHttpsService> service, QString id,
              std::shared_ptr<StartupImport> result) {
    // The service, the id and the result are parameters taken by value, so they live in the
    // coroutine's frame across the wait. The flag is set after the playlist, so whoever sees it
    // set can read the final result.
    result->playlist = co_await service->getPlaylistSpotifyRequest(std::move(id));
    result->done = true;
}

TEST_F(AppStartupWiringTest, ThisComputerRegistersOnceAtStartUpAndAgainAfterASignIn) {
    const auto shareLink = share_link::ShareLinkDi::bloc(container);
    // True once there is an attempt and it is no longer in progress, whether it worked or failed.
    // The result itself is checked afterwards, so a failure is reported as such and not as a
    // timeout.
    const auto settled = [&shareLink]() {
        const auto &attempt = shareLink->state().ownerDeviceConnectionAttempt;
        return attempt &&
               attempt->result != app::share_link::OwnerPlaybackConnectionResult::inProgress;
    };
    ASSERT_TRUE(test::pumpUntil(settled, scheduler));
    const auto registrations = [this]() {
        return fakes.sharedSessions().requests().count(
            QStringLiteral("POST /api/share/devices/register"));
    };
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(shareLink->state().ownerDeviceConnectionAttempt->result,
              app::share_link::OwnerPlaybackConnectionResult::connected);
    // The devices the registration listed are in the root's devices bloc,
    // the one the pages read.
    const auto ownerDevices = container.get<app::share_link::OwnerDevicesBloc>();
    // Compared by address: the pages read the bloc from the container, so devices stored in
    // another one would stay invisible to them.
    EXPECT_EQ(&shareLink->ownerDevices(), ownerDevices.get());
    ASSERT_TRUE(ownerDevices->state().devices.has_value());
    ASSERT_EQ(ownerDevices->state().devices->size(), 1U);
    EXPECT_EQ(ownerDevices->state().devices->front().platform, QStringLiteral("linux"));

    // The sign-in's hook: this computer's personal session is brought back,
    // nothing is registered twice.
    const auto first = shareLink->state().ownerDeviceConnectionAttempt;
    // Calls the hook as the sign-in does. The attempt copied above is compared with the current
    // one in the wait that follows; without it the old, already settled attempt would end the wait
    // at once.
    sign_in::AuthDi::blocHooks(container).registerOwnerDevice();
    ASSERT_TRUE(test::pumpUntil(
        [&shareLink, &first, &settled]() {
            return shareLink->state().ownerDeviceConnectionAttempt != first && settled();
        },
        scheduler));
    EXPECT_EQ(shareLink->state().ownerDeviceConnectionAttempt->phase,
              app::share_link::OwnerPlaybackConnectionPhase::refreshingDevices);
    // Still the one request from start-up: the second attempt refreshed the list of devices and
    // did not register again.
    EXPECT_EQ(registrations(), 1);
}

TEST_F(AppStartupWiringTest, AQueuedImportListensWithTheBackendsRealtimeTokens) {
    // This computer's own shared session connects first, at start-up.
    const auto shareLink = share_link::ShareLinkDi::bloc(container);
    ASSERT_TRUE(test::pumpUntil(
        [&shareLink]() {
            const auto &attempt = shareLink->state().ownerDeviceConnectionAttempt;
            return attempt &&
                   attempt->result != app::share_link::OwnerPlaybackConnectionResult::inProgress;
        },
        scheduler));
    // The start-up's own connection is already in these numbers, so they are taken as a base and
    // the import is measured by the difference. Taken before the session has connected, they would
    // count its requests as the import's.
    const qsizetype subscribed = fakes.realtime().received().subscribes.size();
    const qsizetype connected = fakes.realtime().received().connects.size();
    const int tokens = backendCount(QStringLiteral("auth/ws/connect"));
    // Holds the import in the queue until finishImport is called, which forces the app to listen
    // for the result over the realtime connection.
    fakes.setImportDelayMs(-1);
    auto result = std::make_shared<StartupImport>();
    // The task starts running at once and stops at its first wait. It is kept in a variable while
    // the test plays the backend's part.
    QCoro::Task<void> running =
        startupImport(container.get<services::network::PlaylistSpotifyHttpsService>(
                          QStringLiteral("PlaylistSpotifyHttpsDi")),
                      QStringLiteral("37i9dQZF1DXqueued01"), result);
    ASSERT_TRUE(test::pumpUntil(
        [this, subscribed]() {
            return fakes.realtime().received().subscribes.size() == subscribed + 1;
        },
        scheduler));
    ASSERT_EQ(fakes.realtime().received().connects.size(), connected + 1);
    // The old size is the index of the new entry: with one connect before, the import's connect is
    // at index 1. Connecting and subscribing each need a token of their own, hence two token
    // requests more.
    EXPECT_EQ(fakes.realtime().received().connects[connected].token(), "fake-connection");
    EXPECT_EQ(fakes.realtime().received().subscribes[subscribed].token(), "fake-subscription");
    EXPECT_EQ(backendCount(QStringLiteral("auth/ws/connect")), tokens + 2);
    // The import ends only after the app has subscribed, so the result can be delivered over that
    // channel.
    fakes.finishImport(QStringLiteral("37i9dQZF1DXqueued01"));
    ASSERT_TRUE(test::pumpUntil([result]() { return result->done; }, scheduler));
    EXPECT_TRUE(result->playlist.has_value());
}

TEST_F(AppStartupWiringTest, TheStreamingAccountConnectsThroughTheBrowserAndItsCallbackLink) {
    showPages();
    const auto authorization = auth::spotify::AuthSpotifyDi::authorization(container);
    const auto provider = auth::spotify::AuthSpotifyDi::provider(container);
    ASSERT_FALSE(authorization->isConnected());
    // The start is finished when the browser has been opened, not when the account is connected.
    // The checks of the opened address can follow at once, while the exchange has to be waited
    // for.
    EXPECT_TRUE(test::runTask(authorization->startAsync()));
    ASSERT_EQ(browser->opened.size(), 1);
    const QUrlQuery page(browser->opened.front());
    EXPECT_EQ(browser->opened.front().path(), QStringLiteral("/authorize"));
    EXPECT_EQ(page.queryItemValue(QStringLiteral("client_id")),
              QString::fromLatin1(test::FakeStreamingAccount::kClientId));
    // Decoded in full because the address is percent-encoded inside the query. It must be the
    // app's own link, since that is how the answer finds its way back.
    EXPECT_EQ(page.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              QStringLiteral("lirvaapp://open/api/spotify/callback"));
    ASSERT_TRUE(test::pumpUntil([this]() { return backendSaw(QStringLiteral("spotify/exchange")); },
                                scheduler));
    // The exchange request is logged before its answer has been handled, so the stored
    // authorisation needs a wait of its own.
    ASSERT_TRUE(
        test::pumpUntil([&provider]() { return provider->hasUserAuthorization(); }, scheduler));
    EXPECT_TRUE(authorization->isConnected());
    EXPECT_EQ(backendCount(QStringLiteral("spotify/exchange")), 1);
}

TEST_F(AppStartupWiringTest, ACallbackWithAStateThisProcessDidNotIssueIsNeverExchanged) {
    showPages();
    const auto authorization = auth::spotify::AuthSpotifyDi::authorization(container);
    // Links with a guessed state, or none, come first; then the user's own
    // flow. Only the last one reaches the backend.
    for (const char *link :
         {"lirvaapp://open/api/spotify/callback?code=fake-streaming-code&state=forged",
          "lirvaapp://open/api/spotify/callback?code=fake-streaming-code"}) {
        // Both links carry a code, but one has a state that was not issued here and the other has
        // none. They are delivered before the user's flow starts, when no state is expected.
        base::deep_link::IncomingLinks::instance().deliver(QUrl(QString::fromLatin1(link)));
    }
    EXPECT_TRUE(test::runTask(authorization->startAsync()));
    ASSERT_TRUE(
        test::pumpUntil([&authorization]() { return authorization->isConnected(); }, scheduler));
    // One exchange for three callback links: the one from the user's own flow. An exchange for
    // either of the first two would raise the count.
    EXPECT_EQ(backendCount(QStringLiteral("spotify/exchange")), 1);
}

TEST_F(AppStartupWiringTest, TheSettingsPageConnectsTheStreamingAccountWithItsOwnRow) {
    showPages();
    auto builder = base::navigation::NavigationDi::pages(container)->builderFor(
        base::navigation::RouteId::settings);
    ASSERT_TRUE(builder);
    QWidget window;
    // Declared after the window, so it is destroyed first and takes itself out of its parent. In
    // the other order the window would delete the page, and this pointer would delete it again.
    std::unique_ptr<QWidget> page = builder(router::RouteState{});
    page->setParent(&window);
    window.resize(1024, 800);
    window.show();
    // Found by object name, so the test does not depend on the row's place on the page or on its
    // title.
    auto *row = page->findChild<components::SettingsListRow *>(QStringLiteral("spotify_account"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtitle(), QStringLiteral("Not connected"));
    // Presses the row through its accessible action, so neither its position nor the page's
    // scrolling matters.
    row->accessiblePress();
    ASSERT_TRUE(test::pumpUntil([this]() { return browser->opened.size() == 1; }, scheduler));
    EXPECT_EQ(browser->opened.front().path(), QStringLiteral("/authorize"));
    // The browser comes back with the callback link; its code is exchanged.
    ASSERT_TRUE(test::pumpUntil([row]() { return row->subtitle() == QStringLiteral("Connected"); },
                                scheduler));
    EXPECT_EQ(backendCount(QStringLiteral("spotify/exchange")), 1);
    EXPECT_TRUE(auth::spotify::AuthSpotifyDi::authorization(container)->isConnected());
}

// A queue played from a search opens the search on that query: the search
// takes the query before its page opens.
TEST_F(AppStartupWiringTest, ASearchQueuesSourceOpensTheSearchOnItsQuery) {
    showPages();
    screens::now_playing::CurrentPlaySource source;
    source.kind = screens::now_playing::CurrentPlaySource::Kind::search;
    // The id holds the kind and the query joined by "&", while the query is also given by itself.
    // The search must show the plain query and not the joined form.
    source.id = QStringLiteral("searchSong&mira solenne");
    source.query = QStringLiteral("mira solenne");
    now_playing::openQueueSource(container, source);
    const auto home = base::navigation::NavigationDi::homeI(container);
    // The route changes within the call. The query reaches the search's state later, which is why
    // only that check waits.
    EXPECT_EQ(home->currentConfiguration().uri->path(), QStringLiteral("/search"));
    const auto search = container.get<catalogue::SearchBloc>();
    ASSERT_TRUE(test::pumpUntil(
        [&search]() { return search->state().data() == QStringLiteral("mira solenne"); },
        scheduler));
}

// The start-up of a configuration whose analytics are on.
class AppStartupReportingWiringTest : public AppStartupWiringTest {
protected:
    // SetUp asks for this value through a virtual call and writes it into the configuration before
    // the app starts.
    [[nodiscard]] std::optional<std::string> configEnvironment() const override { return "stage"; }
    // The event log holds one JSON object per line. A file that cannot be opened, for instance
    // because nothing was reported yet, gives an empty list, and the size checks of the tests then
    // fail with a clear count.
    [[nodiscard]] QStringList eventLines() const {
        QFile file(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                   QStringLiteral("/analytics.jsonl"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(AppStartupReportingWiringTest, OpeningAnAlbumOrAPlaylistIsReported) {
    const auto home = base::navigation::NavigationDi::homeI(container);
    base::navigation::AlbumNavigate::open(*home, QStringLiteral("800000001"), QStringLiteral("us"));
    // No album is given here, and further down no playlist. Neither call may be reported, so four
    // openings leave two events.
    base::navigation::AlbumNavigate::open(*home, std::nullopt);
    apple::Playlist playlist;
    playlist.id = QStringLiteral("pl.u-7");
    base::navigation::PlaylistDetailNavigate::openPlaylist(*home, &playlist);
    base::navigation::PlaylistDetailNavigate::openPlaylist(*home, nullptr);
    // Other screens report their own events: only these two kinds count.
    std::vector<nlohmann::json> opened;
    for (const QString &line : eventLines()) {
        // The last argument turns exceptions off: a line that does not parse gives a discarded
        // value, which is not an object and is skipped. The object check also has to come before
        // the lookup by key, which throws for other kinds such as arrays.
        nlohmann::json event = nlohmann::json::parse(line.toStdString(), nullptr, false);
        if (event.is_object() && (event["event"] == "album_tap" || event["event"] == "pl_open")) {
            opened.push_back(std::move(event));
        }
    }
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened[0]["event"], "album_tap");
    EXPECT_EQ(opened[0]["parameters"]["id"], "800000001");
    EXPECT_EQ(opened[1]["event"], "pl_open");
    // The last call had no playlist, and the route still shows the one before it: an empty opening
    // does not move the user away.
    EXPECT_EQ(home->currentConfiguration().uri->path(), QStringLiteral("/playlist"));
    EXPECT_EQ(QUrlQuery(*home->currentConfiguration().uri).queryItemValue(QStringLiteral("id")),
              QStringLiteral("pl.u-7"));
}

TEST_F(AppStartupReportingWiringTest, ATapOnTheNowPlayingTitleIsReported) {
    // Calls the report directly, without a page. Among the logged events only the title's own kind
    // is counted, and it must carry the id that was passed in.
    now_playing::reportQueueSourceTap(container, QStringLiteral("800000001"));
    std::vector<nlohmann::json> taps;
    for (const QString &line : eventLines()) {
        nlohmann::json event = nlohmann::json::parse(line.toStdString(), nullptr, false);
        if (event.is_object() && event["event"] == "current_play_title") {
            taps.push_back(std::move(event));
        }
    }
    ASSERT_EQ(taps.size(), 1U);
    EXPECT_EQ(taps[0]["parameters"]["id"], "800000001");
}

// The session side of a shared listening, played by the test: it owns the
// session "s-1" once `owned` is set.
TEST_F(AppStartupWiringTest, AShareLinkAsksHowToJoinAndPlayHereJoinsThatLink) {
    fakes.sharedSessions().addSession(QStringLiteral("party1"), QStringLiteral("Friday mix"));
    QWidget window;
    window.resize(1024, 720);
    window.show();
    // The pages are marked as ready before the link comes in, because links are taken only from
    // then on.
    showPages();
    base::deep_link::IncomingLinks::instance().deliver(
        QUrl(QStringLiteral("lirvaapp://share/party1")));
    QWidget *listen = nullptr;
    // The prompt appears after the backend has been asked about the link, so its control is
    // searched for again on each turn until it exists.
    ASSERT_TRUE(test::pumpUntil(
        [&window, &listen]() {
            listen = window.findChild<QWidget *>(QStringLiteral("share_deep_link_listen"));
            return listen != nullptr;
        },
        scheduler));
    // The prompt names the link it read from the backend, and nothing is
    // joined while the user decides.
    auto *title = window.findChild<QLabel *>(QStringLiteral("share_join_mode_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Friday mix"));
    EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("share_deep_link_remote")), nullptr);
    // Reading the link must not join it. The join is counted here, before the click, and again
    // after it.
    EXPECT_EQ(backendCount(QStringLiteral("/party1/join")), 0);
    // Lets the prompt's entrance finish, so that the click meets the button at its final place.
    scheduler.advance(1000);
    QTest::mouseClick(listen, Qt::LeftButton, Qt::NoModifier, listen->rect().center());
    ASSERT_TRUE(
        test::pumpUntil([this]() { return backendSaw(QStringLiteral("/party1/join")); }, scheduler))
        << fakes.requestLog().join(u'\n').toStdString();
    // The wait above is satisfied by the first join; this line makes sure that a single click sent
    // only one.
    EXPECT_EQ(backendCount(QStringLiteral("/party1/join")), 1);
}

TEST_F(AppStartupWiringTest, ADismissedShareLinkPromptJoinsNothing) {
    fakes.sharedSessions().addSession(QStringLiteral("party2"), QStringLiteral("Friday mix"));
    QWidget window;
    window.resize(1024, 720);
    window.show();
    showPages();
    // The short form of the address, with "s" in place of "share"; it must open the same prompt.
    base::deep_link::IncomingLinks::instance().deliver(QUrl(QStringLiteral("lirvaapp://s/party2")));
    QWidget *cancel = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&window, &cancel]() {
            cancel = window.findChild<QWidget *>(QStringLiteral("share_deep_link_cancel"));
            return cancel != nullptr;
        },
        scheduler));
    scheduler.advance(1000);
    QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
    scheduler.advance(1000);
    // Widgets given to deleteLater go only when their deletion event is handled. Moving the
    // virtual clock does not do that, so the event is sent by hand before the prompt is searched
    // for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("share_join_mode_prompt")), nullptr);
    // A join started late would still be caught, because the count is read only after five more
    // seconds.
    scheduler.advance(5000);
    EXPECT_EQ(backendCount(QStringLiteral("/party2/join")), 0);
}

// The join of a link opened from outside, against a session the fakes host
// as another user's computer: what the user sees of its outcome.
class AppShareJoinWiringTest : public AppStartupWiringTest {
protected:
    // The base start-up comes first, since the theme for the message bar is read from the started
    // container. The pages are marked as shown last, when the window and the message bar can
    // already take what a link brings up.
    void SetUp() override {
        AppStartupWiringTest::SetUp();
        window.resize(1024, 720);
        window.show();
        messenger = std::make_unique<components::SnackBarMessenger>(
            ui::UiContext{pages::pageTheme(container), scheduler}, &window);
        // Installed for the whole process, so that messages raised anywhere in the app land in
        // this window. TearDown has to take it out again.
        components::CustomSnackBar::install(messenger.get());
        showPages();
    }
    void TearDown() override {
        // What the follower started (current play's loads, the looked-up
        // songs' cache writes on later turns) ends before the services go.
        const auto currentPlay = playback::CurrentPlayDi::bloc(container);
        const auto repository = catalogue::SongDi::repository(container);
        // Both must be at rest: no handler running in current play and no song write waiting in
        // the repository. Time is moved on during the wait, because some of this work is due on
        // later turns of the clock.
        EXPECT_TRUE(test::pumpAdvancingUntil(
            [&currentPlay, &repository]() {
                return currentPlay->runningHandlers() == 0 && repository->pendingWrites() == 0;
            },
            scheduler));
        // The global pointer is cleared before the messenger is destroyed, so that it never points
        // to a deleted object. Both happen before the base class takes the container down.
        components::CustomSnackBar::install(nullptr);
        messenger.reset();
        AppStartupWiringTest::TearDown();
    }

    // A session of `userId`'s computer playing the catalogue song `songId`.
    void host(const QString &shortId, const QString &name, const QString &userId,
              const QString &songId) {
        // In this class the name hides the fixture's messenger of the same name. Calling it again
        // with the same short id gives that session a new queue, which is how a test lets the host
        // move on.
        const std::optional<nlohmann::ordered_json> song = fakes.catalogSong(songId);
        ASSERT_TRUE(song.has_value()) << songId.toStdString();
        fakes.sharedSessions().hostScriptedSession(
            shortId, name, userId,
            nlohmann::ordered_json::array({test::FakeSharedHostControl::queueItem(*song)}));
    }

    // The control `name` of the window, once it shows (an earlier sheet's
    // may still wait for its deletion).
    QWidget *shown(const char *name) {
        QWidget *found = nullptr;
        const bool ok = test::pumpUntil(
            [this, name, &found]() {
                // Looks at all controls of that name and not just the first, because a closing
                // sheet can leave an invisible one behind. When several are visible, the last one
                // found is returned.
                for (QWidget *control : window.findChildren<QWidget *>(QString::fromLatin1(name))) {
                    if (control->isVisible()) {
                        found = control;
                    }
                }
                return found != nullptr;
            },
            scheduler);
        // Null when the control did not show in time, so callers have to check it before clicking.
        return ok ? found : nullptr;
    }

    // Opens the link from outside and answers the prompt with "Play here".
    void openAndPlayHere(const QString &shortId) {
        base::deep_link::IncomingLinks::instance().deliver(
            QUrl(QStringLiteral("lirvaapp://share/") + shortId));
        QWidget *listen = shown("share_deep_link_listen");
        // A fatal check inside a helper ends only the helper. Callers therefore wrap the call in
        // ASSERT_NO_FATAL_FAILURE, which ends the test as well.
        ASSERT_NE(listen, nullptr);
        // The sheet's entrance has run its course.
        scheduler.advance(1000);
        QTest::mouseClick(listen, Qt::LeftButton, Qt::NoModifier, listen->rect().center());
    }

    [[nodiscard]] bool onNowPlaying() {
        // Without a current address the answer is no. A part of the path is compared, so the
        // address may carry more around it.
        const std::optional<QUrl> uri =
            base::navigation::NavigationDi::homeI(container)->currentConfiguration().uri;
        return uri && uri->path().contains(QStringLiteral("currentPlay"));
    }

    [[nodiscard]] QString currentSongName() {
        const auto &state = playback::CurrentPlayDi::bloc(container)->state();
        // Any missing step, from the state's data to the song's attributes, gives an empty name.
        // The waits can therefore compare it from the start, before anything is playing.
        if (!state.data() || !state.data()->currentPlayModel) {
            return {};
        }
        const apple::SongPtr song = state.data()->currentPlayModel->currentSong();
        return song && song->attributes ? song->attributes->name.value_or(QString()) : QString();
    }

    // A message at the bottom of the window with exactly this text.
    [[nodiscard]] bool showsMessage(const QString &text) const {
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            // Hidden labels do not count, because a message that has gone may still exist as a
            // widget.
            if (label->text() == text && label->isVisible()) {
                return true;
            }
        }
        return false;
    }

    QWidget window;
    std::unique_ptr<components::SnackBarMessenger> messenger;
};

TEST_F(AppShareJoinWiringTest, PlayHereFollowsTheHostsSongAndOpensNowPlaying) {
    host(QStringLiteral("party3"), QStringLiteral("Evening set"), QStringLiteral("fake-user-8"),
         QStringLiteral("700000004"));
    ASSERT_NO_FATAL_FAILURE(openAndPlayHere(QStringLiteral("party3")));
    // The follower takes the host's committed song into current play, plays
    // it on this computer's player, and the now-playing page comes up.
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [this]() {
            // Two ends of the path are checked: the name shows that current play took the song,
            // the id that the host's player was given it. Either could be right without the other.
            return currentSongName() == QStringLiteral("Morning Paper") &&
                   peer->queueIds().contains(QStringLiteral("700000004"));
        },
        scheduler))
        << currentSongName().toStdString() << " / " << peer->queueIds().join(u',').toStdString()
        << "\n"
        << fakes.requestLog().join(u'\n').toStdString();
    EXPECT_TRUE(test::pumpAdvancingUntil([this]() { return onNowPlaying(); }, scheduler));
    EXPECT_EQ(backendCount(QStringLiteral("/party3/join")), 1);
    EXPECT_FALSE(showsMessage(QStringLiteral("Connection failed: No session is running")));

    // The host moves on: its commit reaches the follower over the session's
    // channel, and this computer plays the new song.
    const int snapshotsBefore = backendCount(QStringLiteral("/snapshot"));
    // The same short id and user with another song: the follower stays in its session and must
    // follow to the new queue.
    host(QStringLiteral("party3"), QStringLiteral("Evening set"), QStringLiteral("fake-user-8"),
         QStringLiteral("700000005"));
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [this]() {
            return currentSongName() == QStringLiteral("Drift Paper") &&
                   peer->queueIds().contains(QStringLiteral("700000005"));
        },
        scheduler))
        << currentSongName().toStdString() << " / " << peer->queueIds().join(u',').toStdString()
        << " / " << peer->timeline().join(u' ').toStdString() << "\n"
        << fakes.requestLog().join(u'\n').toStdString();
    // (A follower may read the snapshot again for the new queue; the commit
    // itself came on the channel.)
    EXPECT_LE(backendCount(QStringLiteral("/snapshot")) - snapshotsBefore, 1);

    // Another user's link while joined: the switch-sessions question, whose
    // confirm leaves this session and joins that one.
    host(QStringLiteral("party5"), QStringLiteral("Late set"), QStringLiteral("fake-user-9"),
         QStringLiteral("700000007"));
    ASSERT_NO_FATAL_FAILURE(openAndPlayHere(QStringLiteral("party5")));
    QWidget *confirm = shown("share_session_conflict_confirm");
    ASSERT_NE(confirm, nullptr) << fakes.requestLog().join(u'\n').toStdString();
    auto *dialog = window.findChild<QWidget *>(QStringLiteral("share_session_conflict_dialog"));
    ASSERT_NE(dialog, nullptr);
    // The question comes before the join: while it is open, no join for the second link may have
    // been sent.
    EXPECT_EQ(backendCount(QStringLiteral("/party5/join")), 0);
    QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());
    // The song of the second host shows that the switch is complete; the counts after it show that
    // it took one join and one leave.
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [this]() { return currentSongName() == QStringLiteral("Morning Afterglow"); }, scheduler))
        << currentSongName().toStdString() << "\n"
        << fakes.requestLog().join(u'\n').toStdString();
    EXPECT_EQ(backendCount(QStringLiteral("/party5/join")), 1);
    // The leave request names the session and not the link, so the id is looked up from the first
    // link's short id.
    const QString firstSession = fakes.sharedSessions().sessionOfLink(QStringLiteral("party3"))->id;
    EXPECT_EQ(backendCount(QStringLiteral("/sessions/") + firstSession + QStringLiteral("/leave")),
              1);
}

TEST_F(AppShareJoinWiringTest, AnOfflineHostIsShownAsTheJoinsErrorAndNowPlayingStaysShut) {
    // The link itself can still be read and its prompt opens; the join fails later because no host
    // is running.
    fakes.sharedSessions().takeScriptedHostOffline(
        QStringLiteral("party4"), QStringLiteral("Quiet set"), QStringLiteral("fake-user-8"));
    ASSERT_NO_FATAL_FAILURE(openAndPlayHere(QStringLiteral("party4")));
    const QString error = QStringLiteral("Connection failed: No session is running");
    ASSERT_TRUE(
        test::pumpAdvancingUntil([this, &error]() { return showsMessage(error); }, scheduler))
        << fakes.requestLog().join(u'\n').toStdString();
    // The failed join is not repeated on its own.
    EXPECT_EQ(backendCount(QStringLiteral("/party4/join")), 1);
    // Well past the page's next turn, nothing opened it; the error was
    // presented once and cleared in the bloc.
    scheduler.advance(5'000);
    EXPECT_FALSE(onNowPlaying());
    // The message on screen does not depend on the stored error any more. Left in the state, it
    // could be shown again at the next change.
    EXPECT_FALSE(share_link::ShareLinkDi::bloc(container)->state().error.has_value());
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("share_session_conflict_dialog")),
              nullptr);
}

TEST_F(AppStartupWiringTest, ASharedPlaybackWakeResumesTheSessionThisComputerHosts) {
    const auto shareLink = share_link::ShareLinkDi::bloc(container);
    // Waits for the connected result itself, not just for the end of the attempt, because the
    // session's id is needed next.
    ASSERT_TRUE(test::pumpUntil(
        [&shareLink]() {
            const auto &attempt = shareLink->state().ownerDeviceConnectionAttempt;
            return attempt &&
                   attempt->result == app::share_link::OwnerPlaybackConnectionResult::connected;
        },
        scheduler));
    // This computer hosts its personal session; the root's host knows it.
    ASSERT_NE(shareLink->context().coordinator().context(), nullptr);
    // A copy, so it keeps its value whatever happens to the coordinator's context during the
    // resumes.
    const QString owned = shareLink->context().coordinator().context()->sessionId;
    const auto wake = container.get<services::push::SharedPlaybackWake>();
    ASSERT_NE(wake->host(), nullptr);
    EXPECT_EQ(wake->host()->ownedSessionId(), owned);
    const QString resume = QStringLiteral("/sessions/") + owned + QStringLiteral("/host/resume");
    // The start-up may already have resumed this session, so the checks count from here.
    const int resumesBefore = backendCount(resume);

    // A wake for a session this computer does not own waits, also past the
    // app page's start.
    const toolkit::Value other{{"action", "sharedPlaybackWakeHost"}, {"sessionId", "s-other"}};
    EXPECT_TRUE(test::runTask(wake->dispatchAsync(other)));
    // The version check is run to its end before the app page starts, so the start does not have
    // to wait for it.
    test::runTask(app_root::AppDi::versionCheck(container)->checkVersionAsync());
    app_root::AppDi::start(container);
    // The wake is kept, not dropped, and no resume is sent for this computer's own session in its
    // place.
    EXPECT_EQ(wake->pending(), QStringLiteral("s-other"));
    EXPECT_EQ(backendCount(resume), resumesBefore);

    // A wake for its own session makes the bloc claim the host lease again.
    const toolkit::Value mine{{"action", "sharedPlaybackWakeHost"},
                              {"sessionId", owned.toStdString()}};
    // Accepted at once, with the resume following by itself; the request is therefore waited for.
    // The waiting wake for the other session is gone after this one.
    EXPECT_TRUE(test::runTask(wake->dispatchAsync(mine)));
    EXPECT_FALSE(wake->pending().has_value());
    EXPECT_TRUE(test::pumpUntil(
        [this, &resume, resumesBefore]() { return backendCount(resume) == resumesBefore + 1; },
        scheduler))
        << fakes.requestLog().join(u'\n').toStdString();

    // Waiting for the recovery, the wake ends once the lease is back.
    EXPECT_TRUE(test::runTask(wake->dispatchAsync(mine, true)));
    // The count is read straight after the task, without another wait, because this form of the
    // dispatch ends only when the resume has been made. It is the second since the base was taken.
    EXPECT_EQ(backendCount(resume), resumesBefore + 2);
}

} // namespace
} // namespace lirva::app::core
