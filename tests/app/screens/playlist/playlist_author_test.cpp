/*
 * Opens the playlist owner's ratings page over fake sources and checks what it shows, what it
 * writes and how it copes with bad answers. The fixture's open() builds the page, shows it and
 * then runs settle(), which turns a virtual scheduler until the summary and the selected tab have
 * come to rest. Time moves only when a test advances that scheduler, so whatever starts more work
 * has to pump again before it looks at the result. Rating writes land in a log and in a map that
 * the rows read back, and a switch makes those writes fail. A parameterised suite swaps the first
 * two sources for canned JSON pages.
 */
#include "app/catalogue/artist_store.h"
#include "app/catalogue/playlist_author.h"
#include "app/components/base_icon_button.h"
#include "app/components/kit_button.h"
#include "app/screens/playlist/playlist_author_artist_card.h"
#include "app/screens/playlist/playlist_author_page.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/core/playlist/playlist_backend_road.h"
#include "tests/app/core/playlist/playlist_test_support.h"
#include "tests/app/screens/tab_stops.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/spawn.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::playlist {
namespace {

using catalogue::PlaylistAuthorArtistsPage;
using catalogue::PlaylistAuthorController;

// The owner's page over the backend facade and the loopback fakes, whose
// shared playlist "lv.a-fake-shared-1" has an owner who liked three artists
// and disliked one, and "lv.a-fake-shared-2" one who hides the likes. The
// user's own artist ratings are a plain map here.
class PlaylistAuthorTest : public ::testing::Test {
protected:
    // The road must be up before a page is opened, hence the fatal assertion. Exceptions nobody
    // caught are counted here, so that a test can demand that there were none.
    void SetUp() override {
        ASSERT_TRUE(road.start()) << road.fakes.errorString().toStdString();
        utils::setUncaughtErrorHandler([this](std::exception_ptr, const QString &) { ++uncaught; });
    }

    // The handler installed by SetUp captures this fixture. It has to be taken out before the
    // fixture dies, or a late exception would write to a destroyed counter.
    void TearDown() override { utils::setUncaughtErrorHandler({}); }

    // Each function captures the fixture, so neither the returned struct nor a page holding it may
    // outlive the test object.
    catalogue::PlaylistAuthorSources sources() {
        catalogue::PlaylistAuthorSources made;
        made.summary = [this](QString storeFront, QString id) {
            return road.lirva->getPlaylistAuthorRatingsSummary(std::move(storeFront),
                                                               std::move(id));
        };
        made.artists = [this](QString storeFront, QString id, bool liked, int offset) {
            return road.lirva->getPlaylistAuthorArtists(std::move(storeFront), std::move(id), liked,
                                                        offset);
        };
        // An id without an entry reads as 0, the same value as a rating that was taken back.
        made.rating = [this](const QString &id) {
            const auto found = ratings.find(id);
            return found == ratings.end() ? 0 : found->second;
        };
        // The attempt is logged before the failure switch is looked at, so rated also holds calls
        // that threw. Ids 1 and 2 rated 1 are logged as "1,2=1". On failure neither the map nor
        // the store is touched.
        made.setRatings = [this](QStringList ids, int value) -> QCoro::Task<void> {
            rated.push_back(ids.join(u',') + u'=' + QString::number(value));
            if (ratingFails) {
                throw std::runtime_error("offline");
            }
            // The map is written before the id goes to the store, so a reader that reacts to the
            // store already finds the new rating.
            for (const QString &id : ids) {
                ratings[id] = value;
                store.add(id);
            }
            co_return;
        };
        made.hasPendingRatingChanges = [] { return false; };
        made.syncRatings = [this]() -> QCoro::Task<void> {
            ++syncs;
            co_return;
        };
        made.artistStore = &store;
        return made;
    }

    // Passing given replaces all sources at once. An empty summary function is the sign that
    // nothing was passed, so a caller with its own sources must set at least that one.
    std::unique_ptr<PlaylistAuthorPage> open(const QString &playlistId, bool liked,
                                             QSize size = QSize(1024, 768),
                                             Qt::LayoutDirection direction = Qt::LeftToRight,
                                             catalogue::PlaylistAuthorSources given = {}) {
        // The lookup goes by id alone and ignores the storefront argument. An id the catalogue
        // does not have yields no artist, and the row must then manage with what it was given.
        PlaylistAuthorArtistCardDeps rows{
            .ui = {theme, scheduler},
            .lookup = [this](QString id, QString) -> QCoro::Task<std::optional<apple::Artist>> {
                for (const auto &artist : catalogue["artists"]) {
                    if (artist.value("id", std::string()) == id.toStdString()) {
                        apple::ReadContext context;
                        context.currentStoreFront = QStringLiteral("us");
                        co_return apple::Artist::fromMap(artist, context);
                    }
                }
                co_return std::nullopt;
            },
            .loader = nullptr,
            .openArtist =
                [this](const apple::Artist &shown, const QString &) {
                    opened.push_back(shown.id.value_or(QString()));
                }};
        auto page = std::make_unique<PlaylistAuthorPage>(
            PlaylistAuthorPageDeps{
                .ui = {theme, scheduler},
                .sources = given.summary ? std::move(given) : sources(),
                .rows = std::move(rows),
                .back = [] {},
                .showMessage = [this](const QString &text) { messages.push_back(text); }},
            playlistId, QStringLiteral("us"), liked);
        // Direction and size are set before show(), so the first layout is already the one under
        // test.
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        settle(*page);
        return page;
    }

    // Until the summary and the selected tab have loaded (or failed).
    void settle(PlaylistAuthorPage &page) {
        // A tab whose count is missing from the summary never gets artists or an error, so the
        // missing count ends the wait too. Without that alternative a hidden tab would keep the
        // pump going until it gave up.
        EXPECT_TRUE(test::pumpUntil(
            [&page, this]() {
                scheduler.advance(1);
                // The selected tab is asked for afresh on each turn, because the summary can move
                // the selection: the second shared playlist is opened on likes and ends on
                // dislikes.
                PlaylistAuthorController &c = page.controller();
                const PlaylistAuthorController::Tab &tab = c.tab(c.liked());
                return c.summaryFailed() ||
                       (c.summary() && !tab.loading &&
                        (tab.artists || tab.error || !c.summary()->count(c.liked())));
            },
            scheduler));
        // Work queued by the last answer, such as row lookups and layout, gets ten more turns
        // before a test looks at the widgets.
        for (int turn = 0; turn < 10; ++turn) {
            scheduler.advance(1);
            QCoreApplication::processEvents();
        }
    }

    // A missing label gives an empty string, so a comparison with real text fails in the test
    // instead of crashing on a null pointer.
    static QString text(QWidget &page, const char *key) {
        if (auto *label = page.findChild<QLabel *>(QString::fromLatin1(key))) {
            return label->text();
        }
        return {};
    }

    nlohmann::ordered_json catalogue = core::playlist::playlistTestCatalogue();
    // The scheduler and the logger are handed to the road's constructor, so they must be declared
    // above it; they are then also destroyed after it.
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger;
    core::playlist::PlaylistBackendRoad road{scheduler, logger};
    ui::theme::CustomTheme theme;
    catalogue::ArtistStore store;
    // One of the three artists the owner likes already has the user's like, so that rated and
    // unrated rows can be told apart.
    std::map<QString, int> ratings{{QStringLiteral("900000001"), 1}};
    // One entry for each call of setRatings, whatever the number of ids in it.
    std::vector<QString> rated;
    std::vector<QString> opened;
    std::vector<QString> messages;
    bool ratingFails = false;
    int syncs = 0;
    int uncaught = 0;
};

TEST_F(PlaylistAuthorTest, TitlesAndNamesStartWhereThePageReadsFrom) {
    struct Case {
        Qt::LayoutDirection direction;
        Qt::Alignment side;
    };
    const Case cases[] = {{Qt::LeftToRight, Qt::AlignLeft}, {Qt::RightToLeft, Qt::AlignRight}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.direction));
        auto page = open(QStringLiteral("lv.a-fake-shared-1"), true, QSize(599, 800), c.direction);
        // One label of the page's heading and two of a row, so both places are checked for the
        // direction.
        for (const char *key :
             {"author_title", "author_artist_name_900000001", "author_rating_status_900000001"}) {
            auto *label = page->findChild<QLabel *>(QString::fromLatin1(key));
            ASSERT_NE(label, nullptr) << key;
            // The absolute flag is part of the comparison: without it Qt mirrors AlignLeft in a
            // right-to-left widget, and a label set to plain left would end up on the right.
            EXPECT_EQ(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                      c.side | Qt::AlignAbsolute)
                << key;
        }
    }
}

// Tab goes from artist to artist of the list and scrolls each into view;
// the scroll area holding them is no stop of its own (a screen reader heard
// a nameless frame there).
TEST_F(PlaylistAuthorTest, TabStopsAtTheArtistsNeverAtTheListsScrollArea) {
    auto page = open(QStringLiteral("lv.a-fake-shared-1"), true, QSize(599, 800));
    const std::vector<QWidget *> stops = lirva::test::tabStops(*page);
    QStringList keys;
    for (const QWidget *stop : stops) {
        keys << stop->objectName();
    }
    // This also proves that the walk found stops at all; an empty list would pass the next check
    // for the wrong reason.
    EXPECT_TRUE(keys.contains(QStringLiteral("author_artist_open_900000001")))
        << keys.join(u' ').toStdString();
    EXPECT_EQ(lirva::test::bareScrollAreaStops(stops).join(u' ').toStdString(), "");
}

TEST_F(PlaylistAuthorTest, TheOwnersLikesShowWithTheUsersOwnRatings) {
    auto page = open(QStringLiteral("lv.a-fake-shared-1"), true);
    EXPECT_EQ(page->rowCount(), 3);
    EXPECT_EQ(page->controller().summary()->likedArtistCount, 3);
    EXPECT_EQ(page->controller().summary()->dislikedArtistCount, 1);
    // Opening the page asks for one sync of the ratings even though hasPendingRatingChanges
    // answers false.
    EXPECT_EQ(syncs, 1);
    PlaylistAuthorArtistCard *liked = page->row(QStringLiteral("us:900000001"));
    ASSERT_NE(liked, nullptr);
    EXPECT_EQ(liked->shownName(), QStringLiteral("Harbor Lights"));
    EXPECT_EQ(text(*liked, "author_rating_status_900000001"), QStringLiteral("Like"));
    // The owner likes this artist too, but the user's map has no entry for it. The label tells the
    // user's rating and not the owner's.
    EXPECT_EQ(text(*page->row(QStringLiteral("us:900000002")), "author_rating_status_900000002"),
              QStringLiteral("No rating"));
    // A tap on the row opens the artist.
    auto *surface = liked->findChild<components::AppleInteractiveSurface *>(
        QStringLiteral("author_artist_open_900000001"));
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() / 2, 10));
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("900000001")}));
}

TEST_F(PlaylistAuthorTest, BulkRatingRatesTheSelectionAndLeavesTheOtherTabAlone) {
    auto page = open(QStringLiteral("lv.a-fake-shared-1"), true);
    PlaylistAuthorController &c = page->controller();
    // Select one on the dislikes tab first: it stays selected.
    c.selectTab(false);
    // The dislikes must have loaded before one of them can be selected below.
    settle(*page);
    c.setSelected(QStringLiteral("900000003"), true);
    c.selectTab(true);
    // Acts on the likes, the tab selected just before, and takes all three of its artists.
    c.toggleSelectAll();
    EXPECT_TRUE(c.allSelected());
    EXPECT_EQ(c.tab(true).selected.size(), 3U);
    auto *like = page->findChild<components::KitButton *>(QStringLiteral("author_bulk_like"));
    ASSERT_NE(like, nullptr);
    EXPECT_TRUE(like->isEnabled());
    QTest::mouseClick(like, Qt::LeftButton);
    // applying() is false both before the work starts and after it ends, so the wait also asks for
    // an entry in the log.
    EXPECT_TRUE(test::pumpUntil(
        [&c, this]() {
            scheduler.advance(1);
            return !c.applying() && !rated.empty();
        },
        scheduler));
    ASSERT_EQ(rated.size(), 1U);
    // The three ids go out in one call. They stand in ascending order, as the ordered set of
    // selected ids yields them, followed by the rating 1.
    EXPECT_EQ(rated.front(), QStringLiteral("900000001,900000002,900100001=1"));
    EXPECT_TRUE(c.tab(true).selected.empty());
    EXPECT_FALSE(c.tab(true).selectAll);
    // The selection belongs to a tab: applying the likes clears theirs and leaves the artist
    // picked among the dislikes.
    EXPECT_EQ(c.tab(false).selected, (std::set<QString>{QStringLiteral("900000003")}));
    // This row read "No rating" before the write, so the page has picked up the new value without
    // being opened again.
    EXPECT_EQ(text(*page->row(QStringLiteral("us:900000002")), "author_rating_status_900000002"),
              QStringLiteral("Like"));
}

TEST_F(PlaylistAuthorTest, AFailedRatingKeepsTheSelectionAndSaysNetworkError) {
    auto page = open(QStringLiteral("lv.a-fake-shared-1"), true);
    PlaylistAuthorController &c = page->controller();
    c.setSelected(QStringLiteral("900000002"), true);
    // Switched on only after the page has opened, so that nothing but the write below can fail.
    ratingFails = true;
    test::runTask(c.apply(QStringList{QStringLiteral("900000002")}, -1, true));
    // The selection is kept so that the same artists can be tried again without picking them anew.
    EXPECT_EQ(c.tab(true).selected, (std::set<QString>{QStringLiteral("900000002")}));
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("Network error.")}));
    EXPECT_FALSE(c.applying());
}

TEST_F(PlaylistAuthorTest, AnOwnerWhoHidesLikesOpensOnDislikes) {
    auto page = open(QStringLiteral("lv.a-fake-shared-2"), true);
    PlaylistAuthorController &c = page->controller();
    // The page was asked for likes. The summary without a like count makes the controller choose
    // the other tab.
    EXPECT_FALSE(c.liked());
    EXPECT_FALSE(c.summary()->likedArtistCount);
    EXPECT_EQ(page->rowCount(), 1);
    // The likes tab says the owner hides them.
    c.selectTab(true);
    // A hidden tab still can be selected, but it shows this label, and the toolbar for bulk
    // ratings is gone because there is nothing to select.
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("author_ratings_hidden")), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("author_selection_toolbar")), nullptr);
}

// Pages answered in-process, to shape what the backend never sends.
struct PageCase {
    // Becomes the suffix of the test's name, so it has to be unique within the suite and made of
    // letters, digits or underscores.
    const char *name;
    // Raw JSON, served one text per request in this order, whatever offset was asked for.
    std::vector<const char *> pages;
    // Rows shown and whether the tab ends in its error panel.
    int rows;
    bool error;
};

class PlaylistAuthorPagesTest
    : public PlaylistAuthorTest
    , public ::testing::WithParamInterface<PageCase> {};

TEST_P(PlaylistAuthorPagesTest, PagesAreAppliedInOrderAndBadOnesEndInTheRetryPanel) {
    const PageCase &c = GetParam();
    // Starts from the fixture's sources and replaces only the two that load, so ratings and sync
    // keep working as elsewhere.
    catalogue::PlaylistAuthorSources given = sources();
    given.summary = [](QString, QString) -> QCoro::Task<std::optional<utils::Json>> {
        co_return utils::Json{{"likesVisible", true},
                              {"likedArtistCount", 4},
                              {"dislikesVisible", false},
                              {"dislikedArtistCount", 0}};
    };
    std::vector<QString> pages;
    for (const char *page : c.pages) {
        pages.push_back(QString::fromLatin1(page));
    }
    std::vector<int> asked;
    // The texts are copied into the closure, but asked is held by reference. It must therefore be
    // declared before the page, which keeps the closure until it is destroyed.
    given.artists = [pages, &asked](QString, QString, bool,
                                    int offset) -> QCoro::Task<std::optional<utils::Json>> {
        asked.push_back(offset);
        const std::size_t index = asked.size() - 1;
        // A request beyond the last canned page gets no answer, so asking too often shows up as an
        // error of the tab.
        if (index >= pages.size()) {
            co_return std::nullopt;
        }
        co_return utils::Json::parse(pages[index].toStdString());
    };
    auto page = open(QStringLiteral("lv.a-test"), true, QSize(1024, 768), Qt::LeftToRight,
                     std::move(given));
    EXPECT_EQ(page->rowCount(), c.rows);
    // Rows and error are checked apart because they can occur together: a bad second page leaves
    // the rows of the first in place.
    const bool failed = page->controller().tab(true).error != nullptr;
    EXPECT_EQ(failed, c.error);
    if (c.error) {
        EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("author_retry_artists")), nullptr);
    }
    // Never the app's error handler.
    EXPECT_EQ(uncaught, 0);
}

// The first case sends 1, 2, 1 and then, at offset 3, 2, 3 and three unusable entries. Offsets
// count raw items, repeats included, while the rows count distinct usable artists: 1, 2 and 3. The
// storefront is part of an artist's identity, so id 1 twice gives two rows. A second page at
// offset 5 after a single item is refused and keeps one row. An empty page that promises more is
// an error, as asking on would never get further.
INSTANTIATE_TEST_SUITE_P(
    Pages, PlaylistAuthorPagesTest,
    ::testing::Values(
        PageCase{"twoPagesWithARepeat",
                 {R"({"items": [{"id": "1"}, {"id": "2"}, {"id": "1"}], "totalCount": 4,
                      "offset": 0, "hasMore": true})",
                  R"({"items": [{"id": "2"}, {"id": "3"}, 7, {"id": ""}, {"name": "x"}],
                      "totalCount": 4, "offset": 3, "hasMore": false})"},
                 3,
                 false},
        PageCase{"otherStorefrontIsAnotherArtist",
                 {R"({"items": [{"id": "1"}, {"id": "1", "storeFront": "ru"}], "totalCount": 2,
                      "offset": 0, "hasMore": false})"},
                 2,
                 false},
        PageCase{"illTypedItems",
                 {R"({"items": {"id": "1"}, "totalCount": 1, "offset": 0, "hasMore": false})"},
                 0,
                 true},
        PageCase{"illTypedTotal",
                 {R"({"items": [{"id": "1"}], "totalCount": "1", "offset": 0})"},
                 0,
                 true},
        PageCase{"offsetNotAsked",
                 {R"({"items": [{"id": "1"}], "totalCount": 3, "offset": 0, "hasMore": true})",
                  R"({"items": [{"id": "2"}], "totalCount": 3, "offset": 5, "hasMore": false})"},
                 1,
                 true},
        PageCase{"emptyPageWithMore",
                 {R"({"items": [], "totalCount": 3, "offset": 0, "hasMore": true})"},
                 0,
                 true}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

TEST_F(PlaylistAuthorTest, TheRowsButtonsToggleAndAreDisabledWithoutCallbacks) {
    std::vector<int> pressed;
    // The card lives without a page here: no lookup, no loader and no way to open the artist, so
    // it has only the id and storefront to show.
    PlaylistAuthorArtistCard card(
        PlaylistAuthorArtistCardDeps{
            .ui = {theme, scheduler}, .lookup = {}, .loader = nullptr, .openArtist = {}},
        catalogue::PlaylistAuthorArtist{QStringLiteral("42"), QStringLiteral("us"), std::nullopt});
    card.resize(600, 80);
    card.show();
    // No name and nothing found: the id stands for it.
    EXPECT_EQ(card.shownName(), QStringLiteral("42"));
    struct Press {
        int rating;
        const char *button;
        int expected;
    };
    // A press on the active rating takes it back, so 1 pressed on 1 sends 0. The other button
    // replaces it, so -1 on 1 sends -1. A rating of 5 matches neither button, so a press on 1
    // sends 1.
    for (const Press &press :
         {Press{1, "author_rating_42_1", 0}, Press{1, "author_rating_42_-1", -1},
          Press{5, "author_rating_42_1", 1}}) {
        pressed.clear();
        card.update(press.rating, false, {}, [&pressed](int value) { pressed.push_back(value); });
        auto *button =
            card.findChild<components::BaseIconButton *>(QString::fromLatin1(press.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(pressed, (std::vector<int>{press.expected})) << press.button;
    }
    // The last update left the rating at 5, which the label treats like having none.
    EXPECT_EQ(text(card, "author_rating_status_42"), QStringLiteral("No rating"));
    // With empty callbacks a press could do nothing, so both the rating button and the selection
    // control are disabled.
    card.update(1, true, {}, {});
    EXPECT_FALSE(card.findChild<QWidget *>(QStringLiteral("author_rating_42_1"))->isEnabled());
    EXPECT_FALSE(card.findChild<QWidget *>(QStringLiteral("author_select_us:42"))->isEnabled());
}

TEST_F(PlaylistAuthorTest, PagesPictured) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                auto page = open(QStringLiteral("lv.a-fake-shared-1"), true, size, direction);
                // One row is selected so that the pictures include the look of a selection; the
                // events are processed before the page is captured.
                page->controller().setSelected(QStringLiteral("900000002"), true);
                QCoreApplication::processEvents();
                const QString name =
                    QStringLiteral("playlist/playlist_author_") + tone + u'_' +
                    QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                // Only a non-empty result is demanded. The test compares no pixels, so a change in
                // looks has to be judged from the saved picture.
                EXPECT_FALSE(test::saveScreenshot(*page, name).isEmpty());
            }
        }
    }
    // The owner who hides the likes, on the likes tab.
    auto hidden = open(QStringLiteral("lv.a-fake-shared-2"), true, QSize(599, 800));
    // Opening leaves this page on the dislikes, so the hidden tab has to be selected by hand.
    hidden->controller().selectTab(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(
        test::saveScreenshot(*hidden, QStringLiteral("playlist/playlist_author_hidden_599"))
            .isEmpty());
}

} // namespace
} // namespace lirva::app::screens::playlist
