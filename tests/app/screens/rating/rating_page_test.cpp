// The ratings page over list blocs fed by scripted sources on the virtual
// clock: its views by state, the query, scrolling to a picked song, the
// counts, and its pictures.
#include "app/catalogue/song_store.h"
#include "app/components/expandable_search.h"
#include "app/components/lookup/look_up_builder.h"
#include "app/components/lookup/lookup_input.h"
#include "app/components/segmented_control.h"
#include "app/components/song/list/song_list_view.h"
#include "app/screens/rating/rating_page.h"
#include "app/services/network/https/https_exception.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::screens::rating {
namespace {

// ratingPageSong picks a title by index modulo 8 and appends the index, so titles stay distinct
// after the eighth song: index 9 gives "Salt Wind 9".
const char *const kRatingTitles[] = {"Harbor Lights", "Salt Wind", "Moon Drift", "Echo Shell",
                                     "Reef Song",     "Pier Walk", "Tide Glass", "Quiet Orchard"};

// The counts and queries in the tests rest on this pattern. Every third index, starting at 0, is
// by "ABBA Nights" and the rest are by "Low Harbor", so changing the modulus or a name changes the
// expected numbers below.
apple::SongPtr ratingPageSong(int index, int rating) {
    auto song = std::make_shared<apple::Song>();
    const QString id = QString::number(700500000 + index);
    song->id = id;
    song->type = QStringLiteral("songs");
    song->loadedIsrc = apple::LoadedState::loaded;
    song->attributes.emplace();
    // Pads the index with zeros to nine digits, so index 9 becomes QZR000000009. The scrolling
    // test picks songs by this form, not by the bare number the sources pass around.
    song->attributes->isrc = QStringLiteral("QZR%1").arg(index, 9, 10, QLatin1Char('0'));
    song->attributes->name =
        QString::fromLatin1(kRatingTitles[index % 8]) + u' ' + QString::number(index);
    song->attributes->artistName =
        index % 3 == 0 ? QStringLiteral("ABBA Nights") : QStringLiteral("Low Harbor");
    song->attributes->albumName = QStringLiteral("Glass Coast");
    song->attributes->durationInMillis = 181000;
    song->attributes->rating = rating;
    apple::PlayParameters play;
    play.id = id;
    play.kind = QStringLiteral("song");
    song->attributes->playParams = play;
    return song;
}

// Wires real providers and blocs to sources that make up their data from the fixture's fields. The
// lambdas capture this and read the fields when they run, so a test sets likedCount, fail,
// favorites or ratedArtists first and then calls open, or loads again and settles. Nothing moves
// until the virtual clock is advanced, which settle does. Pages come from open and are held by the
// test body, so they are destroyed before the blocs and the store they point to.
class RatingPageTest : public ::testing::Test {
protected:
    RatingPageTest() {
        catalogue::RatingSongSources sources;
        sources.ratedIsrcs = [this](bool liked) -> QCoro::Task<std::optional<QStringList>> {
            // The sleep suspends the load, so it completes only once a test advances the virtual
            // clock by at least 10 ms.
            co_await scheduler.sleepAsync(10);
            // This is read after the sleep, so the value that counts is the one set when the load
            // resumes. A failure is thrown before the counts are looked at, so likedCount has no
            // effect on a failing load.
            if (fail) {
                throw services::network::UnexpectedResponseException();
            }
            QStringList isrcs;
            for (int i = 0; i < (liked ? likedCount : dislikedCount); ++i) {
                // The source hands out bare indexes as ISRCs ("0", "1", "2"), which songsByIsrc
                // turns back into song numbers. The songs built from them carry the padded QZR
                // form as their own ISRC.
                isrcs.push_back(QString::number(i));
            }
            co_return isrcs;
        };
        sources.songsByIsrc =
            [this](QStringList isrcs) -> QCoro::Task<std::vector<apple::SongPtr>> {
            co_await scheduler.sleepAsync(10);
            std::vector<apple::SongPtr> songs;
            for (const QString &isrc : isrcs) {
                // The number parsed here decides the title, artist and ids of the song. The rating
                // is 1 for songs of the disliked list too, so a test can't tell the two lists
                // apart by it.
                songs.push_back(ratingPageSong(isrc.toInt(), 1));
            }
            co_return songs;
        };
        // Lookups by id find nothing, so the songs in these tests come from songsByIsrc alone.
        sources.songsById = [](QStringList) -> QCoro::Task<std::vector<apple::SongPtr>> {
            co_return std::vector<apple::SongPtr>{};
        };
        sources.scheduler = &scheduler;
        songProvider = std::make_unique<catalogue::RatingSongProvider>(std::move(sources));
        // The two blocs share one provider and one store and differ in their rating, 1 for liked
        // and -1 for disliked. The same values are used with open and LoadRatingSongEvent.
        love = std::make_unique<catalogue::RatingSongBloc>(1, *songProvider, &store);
        disliked = std::make_unique<catalogue::RatingSongBloc>(-1, *songProvider, &store);
        catalogue::RatingArtistSources artistSources;
        artistSources.ratedIds = [this](int rating) {
            QStringList ids;
            // Gives five artists for rating 1 and one for any other rating. The condition is
            // tested in the loop, so fail or a cleared ratedArtists yields an empty list instead
            // of an exception. That is why the failing case expects the artists' empty view and
            // not an error.
            for (int i = 0; i < (rating == 1 ? 5 : 1) && !fail && ratedArtists; ++i) {
                ids.push_back(QString::number(900500000 + i));
            }
            return ids;
        };
        artistSources.summaries = [](QStringList ids) -> QCoro::Task<std::vector<apple::Artist>> {
            std::vector<apple::Artist> artists;
            // There are as many names as liked artists, so each name occurs once in like mode and
            // a query for "abba" leaves exactly one artist.
            const char *names[] = {"ABBA Nights", "Low Harbor", "Quiet Orchard", "Neon Tide",
                                   "Salt Radio"};
            for (int i = 0; i < ids.size(); ++i) {
                apple::Artist artist;
                artist.id = ids[i];
                artist.attributes.emplace();
                artist.attributes->name = QString::fromLatin1(names[i % 5]);
                artist.attributes->genreNames = {QStringLiteral("Pop")};
                artists.push_back(artist);
            }
            co_return artists;
        };
        artistProvider =
            std::make_unique<catalogue::RatingArtistProvider>(std::move(artistSources));
        artists = std::make_unique<catalogue::RatingArtistBloc>(*artistProvider);
        playlistProvider = std::make_unique<catalogue::LikedPlaylistProvider>(
            [this]() -> QCoro::Task<std::vector<utils::Json>> {
                std::vector<utils::Json> rows;
                if (favorites) {
                    rows.push_back({{"playlistId", "pl.harbor"},
                                    {"storeFront", "us"},
                                    {"name", "Harbor Evenings"}});
                    // This row has no name on purpose: the playlist test checks that it still gets
                    // a row, found by its playlistId.
                    rows.push_back({{"playlistId", "pl.unnamed"}, {"storeFront", "de"}});
                }
                co_return rows;
            });
        playlists = std::make_unique<catalogue::LikedPlaylistBloc>(*playlistProvider, scheduler);
    }

    // Builds the page for a mode, 1 for likes and any other value for dislikes, shows it and
    // settles, so the first load has had 800 ms of virtual time when the caller gets it. Fields
    // that shape the data must be set before this call.
    std::unique_ptr<RatingPage> open(int rating, QSize size,
                                     Qt::LayoutDirection direction = Qt::LeftToRight) {
        const ui::UiContext ui{theme, scheduler};
        RatingPageDeps deps{.ui = ui,
                            .rating = rating,
                            .songs = rating == 1 ? love.get() : disliked.get(),
                            .artists = artists.get(),
                            .playlists = playlists.get(),
                            .songList = {.ui = ui,
                                         .songs = &songs,
                                         .songStore = &store,
                                         .host = &host,
                                         .playSong =
                                             [this](const apple::SongPtr &song,
                                                    const catalogue::RatingSongViewModel &shown) {
                                                 played.push_back(song->id.value_or(QString()));
                                                 playedCount =
                                                     static_cast<int>(shown.songs->size());
                                             }},
                            .artistList = {.ui = ui, .artistRow = {}},
                            .playlistList = {.ui = ui, .openPlaylist = {}},
                            .switchTo = [this](int other) { switchedTo = other; }};
        auto page = std::make_unique<RatingPage>(std::move(deps));
        // Direction and size are set before the page is shown, so its first layout already uses
        // them.
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        settle();
        return page;
    }

    // Alternates clock steps with Qt event processing, because work started by one can wait for
    // the other: a resumed load may post events, and those may start new timers. The 40 turns of
    // 20 ms add up to 800 ms of virtual time, enough for the two 10 ms sleeps of a song load, one
    // after the other. Something that needs longer has to advance the clock itself.
    void settle() {
        for (int turn = 0; turn < 40; ++turn) {
            scheduler.advance(20);
            QCoreApplication::processEvents();
        }
    }

    // Gives null while the page has no search field, so callers have to check before typing.
    static QLineEdit *lineOf(RatingPage &page) {
        components::ExpandableSearch *field = page.inlineSearch()->field();
        return field ? field->findChild<QLineEdit *>() : nullptr;
    }

    // Types the text as a user would, replacing the previous query, and submits it with Return.
    // The assertion inside ends only this helper, not the calling test, which goes on with the
    // failure recorded.
    void search(RatingPage &page, const QString &text) {
        page.focusSearch();
        settle();
        QLineEdit *line = lineOf(page);
        ASSERT_NE(line, nullptr);
        // Selecting everything makes the first typed character replace the old query instead of
        // adding to it.
        line->selectAll();
        // An empty text sends no key clicks, so the selected query would stay in place. Backspace
        // deletes it.
        if (text.isEmpty()) {
            QTest::keyClick(line, Qt::Key_Backspace);
        }
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        settle();
    }

    ui::theme::CustomTheme theme;
    // The providers and blocs below get the address of this clock or of the store, or a reference
    // to it. Members are destroyed in reverse order, so both must stay declared above them.
    utils::VirtualScheduler scheduler;
    catalogue::SongStore store;
    ResourcePageSongs songs;
    ResourcePageHost host;
    // With 12 songs, indexes 0, 3, 6 and 9 are by "ABBA Nights", which gives the four matches the
    // query test expects.
    int likedCount = 12;
    int dislikedCount = 3;
    bool fail = false;
    bool favorites = true;
    bool ratedArtists = true;
    // The playSong callback adds the id of the song it was given, or an empty string for a song
    // without one.
    QStringList played;
    int playedCount = 0;
    // Starts at 0, which is neither mode, so a recorded -1 can only come from the switchTo
    // callback.
    int switchedTo = 0;
    std::unique_ptr<catalogue::RatingSongProvider> songProvider;
    std::unique_ptr<catalogue::RatingSongBloc> love;
    std::unique_ptr<catalogue::RatingSongBloc> disliked;
    std::unique_ptr<catalogue::RatingArtistProvider> artistProvider;
    std::unique_ptr<catalogue::RatingArtistBloc> artists;
    std::unique_ptr<catalogue::LikedPlaylistProvider> playlistProvider;
    std::unique_ptr<catalogue::LikedPlaylistBloc> playlists;
};

struct RatingViewCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char *name;
    int liked;
    bool fail;
    QString songsView;
    QString artistsView;
    // Comes last and has a default, so only the case without rated artists needs to spell it out.
    bool ratedArtists = true;
};

class RatingPageViewTest
    : public RatingPageTest
    , public ::testing::WithParamInterface<RatingViewCase> {};

// The fields are set before open because the sources read them during its settling. Both modes are
// checked in turn against the same artists' view, since ratedArtists and fail act on both ratings.
TEST_P(RatingPageViewTest, EachListShowsTheViewOfItsState) {
    const RatingViewCase &c = GetParam();
    likedCount = c.liked;
    fail = c.fail;
    ratedArtists = c.ratedArtists;
    auto page = open(1, QSize(900, 700));
    EXPECT_EQ(page->songList()->shownView(), c.songsView);
    EXPECT_EQ(page->artistList()->shownView(), c.artistsView);
    // The like page is gone before the dislike page opens, so just one page is on screen at a
    // time.
    page.reset();
    // The artists of dislike mode show the same view of their own list.
    auto disliking = open(-1, QSize(900, 700));
    EXPECT_EQ(disliking->artistList()->shownView(), c.artistsView);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatingPageViewTest,
    ::testing::Values(RatingViewCase{"loaded", 12, false, QStringLiteral("rating_songs_content"),
                                     QStringLiteral("rating_artists_content")},
                      RatingViewCase{"empty", 0, false, QStringLiteral("rating_songs_empty"),
                                     QStringLiteral("rating_artists_content")},
                      // A failure while no song is known shows the error, not the empty
                      // message.
                      RatingViewCase{"failedWithoutSongs", 0, true,
                                     QStringLiteral("rating_songs_error"),
                                     QStringLiteral("rating_artists_empty")},
                      // No rated artist: the mode's message, not a blank pane.
                      RatingViewCase{"noRatedArtists", 12, false,
                                     QStringLiteral("rating_songs_content"),
                                     QStringLiteral("rating_artists_empty"), false}),
    [](const ::testing::TestParamInfo<RatingViewCase> &info) { return info.param.name; });

struct RatingFindCase {
    const char *name;
    bool focusInPage;
};

class RatingPageFindTest
    : public RatingPageTest
    , public ::testing::WithParamInterface<RatingFindCase> {};

// Ctrl+F as the keyboard sends it to the window, whether the focus is in the
// page or still on the navigation that opened it.
TEST_P(RatingPageFindTest, CtrlFOpensTheLookup) {
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *navigation = new QPushButton(QStringLiteral("My Taste"), &window);
    navigation->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(navigation);
    // The unique_ptr gives the page up because the window takes it over as its child on the next
    // line and deletes it. Keeping both owners would delete the page twice.
    RatingPage *page = open(1, QSize(700, 700)).release();
    page->setParent(&window);
    row->addWidget(page, 1);
    window.resize(900, 700);
    window.show();
    // Qt reports a focus widget only for the active window, so without this the focus check below
    // could not hold for the navigation button.
    QApplication::setActiveWindow(&window);
    settle();
    if (GetParam().focusInPage) {
        page->setFocus(Qt::OtherFocusReason);
    } else {
        navigation->setFocus(Qt::OtherFocusReason);
    }
    settle();
    // One comparison covers both cases: the button has the focus exactly when the case says the
    // focus is not in the page.
    ASSERT_EQ(QApplication::focusWidget() == navigation, !GetParam().focusInPage);
    ASSERT_TRUE(page->inlineSearch()->isVisible());
    ASSERT_NE(page->inlineSearch()->field(), nullptr);
    // The field has to start collapsed, or the last expectation would hold without the shortcut
    // having done anything.
    ASSERT_FALSE(page->inlineSearch()->field()->isExpanded());
    // The key is sent to the window and not to the page, so the shortcut has to work at window
    // level.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(page->inlineSearch()->field()->isExpanded());
}

INSTANTIATE_TEST_SUITE_P(Cases, RatingPageFindTest,
                         ::testing::Values(RatingFindCase{"focusInPage", true},
                                           RatingFindCase{"focusOnNavigation", false}),
                         [](const ::testing::TestParamInfo<RatingFindCase> &info) {
                             return info.param.name;
                         });

// Two pages of different modes are alive together here, each on its own song bloc but sharing the
// artists bloc.
TEST_F(RatingPageTest, LikeModeHasThreeTabsAndDislikeModeTwo) {
    auto liked = open(1, QSize(900, 700));
    EXPECT_EQ(liked->tabs().length(), 3);
    EXPECT_NE(liked->playlistList(), nullptr);
    auto dislikedPage = open(-1, QSize(900, 700));
    EXPECT_EQ(dislikedPage->tabs().length(), 2);
    EXPECT_EQ(dislikedPage->playlistList(), nullptr);
}

TEST_F(RatingPageTest, BadgesCountTheWholeListWithTheLocalesGrouping) {
    likedCount = 1234;
    auto page = open(1, QSize(1280, 800));
    EXPECT_EQ(page->tabTexts().value(0), QStringLiteral("Songs (1,234)"));
    EXPECT_EQ(page->tabTexts().value(1), QStringLiteral("Artists (5)"));
    search(*page, QStringLiteral("abba"));
    // Indexes 0 to 1233 hold 1233 / 3 + 1 = 412 multiples of three, all by "ABBA Nights". The
    // badge checked next still shows 1,234, as it ignores the query.
    EXPECT_EQ(page->songList()->visibleCount(), 412);
    EXPECT_EQ(page->tabTexts().value(0), QStringLiteral("Songs (1,234)"));
    likedCount = 0;
    // Loads the list again through the bloc while the page is open, now with no songs. The badge
    // then drops its number altogether and leaves the label with its trailing blank, not "(0)".
    love->emplace<catalogue::LoadRatingSongEvent>(1);
    settle();
    EXPECT_EQ(page->tabTexts().value(0), QStringLiteral("Songs "));
}

TEST_F(RatingPageTest, TheQueryNarrowsSongsAndArtistsWithoutRebuildingRows) {
    auto page = open(1, QSize(900, 700));
    components::song::SongListView *list = page->songList()->list();
    // The address and the fourth song are kept from before the search, so the checks afterwards
    // can tell a narrowed model from a rebuilt one.
    const components::song::SongListModel *model = &list->songs();
    const apple::SongPtr fourth = model->entryAt(3).song;
    // The blanks around the word are trimmed and its case is kept in query(), while the matching
    // ignores case.
    search(*page, QStringLiteral("  ABBA "));
    EXPECT_EQ(page->query(), QStringLiteral("ABBA"));
    // The same rows, narrowed: none is built again.
    EXPECT_EQ(&list->songs(), model);
    EXPECT_EQ(model->rowCount(), 12);
    EXPECT_EQ(model->entryAt(3).song, fourth);
    EXPECT_EQ(page->songList()->visibleCount(), 4);
    EXPECT_EQ(list->shownCount(), 4);
    // shownIndex takes a row of the whole list. Song 1 is by "Low Harbor" and is hidden, so it has
    // no index. Song 3 is the second one left after song 0, so it stands at row 1.
    EXPECT_FALSE(list->shownIndex(1).isValid());
    EXPECT_EQ(list->shownIndex(3).row(), 1);
    EXPECT_EQ(page->artistList()->visibleCount(), 1);
    // Across the blank between the title and the artist.
    search(*page, QStringLiteral("drift 2 low"));
    EXPECT_EQ(page->query(), QStringLiteral("drift 2 low"));
    EXPECT_EQ(page->songList()->visibleCount(), 1);
    search(*page, QStringLiteral("zzz"));
    EXPECT_EQ(page->songList()->shownView(), QStringLiteral("rating_songs_not_found"));
    EXPECT_EQ(page->artistList()->shownView(), QStringLiteral("rating_artists_not_found"));
    search(*page, QString());
    EXPECT_EQ(page->songList()->visibleCount(), 12);
}

// Sixty songs in a low page make the list long enough to scroll. The bar goes back to 0 before
// each later pick, so a position can't be left over from the one before.
TEST_F(RatingPageTest, APickedSongScrollsToItsRowAlsoWhileAQueryHidesSongs) {
    likedCount = 60;
    auto page = open(1, QSize(900, 500));
    components::song::SongListView *list = page->songList()->list();
    QScrollBar *bar = list->verticalScrollBar();
    const int rowHeight = list->sizeHintForRow(0);
    // A list without rows gives a height of -1, which would make the expected positions below
    // meaningless.
    ASSERT_GT(rowHeight, 0);
    // The 10th song of the whole list.
    page->songList()->goToSong(QStringLiteral("QZR000000009"));
    settle();
    // Nine rows stand above song 9, so it reaches the top at 9 * rowHeight, in pixels. The scroll
    // bar can't go past its maximum, hence the smaller of the two.
    EXPECT_EQ(bar->value(), std::min(9 * rowHeight, bar->maximum()));
    bar->setValue(0);
    search(*page, QStringLiteral("abba"));
    // Song 9 is the 4th the query leaves (0, 3, 6, 9).
    page->songList()->goToSong(QStringLiteral("QZR000000009"));
    settle();
    EXPECT_EQ(bar->value(), std::min(3 * rowHeight, bar->maximum()));
    bar->setValue(0);
    // No song has this ISRC, since the indexes end at 59, and a pick that isn't found must leave
    // the list where it is.
    page->songList()->goToSong(QStringLiteral("QZR000000999"));
    settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(RatingPageTest, ChoosingTheOtherModeReplacesThePage) {
    auto page = open(1, QSize(900, 700));
    auto *mode = page->findChild<components::LirvaSegmentedControl *>(
        QStringLiteral("rating_mode_selector"));
    ASSERT_NE(mode, nullptr);
    QTest::mouseClick(mode->buttons()[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(switchedTo, -1);
}

TEST_F(RatingPageTest, FavouritePlaylistsShowNameOrIdOverTheStorefront) {
    auto page = open(1, QSize(900, 700));
    // Playlists are the third tab, which exists in like mode only.
    page->tabs().setIndex(2);
    settle();
    EXPECT_EQ(page->playlistList()->shownView(), QStringLiteral("rating_playlists_list"));
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("favorite_playlist_pl.unnamed")), nullptr);
    favorites = false;
    // Moves the clock by more than a second before load is called again, beyond the 800 ms that
    // settle adds each time. The time is virtual, so the test doesn't really wait.
    scheduler.advance(1001);
    page->playlistList()->load();
    settle();
    EXPECT_EQ(page->playlistList()->shownView(), QStringLiteral("rating_playlists_empty"));
}

// Goes through brightness, width and direction, and takes six pictures in each round. The checks
// ask only for a non-empty result from saveScreenshot and compare no pixels, so a wrong look has
// to be spotted by eye.
TEST_F(RatingPageTest, PagesPictured) {
    const QList<QSize> sizes{QSize(599, 820), QSize(1280, 860)};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // The name is built from the round, for example "rating/rating_dark_599_rtl" plus
                // "_songs", so no picture overwrites another.
                const QString name =
                    QStringLiteral("rating/rating_") + tone + u'_' + QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                // An earlier round has left likedCount at 0, so it has to be set again before the
                // page opens.
                likedCount = 12;
                fail = false;
                auto page = open(1, size, direction);
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_songs")).isEmpty());
                page->tabs().setIndex(1);
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_artists")).isEmpty());
                page->tabs().setIndex(2);
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_playlists")).isEmpty());
                // The query is typed with the songs tab in front again, so the picture shows that
                // tab and not the playlists.
                page->tabs().setIndex(0);
                search(*page, QStringLiteral("zzz"));
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_not_found")).isEmpty());
                page.reset();
                likedCount = 0;
                auto empty = open(1, size, direction);
                EXPECT_FALSE(
                    test::saveScreenshot(*empty, name + QStringLiteral("_empty")).isEmpty());
                empty.reset();
                fail = true;
                auto failed = open(-1, size, direction);
                EXPECT_FALSE(test::saveScreenshot(*failed, name + QStringLiteral("_dislike_error"))
                                 .isEmpty());
                failed.reset();
                fail = false;
                // Both blocs outlive the pages of a round, so they load again with fail off before
                // the next round opens its first page. likedCount is still 0 here, so the liked
                // list loads empty until the top of the loop restores 12.
                love->emplace<catalogue::LoadRatingSongEvent>(1);
                disliked->emplace<catalogue::LoadRatingSongEvent>(-1);
                settle();
            }
        }
    }
}

TEST_F(RatingPageTest, LookupFieldPictured) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        // The lookup field is pictured alone, without a page or a bloc, so its status is set by
        // hand. It is built anew for each brightness, which starts it collapsed again.
        components::lookup::LookupInput input({theme, scheduler}, {});
        input.resize(360, 64);
        input.setStatus(components::lookup::LookupStatus::data);
        input.show();
        settle();
        EXPECT_FALSE(test::saveScreenshot(input, QStringLiteral("rating/lookup_field_") + tone +
                                                     QStringLiteral("_collapsed"))
                         .isEmpty());
        // The field has to be expanded and settled before its line edit is looked up and typed
        // into.
        input.expandAndFocus();
        settle();
        QTest::keyClicks(input.field()->findChild<QLineEdit *>(), QStringLiteral("harbor"));
        settle();
        EXPECT_FALSE(test::saveScreenshot(input, QStringLiteral("rating/lookup_field_") + tone +
                                                     QStringLiteral("_typed"))
                         .isEmpty());
        input.setStatus(components::lookup::LookupStatus::error);
        input.resize(360, 240);
        settle();
        EXPECT_FALSE(test::saveScreenshot(input, QStringLiteral("rating/lookup_field_") + tone +
                                                     QStringLiteral("_error"))
                         .isEmpty());
        auto *child = new QWidget;
        components::lookup::LookUpBuilder builder({theme, scheduler}, child);
        builder.resize(360, 240);
        // The notice depends on both numbers: 3 and 0 with a query bring it up, while 0 and 0 with
        // the same query take it away again on the same builder below.
        builder.showFor(3, 0, QStringLiteral("harbor"));
        builder.show();
        settle();
        EXPECT_TRUE(builder.isShowingNotice());
        EXPECT_FALSE(test::saveScreenshot(builder, QStringLiteral("rating/lookup_builder_") + tone +
                                                       QStringLiteral("_not_found"))
                         .isEmpty());
        builder.showFor(0, 0, QStringLiteral("harbor"));
        EXPECT_FALSE(builder.isShowingNotice());
    }
}

} // namespace
} // namespace lirva::app::screens::rating
