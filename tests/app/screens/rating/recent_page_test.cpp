// The recents page over its blocs fed by scripted sources on the virtual
// clock: the tab the route names, the refreshable empty lists, the queue of
// a tapped song, and its pictures.
#include "app/catalogue/song_store.h"
#include "app/components/segmented_control.h"
#include "app/screens/album/album_card.h"
#include "app/screens/recent/recent_page.h"
#include "app/services/network/https/https_exception.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

namespace lirva::app::screens::recent {
namespace {

// The index ties a song's two keys together: 3 gives id 700600003 and ISRC QZP000000003,
// zero-padded to nine digits. The scripted song source turns the ISRC back into the index, so the
// prefix and padding here must match the rows that source lists.
apple::SongPtr recentPageSong(int index) {
    auto song = std::make_shared<apple::Song>();
    const QString id = QString::number(700600000 + index);
    song->id = id;
    song->type = QStringLiteral("songs");
    song->loadedIsrc = apple::LoadedState::loaded;
    song->attributes.emplace();
    song->attributes->isrc = QStringLiteral("QZP%1").arg(index, 9, 10, QLatin1Char('0'));
    song->attributes->name = QStringLiteral("Evening Tide %1").arg(index);
    song->attributes->artistName = QStringLiteral("Low Harbor");
    song->attributes->albumName = QStringLiteral("Glass Coast");
    song->attributes->durationInMillis = 201000;
    return song;
}

class RecentPageTest : public ::testing::Test {
protected:
    // Each kind is wired as sources, then provider, then bloc, because a bloc takes its provider
    // by reference. The sources that depend on a count or on `fail` capture the fixture and read
    // it when they run, so a test can still change those fields in its body, before `open` or
    // between two loads.
    RecentPageTest() : tiles(theme) {
        catalogue::SongRecentSources songSources;
        songSources.recentIsrcs = [this]() -> QCoro::Task<QStringList> {
            // Counted before the sleep and before the failure check, so a load that ends in an
            // exception counts as well.
            ++songLoads;
            // The sleep keeps the load pending until the virtual clock moves, which `settle` does.
            // `fail` and `songCount` are read after it, so they take the values they have when the
            // load resumes.
            co_await scheduler.sleepAsync(10);
            if (fail) {
                throw services::network::UnexpectedResponseException();
            }
            QStringList rows;
            for (int i = 0; i < songCount; ++i) {
                rows.push_back(QStringLiteral("QZP%1").arg(i, 9, 10, QLatin1Char('0')));
            }
            co_return rows;
        };
        // A cache-only request gets an empty list, as from a cold cache, so songs come only from
        // the full request. They are returned in the order of the ISRCs asked for.
        songSources.songsByIsrc = [](QStringList isrcs,
                                     bool onlyCache) -> QCoro::Task<std::vector<apple::SongPtr>> {
            std::vector<apple::SongPtr> songs;
            if (!onlyCache) {
                for (const QString &isrc : isrcs) {
                    // Dropping the three letters of the prefix leaves the padded number:
                    // "QZP000000007" becomes "000000007", which reads as 7 in base ten and
                    // rebuilds the same song.
                    songs.push_back(recentPageSong(isrc.mid(3).toInt()));
                }
            }
            co_return songs;
        };
        songProvider = std::make_unique<catalogue::SongRecentProvider>(std::move(songSources));
        songs = std::make_unique<catalogue::SongRecentBloc>(*songProvider, &store);
        catalogue::AlbumRecentSources albumSources;
        // With no albums the source answers nullopt rather than an empty list. Otherwise the ids
        // count up from 800600000, so the default of 3 ends at 800600002.
        albumSources.recentIds = [this]() -> QCoro::Task<std::optional<QStringList>> {
            if (albumCount == 0) {
                co_return std::nullopt;
            }
            QStringList ids;
            for (int i = 0; i < albumCount; ++i) {
                ids.push_back(QString::number(800600000 + i));
            }
            co_return ids;
        };
        albumSources.albumsById = [](QStringList ids) -> QCoro::Task<std::vector<apple::Album>> {
            std::vector<apple::Album> albums;
            for (const QString &id : ids) {
                apple::Album album;
                album.id = id;
                album.type = QStringLiteral("albums");
                album.attributes.emplace();
                // The last digit of the id tells the albums apart, so 800600002 is named "Glass
                // Coast 2". Names repeat once there are more than ten albums.
                album.attributes->name = QStringLiteral("Glass Coast ") + id.right(1);
                album.attributes->artistName = QStringLiteral("Low Harbor");
                album.attributes->releaseDate = QStringLiteral("2024-05-10");
                albums.push_back(album);
            }
            co_return albums;
        };
        albumProvider = std::make_unique<catalogue::AlbumRecentProvider>(std::move(albumSources));
        albums = std::make_unique<catalogue::AlbumRecentBloc>(*albumProvider, scheduler);
        catalogue::PlaylistRecentSources playlistSources;
        // One fixed playlist id, independent of the counts above, so the playlists tab keeps its
        // content while a test empties the songs or albums.
        playlistSources.recentIds = []() -> QCoro::Task<std::optional<QStringList>> {
            co_return QStringList{QStringLiteral("lv.a-00009f3c")};
        };
        playlistSources.productName = QStringLiteral("Lirva");
        playlistProvider =
            std::make_unique<catalogue::PlaylistRecentProvider>(std::move(playlistSources));
        playlists = std::make_unique<catalogue::PlaylistRecentBloc>(*playlistProvider, scheduler);
    }

    // Hands the page plain pointers to the fixture's blocs, so a page must be destroyed before the
    // fixture, while the blocs and what they have loaded carry over to the next page a test opens.
    // `factory` is read here, so a test with its own card factory has to set it first. The page
    // comes back already settled.
    std::unique_ptr<RecentPage> open(int tab, QSize size,
                                     Qt::LayoutDirection direction = Qt::LeftToRight) {
        const ui::UiContext ui{theme, scheduler};
        RecentPageDeps deps{
            .ui = ui,
            .playlists = playlists.get(),
            .songs = songs.get(),
            .albums = albums.get(),
            .tabIndex = tab,
            .songAccess = &access,
            .songStore = &store,
            .host = &host,
            .cards = {.ui = ui, .factory = factory},
            .playSong = [this](const apple::SongPtr &song, std::vector<apple::SongPtr> copies) {
                played = song->id.value_or(QString());
                queued = std::move(copies);
            }};
        auto page = std::make_unique<RecentPage>(std::move(deps));
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        settle();
        return page;
    }

    // Runs 40 turns of 20, 800 on the virtual clock in total. Advancing and event processing
    // alternate because a resumed load may post Qt events, and handling those may start new timers
    // that need a later advance. It checks no condition, so anything that takes longer is still
    // unfinished when it returns.
    void settle() {
        for (int turn = 0; turn < 40; ++turn) {
            scheduler.advance(20);
            QCoreApplication::processEvents();
        }
    }

    // Declaration order matters from here down: `tiles` is built from `theme`, and each provider
    // stands before its bloc, so that on destruction the bloc goes before the provider it refers
    // to.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    catalogue::SongStore store;
    ResourcePageSongs access;
    ResourcePageHost host;
    components::cards::ArtworkTileFactory tiles;
    components::cards::ResourceCardFactory *factory = &tiles;
    // A test's own card factory lives as long as the fixture that points at
    // it (a local one would leave `factory` dangling once the test body ends).
    std::unique_ptr<album::AlbumCardFactory> albumCards;
    int songCount = 10;
    int albumCount = 3;
    bool fail = false;
    int songLoads = 0;
    QString played;
    std::vector<apple::SongPtr> queued;
    std::unique_ptr<catalogue::SongRecentProvider> songProvider;
    std::unique_ptr<catalogue::SongRecentBloc> songs;
    std::unique_ptr<catalogue::AlbumRecentProvider> albumProvider;
    std::unique_ptr<catalogue::AlbumRecentBloc> albums;
    std::unique_ptr<catalogue::PlaylistRecentProvider> playlistProvider;
    std::unique_ptr<catalogue::PlaylistRecentBloc> playlists;
};

// `tabIndex` is what the route asks for and `shown` is the tab expected to be selected. `name`
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RecentTabCase {
    const char *name;
    int tabIndex;
    int shown;
};

class RecentTabTest
    : public RecentPageTest
    , public ::testing::WithParamInterface<RecentTabCase> {};

TEST_P(RecentTabTest, ThePageStartsOnTheTabTheRouteNames) {
    auto page = open(GetParam().tabIndex, QSize(900, 700));
    EXPECT_EQ(page->tabs()->controller().index(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecentTabTest,
                         ::testing::Values(RecentTabCase{"playlists", 0, 0},
                                           RecentTabCase{"songsFromNowPlaying", 1, 1},
                                           RecentTabCase{"albums", 2, 2}),
                         [](const ::testing::TestParamInfo<RecentTabCase> &info) {
                             return info.param.name;
                         });

TEST_F(RecentPageTest, AnEmptySongsListCanBeRefreshed) {
    songCount = 0;
    auto page = open(1, QSize(900, 700));
    EXPECT_EQ(page->songList()->shownView(), QStringLiteral("recent_songs_empty"));
    // Taken after the first visit has settled, so the later check measures just the refresh,
    // however many loads opening the page needed.
    const int loads = songLoads;
    // Has to change before the refresh is triggered, since the source reads it while loading. The
    // two new rows are what moves the view from the empty state to the list.
    songCount = 2;
    auto *empty = page->findChild<ui::CustomRefresher *>(QStringLiteral("recent_songs_empty"));
    ASSERT_NE(empty, nullptr);
    empty->triggerRefresh();
    settle();
    EXPECT_EQ(songLoads, loads + 1);
    EXPECT_EQ(page->songList()->shownView(), QStringLiteral("recent_songs_list"));
}

// Three stages share one bloc: a failed load, a successful one, then a new page. The songs stay
// with the bloc when the first page is destroyed, so the second page shows the list without
// calling the source.
TEST_F(RecentPageTest, AFailedLoadShowsTheErrorAndASecondVisitDoesNotLoadAgain) {
    fail = true;
    auto page = open(1, QSize(900, 700));
    EXPECT_EQ(page->songList()->shownView(), QStringLiteral("recent_songs_error"));
    fail = false;
    page->songList()->load();
    settle();
    page.reset();
    // Read after the successful retry and before the second page opens, so any load caused by that
    // page would make the counts differ.
    const int loads = songLoads;
    auto again = open(1, QSize(900, 700));
    EXPECT_EQ(songLoads, loads);
    EXPECT_EQ(again->songList()->shownView(), QStringLiteral("recent_songs_list"));
}

TEST_F(RecentPageTest, AnAlbumListWithoutAlbumsShowsItsMessage) {
    albumCount = 0;
    auto page = open(2, QSize(900, 700));
    EXPECT_EQ(page->grid(RecentType::albums)->shownView(), QStringLiteral("recent_albums_empty"));
    // The playlists source still answers with its one id, which shows that an empty album list
    // does not affect the neighbouring grid.
    EXPECT_EQ(page->grid(RecentType::playlists)->shownView(),
              QStringLiteral("recent_playlists_list"));
}

// A played album's tile shows its release date in white on the dark badge,
// on either ground.
TEST_F(RecentPageTest, AnAlbumTileShowsItsReleaseDateInWhite) {
    // Replaces the default artwork tiles for this test, and must happen before `open`, which
    // copies the factory pointer into the page.
    albumCards = std::make_unique<album::AlbumCardFactory>(ui::UiContext{theme, scheduler},
                                                           album::AlbumCard::OpenAlbum{});
    factory = albumCards.get();
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        auto page = open(2, QSize(900, 700));
        auto *badge = page->grid(RecentType::albums)
                          ->findChild<QLabel *>(QStringLiteral("album_release_date_badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_FALSE(badge->text().isEmpty());
        const QImage drawn = badge->grab().toImage();
        int white = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // A pixel counts when all three channels are above 200, which leaves room for the
                // softened edges of the letters: (210, 210, 210) counts, (255, 255, 180) does not.
                // More than 20 such pixels are needed to pass.
                white += pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200 ? 1 : 0;
            }
        }
        EXPECT_GT(white, 20) << badge->text().toStdString();
    }
}

// Two tones, two sizes and two directions make 8 pages with three tabs each, so 24 pictures. The
// test compares no pixels; it expects a non-empty result from each save.
TEST_F(RecentPageTest, PagesPictured) {
    const QList<QSize> sizes{QSize(599, 820), QSize(1280, 860)};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // Gives names such as "rating/recent_light_599_rtl" plus the tab. Only the width
                // is included, so two sizes of equal width would share a name.
                const QString name =
                    QStringLiteral("rating/recent_") + tone + u'_' + QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                auto page = open(1, size, direction);
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_songs")).isEmpty());
                // The page opened on songs, tab 1, so the other two tabs are reached through the
                // controller. The `settle` after each switch lets the new tab load and draw before
                // its picture is taken.
                page->tabs()->controller().setIndex(0);
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_playlists")).isEmpty());
                page->tabs()->controller().setIndex(2);
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_albums")).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::recent
