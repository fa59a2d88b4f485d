/*
 * Drives the album page as a user would, with a loopback server in place of the remote catalogue.
 * A request goes from the page's bloc through the provider and repository to that server, and the
 * answer comes back as rows, header, notes and buttons. Fixture members such as `failing`,
 * `albumBody` and `currentPlay` steer the answers, and counters record requests and openings.
 * Timers run on a virtual clock while network replies need the event loop, so the waits move both.
 * Most of what a test changes has to be set before the page is opened.
 */
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/album_bloc.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/album_repository.h"
#include "app/components/app_bar_buttons.h"
#include "app/components/icon_buttons.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_song_play_port.h"
#include "app/screens/album/album_page.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/theme/custom_theme.h"
#include "cache/feature_databases.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "tests/support/screenshot.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::album {
namespace {

// Acts as a signed-out user. The storefront "us" becomes part of the request path, so it has to
// match the route the fixture registers.
class AlbumPageTestAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
};

// The album page over the real album provider, its cache and the loopback
// catalogue answering the fixture's 250-track album.
class AlbumPageTest : public services::network::ApisServicesFixture {
protected:
    AlbumPageTest() {
        const nlohmann::ordered_json catalogue = resourcePageCatalogue();
        // Points into the local catalogue, so the album is copied into `albumBody` before the
        // constructor ends. If the fixture lacks the id, the body stays an empty object.
        const nlohmann::ordered_json *album = resourcePageFind(catalogue["albums"], "800100001");
        if (album != nullptr) {
            albumBody = {{"data", nlohmann::ordered_json::array({*album})}};
        }
        // `failing` and `albumBody` are read on each request, not when the route is set up, so a
        // test can change them between two loads. Failed requests are counted as well.
        server.route(QStringLiteral("/v1/catalog/us/albums/800100001"),
                     [this](const test::ScriptedRequest &) {
                         ++albumRequests;
                         if (failing) {
                             return test::ScriptedReply::json(500, R"({"errors":[]})");
                         }
                         return test::ScriptedReply::json(
                             200, QByteArray::fromStdString(albumBody.dump()));
                     });
        db = std::make_unique<cache::AlbumDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<catalogue::AlbumRepository>(*db, logger);
        provider = std::make_unique<catalogue::AlbumProvider>(*repository, *catalog, auth, logger);
    }

    // Cache writes may still be running when a test ends, and they use the database, so they are
    // waited for before it is closed. The clock moves 1 ms per turn for work that waits on virtual
    // time.
    ~AlbumPageTest() override {
        test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                return repository->writesInFlight() == 0;
            },
            scheduler);
        test::runTask(db->close());
    }

    // Waits for rows, so it suits only an album that loads and has tracks; tests with an empty or
    // failing album use `openUnsettled`. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    std::unique_ptr<AlbumPage> open(QSize size, Qt::LayoutDirection direction = Qt::LeftToRight) {
        auto page = openUnsettled(size, direction);
        EXPECT_TRUE(test::pumpUntil(
            [&page, this]() {
                scheduler.advance(1);
                return page->rowCount() > 0;
            },
            scheduler));
        // Row artwork and the header's images settle.
        for (int turn = 0; turn < 20; ++turn) {
            // Twenty turns of 10 ms move the virtual clock by 200 ms, while the event loop handles
            // image replies and painting in between.
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
        return page;
    }

    // Returns as soon as the page is shown, before any answer is in. `copyToLibrary` and
    // `errorPanel` are copied into the page here, so a test has to assign them first; setting them
    // later does not reach a page already open.
    std::unique_ptr<AlbumPage> openUnsettled(QSize size,
                                             Qt::LayoutDirection direction = Qt::LeftToRight) {
        // A new bloc for each page, over the one shared provider. Only the newest is kept in
        // `lastBloc`.
        lastBloc = std::make_shared<catalogue::AlbumBloc>(*provider);
        AlbumPageDeps deps{.ui = {theme, scheduler},
                           .bloc = lastBloc,
                           .songs = songs,
                           .songStore = songStore,
                           .host = host,
                           .play = &port,
                           .home = nullptr,
                           .browsingStorefront = [] { return QStringLiteral("us"); },
                           .siteName = QStringLiteral("lirva.app"),
                           .siteOrigin = QStringLiteral("https://lirva.app"),
                           .loader = nullptr,
                           .rowArtwork = resourcePageRowArtwork(),
                           .copyToLibrary = copyToLibrary,
                           .errorPanel = errorPanel};
        auto page = std::make_unique<AlbumPage>(std::move(deps), QStringLiteral("800100001"),
                                                std::nullopt, std::nullopt);
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        return page;
    }

    // The header's object name tells the narrow form from the wide one; an empty string means that
    // no body has been built yet.
    static QString headerKind(const AlbumPage &page) {
        const QWidget *body = page.scrollPage()->header()->body();
        return body != nullptr ? body->objectName() : QString();
    }

    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog =
        service<services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService");
    // Declared ahead of `db`, so the folder is removed only after the database object is gone.
    QTemporaryDir folder;
    AlbumPageTestAuth auth;
    services::network::ApisServicesTestLogger logger;
    ui::theme::CustomTheme theme;
    ResourcePageSongs songs;
    catalogue::SongStore songStore;
    ResourcePageHost host;
    nlohmann::ordered_json albumBody = nlohmann::ordered_json::object();
    std::unique_ptr<cache::DriftManager> db;
    // The order matters: the repository refers to the database and the provider to the repository,
    // and members are destroyed from the last to the first.
    std::unique_ptr<catalogue::AlbumRepository> repository;
    std::unique_ptr<catalogue::AlbumProvider> provider;
    int albumRequests = 0;
    // The catalogue answers the album with a server error.
    bool failing = false;
    playback::CurrentPlayManager manager;
    // Looked up by the port whenever it needs the bloc, so a test may set it at any time. While it
    // is unset the port gets a null bloc.
    std::function<std::shared_ptr<playback::CurrentPlayBloc>()> currentPlay;
    int nowPlayingOpens = 0;
    // The pages' road to playback, over whatever bloc `currentPlay` gives.
    playback::CurrentPlaySongPlayPort port{
        {.bloc = [this]() { return currentPlay ? currentPlay() : nullptr; },
         .openNowPlaying = [this]() { ++nowPlayingOpens; },
         .scheduler = scheduler}};
    // The type is taken from the page's own dependency struct, so it follows that signature if it
    // changes.
    decltype(AlbumPageDeps::copyToLibrary) copyToLibrary;
    // The bloc of the page opened last.
    std::shared_ptr<catalogue::AlbumBloc> lastBloc;
    decltype(AlbumPageDeps::errorPanel) errorPanel;
};

TEST_F(AlbumPageTest, RecordingsHeardTwiceShowOnceAndEveryTrackIsCounted) {
    // Tracks 40, 80, 120, 160, 200 and 240 repeat the recording before them, so six of the 250 get
    // no row of their own and 244 remain.
    auto page = open(QSize(1024, 768));
    // 250 tracks, every 40th a second id of the track before it.
    EXPECT_EQ(page->rowCount(), 250 - 6);
    EXPECT_EQ(page->name(), QStringLiteral("Long Way Home (Deluxe)"));
    EXPECT_EQ(albumRequests, 1);
}

// The notes and the copyright lie under the rows: they come once the first
// frame is painted, with their entities read as characters.
TEST_F(AlbumPageTest, TheNotesAndTheCopyrightComeUnderTheRows) {
    auto page = open(QSize(1280, 900));
    auto *notes = page->findChild<QLabel *>(QStringLiteral("album_notes"));
    auto *copyright = page->findChild<QLabel *>(QStringLiteral("album_copyright"));
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(copyright, nullptr);
    EXPECT_FALSE(notes->isHidden());
    EXPECT_TRUE(notes->text().contains(QStringLiteral("The deluxe edition gathers the album")));
    EXPECT_FALSE(copyright->isHidden());
    EXPECT_EQ(copyright->text(), QStringLiteral("℗ 2025 Quiet Hours Records & Mira Solenne"));
}

TEST_F(AlbumPageTest, ThePlayPairStartsTheAlbumThenOpensNowPlaying) {
    playback::CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.manager = &manager;
    deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
    auto bloc = std::make_shared<playback::CurrentPlayBloc>(std::move(deps), false);
    // The lambda holds a shared pointer, so the bloc lives as long as the fixture's `currentPlay`
    // does.
    currentPlay = [bloc]() { return bloc; };
    auto page = open(QSize(1280, 800));
    auto *pair = page->findChild<components::play_buttons::PlayActionButtons *>();
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->showsLabels());
    pair->pressShuffle();
    EXPECT_EQ(nowPlayingOpens, 0) << "opened before the album was handed over";
    // Now Playing is opened through the scheduler, not inside the press. Advancing by 0 runs that
    // queued step without moving the time, which is why the count was still 0 just before.
    scheduler.advance(0);
    EXPECT_EQ(nowPlayingOpens, 1);
    pair->pressPlay();
    scheduler.advance(0);
    EXPECT_EQ(nowPlayingOpens, 2);
}

// An album of no songs offers Shuffle and Play disabled, still named, as a
// screen reader finds them: they were enabled and did nothing.
TEST_F(AlbumPageTest, AnAlbumOfNoSongsOffersShuffleAndPlayDisabled) {
    // Emptied before the page is opened, since the server sends whatever the body holds when the
    // request arrives.
    albumBody["data"][0]["relationships"]["tracks"]["data"] = nlohmann::ordered_json::array();
    auto page = openUnsettled(QSize(1280, 800));
    components::play_buttons::PlayActionButtons *pair = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            // The row count stays 0 for this album, so the wait is for the play buttons to exist
            // instead.
            scheduler.advance(1);
            pair = page->findChild<components::play_buttons::PlayActionButtons *>();
            return pair != nullptr;
        },
        scheduler));
    EXPECT_EQ(page->rowCount(), 0);
    struct Heard {
        const char *key;
        const char *name;
    };
    for (const Heard &expected :
         {Heard{"play_action_shuffle", "Shuffle"}, Heard{"play_action_play", "Play"}}) {
        auto *button = pair->findChild<QWidget *>(QString::fromLatin1(expected.key));
        ASSERT_NE(button, nullptr) << expected.key;
        // Asks the accessibility layer and not the widget, because role, name and disabled state
        // are what a screen reader is given.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(node, nullptr) << expected.key;
        EXPECT_EQ(node->role(), QAccessible::Button) << expected.key;
        EXPECT_EQ(node->text(QAccessible::Name).toStdString(), expected.name);
        EXPECT_TRUE(node->state().disabled) << expected.key;
    }
    // Calls the press methods directly, past the disabled buttons, and expects that nothing opens
    // this way either.
    pair->pressPlay();
    pair->pressShuffle();
    scheduler.advance(0);
    EXPECT_EQ(nowPlayingOpens, 0);
}

// The two widths sit on either side of the breakpoint. The narrow header takes a third of the page
// height in whole pixels, 800 / 3 = 266, while the wide one has a fixed 320.
TEST_F(AlbumPageTest, TheWideHeaderStartsAtEleventHundredPixels) {
    auto narrow = open(QSize(1099, 800));
    EXPECT_EQ(headerKind(*narrow), QStringLiteral("album_narrow_header"));
    EXPECT_EQ(narrow->scrollPage()->expandedHeight(), 800 / 3);
    auto wide = open(QSize(1100, 800));
    EXPECT_EQ(headerKind(*wide), QStringLiteral("wide_resource_header"));
    EXPECT_EQ(wide->scrollPage()->expandedHeight(), 320);
}

TEST_F(AlbumPageTest, ScrollingCollapsesTheHeaderWithoutMovingTheListWithinItsPage) {
    auto page = open(QSize(1280, 900));
    auto *header = page->scrollPage()->header();
    const int expanded = header->currentExtent();
    const QRect listBefore = page->trackList()->geometry();
    // Scrolls until 28 pixels are left above the collapsed height of 56. With a header of 320 that
    // is a scroll of 236, leaving 84, and the glass effect is then half way.
    page->scrollPage()->scrollArea()->verticalScrollBar()->setValue(expanded - 56 - 28);
    EXPECT_EQ(header->currentExtent(), 56 + 28);
    EXPECT_DOUBLE_EQ(header->glassProgress(), 0.5);
    // Far more than the header can shrink, to show that it stops at 56 and the glass effect at 1.
    page->scrollPage()->scrollArea()->verticalScrollBar()->setValue(2000);
    EXPECT_EQ(header->currentExtent(), 56);
    EXPECT_DOUBLE_EQ(header->glassProgress(), 1.0);
    // The list keeps its place within its parent; if the collapse changed the layout, the rows
    // would shift on top of the scrolling.
    EXPECT_EQ(page->trackList()->geometry(), listBefore);
}

// With nothing to show yet (no album from the route), the header is not
// built for blanks at once: an album from a warm cache comes sooner, and the
// header is then built once, for it. An album that keeps the page waiting
// gets the blank header after 150 ms.
TEST_F(AlbumPageTest, AHeaderWithNothingToShowWaitsForTheAlbumBeforeItIsBuilt) {
    auto page = openUnsettled(QSize(1024, 768));
    // An ASSERT, because the checks that follow mean nothing if the album is already there.
    ASSERT_EQ(page->rowCount(), 0);
    EXPECT_EQ(headerKind(*page), QString());
    // Only the virtual clock is moved here. The last millisecond is stepped separately, so the
    // blank header is pinned to 150 ms and no earlier.
    scheduler.advance(149);
    EXPECT_EQ(headerKind(*page), QString());
    scheduler.advance(1);
    EXPECT_EQ(headerKind(*page), QStringLiteral("album_narrow_header"));
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return page->rowCount() > 0;
        },
        scheduler));
    EXPECT_EQ(headerKind(*page), QStringLiteral("album_narrow_header"));
    // The header's kind is the same before and after the album arrives, so the artist's name is
    // what shows that it was filled in.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("album_artist_name")), nullptr);
}

TEST_F(AlbumPageTest, ACatalogueThatFailsShowsAnErrorWithRetryNotNotFound) {
    failing = true;
    auto page = openUnsettled(QSize(1024, 768));
    QWidget *retry = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            // Looked up again on each turn because the button is created only once the request has
            // failed; it has to be visible too, not merely present.
            retry = page->findChild<QWidget *>(QStringLiteral("error_retry_button"));
            return retry != nullptr && retry->isVisible();
        },
        scheduler));
    EXPECT_EQ(page->rowCount(), 0);
    // The way back stays while the album's header is hidden.
    auto *back = page->findChild<components::BackIconButton *>();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    // Cleared before the click, so that the request started by the retry meets a working server.
    failing = false;
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return page->rowCount() > 0;
        },
        scheduler));
    EXPECT_EQ(page->name(), QStringLiteral("Long Way Home (Deluxe)"));
}

TEST_F(AlbumPageTest, TheBarsFilterAndShareComeWithTheAlbumAndShareItsLink) {
    auto page = openUnsettled(QSize(1024, 768));
    // Before the album is there, nothing to filter or share.
    auto *actions = page->findChild<QWidget *>(QStringLiteral("album_actions"));
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->isVisible());
    ASSERT_TRUE(test::pumpUntil(
        [&page, this]() {
            scheduler.advance(1);
            return page->rowCount() > 0;
        },
        scheduler));
    EXPECT_TRUE(actions->isVisible());
    auto *filter = page->findChild<components::FilterIconButton *>(
        QStringLiteral("copy_filter_button_800100001"));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isVisible());
    auto *share = page->findChild<components::ShareIconButton *>();
    ASSERT_NE(share, nullptr);
    // The link is the site origin, then "album", the storefront being browsed and the album id.
    EXPECT_EQ(page->shareUrl(), QStringLiteral("https://lirva.app/album/us/800100001"));
    // The clipboard is shared by the whole process; clearing it means that the link found below
    // was put there by this click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(share, Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil(
        []() {
            return QGuiApplication::clipboard()->text() ==
                   QStringLiteral("https://lirva.app/album/us/800100001");
        },
        scheduler));
}

TEST_F(AlbumPageTest, TheCopyButtonHandsTheAlbumsTracksToTheCopyFlow) {
    std::optional<QString> copiedName;
    std::size_t copiedSongs = 0;
    QString copiedSource;
    int copies = 0;
    // Assigned before the loop opens any page, as each page takes its own copy. It captures the
    // locals by reference, which holds because the pages are gone before those locals are.
    copyToLibrary = [&](QWidget *, std::optional<QString> name, std::vector<apple::SongPtr> songs,
                        QString sourceId, bool hasResources) {
        ++copies;
        copiedName = std::move(name);
        copiedSongs = songs.size();
        copiedSource = std::move(sourceId);
        EXPECT_FALSE(hasResources);
    };
    // One width below 1100 and one above, so the copy button is tried in the narrow header and in
    // the wide one.
    for (const QSize size : {QSize(1024, 768), QSize(1280, 900)}) {
        auto page = open(size);
        auto *copy =
            page->findChild<components::CopyResourceButton *>(QStringLiteral("album_copy_button"));
        ASSERT_NE(copy, nullptr) << size.width();
        QTest::mouseClick(copy, Qt::LeftButton);
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(copiedName, QStringLiteral("Long Way Home (Deluxe)"));
    // Every track, the recordings heard twice too.
    EXPECT_EQ(copiedSongs, 250U);
    EXPECT_EQ(copiedSource, QStringLiteral("800100001"));
}

TEST_F(AlbumPageTest, PullingTheListDownLoadsTheAlbumPastTheCache) {
    auto page = open(QSize(1024, 768));
    // Fixes the starting count, so a second request can only come from the refresh.
    ASSERT_EQ(albumRequests, 1);
    ui::CustomRefresher *refresher = page->scrollPage()->refresher();
    ASSERT_NE(refresher, nullptr);
    EXPECT_TRUE(refresher->isRefreshEnabled());
    refresher->triggerRefresh();
    // The bloc is loading as soon as the refresh is triggered, before the event loop has run.
    EXPECT_TRUE(lastBloc->state().isLoading());
    // The reload ends with the album again, asked of the catalogue.
    ASSERT_TRUE(test::pumpUntil(
        [this]() {
            scheduler.advance(1);
            // The request count alone is not enough: it rises when the server is asked, before the
            // answer has reached the bloc. The other two conditions wait for the load to end with
            // data.
            return albumRequests == 2 && !lastBloc->state().isLoading() &&
                   lastBloc->state().data().has_value();
        },
        scheduler));
    EXPECT_EQ(page->rowCount(), 250 - 6);
}

TEST_F(AlbumPageTest, TheErrorStateShowsTheSharedPanelForTheActualError) {
    failing = true;
    std::exception_ptr shown;
    std::function<void()> retry;
    // Stands in for the app's shared panel and keeps what it is handed, the error and the retry
    // callback. The widget is given the parent, which then owns and deletes it.
    errorPanel = [&](const std::exception_ptr &error, std::function<void()> again,
                     QWidget *parent) -> QWidget * {
        shown = error;
        retry = std::move(again);
        auto *panel = new QWidget(parent);
        panel->setObjectName(QStringLiteral("shared_error_panel"));
        return panel;
    };
    auto page = openUnsettled(QSize(1024, 768));
    QWidget *panel = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            panel = page->findChild<QWidget *>(QStringLiteral("shared_error_panel"));
            return panel != nullptr && panel->isVisible();
        },
        scheduler));
    ASSERT_TRUE(shown);
    // When a panel is supplied it takes the place of the page's own error view, so the built-in
    // retry button must not exist beside it.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("error_retry_button")), nullptr);
    failing = false;
    // The panel's retry loads the album again.
    ASSERT_TRUE(retry);
    retry();
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return page->rowCount() > 0 && !lastBloc->state().isLoading();
        },
        scheduler));
}

// Takes the pictures without comparing them; a test fails only if saving returns an empty result.
// Each tone covers five pages, three sizes in two directions less one, and each page is pictured
// twice, making 20 in all.
TEST_F(AlbumPageTest, PagesPictured) {
    const QList<QSize> sizes{QSize(599, 800), QSize(1024, 768), QSize(1280, 900)};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // Set before the pages are opened, so they are built in this tone from the start.
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // The middle width is pictured from left to right only; the narrow and wide
                // headers are each still covered from right to left by 599 and 1280.
                if (direction == Qt::RightToLeft && size.width() == 1024) {
                    continue;
                }
                auto page = open(size, direction);
                const QString name =
                    QStringLiteral("album/album_") + tone + u'_' + QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_expanded")).isEmpty());
                // Far enough down for the header to have collapsed before the second picture.
                page->scrollPage()->scrollArea()->verticalScrollBar()->setValue(600);
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_collapsed")).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::album
