/*
 * Drives the library, chart, copy picker and Spotify import screens as real widgets over local
 * fake services, and checks what they show, what they send and how they read to a screen reader.
 * The fixture starts the fakes, points the app's configuration at them and builds the chain from
 * database to library bloc; a derived fixture adds the Spotify page on top. Requests travel
 * through the event loop while delays run on a virtual clock, so a test has to pump the one and
 * advance the other. Pictures are saved along the way.
 */
#include "app/apple/song/song_lists.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/expandable_search.h"
#include "app/components/images/music_image.h"
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/lookup/lookup_input.h"
#include "app/components/settings_list.h"
#include "app/library/copy_to_library_bloc.h"
#include "app/library/library_bloc.h"
#include "app/library/library_conversion.h"
#include "app/library/library_provider.h"
#include "app/library/library_store.h"
#include "app/screens/library/copy_to_library_dialog.h"
#include "app/screens/library/library_page.h"
#include "app/screens/library/library_playlist_access.h"
#include "app/screens/library/top_playlist_page.h"
#include "app/screens/playlist/playlist_card.h"
#include "app/screens/settings/storefront_picker.h"
#include "app/screens/spotify/spotify_page.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/network/https/header_interceptors.h"
#include "app/settings/settings_bloc.h"
#include "app/spotify_import/spotify_featured.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "cache/feature_databases.h"
#include "tests/app/screens/tab_stops.h"
#include "tests/support/backend_realtime_tokens.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_http_host.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "app/library/library_errors.h"

#include <gtest/gtest.h>

namespace lirva::app::screens::library {
namespace {

namespace network = services::network;
using base::config::AppSettingsPersistent;

// One implementation serves the three provider names registered in the fixture, each with its own
// instance. Neither coroutine awaits anything, so a caller gets its headers without a trip through
// the event loop.
class LibraryPagesTokens final : public network::AuthProviderBase {
public:
    QCoro::Task<std::optional<network::HttpHeaders>> anonymousBearer() override {
        co_return network::BearerInterceptor::getToken(QStringLiteral("account-token"));
    }
    // Starts from the bearer headers and adds the user token beside them, so a request authorised
    // this way carries both. The anonymous variant above has the bearer header alone.
    QCoro::Task<std::optional<network::HttpHeaders>> authorizedBearer() override {
        network::HttpHeaders headers = network::BearerInterceptor::getToken(QStringLiteral("dev"));
        headers.set(QStringLiteral("Music-User-Token"), QStringLiteral("fake-user-token"));
        co_return headers;
    }
};

// Pins the storefront handed to the library repository. The chart tests do not read it: they pass
// their own storefront callback to the chart bloc.
class LibraryPagesStorefront final : public services::cache_base::SelectedStorefront {
public:
    [[nodiscard]] QString selectedStorefrontId() const override { return QStringLiteral("us"); }
};

// Each word serves twice: it selects the theme and becomes part of the screenshot's name. The
// tests compare with "light" alone and take every other word as dark, so a third entry would be
// pictured dark under its own name. Dark comes last, which leaves the theme dark after a loop over
// the list.
const QStringList kLibraryPagesTones{QStringLiteral("light"), QStringLiteral("dark")};

// The pages over the app's own services, configured from the file the fakes
// wrote, in both themes at a narrow and a wide width.
class LibraryPagesTest : public ::testing::Test {
protected:
    // The steps depend on each other: the fakes must run before their configuration is written,
    // the file must be named in the environment before the configuration is read, and the
    // container must hold the settings before the services are registered. GoogleTest's ASSERT
    // macros cannot be used in a constructor, so a failed start is recorded with EXPECT and the
    // remaining steps still run.
    LibraryPagesTest() {
        services.setImportDelayMs(-1);
        EXPECT_TRUE(services.start(0)) << services.errorString().toStdString();
        const QString path = dir.filePath(QStringLiteral("fake.json"));
        EXPECT_TRUE(services.writeConfiguration(path));
        // The variable belongs to the whole process, not to this fixture, which is why the
        // destructor takes it away again. It has to be set before the next statement reads the
        // configuration.
        qputenv(AppSettingsPersistent::kConfigFileVariable, path.toUtf8());
        config = AppSettingsPersistent::appConfigNow(utils::AssetLoader(QStringList{}));
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        network::ClientEnvironment environment;
        // Hands the services the test's clock, so that delays they schedule through it pass when a
        // test advances it rather than in real time.
        environment.scheduler = &scheduler;
        network::ApisServiceDi(environment)
            .registerServiceBaseScope(container, base::di::Environment::dev);
        // Runs the container's asynchronous registrations to their end before any service is
        // fetched from it below.
        test::runTask(container.allReady());
        for (const char *name : {network::AuthProviderBase::kAuthLirvaProvider,
                                 network::AuthProviderBase::kAuthSpotifyProvider,
                                 network::AuthProviderBase::kAuthAppleProvider}) {
            container.registerSingleton<network::AuthProviderBase>(
                std::make_shared<LibraryPagesTokens>(), QString::fromLatin1(name));
        }
        test::registerBackendRealtimeTokens(container);
        // The database lives in the fixture's own temporary directory, so each test begins with no
        // cached library and fills it from the fakes.
        db = std::make_unique<cache::LibraryPlaylistDriftManager>(dir.path(), scheduler);
        libraryService = container.get<network::LibraryAppleHttpsService>(
            QStringLiteral("_libraryAppleHttpsService"));
        repository = std::make_unique<app::library::LibraryRepository>(*db, storefront);
        // From here each layer is built from the ones before it: the provider joins the remote
        // service with the local repository, the store sits over the database and the provider,
        // and the bloc over the store. A new layer has to be created after whatever it
        // dereferences.
        provider = std::make_unique<app::library::LibraryProvider>(*libraryService, *repository);
        store = std::make_unique<app::library::LibraryStore>(*db, *provider);
        libraryBloc = std::make_shared<app::library::LibraryBloc>(*store);
        charts = std::make_unique<app::charts::TopPlaylistProvider>(
            *container.get<network::CatalogAppleHttpsService>(
                QStringLiteral("_catalogAppleHttpsService")));
        imports =
            std::make_unique<spotify_import::SpotifyProvider>(spotify_import::SpotifyProvider::Deps{
                .playlists = *container.get<network::PlaylistSpotifyHttpsService>(
                    QStringLiteral("PlaylistSpotifyHttpsDi")),
                .albums = *container.get<network::AlbumSpotifyHttpsService>(
                    QStringLiteral("_albumSpotifyHttpsService")),
                .tracks = *container.get<network::TrackSpotifyHttpsService>(
                    QStringLiteral("_trackSpotifyHttpsService")),
                .logger = logger,
                .hasUserAuthorization = {},
                .shortLinkHosts = {},
                .fetchPage = {}});
        // Shares the provider, store and service with the library pages, so a copy made here works
        // on the same library that those pages list. It also gets the virtual clock, which lets
        // the tests step through its delays by the millisecond.
        copier = std::make_unique<app::library::CopyToLibraryProvider>(
            app::library::CopyToLibraryProvider::Deps{.library = *provider,
                                                      .store = *store,
                                                      .service = *libraryService,
                                                      .nameId = QStringLiteral("lirva"),
                                                      .songsByIsrc = {},
                                                      .scheduler = scheduler});
    }
    // Takes the library apart from the top down: the bloc is closed and released, then the store,
    // and only then is the database closed, so that neither is left working on a closed database.
    // Closing is a coroutine, hence it is run to completion here instead of being started and
    // abandoned.
    ~LibraryPagesTest() override {
        libraryBloc->close();
        libraryBloc.reset();
        store.reset();
        test::runTask(db->close());
        qunsetenv(AppSettingsPersistent::kConfigFileVariable);
    }

    // Waits until the condition holds, then gives timers and layouts 20 turns of 10 ms, which
    // moves the virtual clock on by 200 ms. A test that checks a shorter delay must therefore pump
    // by itself. A timeout fails the test, but the ASSERT returns from this helper alone and the
    // caller carries on, so callers still check pointers they are about to use.
    void settle(const std::function<bool()> &ready) {
        ASSERT_TRUE(test::pumpUntil(ready, scheduler));
        for (int turn = 0; turn < 20; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    // Resizes and shows the page, lets 100 ms of virtual time pass in ten turns, waits for the
    // artwork and then saves the picture. The size and the shown state stay as set here after the
    // call, and so does the time that has passed.
    template <typename Page>
    void picture(Page &page, const QString &name, QSize size) {
        page.resize(size);
        page.show();
        for (int turn = 0; turn < 10; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
        // The artwork comes from the fake host over the network.
        (void)test::pumpUntil(
            [&page]() {
                const auto images = page.template findChildren<components::images::MusicImage *>();
                // Just the visible images hold the picture back, since one that is hidden may have
                // no reason to load. Any phase other than loading or idle ends the wait, a failed
                // load included. The result of the wait is discarded: if it runs out, the picture
                // is taken with what is there.
                return std::none_of(images.begin(), images.end(), [](const auto *image) {
                    return image->isVisible() &&
                           (image->phase() == components::images::MusicImage::Phase::loading ||
                            image->phase() == components::images::MusicImage::Phase::idle);
                });
            },
            scheduler);
        EXPECT_FALSE(test::saveScreenshot(page, name).isEmpty()) << name.toStdString();
    }

    // Members are destroyed in reverse order of declaration, so the order here matters. The
    // directory comes first and is therefore removed last, after the database inside it has gone,
    // and the clock outlives the services and widgets that were given it. Put a new member below
    // whatever it refers to.
    QTemporaryDir dir;
    utils::VirtualScheduler scheduler;
    test::FakeServices services;
    std::optional<base::config::AppConfig> config;
    base::di::ServiceContainer container;
    test::RecordingLogger logger;
    ui::theme::CustomTheme theme;
    std::vector<QString> opened;
    playlist::PlaylistCardFactory cards{{theme, scheduler},
                                        [this](const apple::Playlist &playlist) {
                                            opened.push_back(playlist.id.value_or(QString()));
                                        }};
    LibraryPagesStorefront storefront;
    std::unique_ptr<cache::DriftManager> db;
    // Kept as a member besides being wrapped by the provider, so that a test can change the remote
    // library directly and leave the store unaware of it.
    std::shared_ptr<network::LibraryAppleHttpsService> libraryService;
    std::unique_ptr<app::library::LibraryRepository> repository;
    std::unique_ptr<app::library::LibraryProvider> provider;
    std::unique_ptr<app::library::LibraryStore> store;
    std::shared_ptr<app::library::LibraryBloc> libraryBloc;
    std::unique_ptr<app::charts::TopPlaylistProvider> charts;
    std::unique_ptr<spotify_import::SpotifyProvider> imports;
    std::unique_ptr<app::library::CopyToLibraryProvider> copier;
};

TEST_F(LibraryPagesTest, TheLibraryListsNewestFirstFiltersAndIsPictured) {
    for (const QString &tone : kLibraryPagesTones) {
        theme.setBrightness(tone == QStringLiteral("light") ? ui::theme::Brightness::light
                                                            : ui::theme::Brightness::dark);
        for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
            LibraryPage page(LibraryPageDeps{
                .ui = {theme, scheduler},
                .bloc = libraryBloc,
                .cards = &cards,
                .toPlaylist = [](const app::library::LibraryPlaylist &playlist) {
                    // A fixed moment is passed in place of the current time, which keeps this
                    // input of the tiles the same from one run to the next.
                    return app::library::playlistFromLibrary(
                        playlist, QDateTime(QDate(2026, 12, 17), QTime(1, 0), Qt::UTC));
                }});
            page.resize(size);
            page.show();
            // Any count from zero up ends the wait, so an empty library would end it too and then
            // fail on the exact number below instead of timing out.
            settle([&page]() { return page.shownCount() >= 0; });
            EXPECT_EQ(page.shownCount(), 3);
            picture(page,
                    QStringLiteral("library/library_") + tone + u'_' +
                        QString::number(size.width()),
                    size);
        }
    }
    LibraryPage page(LibraryPageDeps{.ui = {theme, scheduler},
                                     .bloc = libraryBloc,
                                     .cards = &cards,
                                     .toPlaylist = [](const app::library::LibraryPlaylist &p) {
                                         return app::library::playlistFromLibrary(p, QDateTime());
                                     }});
    settle([&page]() { return page.shownCount() >= 0; });
    // The blanks around the word and its capitals must not matter: the query still has to find one
    // of the three playlists.
    page.setQuery(QStringLiteral("  QUIET "));
    EXPECT_EQ(page.shownCount(), 1);
    page.setQuery(QStringLiteral("nothing like this"));
    EXPECT_EQ(page.shownCount(), 0);
    // The loop above ended on the dark theme and nothing has changed it since, which is why this
    // name says dark.
    picture(page, QStringLiteral("library/library_not_found_dark_1280"), QSize(1280, 900));
}

// The library and the charts take the keyboard when they open (Ctrl+F
// works at once): a screen reader hears the page named, where it heard a
// nameless frame.
TEST_F(LibraryPagesTest, PagesThatTakeTheKeyboardOnOpeningAreNamed) {
    LibraryPage library(
        LibraryPageDeps{.ui = {theme, scheduler},
                        .bloc = libraryBloc,
                        .cards = &cards,
                        .toPlaylist = [](const app::library::LibraryPlaylist &playlist) {
                            return app::library::playlistFromLibrary(
                                playlist, QDateTime(QDate(2026, 12, 17), QTime(1, 0), Qt::UTC));
                        }});
    auto bloc = std::make_shared<app::charts::TopPlaylistBloc>(
        *charts, []() { return QStringLiteral("us"); });
    TopPlaylistPage charts(
        TopPlaylistPageDeps{.ui = {theme, scheduler}, .bloc = bloc, .cards = &cards});
    // Asks the accessibility tree rather than the widget's own property, because that is where a
    // screen reader takes the name from. The pages need not be shown for this.
    const auto name = [](QWidget &page) {
        return QAccessible::queryAccessibleInterface(&page)->text(QAccessible::Name);
    };
    EXPECT_EQ(library.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(name(library), QStringLiteral("Music Library"));
    EXPECT_EQ(charts.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(name(charts), QStringLiteral("Top Playlists"));
}

TEST_F(LibraryPagesTest, TheChartsShowTheAllTileFirstAndArePictured) {
    for (const QString &tone : kLibraryPagesTones) {
        theme.setBrightness(tone == QStringLiteral("light") ? ui::theme::Brightness::light
                                                            : ui::theme::Brightness::dark);
        for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
            // Each size gets a new bloc, so each page loads its chart from the first page and does
            // not inherit what an earlier one had loaded.
            auto bloc = std::make_shared<app::charts::TopPlaylistBloc>(
                *charts, []() { return QStringLiteral("us"); });
            TopPlaylistPage page(
                TopPlaylistPageDeps{.ui = {theme, scheduler}, .bloc = bloc, .cards = &cards});
            page.resize(size);
            page.show();
            // Unlike the library, the charts are waited for until at least one tile is there, so a
            // count of zero does not end the wait.
            settle([&page]() { return page.shownCount() > 0; });
            EXPECT_EQ(page.shownCount(), 13);
            picture(page,
                    QStringLiteral("library/top_playlists_") + tone + u'_' +
                        QString::number(size.width()),
                    size);
        }
    }
}

// The attributes are optional and empty at first, so they have to be created before a name can be
// assigned through them.
app::settings::StorefrontData libraryPagesStorefront(const char *id, const char *name) {
    app::settings::StorefrontData storefront;
    storefront.id = QString::fromLatin1(id);
    storefront.attributes.emplace();
    storefront.attributes->name = QString::fromLatin1(name);
    return storefront;
}

TEST_F(LibraryPagesTest, TheChartsCardShowsTheBrowsedStorefrontAndAPickReloadsTheCharts) {
    const std::vector<app::settings::StorefrontData> storefronts{
        libraryPagesStorefront("us", "United States"), libraryPagesStorefront("fr", "France")};
    app::settings::SettingsBlocDeps settingsDeps;
    // The coroutine reads the captured list through the lambda object itself, so that object has
    // to live until the coroutine has finished. The list is captured by value for the same reason:
    // nothing then depends on the local variable above.
    settingsDeps.storefronts =
        [storefronts]() -> QCoro::Task<std::optional<std::vector<app::settings::StorefrontData>>> {
        co_return storefronts;
    };
    settingsDeps.selectedStoreFront = [storefronts]() { return storefronts.front(); };
    settingsDeps.brightness = []() -> QCoro::Task<std::optional<app::settings::Brightness>> {
        co_return std::nullopt;
    };
    settingsDeps.isRotated = []() { return false; };
    settingsDeps.chooseBrightness = [](app::settings::Brightness) {};
    auto settings = std::make_shared<app::settings::SettingsBloc>(settingsDeps);
    // Captured by reference in both the bloc and the page, so each reads the value at the moment
    // it asks. It differs from the settings' own storefront, the first in the list, so the checks
    // on the card can tell which of the two it follows.
    QString browsing = QStringLiteral("fr");
    std::vector<QString> picked;
    auto bloc =
        std::make_shared<app::charts::TopPlaylistBloc>(*charts, [&browsing]() { return browsing; });
    TopPlaylistPage page(TopPlaylistPageDeps{
        .ui = {theme, scheduler},
        .bloc = bloc,
        .cards = &cards,
        .settings = settings,
        .selectedStorefront = [&browsing]() { return browsing; },
        .selectStorefront =
            [&picked](app::settings::StorefrontData storefront) -> QCoro::Task<bool> {
            // Notes the pick and reports success, but leaves the browsed storefront at "fr". What
            // the test can see of a pick is therefore the id handed over here.
            picked.push_back(storefront.id);
            co_return true;
        }});
    page.resize(1280, 900);
    page.show();
    settle([&page]() { return page.shownCount() > 0; });
    // The settings hold the account's storefront; the card shows the one
    // the user browses.
    ASSERT_NE(page.regionCard(), nullptr);
    EXPECT_TRUE(page.regionCard()->isVisible());
    EXPECT_EQ(page.regionCard()->code(), QStringLiteral("FR"));
    EXPECT_EQ(page.regionCard()->name(), QStringLiteral("France"));
    page.openStorefronts();
    QCoreApplication::processEvents();
    // The picker is searched for from the top-level window down, since it need not be a child of
    // the page itself.
    auto *picker = page.window()->findChild<settings::StorefrontPicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->shownIds(), (QStringList{QStringLiteral("US"), QStringLiteral("FR")}));
    picture(page, QStringLiteral("library/top_playlists_storefronts_light_1280"), QSize(1280, 900));
    auto *entry = picker->findChild<components::AppleInteractiveSurface *>(QStringLiteral("US"));
    ASSERT_NE(entry, nullptr);
    entry->accessiblePress();
    settle([&picked]() { return !picked.empty(); });
    // Qt holds back the deletion of an object released with deleteLater until control returns to a
    // suitable event loop, and a plain processEvents call does not guarantee it. Sending those
    // events by hand makes sure a closed picker is gone before the search below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The picker labels and names its entries in capitals, but the id it hands over is the
    // storefront's own: pressing "US" yields "us".
    EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("us")});
    EXPECT_EQ(page.window()->findChild<settings::StorefrontPicker *>(), nullptr);
}

// Ctrl+F as the keyboard sends it to the page's window.
void libraryPagesFind(QWidget &page) {
    // Qt delivers a window's shortcuts to the active window only, so the page is made active
    // before the key is sent.
    QApplication::setActiveWindow(&page);
    QTest::keyClick(&page, Qt::Key_F, Qt::ControlModifier);
}

TEST_F(LibraryPagesTest, CtrlFFocusesTheChartsLookupAboveTheListOrInTheAppBar) {
    auto bloc = std::make_shared<app::charts::TopPlaylistBloc>(
        *charts, []() { return QStringLiteral("us"); });
    TopPlaylistPage page(
        TopPlaylistPageDeps{.ui = {theme, scheduler}, .bloc = bloc, .cards = &cards});
    // At 800 pixels the page is below the 1024 that move the field, so the test starts with the
    // field above the list and crosses over with the resize further down.
    page.resize(800, 900);
    page.show();
    settle([&page]() { return page.shownCount() > 0; });
    ASSERT_TRUE(page.inlineSearch()->isVisible());
    ASSERT_NE(page.inlineSearch()->field(), nullptr);
    EXPECT_FALSE(page.inlineSearch()->field()->isExpanded());
    libraryPagesFind(page);
    EXPECT_TRUE(page.inlineSearch()->field()->isExpanded());
    // From 1024 pixels the field lives among the app bar's actions.
    const ui::PageFrame *frame = ui::PageFrame::of(&page);
    ASSERT_NE(frame, nullptr);
    page.resize(1280, 900);
    // Stands in for the app bar that would receive the actions. It is declared after the page and
    // so is destroyed before it.
    QWidget bar;
    const std::vector<QWidget *> actions = frame->appBarActions(&bar);
    ASSERT_EQ(actions.size(), 1U);
    EXPECT_EQ(actions.front()->objectName(), QStringLiteral("top_playlist_header_search_slot"));
    EXPECT_FALSE(page.inlineSearch()->isVisible());
    ASSERT_NE(page.appBarSearch(), nullptr);
    // The field in the app bar starts collapsed although the one above the list was expanded a
    // moment ago. They are separate fields, and the shortcut has to reach the one in use at the
    // current width.
    EXPECT_FALSE(page.appBarSearch()->field()->isExpanded());
    libraryPagesFind(page);
    EXPECT_TRUE(page.appBarSearch()->field()->isExpanded());
}

TEST_F(LibraryPagesTest, CtrlFFocusesTheLibrarySearchAboveTheListOrInTheAppBar) {
    LibraryPage page(LibraryPageDeps{.ui = {theme, scheduler},
                                     .bloc = libraryBloc,
                                     .cards = &cards,
                                     .toPlaylist = [](const app::library::LibraryPlaylist &p) {
                                         // The null date will do here, because this test looks at
                                         // the search field alone and not at the tiles.
                                         return app::library::playlistFromLibrary(p, QDateTime());
                                     }});
    page.resize(800, 900);
    page.show();
    settle([&page]() { return page.shownCount() >= 0; });
    ASSERT_TRUE(page.inlineSearch()->isVisible());
    EXPECT_FALSE(page.inlineSearch()->field()->isExpanded());
    libraryPagesFind(page);
    EXPECT_TRUE(page.inlineSearch()->field()->isExpanded());
    // From 1024 pixels the field lives among the app bar's actions.
    const ui::PageFrame *frame = ui::PageFrame::of(&page);
    ASSERT_NE(frame, nullptr);
    page.resize(1280, 900);
    QWidget bar;
    // The same page object is asked again after the resize instead of a new one being opened, so
    // this also covers a window that the user widens while the library is open.
    const std::vector<QWidget *> actions = frame->appBarActions(&bar);
    ASSERT_EQ(actions.size(), 1U);
    EXPECT_EQ(actions.front()->objectName(), QStringLiteral("library_header_search_slot"));
    EXPECT_FALSE(page.inlineSearch()->isVisible());
    ASSERT_NE(page.appBarSearch(), nullptr);
    EXPECT_FALSE(page.appBarSearch()->field()->isExpanded());
    libraryPagesFind(page);
    EXPECT_TRUE(page.appBarSearch()->field()->isExpanded());
}

// A playlist made outside the app is not in the cached list a later visit
// shows; the refresh reads the whole library again and brings it.
TEST_F(LibraryPagesTest, TheRefreshReadsTheLibraryAgainWithWhatWasMadeElsewhere) {
    const auto toTile = [](const app::library::LibraryPlaylist &p) {
        return app::library::playlistFromLibrary(p, QDateTime());
    };
    auto first = std::make_unique<LibraryPage>(LibraryPageDeps{
        .ui = {theme, scheduler}, .bloc = libraryBloc, .cards = &cards, .toPlaylist = toTile});
    settle([&first]() { return first->shownCount() >= 0; });
    EXPECT_EQ(first->shownCount(), 3);
    // The first page was there to fill the cache. It goes before the remote library changes, so
    // the later count can come only from the second page.
    first.reset();
    network::LibraryPlaylistCreationRequest elsewhere;
    elsewhere.name = QStringLiteral("Made Elsewhere");
    // Calls the service directly, past the provider and the store, so nothing on this side learns
    // of the new playlist. That is why the next page still counts three until it is refreshed.
    ASSERT_TRUE(test::runTask(libraryService->createLibraryPlaylist(elsewhere)));
    LibraryPage page(LibraryPageDeps{
        .ui = {theme, scheduler}, .bloc = libraryBloc, .cards = &cards, .toPlaylist = toTile});
    settle([&page]() { return page.shownCount() >= 0; });
    EXPECT_EQ(page.shownCount(), 3);
    page.refresher()->triggerRefresh();
    // Waits for exactly four, as the page already shows three and a looser condition would hold
    // before the refresh had brought anything.
    settle([&page]() { return page.shownCount() == 4; });
    page.setQuery(QStringLiteral("elsewhere"));
    EXPECT_EQ(page.shownCount(), 1);
}

// A failed first chart page shows the error panel, not placeholder tiles
// for ever; the refresh loads the chart again from its first page.
TEST_F(LibraryPagesTest, AFailedChartShowsTheErrorPanelAndTheRefreshLoadsItAgain) {
    // The fault has to be in place before the page opens, or the first request could succeed and
    // the panel would not appear.
    test::fakeAddFault(QStringLiteral("/charts"), 500);
    auto bloc = std::make_shared<app::charts::TopPlaylistBloc>(
        *charts, []() { return QStringLiteral("us"); });
    TopPlaylistPage page(
        TopPlaylistPageDeps{.ui = {theme, scheduler}, .bloc = bloc, .cards = &cards});
    page.resize(1280, 900);
    page.show();
    settle([&page]() {
        return page.findChild<QWidget *>(QStringLiteral("error_state_panel")) != nullptr;
    });
    // The list gives way to the panel and is hidden, yet its refresh can still be triggered. That
    // call is what brings the list back once the fault has been cleared.
    EXPECT_FALSE(page.refresher()->isVisible());
    test::fakeClearFaults();
    page.refresher()->triggerRefresh();
    settle([&page]() { return page.shownCount() > 0; });
    EXPECT_TRUE(page.refresher()->isVisible());
}

// The add-to-library button's view of the library: a catalogue playlist it
// adds is recognised by its global id once the library is read again, 7
// seconds after the service took it.
TEST_F(LibraryPagesTest, AnAddedCataloguePlaylistIsFoundByItsGlobalIdSevenSecondsLater) {
    std::vector<QString> requests;
    // Keeps each line the fake services log, with method, path and status. The test uses them to
    // tell when the add was accepted and how often the library was read, neither of which shows on
    // the access object.
    QObject::connect(&services, &test::FakeServices::requestLogged,
                     [&requests](const QString &line) { requests.push_back(line); });
    LibraryPlaylistAccessOverStore access(*store, *copier);
    int told = 0;
    QObject listener;
    access.whenRefreshed(&listener, [&told]() { ++told; });
    EXPECT_FALSE(access.isLoaded());
    access.fillStore();
    ASSERT_TRUE(test::pumpUntil([&access]() { return access.isLoaded(); }, scheduler));
    const QString chart = QStringLiteral("pl.chart000000000000000000000001");
    EXPECT_FALSE(access.containsGlobalId(chart));
    access.addToLibrary(chart);
    ASSERT_TRUE(test::pumpUntil(
        [&requests]() {
            // Waits for the answer to the add and not just for the request, since the seven
            // seconds are counted from the answer. Advancing the clock earlier would move time
            // before the countdown has begun.
            return std::any_of(requests.begin(), requests.end(), [](const QString &line) {
                return line.contains(QStringLiteral("POST /v1/me/library?")) &&
                       line.contains(QStringLiteral("-> 202"));
            });
        },
        scheduler));
    // The accepted add by itself tells the listener nothing. It is told after the library has been
    // read again, which the last check counts as exactly once.
    EXPECT_EQ(told, 0);
    // The library is read again 7 seconds after the service's answer, and
    // only then holds the playlist. Nothing is read before the 7 seconds are
    // up; how long the reading itself takes depends on the machine's load.
    const auto readings = [&requests]() {
        return std::count_if(requests.begin(), requests.end(), [](const QString &line) {
            return line.contains(QStringLiteral("GET /v1/me/library"));
        });
    };
    const auto before = readings();
    // Stops one millisecond short of 7,000 and then pumps real events for 20 turns, so that a
    // reading sent too early would have the chance to reach the log. The single millisecond
    // further down completes the delay.
    scheduler.advance(6'999);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(readings(), before);
    EXPECT_FALSE(access.containsGlobalId(chart));
    scheduler.advance(1);
    // The reading that starts now needs both network events and possibly more virtual time, so
    // this wait advances the clock as it pumps. The waits before it had to leave the seven seconds
    // untouched.
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [&access, &chart]() { return access.containsGlobalId(chart); }, scheduler));
    EXPECT_GT(readings(), before);
    EXPECT_FALSE(access.containsGlobalId(QString()));
    // Then whoever shows the button hears of it, once.
    ASSERT_TRUE(test::pumpUntil([&told]() { return told > 0; }, scheduler));
    EXPECT_EQ(told, 1);
}

TEST_F(LibraryPagesTest, TheCopyPickerOffersEditablePlaylistsAndIsPictured) {
    app::library::CopyToLibraryModel model;
    model.name = QStringLiteral("Sunday Drive");
    model.songs = std::vector<apple::SongPtr>{};
    for (const QString &tone : kLibraryPagesTones) {
        theme.setBrightness(tone == QStringLiteral("light") ? ui::theme::Brightness::light
                                                            : ui::theme::Brightness::dark);
        auto bloc = std::make_shared<app::library::CopyToLibraryBloc>(*copier, model);
        CopyToLibraryDialog dialog({theme, scheduler}, bloc, {});
        // Both halves are needed: a state can hold data while it is loading again, and a state
        // that has stopped loading can hold an error with no data.
        settle([&bloc]() { return bloc->state().data() && !bloc->state().isLoading(); });
        // The library page lists three playlists from the same fakes, while the picker offers two
        // of them as targets.
        EXPECT_EQ(bloc->state().data()->playlists.size(), 2U);
        picture(dialog, QStringLiteral("library/copy_to_library_") + tone, QSize(480, 560));
    }
}

// The picker offers a way out that copies nothing: its Cancel closes it,
// as a screen reader presses it, and nothing is asked of the library.
TEST_F(LibraryPagesTest, ThePickersCancelClosesItWithoutCopying) {
    app::library::CopyToLibraryModel model;
    model.name = QStringLiteral("Sunday Drive");
    model.songs = std::vector<apple::SongPtr>{};
    auto bloc = std::make_shared<app::library::CopyToLibraryBloc>(*copier, model);
    int done = 0;
    CopyToLibraryDialog dialog({theme, scheduler}, bloc,
                               [&done](std::optional<QString>, std::optional<int>) { ++done; });
    dialog.show();
    settle([&bloc]() { return bloc->state().data() && !bloc->state().isLoading(); });
    auto *cancel =
        dialog.findChild<components::KitButton *>(QStringLiteral("copy_to_library_cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->label(), QStringLiteral("Cancel"));
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(cancel);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->actionInterface(), nullptr);
    // Goes through the accessibility action in place of a mouse click, so the button has to offer
    // a press to assistive tools as well as react to one.
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // A copy reports its end 160 ms after the picker closes. A full second goes by here, so a
    // report that was merely delayed would be counted too.
    scheduler.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(bloc->state().data()->isDone);
}

// Tab goes from row to row of the picker and on to Cancel; the scroll area
// holding the rows is no stop of its own (a screen reader heard a nameless
// frame there).
TEST_F(LibraryPagesTest, ThePickersTabStopsAtItsRowsNeverAtItsScrollArea) {
    app::library::CopyToLibraryModel model;
    model.name = QStringLiteral("Sunday Drive");
    model.songs = std::vector<apple::SongPtr>{};
    auto bloc = std::make_shared<app::library::CopyToLibraryBloc>(*copier, model);
    CopyToLibraryDialog dialog({theme, scheduler}, bloc, {});
    dialog.resize(480, 560);
    dialog.show();
    settle([&bloc]() { return bloc->state().data() && !bloc->state().isLoading(); });
    const std::vector<QWidget *> stops = lirva::test::tabStops(dialog);
    QStringList keys;
    for (const QWidget *stop : stops) {
        keys << stop->objectName();
    }
    EXPECT_TRUE(keys.contains(QStringLiteral("copy_new_playlist")))
        << keys.join(u' ').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("copy_to_library_cancel")))
        << keys.join(u' ').toStdString();
    // The names of the offending stops are joined and compared with an empty text, so a failure
    // prints which scroll areas Tab stopped at and not just how many.
    EXPECT_EQ(lirva::test::bareScrollAreaStops(stops).join(u' ').toStdString(), "");
}

// Appending songs the target already holds sends nothing, yet the copy
// still ends: the review is asked for, the picker closes, and 160 ms later
// the target opens with the count on a snack bar for 7 seconds.
TEST_F(LibraryPagesTest, AnAppendClosesThePickerThenOpensTheTargetWithItsCount) {
    QWidget window;
    window.resize(800, 600);
    components::SnackBarMessenger messenger({theme, scheduler}, &window);
    // The snack bar goes through one messenger installed for the whole program, and this one is a
    // local object. It is uninstalled at the end of the test so that no later snack bar reaches a
    // destroyed messenger.
    components::CustomSnackBar::install(&messenger);
    app::library::CopyToLibraryModel model;
    model.name = QStringLiteral("Sunday Drive");
    model.songs = std::vector<apple::SongPtr>{};
    auto bloc = std::make_shared<app::library::CopyToLibraryBloc>(*copier, model);
    std::vector<std::pair<std::optional<QString>, std::optional<int>>> done;
    int reviews = 0;
    CopyToLibraryDialog dialog({theme, scheduler}, bloc,
                               [&done](std::optional<QString> id, std::optional<int> added) {
                                   done.emplace_back(id, added);
                               });
    dialog.setReview([&reviews]() { ++reviews; });
    dialog.show();
    settle([&bloc]() { return bloc->state().data() && !bloc->state().isLoading(); });
    ASSERT_FALSE(bloc->state().data()->playlists.empty());
    const QString target = bloc->state().data()->playlists.front().id;
    // A row's object name is "copy_" followed by the playlist's id, so the target chosen from the
    // state leads straight to the row to press.
    auto *row = dialog.findChild<components::SettingsListRow *>(QStringLiteral("copy_") + target);
    ASSERT_NE(row, nullptr);
    row->accessiblePress();
    // The fixture's settle helper would not do here: its extra 200 ms would run past the 160 ms
    // between closing the picker and opening the target, and the checks in between would come too
    // late.
    ASSERT_TRUE(test::pumpUntil([&dialog]() { return !dialog.isVisible(); }, scheduler));
    EXPECT_EQ(reviews, 1);
    EXPECT_TRUE(done.empty());
    // 159 ms must open nothing and one more millisecond must open the target, which fixes the
    // delay at exactly 160 ms.
    scheduler.advance(159);
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.empty());
    scheduler.advance(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(done.size(), 1U);
    EXPECT_EQ(done[0].first, std::optional<QString>(target));
    // The model holds no songs, so the number added is zero. It is still passed on as a value and
    // not left out, and the label below therefore reads "+ 0".
    EXPECT_EQ(done[0].second, std::optional<int>(0));
    ASSERT_NE(messenger.current(), nullptr);
    const auto labels = messenger.current()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == QStringLiteral("+ 0 \u266a");
    }));
    // The same method for the time on show: the snack bar appeared when the target opened, is
    // still there after 6,999 ms and is gone at 7,000.
    scheduler.advance(6999);
    EXPECT_NE(messenger.current(), nullptr);
    scheduler.advance(1);
    EXPECT_EQ(messenger.current(), nullptr);
    components::CustomSnackBar::install(nullptr);
}

// A copy that fails shows the shared panel for what failed (here: no folder
// for the app's playlists), not one sentence for every failure.
TEST_F(LibraryPagesTest, AFailedCopyShowsTheSharedPanelForItsOwnError) {
    // Built like the fixture's copier except for the name id, on which the app's folder depends.
    // It is declared before the bloc and the dialog that use it and so outlives both.
    app::library::CopyToLibraryProvider folderless(
        app::library::CopyToLibraryProvider::Deps{.library = *provider,
                                                  .store = *store,
                                                  .service = *libraryService,
                                                  .nameId = QString(),
                                                  .songsByIsrc = {},
                                                  .scheduler = scheduler});
    app::library::CopyToLibraryModel model;
    model.name = QStringLiteral("Sunday Drive");
    model.songs = std::vector<apple::SongPtr>{};
    auto bloc = std::make_shared<app::library::CopyToLibraryBloc>(folderless, model);
    CopyToLibraryDialog dialog({theme, scheduler}, bloc, {});
    QString shown;
    // Takes the place of the shared panel's factory. It must be set before the copy is started,
    // and it rethrows the stored exception because that is the way to learn its type: a folder
    // error leaves its own message, while anything else leaves a text the final check would
    // reject. The retry callback has to be callable too.
    dialog.setErrorPanel([&shown](const std::exception_ptr &error, std::function<void()> retry,
                                  QWidget *parent) -> QWidget * {
        EXPECT_TRUE(retry);
        try {
            std::rethrow_exception(error);
        } catch (const app::library::LibraryFolderError &folder) {
            shown = folder.message().value();
        } catch (...) {
            shown = QStringLiteral("another error");
        }
        // The label is created with a parent, so Qt deletes it together with that parent and the
        // test does not free it.
        auto *panel = new QLabel(shown, parent);
        panel->setObjectName(QStringLiteral("shared_error_panel"));
        return panel;
    });
    dialog.show();
    settle([&bloc]() { return bloc->state().data() && !bloc->state().isLoading(); });
    auto *row =
        dialog.findChild<components::SettingsListRow *>(QStringLiteral("copy_new_playlist"));
    ASSERT_NE(row, nullptr);
    row->accessiblePress();
    settle([&bloc]() { return bloc->state().error() != nullptr; });
    EXPECT_EQ(shown, QStringLiteral("Can't create folder for playlist"));
    EXPECT_NE(dialog.findChild<QLabel *>(QStringLiteral("shared_error_panel")), nullptr);
}

// A new copy ends like an append: the picker closes, the new playlist opens
// and a snack bar says how many songs it holds. While the copy runs, the
// picker shows a bar that runs, never an empty one.
TEST_F(LibraryPagesTest, ANewCopyShowsItsProgressThenConfirmsItsSongs) {
    QWidget window;
    window.resize(800, 600);
    components::SnackBarMessenger messenger({theme, scheduler}, &window);
    components::CustomSnackBar::install(&messenger);
    app::library::CopyToLibraryModel model;
    model.name = QStringLiteral("Sunday Drive");
    std::vector<apple::SongPtr> songs;
    // Two songs with ids and otherwise blank attributes are enough, since what the test follows is
    // the number: it comes back as 2 in the callback and as "+ 2" on the snack bar.
    for (const char *id : {"900100001", "900100002"}) {
        auto song = std::make_shared<apple::Song>();
        song->id = QString::fromLatin1(id);
        song->attributes.emplace();
        songs.push_back(song);
    }
    model.songs = songs;
    auto bloc = std::make_shared<app::library::CopyToLibraryBloc>(*copier, model);
    std::vector<std::pair<std::optional<QString>, std::optional<int>>> done;
    CopyToLibraryDialog dialog({theme, scheduler}, bloc,
                               [&done](std::optional<QString> id, std::optional<int> added) {
                                   done.emplace_back(id, added);
                               });
    dialog.show();
    settle([&bloc]() { return bloc->state().data() && !bloc->state().isLoading(); });
    auto *create =
        dialog.findChild<components::SettingsListRow *>(QStringLiteral("copy_new_playlist"));
    ASSERT_NE(create, nullptr);
    create->accessiblePress();
    components::LinearProgress *progress = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&dialog, &progress]() {
            // The bar is there only while the copy runs, so the wait stores the pointer as soon as
            // the widget is found and stops at once. Letting extra time pass, as the settle helper
            // does, could see the copy finished before the bar is checked.
            progress = dialog.findChild<components::LinearProgress *>(
                QStringLiteral("copy_to_library_progress"));
            return progress != nullptr;
        },
        scheduler));
    EXPECT_TRUE(progress->isIndeterminate());
    // An indeterminate bar could still paint nothing. A start that lies before its end shows that
    // the moving part has some width.
    const auto [from, to] = progress->sweepSpan();
    EXPECT_LT(from, to);
    ASSERT_TRUE(test::pumpUntil([&dialog]() { return !dialog.isVisible(); }, scheduler));
    // Crosses the whole delay in one step, because the append test already checks both sides of
    // the limit.
    scheduler.advance(160);
    QCoreApplication::processEvents();
    ASSERT_EQ(done.size(), 1U);
    // The new playlist's id is assigned during the copy and is not known beforehand, so the test
    // asks only that there is one.
    EXPECT_TRUE(done[0].first.has_value());
    EXPECT_EQ(done[0].second, std::optional<int>(2));
    ASSERT_NE(messenger.current(), nullptr);
    const auto labels = messenger.current()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == QStringLiteral("+ 2 \u266a");
    }));
    components::CustomSnackBar::install(nullptr);
}

class SpotifyPagesTest : public LibraryPagesTest {
protected:
    // Each call makes a new bloc over the shared import provider, so pages do not share what they
    // are showing. Without a link the page opens on its featured list; with one it starts that
    // import. The account callbacks are left out, and a page opened this way has no account row.
    std::unique_ptr<spotify::SpotifyPage> open(std::optional<QString> id) {
        auto bloc = std::make_shared<spotify_import::SpotifyBloc>(*imports, scheduler);
        return std::make_unique<spotify::SpotifyPage>(
            spotify::SpotifyPageDeps{.ui = {theme, scheduler},
                                     .bloc = bloc,
                                     .webHost = QStringLiteral("open.spotify.com"),
                                     .featured = spotify_import::spotifyFeaturedLinks(
                                         QStringLiteral("open.spotify.com")),
                                     .openPlaylist = {},
                                     .openAlbum = {}},
            std::move(id));
    }
};

TEST_F(SpotifyPagesTest, EmptyWaitingDoneNotFoundAndRowErrorsArePictured) {
    for (const QString &tone : kLibraryPagesTones) {
        theme.setBrightness(tone == QStringLiteral("light") ? ui::theme::Brightness::light
                                                            : ui::theme::Brightness::dark);
        for (const QSize size : {QSize(599, 900), QSize(1280, 900)}) {
            const QString suffix = tone + u'_' + QString::number(size.width());
            auto empty = open(std::nullopt);
            picture(*empty, QStringLiteral("spotify/import_loading_rows_") + suffix, size);
            // Even with no fault set, one featured playlist cannot be loaded. Its count therefore
            // appears once the details have arrived, and it serves as the sign that the list is
            // complete.
            settle([&empty]() {
                return empty->findChild<QWidget *>(QStringLiteral("spotify_unavailable_count")) !=
                       nullptr;
            });
            picture(*empty, QStringLiteral("spotify/import_empty_with_row_error_") + suffix, size);

            auto done =
                open(QStringLiteral("https://open.spotify.com/playlist/4rOoJ6Egrf8K2IrywzwOMk"));
            settle([&done]() {
                return done->findChild<QWidget *>(QStringLiteral("spotify_result_playlist")) !=
                       nullptr;
            });
            picture(*done, QStringLiteral("spotify/import_done_") + suffix, size);

            auto missing =
                open(QStringLiteral("https://open.spotify.com/playlist/0000000000000000000000"));
            settle([&missing]() {
                return missing->findChild<QWidget *>(QStringLiteral("spotify_not_found")) !=
                       nullptr;
            });
            picture(*missing, QStringLiteral("spotify/import_not_found_") + suffix, size);
        }
    }
}

// A second import adds its row above the first one's; the first stays to
// be opened (it took the first one's place before).
TEST_F(SpotifyPagesTest, ASecondImportKeepsTheFirstOnesRow) {
    auto page = open(QStringLiteral("https://open.spotify.com/playlist/4rOoJ6Egrf8K2IrywzwOMk"));
    // Matches by the start of the name, because an earlier result carries its id behind the shared
    // key. Rows that are hidden are left out, so one that was merely put aside does not count.
    const auto resultRows = [&page]() {
        QList<QWidget *> rows;
        for (QWidget *row : page->findChildren<QWidget *>()) {
            if (row->objectName().startsWith(QStringLiteral("spotify_result_playlist")) &&
                !row->isHidden()) {
                rows.push_back(row);
            }
        }
        return rows;
    };
    settle([&resultRows]() { return resultRows().size() == 1; });
    ASSERT_EQ(resultRows().size(), 1);
    page->load(QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXAHIS3hlyosb"));
    settle([&resultRows]() { return resultRows().size() == 2; });
    const QList<QWidget *> rows = resultRows();
    ASSERT_EQ(rows.size(), 2);
    // The newest keeps the key of the result; the earlier one adds its id.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("spotify_result_playlist")), nullptr);
    const auto earlier = std::count_if(rows.begin(), rows.end(), [](const QWidget *row) {
        return row->objectName().contains(QStringLiteral("4rOoJ6Egrf8K2IrywzwOMk"));
    });
    EXPECT_EQ(earlier, 1);
}

// Each featured row shows its playlist's picture, from the image the
// service's record names (the fakes serve it), where it showed a list
// glyph; while its details load, the kit's placeholder stands there.
TEST_F(SpotifyPagesTest, FeaturedRowsShowTheirPlaylistsPicture) {
    auto page = open(std::nullopt);
    page->resize(1280, 900);
    page->show();
    const auto artworks = [&page]() {
        QList<components::images::MusicImage *> found;
        for (auto *image : page->findChildren<components::images::MusicImage *>()) {
            if (image->objectName().startsWith(QStringLiteral("spotify_featured_artwork_"))) {
                found.push_back(image);
            }
        }
        return found;
    };
    // Fifty rows loading, each with its placeholder and no picture yet.
    ASSERT_EQ(artworks().size(), 50);
    // Checked straight after the page is shown and before the first settle, while no reply has
    // been taken in. The width is already 52 here and the loaded picture is 52 high, so a row does
    // not change size when its picture arrives.
    for (const auto *image : artworks()) {
        EXPECT_TRUE(image->image().isNull());
        EXPECT_EQ(image->width(), 52);
    }
    components::images::MusicImage *commute = nullptr;
    settle([&page, &commute]() {
        // Looked up again on every poll, so the pointer stays right even if the page replaces the
        // row while its details come in.
        commute = page->findChild<components::images::MusicImage *>(
            QStringLiteral("spotify_featured_artwork_37i9dQZF1DXAHIS3hlyosb"));
        return commute != nullptr &&
               commute->phase() == components::images::MusicImage::Phase::loaded;
    });
    ASSERT_NE(commute, nullptr);
    EXPECT_FALSE(commute->image().isNull());
    EXPECT_EQ(commute->height(), 52);
}

// Every featured row of a refused metadata request carries the refusal's
// own text, and so does the list as a whole while no row has loaded.
TEST_F(SpotifyPagesTest, EachRowErrorOfTheFeaturedListIsPictured) {
    // Pairs the status the fake answers with and the sentence expected on the page. The first two
    // have sentences of their own, while 500 gets the general one with the number in brackets.
    struct Case {
        int status;
        const char *text;
    };
    for (const Case c :
         {Case{403, "Access denied for this playlist"}, Case{404, "Playlist not found"},
          Case{500, "Playlist request failed (500)"}}) {
        test::fakeAddFault(QStringLiteral("/playlists/metadata"), c.status);
        for (const QString &tone : kLibraryPagesTones) {
            theme.setBrightness(tone == QStringLiteral("light") ? ui::theme::Brightness::light
                                                                : ui::theme::Brightness::dark);
            for (const QSize size : {QSize(599, 900), QSize(1280, 900)}) {
                auto page = open(std::nullopt);
                settle([&page]() {
                    return page->findChild<QWidget *>(
                               QStringLiteral("spotify_unavailable_count")) != nullptr;
                });
                const auto labels = page->findChildren<QLabel *>();
                const QString text = QString::fromLatin1(c.text);
                // Fifty rows and the list's own message.
                EXPECT_EQ(
                    std::count_if(labels.begin(), labels.end(),
                                  [&text](const QLabel *label) { return label->text() == text; }),
                    51)
                    << c.status;
                // The count above proves that the text is there 51 times; this loop then checks
                // that each of those labels is drawn in the error colour of the theme in use.
                for (const QLabel *label : labels) {
                    if (label->text() == text) {
                        EXPECT_EQ(label->palette().color(QPalette::WindowText),
                                  theme.theme().colors.error)
                            << c.status;
                    }
                }
                picture(*page,
                        QStringLiteral("spotify/import_row_error_%1_%2_%3")
                            .arg(c.status)
                            .arg(tone)
                            .arg(size.width()),
                        size);
            }
        }
        // Cleared after each status, so that the next round answers with its own fault alone and
        // the last one leaves none behind.
        test::fakeClearFaults();
    }
}

// A featured row opened and come back to is the chosen one: its link in the
// field, its title in the service's green and heavier.
TEST_F(SpotifyPagesTest, AnOpenedFeaturedRowIsShownChosenWithItsLinkInTheField) {
    std::vector<QString> openedIds;
    auto bloc = std::make_shared<spotify_import::SpotifyBloc>(*imports, scheduler);
    spotify::SpotifyPage page(
        spotify::SpotifyPageDeps{
            .ui = {theme, scheduler},
            .bloc = bloc,
            .webHost = QStringLiteral("open.spotify.com"),
            .featured = spotify_import::spotifyFeaturedLinks(QStringLiteral("open.spotify.com")),
            .openPlaylist =
                [&openedIds](const QString &id, const spotify_import::PlaylistSpotify &) {
                    openedIds.push_back(id);
                },
            .openAlbum = {}},
        std::nullopt);
    const QString rowName = QStringLiteral("spotify_featured_row_37i9dQZF1DXAHIS3hlyosb");
    // The subtitle with the track count shows that the row's details have arrived. Finding the row
    // is not enough, as it is there from the start.
    settle([&page, &rowName]() {
        auto *row = page.findChild<components::SettingsListRow *>(rowName);
        return row != nullptr && row->subtitle() == QStringLiteral("Spotify \u2022 3 tracks");
    });
    auto *row = page.findChild<components::SettingsListRow *>(rowName);
    const QColor plain =
        row->findChildren<QLabel *>().front()->palette().color(QPalette::WindowText);
    // Makes sure the title was not green to begin with; otherwise the check after the press would
    // prove nothing.
    EXPECT_NE(plain, QColor(0x2E, 0xBD, 0x59));
    row->accessiblePress();
    // The clock does not move, so opening the row has to take effect without any delay.
    scheduler.advance(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(openedIds, std::vector<QString>{QStringLiteral("37i9dQZF1DXAHIS3hlyosb")});
    EXPECT_EQ(page.linkText(),
              QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXAHIS3hlyosb"));
    auto *field = page.findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), page.linkText());
    // The row is fetched again and not reused, because the page may have rebuilt its list when the
    // row was chosen.
    row = page.findChild<components::SettingsListRow *>(rowName);
    ASSERT_NE(row, nullptr);
    QLabel *title = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Morning Commute")) {
            title = label;
        }
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0x2E, 0xBD, 0x59));
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    // On a ground of the service's green at 12 % in the light theme.
    QColor ground(0x2E, 0xBD, 0x59);
    // The expected colour is built with the same call the comparison depends on: QColor stores
    // alpha as a rounded integer and compares it exactly, so a value rounded in another way could
    // differ.
    ground.setAlphaF(0.12);
    EXPECT_EQ(row->currentFill(), ground);
    picture(page, QStringLiteral("spotify/import_chosen_row_light_1280"), QSize(1280, 900));
    // Every other row keeps its plain title.
    auto *other = page.findChild<components::SettingsListRow *>(
        QStringLiteral("spotify_featured_row_37i9dQZF1DXohKagkXGStS"));
    ASSERT_NE(other, nullptr);
    for (QLabel *label : other->findChildren<QLabel *>()) {
        EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(0x2E, 0xBD, 0x59));
    }
}

// The refresh asks for every featured playlist's details again, even
// those that had failed, and loads the current link again.
TEST_F(SpotifyPagesTest, TheRefreshLoadsEveryFeaturedRowAgain) {
    test::fakeAddFault(QStringLiteral("/playlists/metadata"), 500);
    auto page = open(std::nullopt);
    settle([&page]() {
        auto *count = page->findChild<QLabel *>(QStringLiteral("spotify_unavailable_count"));
        return count != nullptr && count->text() == QStringLiteral("50 unavailable");
    });
    test::fakeClearFaults();
    page->refresher()->triggerRefresh();
    // Waits for the text and not for the label, which is already there from the first load. Going
    // from 50 to 1 shows that the failed rows were asked for again; the one left fails without any
    // fault.
    settle([&page]() {
        auto *count = page->findChild<QLabel *>(QStringLiteral("spotify_unavailable_count"));
        return count != nullptr && count->text() == QStringLiteral("1 unavailable");
    });
    // Exactly one row for the playlist means the refresh did not add a second list beside the
    // first.
    EXPECT_EQ(
        page->findChildren<QWidget *>(QStringLiteral("spotify_featured_row_37i9dQZF1DXAHIS3hlyosb"))
            .size(),
        1);
}

// A queued import shows that it runs: a moving bar and the time waited;
// when it ends, a snack bar says it has, with the playlist's song count.
TEST_F(SpotifyPagesTest, AQueuedImportShowsItsElapsedTimeWhileWaiting) {
    QWidget window;
    window.resize(800, 600);
    components::SnackBarMessenger messenger({theme, scheduler}, &window);
    components::CustomSnackBar::install(&messenger);
    auto page = open(QStringLiteral("https://open.spotify.com/playlist/5qUeUeDImpOrtFakeQueue"));
    settle([&page]() {
        return page->findChild<QWidget *>(QStringLiteral("spotify_import_waiting")) != nullptr;
    });
    // Looks in the fake server's record of subscriptions and not at the page, since the page shows
    // its waiting state whether or not the subscription has arrived.
    const auto listening = [this]() {
        for (const auto &subscribe : services.realtime().received().subscribes) {
            if (subscribe.channel() == "spotify:playlist:5qUeUeDImpOrtFakeQueue") {
                return true;
            }
        }
        return false;
    };
    // The subscription's 10,000 ms limit runs on the virtual clock, which
    // the test moves 12 s on below: it must be in place before that, or on a
    // busy machine the clock ends a subscription whose reply is still on
    // its way through the loopback.
    ASSERT_TRUE(test::pumpUntil(listening, scheduler));
    auto *progress =
        page->findChild<components::LinearProgress *>(QStringLiteral("spotify_import_progress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isIndeterminate());
    auto *elapsed = page->findChild<QLabel *>(QStringLiteral("spotify_import_elapsed"));
    ASSERT_NE(elapsed, nullptr);
    scheduler.advance(12'000);
    QCoreApplication::processEvents();
    elapsed = page->findChild<QLabel *>(QStringLiteral("spotify_import_elapsed"));
    ASSERT_NE(elapsed, nullptr);
    // 12 s were added to the short time the waits above had already used, so the text should read
    // about "0:12". Comparing the first three characters accepts anything from 0:10 to 0:19, and
    // those few hundred milliseconds do not matter.
    EXPECT_TRUE(elapsed->text().startsWith(QStringLiteral("0:1"))) << elapsed->text().toStdString();
    for (const QString &tone : kLibraryPagesTones) {
        theme.setBrightness(tone == QStringLiteral("light") ? ui::theme::Brightness::light
                                                            : ui::theme::Brightness::dark);
        picture(*page, QStringLiteral("spotify/import_waiting_") + tone + QStringLiteral("_1280"),
                QSize(1280, 900));
        picture(*page, QStringLiteral("spotify/import_waiting_") + tone + QStringLiteral("_599"),
                QSize(599, 900));
    }
    // Four pictures have moved the clock further on by now, and still no snack bar may show: it
    // belongs to the end of the import and not to the waiting.
    EXPECT_EQ(messenger.current(), nullptr);
    // The result comes on the playlist's realtime channel; it is published
    // once the page listens there (a publication before that is not
    // replayed to a new subscriber).
    ASSERT_TRUE(test::pumpUntil(listening, scheduler));
    // The import ends on this call, so the test decides how long the waiting state lasts and can
    // picture it first.
    services.finishImport(QStringLiteral("5qUeUeDImpOrtFakeQueue"));
    settle([&page]() {
        return page->findChild<QWidget *>(QStringLiteral("spotify_result_playlist")) != nullptr;
    });
    ASSERT_NE(messenger.current(), nullptr);
    const auto labels = messenger.current()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == QStringLiteral("Late Night Queue: 4 loaded");
    }));
    components::CustomSnackBar::install(nullptr);
}

TEST_F(SpotifyPagesTest, AShortLinkTypedIntoTheFieldShowsTheLinkMessage) {
    auto page = open(std::nullopt);
    // This link names a short-link host and not the page's web host, so the field answers with a
    // message. The second link has a language part before "playlist" and must be accepted, which
    // also has to clear the message left by the first.
    page->submit(QStringLiteral("https://spotify.link/AbCdEf"));
    EXPECT_FALSE(page->linkMessage().isEmpty());
    page->submit(
        QStringLiteral("https://open.spotify.com/intl-de/playlist/4rOoJ6Egrf8K2IrywzwOMk"));
    EXPECT_TRUE(page->linkMessage().isEmpty());
}

TEST_F(SpotifyPagesTest, TheAccountRowIsThereOnlyWithItsConnectionAndFollowsIt) {
    auto without = open(std::nullopt);
    EXPECT_EQ(without->findChild<QWidget *>(QStringLiteral("spotify_account")), nullptr);

    bool connected = false;
    int starts = 0;
    // A plain object used as a source of change signals: its name-changed signal takes the place
    // of the account's, which spares the test a signal class of its own.
    QObject states;
    auto bloc = std::make_shared<spotify_import::SpotifyBloc>(*imports, scheduler);
    spotify::SpotifyPage page(
        spotify::SpotifyPageDeps{.ui = {theme, scheduler},
                                 .bloc = bloc,
                                 .webHost = QStringLiteral("open.spotify.com"),
                                 .featured = {},
                                 .openPlaylist = {},
                                 .openAlbum = {},
                                 .accountConnected = [&connected]() { return connected; },
                                 .connectAccount = [&starts]() -> QCoro::Task<bool> {
                                     ++starts;
                                     co_return true;
                                 },
                                 .watchAccount =
                                     [&states](QObject *context, std::function<void()> changed) {
                                         // The context object bounds the connection: Qt drops it
                                         // when that object is destroyed, so a change after the
                                         // page has gone calls nothing.
                                         QObject::connect(
                                             &states, &QObject::objectNameChanged, context,
                                             [changed = std::move(changed)]() { changed(); });
                                     }},
        std::nullopt);
    auto *row = page.findChild<components::SettingsListRow *>(QStringLiteral("spotify_account"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtitle(), QStringLiteral("Not connected"));
    row->accessiblePress();
    QCoreApplication::processEvents();
    // Pressing the row starts the connection once. The flag is still false at this point, because
    // starting and being connected are separate things here.
    EXPECT_EQ(starts, 1);
    // The flag must change before the signal goes out, because the row reads it when it is told.
    // Qt emits the signal only if the name differs from the old one, and on the same thread it
    // calls the receiver directly, so the subtitle can be checked without pumping events.
    connected = true;
    states.setObjectName(QStringLiteral("connected"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("Connected"));
}

} // namespace
} // namespace lirva::app::screens::library
