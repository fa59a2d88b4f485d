/*
 * Tests of the artist page with its real bloc and provider, answered by a scripted loopback server
 * from the fixture catalogue. The fixture's open() builds a page with recording or inert services
 * and pumps the shared scheduler until the artist has arrived; a test then inspects child widgets
 * by object name or acts on them. Time moves only as a test advances the scheduler, so waits are
 * loops that step it and check a condition. Routes, genres and fonts that a test changes have to
 * be in place before open(). The layout rules are also checked alone, without a page, and the last
 * test saves pictures of the page.
 */
#include "app/catalogue/artist_bloc.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/genre_pill.h"
#include "app/components/play_icon_button.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/playback/current_play_song_play_port.h"
#include "app/playback/listening_filter/genres_store.h"
#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/screens/album/album_card.h"
#include "app/screens/artist/artist_card.h"
#include "app/screens/artist/artist_layout_rules.h"
#include "app/screens/artist/artist_page.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/theme/custom_theme.h"
#include "cache/feature_databases.h"
#include "tests/app/catalogue/artist_provider_test_support.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::screens::artist {
namespace {

// What the headings' play buttons hand over, recorded.
class ArtistPageGroups final : public components::ResourceGroupPlayback {
public:
    // One press of a heading's play button. The name and ids are filled by playSongs, the type
    // afterwards by logPlayAll.
    struct Played {
        QString name;
        QString type;
        QStringList ids;
    };

    QCoro::Task<void> stopAsync() override { co_return; }
    QCoro::Task<std::vector<apple::Song>>
    loadCollectionSourcesAsync(components::ResourceList resources) override {
        // The resources are kept but no songs are loaded; playSongs ignores its songs argument, so
        // the empty result does not affect what is recorded.
        pending = std::move(resources);
        co_return std::vector<apple::Song>{};
    }
    void playSongs(const QString &name, std::vector<apple::Song>,
                   const components::ResourceList &resources) override {
        Played entry;
        entry.name = name;
        for (const auto &resource : resources) {
            // A resource without an id still adds an empty entry, so the length of ids equals the
            // number of resources handed over.
            entry.ids << resource->id.value_or(QString());
        }
        played.push_back(entry);
    }
    void logPlayAll(const QString &type) override {
        // The type belongs to the latest recorded play, so this has to follow playSongs. A call
        // before the first play is dropped.
        if (!played.empty()) {
            played.back().type = type;
        }
    }

    components::ResourceList pending;
    std::vector<Played> played;
};

// The artist page over its real bloc and provider, the loopback catalogue
// answering the fixture's artist with every view.
class ArtistPageTest : public catalogue::ArtistProviderFixture {
protected:
    ArtistPageTest() {
        const nlohmann::ordered_json catalogue = resourcePageCatalogue();
        const nlohmann::ordered_json *artist = resourcePageFind(catalogue["artists"], "900100001");
        if (artist != nullptr) {
            // The body has the catalogue API's shape, an object whose "data" array holds the one
            // artist.
            artistBody = {{"data", nlohmann::ordered_json::array({*artist})}};
        }
        if (artist != nullptr) {
            // The base fixture's own catalogue gets the same artist, so lookups answered from
            // there agree with the direct route below.
            this->catalogue[QStringLiteral("us")][QStringLiteral("900100001")] = *artist;
        }
        // The handler reads artistBody when a request arrives, not when the route is set, so a
        // test may change the body in between.
        server.route(QStringLiteral("/v1/catalog/us/artists/900100001"),
                     [this](const test::ScriptedRequest &) {
                         return test::ScriptedReply::json(
                             200, QByteArray::fromStdString(artistBody.dump()));
                     });
    }

    // Returns a shown page that has settled. The page holds pointers to the fixture's port, groups
    // and card factory, so it must be destroyed before the fixture; a local in the test body is.
    std::unique_ptr<ArtistPage>
    open(QSize size, Qt::LayoutDirection direction = Qt::LeftToRight,
         std::function<std::shared_ptr<playback::CurrentPlayBloc>()> currentPlay = {},
         const QString &id = QStringLiteral("900100001"),
         const QString &name = QStringLiteral("Mira Solenne"), bool withTopSongs = true) {
        // Stored in the fixture because the port asks for the bloc through this member at play
        // time. Left empty, it makes the port receive a null bloc.
        this->currentPlay = std::move(currentPlay);
        components::cards::ResourceCardServices cards{.ui = {theme, scheduler},
                                                      .factory = &albumCards};
        // A new bloc is made for each page, while the store and provider are shared, so a rating
        // set through one page is seen by what else reads that provider.
        ArtistPageDeps deps{.ui = {theme, scheduler},
                            .bloc = std::make_shared<catalogue::ArtistBloc>(store, *provider, auth),
                            .rows = {songs, songStore, host, resourcePageRowArtwork()},
                            .cards = cards,
                            .play = &port,
                            .home = nullptr,
                            .browsingStorefront = [] { return QStringLiteral("us"); },
                            .siteName = QStringLiteral("lirva.app"),
                            .siteOrigin = QStringLiteral("https://lirva.app"),
                            .searchEngine = QUrl(QStringLiteral("https://search.invalid")),
                            .loader = nullptr,
                            .genres = genres,
                            .groups = &groups,
                            .errorPanel = {}};
        // Only the id is passed, with no name or artwork, so the name awaited below has to come
        // from the loaded artist.
        auto page = std::make_unique<ArtistPage>(
            std::move(deps),
            base::navigation::ArtistArgs{
                .id = id, .store = std::nullopt, .artwork = std::nullopt, .name = std::nullopt});
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        // EXPECT is used because a fatal assertion cannot return from a function with a result. On
        // a timeout the page is still returned and the test goes on with a recorded failure.
        EXPECT_TRUE(test::pumpUntil(
            [&page, &name, withTopSongs, this]() {
                scheduler.advance(1);
                // An artist without top songs may keep a column count of zero, so such callers
                // pass withTopSongs as false and wait for the name alone.
                return page->name() == name && (!withTopSongs || page->topSongColumns() > 0);
            },
            scheduler));
        // The name can appear before later work is done. Twenty steps of 10 move the scheduler by
        // 200 and let Qt deliver layout and paint events between them.
        for (int turn = 0; turn < 20; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
        return page;
    }

    ui::theme::CustomTheme theme;
    ResourcePageSongs songs;
    catalogue::SongStore songStore;
    ResourcePageHost host;
    // Built from the theme and the scheduler, so it has to stay declared after the theme: members
    // are initialised in declaration order.
    album::AlbumCardFactory albumCards{ui::UiContext{theme, scheduler}, {}};
    nlohmann::ordered_json artistBody = nlohmann::ordered_json::object();
    std::function<std::shared_ptr<playback::CurrentPlayBloc>()> currentPlay;
    int nowPlayingOpens = 0;
    // The pages' road to playback, over whatever bloc `currentPlay` gives.
    playback::CurrentPlaySongPlayPort port{
        {.bloc = [this]() { return currentPlay ? currentPlay() : nullptr; },
         .openNowPlaying = [this]() { ++nowPlayingOpens; },
         .scheduler = scheduler}};
    ArtistPageGroups groups;
    // Null unless a test sets it before open(), which copies it into the page's dependencies.
    std::shared_ptr<playback::listening_filter::GenresBloc> genres;
};

// One row of the table below: the five arguments of topSongsInTwoColumns and the answer expected.
// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct ColumnCase {
    const char *name;
    bool wide;
    int songs;
    double width;
    double minWidth;
    double textScale;
    bool two;
};

class ArtistTopSongsColumnsTest : public ::testing::TestWithParam<ColumnCase> {};

// The pairs pin the limits. Five songs stay in one column and six split; a width of 960 meets a
// minimum of 960 and 959 does not. At a text scale of 1.25 even 1000 is too little for that
// minimum, so larger text raises the width needed.
TEST_P(ArtistTopSongsColumnsTest, TwoColumnsNeedTheWideLayoutSixSongsAndTheWidth) {
    const ColumnCase &c = GetParam();
    EXPECT_EQ(topSongsInTwoColumns(c.wide, c.songs, c.width, c.minWidth, c.textScale), c.two);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArtistTopSongsColumnsTest,
    ::testing::Values(ColumnCase{"FiveStayInOne", true, 5, 1200, 960, 1, false},
                      ColumnCase{"SixSplit", true, 6, 1200, 960, 1, true},
                      ColumnCase{"NarrowLayoutStaysInOne", false, 8, 1200, 960, 1, false},
                      ColumnCase{"JustReachingTheWidth", true, 8, 960, 960, 1, true},
                      ColumnCase{"JustShortOfTheWidth", true, 8, 959, 960, 1, false},
                      ColumnCase{"LargerTextNeedsMore", true, 8, 1000, 960, 1.25, false},
                      ColumnCase{"BesideTheRelease", true, 8, 760, 760, 1, true}),
    [](const ::testing::TestParamInfo<ColumnCase> &info) { return std::string(info.param.name); });

TEST(ArtistLayoutRulesTest, SplitsAndMargins) {
    // An odd song goes to the first column: seven songs split as four and three, six as three and
    // three.
    EXPECT_EQ(topSongsFirstColumn(6), 3);
    EXPECT_EQ(topSongsFirstColumn(7), 4);
    // 1100 is the first width that holds the release beside the songs at scale 1. Without the wide
    // layout even 1400 does not.
    EXPECT_TRUE(releaseBesideTopSongs(true, 1100, 1.0));
    EXPECT_FALSE(releaseBesideTopSongs(true, 1099, 1.0));
    EXPECT_FALSE(releaseBesideTopSongs(false, 1400, 1.0));
    // The narrow layout has no margin whatever the width. In the wide one it is 16 at 1200 and
    // grows to 172 at 1600.
    EXPECT_EQ(artistSectionMargin(false, 1600), 0);
    EXPECT_EQ(artistSectionMargin(true, 1200), 16);
    EXPECT_EQ(artistSectionMargin(true, 1600), 172);
}

TEST_F(ArtistPageTest, EveryViewOfTheArtistIsShown) {
    auto page = open(QSize(1440, 900));
    for (const char *key :
         {"artist_latest_release_header", "artist_top_songs_header", "artist_albums_header",
          "artist_singles_header", "artist_radio_header", "artist_similar_artists_header"}) {
        // The lookup is by type as well as object name, so a heading that stops being a QLabel
        // fails here too.
        EXPECT_NE(page->findChild<QLabel *>(QString::fromLatin1(key)), nullptr) << key;
    }
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("artist_station_ra.900100001")), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("artist_similar_900000001")), nullptr);
    // Wide enough for the release beside eight top songs in two columns.
    EXPECT_TRUE(page->releaseBeside());
    EXPECT_EQ(page->topSongColumns(), 2);
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("artist_top_song_rank_7")), nullptr);
}

// The latest release is a Tab stop a reader names by the release's title.
TEST_F(ArtistPageTest, TheLatestReleaseIsNamedAfterTheReleaseItOpens) {
    auto page = open(QSize(1440, 900));
    auto *card = page->findChild<QWidget *>(QStringLiteral("artist_latest_release"));
    ASSERT_NE(card, nullptr);
    auto *title = card->findChild<QLabel *>(QStringLiteral("artist_latest_release_name"));
    ASSERT_NE(title, nullptr);
    // Asserted first because two empty texts would satisfy the comparison at the end.
    ASSERT_FALSE(title->text().isEmpty());
    auto *surface = card->findChild<components::AppleInteractiveSurface *>();
    ASSERT_NE(surface, nullptr);
    // The focus policy is a set of bits, so a surface that also takes clicks passes as long as the
    // Tab bit is there.
    ASSERT_TRUE(surface->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(surface->accessibleName(), title->text());
}

// The first fixture artist, served as its catalogue entry, shows its album's
// tile with the album's name.
TEST_F(ArtistPageTest, TheAlbumTilesOfAnArtistCarryTheirNames) {
    const nlohmann::ordered_json catalogue = resourcePageCatalogue();
    const nlohmann::ordered_json *artist = resourcePageFind(catalogue["artists"], "900000001");
    ASSERT_NE(artist, nullptr);
    const nlohmann::ordered_json body{{"data", nlohmann::ordered_json::array({*artist})}};
    // The fixture's constructor routes only its own artist, so this one needs a route, set before
    // open() because opening the page sends the request. The body is captured by value, as the
    // server outlives this function's locals.
    server.route(QStringLiteral("/v1/catalog/us/artists/900000001"),
                 [body](const test::ScriptedRequest &) {
                     return test::ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
                 });
    // The last argument is false so that open() does not wait for top song columns.
    auto page = open(QSize(1440, 900), Qt::LeftToRight, {}, QStringLiteral("900000001"),
                     QStringLiteral("Harbor Lights"), false);
    auto *card = page->findChild<QWidget *>(QStringLiteral("800000001_album_card"));
    ASSERT_NE(card, nullptr);
    auto *title = card->findChild<QLabel *>(QStringLiteral("album_card_name"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Low Sun"));
}

// A click on a top song's row plays the artist's top songs from that song.
TEST_F(ArtistPageTest, ClickingATopSongRowPlaysTheTopSongs) {
    int asked = 0;
    // Counts how often playback is asked for and hands back no bloc, so the test shows that the
    // click reaches the port without needing a player.
    auto page = open(QSize(1440, 900), Qt::LeftToRight, [&asked]() {
        ++asked;
        return std::shared_ptr<playback::CurrentPlayBloc>();
    });
    auto *lists = page->findChild<QWidget *>(QStringLiteral("artist_top_songs"));
    ASSERT_NE(lists, nullptr);
    auto *list = lists->findChild<QListView *>();
    ASSERT_NE(list, nullptr);
    // Row 1 is the second song, which tells a click on a row from a plain start at the top. The
    // rectangle is in viewport coordinates, so the click below goes to the viewport and not to the
    // list.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Playback is asked for some turns after the click. The loop ends at the first request or
    // after 100 turns, and the check below then fails if none came.
    for (int turn = 0; turn < 100 && asked == 0; ++turn) {
        scheduler.advance(10);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(asked, 1);
}

// A heading's group id and the number of resources it should hand over; -1 means that the number
// is not checked, only that there are some.
struct HeadingCase {
    const char *groupId;
    int count;
};

// The top songs, playlists, albums and singles headings each play their
// whole group, under the artist's name.
TEST_F(ArtistPageTest, EachHeadingsPlayButtonPlaysItsGroup) {
    auto page = open(QSize(1440, 900));
    const HeadingCase cases[] = {{"artist_top_songs", 8},
                                 {"artist_playlist", -1},
                                 {"artist_albums", -1},
                                 {"single_albums", -1}};
    for (const HeadingCase &c : cases) {
        const QString key = QStringLiteral("artist_play_") + QString::fromLatin1(c.groupId);
        auto *button = page->findChild<components::PlayIconButton *>(key);
        ASSERT_NE(button, nullptr) << c.groupId;
        // The record grows across the loop, so each press is measured against the size before it.
        const std::size_t before = groups.played.size();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(test::pumpUntil(
            [this, before]() {
                scheduler.advance(1);
                // The entry is added before its type is filled in, so waiting for the size alone
                // could read a play with an empty type.
                return groups.played.size() == before + 1 && !groups.played.back().type.isEmpty();
            },
            scheduler))
            << c.groupId;
        const ArtistPageGroups::Played &played = groups.played.back();
        EXPECT_EQ(played.name, QStringLiteral("Mira Solenne"));
        // The group id serves both as the suffix of the button's object name and as the logged
        // type.
        EXPECT_EQ(played.type, QString::fromLatin1(c.groupId));
        EXPECT_FALSE(played.ids.isEmpty()) << c.groupId;
        if (c.count >= 0) {
            EXPECT_EQ(played.ids.size(), c.count) << c.groupId;
        }
    }
}

// The header's genre pills are the genre filter's: a tap keeps the genre's
// songs out.
TEST_F(ArtistPageTest, GenrePillsOfTheArtistSwitchTheGenreFilter) {
    // Declared before the database so that it is destroyed after it; the folder is removed only
    // once the database object is gone.
    QTemporaryDir folder;
    cache::GenresDriftManager genresDb(folder.path(), scheduler);
    playback::listening_filter::GenresRepository repository(genresDb, logger);
    playback::listening_filter::GenresStore store(repository);
    // The store is initialised before genres are added and before the bloc that uses it is made.
    test::runTask(store.init());
    // The genres the app has met (songs read, the top genres).
    test::runTask(store.add({QStringLiteral("Pop"), QStringLiteral("Electronic")}));
    playback::listening_filter::GenresBlocDeps deps;
    // The bloc gets a plain pointer to a local store, while the fixture's member can hold the bloc
    // longer than this function runs. That is why the bloc is closed and reset by hand below.
    deps.store = &store;
    deps.storefront = []() { return QStringLiteral("us"); };
    genres = std::make_shared<playback::listening_filter::GenresBloc>(std::move(deps));
    {
        // The page lives in its own block so that it is destroyed before the bloc is closed.
        auto page = open(QSize(1440, 900));
        QList<components::GenrePill *> pills = page->findChildren<components::GenrePill *>();
        QStringList names;
        for (components::GenrePill *pill : pills) {
            // Hidden pills can exist among the children, so only visible ones count as shown. The
            // comparison below also fixes their order.
            if (pill->isVisible()) {
                names << pill->name();
            }
        }
        EXPECT_EQ(names, (QStringList{"Pop", "Electronic"}));
        components::GenrePill *pop = nullptr;
        for (components::GenrePill *pill : pills) {
            if (pill->isVisible() && pill->name() == QStringLiteral("Pop")) {
                pop = pill;
            }
        }
        ASSERT_NE(pop, nullptr);
        EXPECT_TRUE(pop->isIncluded());
        QTest::mouseClick(pop, Qt::LeftButton);
        // Checked right after the click with nothing pumped, so the store has to change within the
        // click itself; its write to the database may follow later.
        EXPECT_TRUE(store.disabled().contains(QStringLiteral("Pop")));
    }
    genres->close();
    genres.reset();
    // The store's writes land before its database closes.
    (void)test::runTask(genresDb.containsKeyAsync(QStringLiteral("settle")));
    test::runTask(genresDb.close());
}

TEST_F(ArtistPageTest, PullingThePageDownLoadsTheArtistAgain) {
    int requests = 0;
    // The same answer as the fixture's route, with a count added. It is set before open() so that
    // the first load is served by it too.
    server.route(QStringLiteral("/v1/catalog/us/artists/900100001"),
                 [this, &requests](const test::ScriptedRequest &) {
                     ++requests;
                     return test::ScriptedReply::json(200,
                                                      QByteArray::fromStdString(artistBody.dump()));
                 });
    auto page = open(QSize(1440, 900));
    // Opening has already loaded the artist, so only requests beyond this count can come from the
    // pull.
    const int before = requests;
    ui::CustomRefresher *refresher = page->scrollPage()->refresher();
    ASSERT_NE(refresher, nullptr);
    refresher->triggerRefresh();
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return requests > before;
        },
        scheduler));
}

TEST_F(ArtistPageTest, NarrowWindowsStackTheReleaseOverOneColumn) {
    auto page = open(QSize(800, 900));
    EXPECT_FALSE(page->releaseBeside());
    EXPECT_EQ(page->topSongColumns(), 1);
}

// The desktop's larger text (21 px, a scale of 1.5) needs more room: the
// width that holds the release beside two columns of top songs at the
// normal size stacks them in one column.
TEST_F(ArtistPageTest, LargerDesktopTextStacksWhatFitsSideBySideAtTheNormalSize) {
    // The font belongs to the whole application and would reach later tests, so it is kept here
    // and put back at the end.
    const QFont saved = QGuiApplication::font();
    QFont larger = saved;
    larger.setPixelSize(21);
    // Set before the page is built, so the first layout already measures with the larger text. At
    // this same window size the page has two columns with the usual font.
    QGuiApplication::setFont(larger);
    auto page = open(QSize(1440, 900));
    EXPECT_FALSE(page->releaseBeside());
    EXPECT_EQ(page->topSongColumns(), 1);
    // The page goes before the font is restored, so it does not lay itself out again for the
    // change.
    page.reset();
    QGuiApplication::setFont(saved);
}

// Only the wide header forces the light tones of its dark glass on the
// rating and Info buttons; the narrow one leaves them their own colours.
TEST_F(ArtistPageTest, TheNarrowHeaderLeavesTheButtonsTheirOwnColours) {
    const char *keys[] = {"artist_like_button", "artist_dislike_button", "info_button"};
    // 500 gives the narrow header and 1440 the wide one. An option without a colour means the
    // button keeps its own.
    auto narrow = open(QSize(500, 900));
    for (const char *key : keys) {
        auto *button = narrow->findChild<components::BaseIconButton *>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_FALSE(button->options().color.has_value()) << key;
    }
    narrow.reset();
    auto wide = open(QSize(1440, 900));
    for (const char *key : keys) {
        auto *button = wide->findChild<components::BaseIconButton *>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_TRUE(button->options().color.has_value()) << key;
    }
}

TEST_F(ArtistPageTest, LikeThenLikeAgainShowsAndStoresTheSameValue) {
    auto page = open(QSize(1024, 768));
    // Ratings are 1 for liked, -1 for disliked and 0 for none.
    EXPECT_EQ(page->shownRating(), 0);
    auto *like =
        page->findChild<components::BaseIconButton *>(QStringLiteral("artist_like_button"));
    ASSERT_NE(like, nullptr);
    // Called on the page directly; the button above is only checked to exist. The value is stored
    // some turns later, hence the wait on the provider.
    page->like();
    ASSERT_TRUE(test::pumpUntil(
        [this]() {
            scheduler.advance(1);
            return provider->getRating(QStringLiteral("900100001")) == 1;
        },
        scheduler));
    EXPECT_EQ(page->shownRating(), 1);
    // A second like takes the rating back from 1 to 0. Both the shown and the stored value are
    // awaited, as either may change first.
    page->like();
    ASSERT_TRUE(test::pumpUntil(
        [this, &page]() {
            scheduler.advance(1);
            return page->shownRating() == 0 &&
                   provider->getRating(QStringLiteral("900100001")) == 0;
        },
        scheduler));
    // Starting from 0, a dislike gives -1 in one step.
    page->dislike();
    ASSERT_TRUE(test::pumpUntil(
        [this, &page]() {
            scheduler.advance(1);
            return page->shownRating() == -1 &&
                   provider->getRating(QStringLiteral("900100001")) == -1;
        },
        scheduler));
}

TEST_F(ArtistPageTest, SearchRowsLoadAndCountRatedRowsDoNot) {
    ArtistCard::Deps deps{.ui = {theme, scheduler},
                          .bloc = std::make_shared<catalogue::ArtistBloc>(store, *provider, auth),
                          .openArtist = {},
                          .loader = nullptr};
    // A search result as the card first gets it: with an id alone, so the counts can only come
    // from what the card loads.
    apple::Artist stub;
    stub.id = QStringLiteral("900100001");
    ArtistCard search(deps, stub, false);
    ASSERT_TRUE(test::pumpUntil(
        [&search, this]() {
            scheduler.advance(1);
            return !search.albumCountText().isEmpty();
        },
        scheduler));
    // Five albums without a further page, two playlists: the blank stays.
    EXPECT_EQ(search.albumCountText(), QStringLiteral("5 "));
    EXPECT_EQ(search.playlistCountText(), QStringLiteral("2 "));
    // Taken after the search card has finished, so a batch seen later would belong to the rated
    // card.
    const std::size_t asked = batches.size();
    ArtistCard::Deps ratedDeps{
        .ui = {theme, scheduler},
        .bloc = std::make_shared<catalogue::ArtistBloc>(
            store, *provider, auth,
            *drive(provider->getArtistByIdAsync(QStringLiteral("900100001")))),
        .openArtist = {},
        .loader = nullptr};
    ArtistCard rated(ratedDeps, ratedDeps.bloc->data(), true);
    // Gives a wrongly started request the time to go out before the batches are counted.
    scheduler.advance(50);
    EXPECT_EQ(batches.size(), asked);
    EXPECT_TRUE(rated.albumCountText().isEmpty());
}

TEST_F(ArtistPageTest, TheBadgeAndTheMarkShowTheStoredRating) {
    ArtistRatingIcon mark({theme, scheduler}, QStringLiteral("900100001"), 16, *provider);
    // An artist without a rating has a mark of no size, so it takes no room in a row. The same
    // holds for an empty id, checked next.
    EXPECT_EQ(mark.size(), QSize(0, 0));
    ArtistRatingIcon nobody({theme, scheduler}, QString(), 16, *provider);
    EXPECT_EQ(nobody.size(), QSize(0, 0));
    ArtistCard::Deps deps{.ui = {theme, scheduler},
                          .bloc = std::make_shared<catalogue::ArtistBloc>(store, *provider, auth),
                          .openArtist = {},
                          .loader = nullptr};
    apple::Artist stub;
    stub.id = QStringLiteral("900100001");
    ArtistCard row(deps, stub, false);
    // The card's counts show that the artist has loaded, which the test waits for before it rates.
    ASSERT_TRUE(test::pumpUntil(
        [&row, this]() {
            scheduler.advance(1);
            return !row.albumCountText().isEmpty();
        },
        scheduler));
    row.follow();
    ASSERT_TRUE(test::pumpUntil(
        [&row, this]() {
            scheduler.advance(1);
            // The badge is looked up anew on each turn because it does not exist until the rating
            // is shown.
            return row.findChild<QWidget *>(QStringLiteral("artist_card_badge")) != nullptr;
        },
        scheduler));
    EXPECT_EQ(row.storedRating(), 1);
    // The mark was built before the artist was rated, so it is told to read the rating again
    // before it is checked.
    mark.refresh();
    EXPECT_EQ(mark.shownRating(), 1);
    // A mark of size 16 is 16 high and 20 wide when it shows a rating, so it takes 4 more than the
    // icon's width.
    EXPECT_EQ(mark.size(), QSize(20, 16));
    // The swipe's unfollow on a liked artist dislikes it; the badge clears.
    row.unfollow();
    ASSERT_TRUE(test::pumpUntil(
        [&row, this]() {
            scheduler.advance(1);
            return row.storedRating() == -1;
        },
        scheduler));
    row.clearRating();
    ASSERT_TRUE(test::pumpUntil(
        [&row, this]() {
            scheduler.advance(1);
            // The badge has to be gone from the children, not merely hidden, since the lookup
            // would still find a hidden widget.
            return row.storedRating() == 0 &&
                   row.findChild<QWidget *>(QStringLiteral("artist_card_badge")) == nullptr;
        },
        scheduler));
}

TEST_F(ArtistPageTest, PagesPictured) {
    // Five combinations of size and direction in two tones make ten pages, each pictured twice,
    // for twenty images.
    const QList<QSize> sizes{QSize(599, 800), QSize(1024, 768), QSize(1440, 900)};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // Set before the page is opened, so the page is built in the tone that its pictures are
        // named after.
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // The middle size is pictured left to right only.
                if (direction == Qt::RightToLeft && size.width() == 1024) {
                    continue;
                }
                auto page = open(size, direction);
                // The name tells the variants apart. The narrow right-to-left page in the light
                // tone is saved as artist/artist_light_599_rtl, with _expanded or _collapsed
                // added.
                const QString name =
                    QStringLiteral("artist/artist_") + tone + u'_' + QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                // An empty result from the screenshot helper counts as a failure.
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_expanded")).isEmpty());
                // Scrolls far enough to collapse the header for the second picture. On a shorter
                // page the scroll bar limits the value to its own maximum.
                page->scrollPage()->scrollArea()->verticalScrollBar()->setValue(900);
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_collapsed")).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::artist
