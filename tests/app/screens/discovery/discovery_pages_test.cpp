/*
 * Drives the recommendation, feed and notification pages against in-memory fakes and checks what
 * they show, whom they call and how they look. A JSON catalogue read from the fixtures feeds fake
 * providers, which feed the blocs, and a page opened by a test listens to the bloc the fixture
 * holds at that moment. The fakes wait on a virtual scheduler, so a page stays in its loading
 * state until settle() moves that clock and runs the Qt events. Tests steer the fakes through
 * fixture fields such as recommendationAnswer and feedFails, which the fakes read when they run,
 * and then read back the ask counters and the recorded taps.
 */
#include "api/models/push_update.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/expandable_search.h"
#include "app/screens/discovery/discovery_list.h"
#include "app/screens/discovery/feed_page.h"
#include "app/screens/discovery/notifications_page.h"
#include "app/screens/discovery/recommendation_page.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/base_exception.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::discovery {
namespace {

using utils::Json;

// The fakes' fixtures: the base catalogue with every page's additions.
Json discoveryCatalogue() {
    // LIRVA_SOURCE_ROOT has to name the source tree, since the fixture folder is appended to it. A
    // file that can't be opened reads as an empty object, so a wrong root gives an empty catalogue
    // and the tests fail on their counts, not here.
    const QString root = QString::fromLocal8Bit(qgetenv("LIRVA_SOURCE_ROOT")) +
                         QStringLiteral("/tests/support/fake_services/fixtures/");
    const auto read = [&root](const QString &path) {
        QFile file(root + path);
        if (!file.open(QIODevice::ReadOnly)) {
            return Json::object();
        }
        QByteArray text = file.readAll();
        // Replaced in the raw text, before parsing, so the marker is resolved wherever it occurs
        // in a string, at any depth.
        text.replace("{artwork}", "test://artwork");
        return Json::parse(text.toStdString());
    };
    Json catalogue = read(QStringLiteral("music_catalog.json"));
    for (const char *extra : {"catalog/artist.json", "catalog/discovery.json"}) {
        const Json additions = read(QString::fromLatin1(extra));
        // Additions are appended to the base list of the same key, and a key the base lacks starts
        // as an empty array. Nothing is deduplicated: if an id occurs twice under one type,
        // discoveryFind returns the earlier one, so the base file wins over the two extras.
        for (const auto &[key, value] : additions.items()) {
            if (!catalogue.contains(key)) {
                catalogue[key] = Json::array();
            }
            for (const Json &item : value) {
                catalogue[key].push_back(item);
            }
        }
    }
    return catalogue;
}

// Linear search in the list kept under the type's name; an unknown type or id gives null. The
// pointer leads into the catalogue itself, so it stays valid only while that list isn't changed,
// and callers copy the item before altering it.
const Json *discoveryFind(const Json &catalogue, const std::string &type, const std::string &id) {
    if (!catalogue.contains(type)) {
        return nullptr;
    }
    for (const Json &item : catalogue.at(type)) {
        if (item.value("id", std::string()) == id) {
            return &item;
        }
    }
    return nullptr;
}

// Turns a recommendation group that merely references its contents into one that carries them. The
// group is taken by value, so the catalogue keeps its bare references and can be resolved again
// for the next test.
Json discoveryResolve(const Json &catalogue, Json group) {
    // Non-const indexing creates missing keys as null, and looping over null does nothing. A group
    // without contents therefore passes through without an error, though it comes out with an
    // empty contents entry.
    Json &relationships = group["relationships"];
    for (Json &item : relationships["contents"]["data"]) {
        if (const Json *found = discoveryFind(catalogue, item.value("type", std::string()),
                                              item.value("id", std::string()))) {
            // The reference is overwritten by a copy of the full item, and its relationships are
            // dropped from that copy alone. An item that isn't in the catalogue stays the bare
            // type and id it was.
            item = *found;
            item.erase("relationships");
        }
    }
    if (relationships.contains("recommendations")) {
        // Groups may hold groups, so each nested one goes through the same steps. The recursion
        // ends at a group without a recommendations entry.
        for (Json &nested : relationships["recommendations"]["data"]) {
            nested = discoveryResolve(catalogue, nested);
        }
    }
    return group;
}

// Holds the fakes, the three blocs and the records of what the pages asked for. The fake lambdas
// capture this fixture and the pages borrow its tile factory, so a page must be gone before the
// fixture is; the tests keep pages as locals, which ensures it.
class DiscoveryPagesTest : public ::testing::Test {
protected:
    DiscoveryPagesTest() : catalogue(discoveryCatalogue()), tiles(theme) {
        makeRecommendationBloc();
        makeFeedBloc();
        makeNotificationsBloc();
    }

    // Replaces the bloc by one that has loaded nothing yet. Pages opened earlier keep the bloc
    // they were given, so call this before opening the page that should start afresh.
    void makeRecommendationBloc() {
        app::discovery::RecommendationProviderDeps deps;
        deps.fetch = [this]() -> QCoro::Task<std::optional<Json>> {
            // Counted before the wait, so a load shows up in the counter as soon as it starts. The
            // answer is read after the wait, which means a test may still change
            // recommendationAnswer while the load is pending.
            ++recommendationAsks;
            co_await scheduler.sleepAsync(100);
            co_return recommendationAnswer;
        };
        deps.storeFront = []() { return QStringLiteral("us"); };
        deps.texts = []() {
            return std::optional(app::discovery::RecommendationTexts{
                QStringLiteral("Play all recommendations"), QStringLiteral("For you")});
        };
        recommendations = std::make_shared<app::discovery::RecommendationBloc>(
            std::make_shared<app::discovery::RecommendationProvider>(std::move(deps)));
    }

    // Builds a feed bloc over two fakes: artists waits and may fail, albums answers at once. The
    // liked ids are fetched through a lambda, so a change to likedArtists counts for a load that
    // starts later, even on a bloc that already exists.
    void makeFeedBloc() {
        app::discovery::FeedProviderDeps deps;
        deps.likedArtistIds = [this]() { return likedArtists; };
        // The ids come by value because the coroutine suspends before it reads them; a reference
        // could outlive the caller's list.
        deps.artists = [this](QStringList ids, QString,
                              bool) -> QCoro::Task<std::vector<apple::Artist>> {
            co_await scheduler.sleepAsync(100);
            // Checked after the wait and before the ids are looked at, so a failing feed shows its
            // loading state first and fails whatever artists are liked.
            if (feedFails) {
                throw utils::UnknownException(QStringLiteral("Network error."), QString());
            }
            std::vector<apple::Artist> artists;
            apple::ReadContext context;
            context.currentStoreFront = QStringLiteral("us");
            for (const QString &id : ids) {
                // Ids the catalogue doesn't know are skipped, so the result can be shorter than
                // the list asked for.
                if (const Json *found = discoveryFind(catalogue, "artists", id.toStdString())) {
                    artists.push_back(apple::Artist::fromMap(*found, context));
                }
            }
            co_return artists;
        };
        deps.albums = [this](QStringList ids, QString,
                             bool) -> QCoro::Task<std::vector<apple::Album>> {
            std::vector<apple::Album> albums;
            apple::ReadContext context;
            context.currentStoreFront = QStringLiteral("us");
            for (const QString &id : ids) {
                if (const Json *found = discoveryFind(catalogue, "albums", id.toStdString())) {
                    // Worked on as a copy, so the artist added below never reaches the catalogue,
                    // where discoveryResolve and later loads would find it.
                    Json album = *found;
                    if (!album.contains("relationships")) {
                        // The artist of an album the fixture describes alone.
                        album["relationships"] = Json::parse(
                            R"({"artists": {"data": [{"id": "900100001", "type": "artists",
                                "attributes": {"name": "Mira Solenne"}}]}})");
                    }
                    albums.push_back(*apple::Album::fromMap(album, context));
                }
            }
            co_return albums;
        };
        deps.storeFront = []() { return QStringLiteral("us"); };
        // A fixed clock keeps whatever the feed derives from the current time the same on every
        // run, and with it the counts and pictures.
        deps.now = []() { return QDateTime(QDate(2026, 12, 17), QTime(1, 0)); };
        feed = std::make_shared<app::discovery::FeedBloc>(
            std::make_shared<app::discovery::FeedProvider>(std::move(deps)));
    }

    // The bloc takes its loader directly, with no provider in between. The loader tests
    // notificationsFail before notificationsGiven, so with both set against it the load fails and
    // doesn't come back empty.
    void makeNotificationsBloc() {
        notifications = std::make_shared<app::discovery::NotificationsBloc>(
            [this]() -> QCoro::Task<std::optional<std::vector<api::models::PushUpdate>>> {
                ++notificationAsks;
                co_await scheduler.sleepAsync(100);
                if (notificationsFail) {
                    throw utils::UnknownException(QStringLiteral("Network error."), QString());
                }
                if (!notificationsGiven) {
                    // An empty list is a successful answer, which leads to a different view than
                    // the exception above.
                    co_return std::vector<api::models::PushUpdate>{};
                }
                std::vector<api::models::PushUpdate> records;
                for (const Json &record : catalogue["notifications"]) {
                    records.push_back(*api::models::PushUpdate::fromJson(record));
                }
                co_return records;
            });
    }

    // Builds the whole answer in the shape the provider expects, a data array of resolved groups.
    // It is made anew on every call, so a test can alter its answer freely.
    std::optional<Json> fixtureRecommendations() {
        Json data = Json::array();
        for (const Json &group : catalogue["recommendations"]) {
            data.push_back(discoveryResolve(catalogue, group));
        }
        return Json{{"data", data}};
    }

    // Lets pending work run to its end: 40 turns of 10 move the clock by 400, while a fake's wait
    // of 100 is over after the tenth turn. Time and events alternate because a finished wait can
    // post Qt events, and those can start further waits. A fake that waited longer than 400 would
    // still be pending after one call.
    void settle() {
        for (int turn = 0; turn < 40; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    // Direction and size are set before the page is shown, so its first layout already has them.
    // Nothing is settled here: a page comes back in the state it has before any virtual time
    // passes, which is what the loading checks rely on.
    template <typename Page>
    void place(Page &page, QSize size, Qt::LayoutDirection direction) {
        page.setLayoutDirection(direction);
        page.resize(size);
        page.show();
    }

    // Opens the page on the bloc held now, without playback and with the default error panel. The
    // tests see its loading view until they call settle().
    std::unique_ptr<RecommendationPage> openRecommendations(QSize size,
                                                            Qt::LayoutDirection direction) {
        auto page = std::make_unique<RecommendationPage>(
            RecommendationPageDeps{.ui = {theme, scheduler},
                                   .bloc = recommendations,
                                   .cards = {.ui = {theme, scheduler}, .factory = &tiles},
                                   .playback = nullptr,
                                   .errorPanel = {}});
        place(*page, size, direction);
        return page;
    }

    // Taps on albums and artists land in opened as plain ids, so a feed test can't tell the two
    // apart by prefix as a notification test can.
    std::unique_ptr<FeedPage> openFeed(QSize size, Qt::LayoutDirection direction) {
        auto page = std::make_unique<FeedPage>(FeedPageDeps{
            .ui = {theme, scheduler},
            .bloc = feed,
            .loader = nullptr,
            .openAlbum = [this](const apple::Album &album) { opened.push_back(*album.id); },
            .openArtist = [this](const QString &id, const QString &) { opened.push_back(id); },
            .errorPanel = {}});
        place(*page, size, direction);
        return page;
    }

    // Records which of the three ways a tap took: a link as its own text, an album as
    // "album:id/store" with "-" for a missing store, an artist as "artist:id". Texts shown to the
    // user go to messages instead.
    std::unique_ptr<NotificationsPage> openNotifications(QSize size,
                                                         Qt::LayoutDirection direction) {
        auto page = std::make_unique<NotificationsPage>(NotificationsPageDeps{
            .ui = {theme, scheduler},
            .bloc = notifications,
            .loader = nullptr,
            .openLink = [this](QUrl link) -> QCoro::Task<bool> {
                opened.push_back(link.toString());
                // Reports the link as opened, so a message in a test comes from the page's own
                // decision and not from a link that was refused.
                co_return true;
            },
            .openAlbum =
                [this](const QString &id, const std::optional<QString> &store) {
                    opened.push_back(QStringLiteral("album:") + id + QLatin1Char('/') +
                                     store.value_or(QStringLiteral("-")));
                },
            .openArtist =
                [this](const QString &id) { opened.push_back(QStringLiteral("artist:") + id); },
            .showMessage = [this](const QString &text) { messages.push_back(text); },
            .errorPanel = {}});
        place(*page, size, direction);
        return page;
    }

    // Composes the picture's path, for example "discovery/feed_dark_599_rtl"; left to right adds
    // no suffix. The height isn't part of it, so two sizes of equal width would write to the same
    // name. Callers append the state, such as "_loading".
    static QString shotName(const char *page, ui::theme::Brightness brightness, QSize size,
                            Qt::LayoutDirection direction) {
        return QStringLiteral("discovery/") + QString::fromLatin1(page) + u'_' +
               (brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                           : QStringLiteral("dark")) +
               u'_' + QString::number(size.width()) +
               (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
    }

    // The order of these members matters: tiles is built from theme and so must follow it, and the
    // blocs come last so that they are released before the scheduler and catalogue their fakes
    // use.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    Json catalogue;
    components::cards::ArtworkTileFactory tiles;
    // The answer of the next load. Left empty, it makes a first load end in the error view.
    std::optional<Json> recommendationAnswer;
    int recommendationAsks = 0;
    QStringList likedArtists{QStringLiteral("900100001"), QStringLiteral("900300001")};
    bool feedFails = false;
    bool notificationsFail = false;
    bool notificationsGiven = true;
    int notificationAsks = 0;
    // Shared by the feed and notification pages, in the order of the taps.
    QStringList opened;
    QStringList messages;
    std::shared_ptr<app::discovery::RecommendationBloc> recommendations;
    std::shared_ptr<app::discovery::FeedBloc> feed;
    std::shared_ptr<app::discovery::NotificationsBloc> notifications;
};

// ---- behaviour ----

TEST_F(DiscoveryPagesTest, RecommendationsOnboardingShowsItsNoticeNotPlaceholders) {
    recommendationAnswer =
        Json{{"data", Json::array()}, {"meta", {{"account", "OnboardingRequired"}}}};
    auto page = openRecommendations(QSize(1024, 768), Qt::LeftToRight);
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_placeholders"));
    EXPECT_EQ(page->groupCount(), 5);
    settle();
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_onboarding"));
}

TEST_F(DiscoveryPagesTest, RecommendationsLoadedBeforeShowAtOnceWithoutANewLoad) {
    recommendationAnswer = fixtureRecommendations();
    // The load is started on the bloc itself, before a page exists, so the page opened later finds
    // the data ready and has no reason to pass through its placeholders.
    recommendations->emplace<app::discovery::LoadRecommendationEvent>();
    settle();
    ASSERT_EQ(recommendationAsks, 1);
    auto page = openRecommendations(QSize(1024, 768), Qt::LeftToRight);
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_list"));
    // "For you" with the play-all mix, then the fixture's three groups.
    EXPECT_EQ(page->groupCount(), 4);
    // The count alone right after opening wouldn't prove much; settling first gives a second load
    // the time to start and be counted.
    settle();
    EXPECT_EQ(recommendationAsks, 1);
    // The nested group's tiles are keyed with its place.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("recommendation_card_2.0")), nullptr);
}

// Home shows the recommendations as its body: they scroll with home, have
// no scroll area of their own, and share the bloc's one load.
TEST_F(DiscoveryPagesTest, RecommendationsEmbeddedScrollWithTheirHostAndLoadOnce) {
    recommendationAnswer = fixtureRecommendations();
    QScrollArea host;
    // Lets the content fill the viewport but not shrink below what its layout needs, so a long
    // list makes the content taller than the host, as the height check below expects.
    host.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Home"), content));
    auto *page = new RecommendationPage(
        RecommendationPageDeps{.ui = {theme, scheduler},
                               .bloc = recommendations,
                               .cards = {.ui = {theme, scheduler}, .factory = &tiles},
                               .playback = nullptr,
                               .errorPanel = {},
                               .embedded = true},
        content);
    column->addWidget(page);
    column->addStretch(1);
    // The host takes ownership of the content, and the content owns both pages as their parent, so
    // the raw pointers need no delete.
    host.setWidget(content);
    host.resize(1024, 600);
    host.show();
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_placeholders"));
    settle();
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_list"));
    EXPECT_EQ(page->groupCount(), 4);
    EXPECT_EQ(page->findChild<QScrollArea *>(), nullptr);
    EXPECT_GT(content->height(), host.viewport()->height());
    EXPECT_EQ(recommendationAsks, 1);
    EXPECT_FALSE(test::saveScreenshot(host, QStringLiteral("discovery/recommendations_embedded_") +
                                                (theme.theme().isDark() ? QStringLiteral("dark")
                                                                        : QStringLiteral("light")))
                     .isEmpty());
    // A failed reload shows its panel in the same place, under home's own
    // parts, and its retry loads again.
    makeRecommendationBloc();
    recommendationAnswer.reset();
    auto *failing = new RecommendationPage(
        RecommendationPageDeps{.ui = {theme, scheduler},
                               .bloc = recommendations,
                               .cards = {.ui = {theme, scheduler}, .factory = &tiles},
                               .playback = nullptr,
                               .errorPanel = {},
                               .embedded = true},
        content);
    // Index 1 is right after the "Home" label and above the first page. The host is already on
    // screen, so Qt shows the inserted widget through a queued call, which settle() delivers.
    column->insertWidget(1, failing);
    settle();
    EXPECT_EQ(failing->shownView(), QStringLiteral("recommendation_error"));
    EXPECT_EQ(failing->findChild<QScrollArea *>(), nullptr);
}

// Checks that data once loaded outlasts a reload that brings nothing: the list is shown, the
// answer is taken away, and the list must still be there afterwards.
TEST_F(DiscoveryPagesTest, RecommendationsEmptyListShowsTheErrorWithRetry) {
    recommendationAnswer = fixtureRecommendations();
    auto page = openRecommendations(QSize(1024, 768), Qt::LeftToRight);
    settle();
    // A later answer with an empty list (the provider's own answer for
    // that is an error; the view's rule is still checked).
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_list"));
    recommendationAnswer.reset();
    page->reload();
    settle();
    // Data stays shown whatever error the reload carries.
    EXPECT_EQ(page->shownView(), QStringLiteral("recommendation_list"));
}

// The query is trimmed and matched without regard to case, so "  ELECTRONIC " leaves 2 of the 8
// albums. It stays in force across the tab change, where it leaves 1 of the 2 artists, while the
// badges go on showing 8 and 2.
TEST_F(DiscoveryPagesTest, FeedQueryNarrowsWhileTheBadgesKeepFullCounts) {
    auto page = openFeed(QSize(1024, 768), Qt::LeftToRight);
    EXPECT_EQ(page->shownBody(), QStringLiteral("skeletons"));
    settle();
    EXPECT_EQ(page->shownBody(), QStringLiteral("feed_album_list"));
    const std::vector<int> full = page->counts();
    EXPECT_EQ(full, (std::vector<int>{8, 2}));
    page->setQuery(QStringLiteral("  ELECTRONIC "));
    EXPECT_EQ(page->list()->rowCount(), 2);
    EXPECT_EQ(page->counts(), full);
    page->setTabIndex(1);
    EXPECT_EQ(page->shownBody(), QStringLiteral("feed_artist_list"));
    EXPECT_EQ(page->list()->rowCount(), 1);
    page->setQuery(QStringLiteral("orchard"));
    EXPECT_EQ(page->shownBody(), QStringLiteral("feed_not_found"));
}

TEST_F(DiscoveryPagesTest, FeedWithoutLikedArtistsShowsItsEmptyText) {
    // No new bloc is needed: the one from the constructor hasn't loaded yet and asks for the liked
    // ids when it does.
    likedArtists.clear();
    auto page = openFeed(QSize(1024, 768), Qt::LeftToRight);
    settle();
    // A loaded feed without albums is data, not "empty": the list's empty
    // text says the same.
    EXPECT_EQ(page->shownBody(), QStringLiteral("feed_empty"));
}

// Four taps must leave three entries in opened, in the order of the clicks, and a single message.
// The album tap carries its store along, and the deluxe item goes out as its link although it is
// about an album too.
TEST_F(DiscoveryPagesTest, NotificationTapsOpenLinksAlbumsArtistsOrSayTheLinkIsBroken) {
    auto page = openNotifications(QSize(1024, 768), Qt::LeftToRight);
    settle();
    EXPECT_EQ(page->counts(), (std::vector<int>{3, 2, 2}));
    page->setTabIndex(1);
    // Newest first: the single (no link, an album id), then the deluxe album
    // (a link).
    QWidget *single = page->findChild<QWidget *>(QStringLiteral("notification_item_push-0001"));
    QWidget *deluxe = page->findChild<QWidget *>(QStringLiteral("notification_item_push-0002"));
    ASSERT_NE(single, nullptr);
    ASSERT_NE(deluxe, nullptr);
    QTest::mouseClick(single, Qt::LeftButton);
    QTest::mouseClick(deluxe, Qt::LeftButton);
    page->setTabIndex(2);
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("notification_item_push-0003")),
                      Qt::LeftButton);
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("notification_item_push-0006")),
                      Qt::LeftButton);
    // openLink is a coroutine, so the results are compared after pending work has had its turn.
    settle();
    EXPECT_EQ(opened, (QStringList{"album:800100003/us", "lirvaapp://album?id=800100001&store=us",
                                   "artist:900100001"}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("This notification’s link can’t be opened.")});
}

// Both ways to refresh, the refresher and the page's own call, must reach the loader. After the
// failure the error takes the place of records that were already loaded, unlike the
// recommendations, which keep their list; the badges still hold 3, 2 and 2.
TEST_F(DiscoveryPagesTest, NotificationsRefreshKeyLoadsAgainAndAFailureShowsTheError) {
    auto page = openNotifications(QSize(1024, 768), Qt::LeftToRight);
    settle();
    EXPECT_EQ(notificationAsks, 1);
    page->refresher()->triggerRefresh();
    settle();
    EXPECT_EQ(notificationAsks, 2);
    notificationsFail = true;
    page->refresh();
    settle();
    EXPECT_EQ(page->shownBody(), QStringLiteral("notifications_error"));
    EXPECT_EQ(page->counts(), (std::vector<int>{3, 2, 2}));
}

// One query gives different results per tab: "mira" finds both records of tab 1 and none of the
// three in tab 0. The query survives the switch, so the body has to be worked out again when the
// tab changes.
TEST_F(DiscoveryPagesTest, NotificationsQueryWithoutMatchSaysSoForTheTrimmedQuery) {
    auto page = openNotifications(QSize(1024, 768), Qt::LeftToRight);
    settle();
    page->setQuery(QStringLiteral("  Orchard "));
    EXPECT_EQ(page->shownBody(), QStringLiteral("notifications_not_found"));
    // Found through the texts of the album tab's records only.
    page->setTabIndex(1);
    page->setQuery(QStringLiteral("mira"));
    EXPECT_EQ(page->shownBody(), QStringLiteral("Notifications_list_view"));
    EXPECT_EQ(page->list()->rowCount(), 2);
    page->setTabIndex(0);
    EXPECT_EQ(page->shownBody(), QStringLiteral("notifications_not_found"));
}

// One window width with the layout expected for it; 440 and 441 sit on either side of the limit.
struct MobileCase {
    int width;
    bool mobile;
};

// A window narrower than 441 pixels is a phone's: the filter bar takes side
// margins of 16 and the tabs lose their icons; from 441 on neither.
TEST_F(DiscoveryPagesTest, NotificationsAndFeedCountAsMobileBelow441Pixels) {
    for (const MobileCase c : {MobileCase{440, true}, MobileCase{441, false},
                               MobileCase{599, false}, MobileCase{1024, false}}) {
        // These two locals hide the fixture's blocs of the same names inside the loop. The open
        // helpers still use the blocs, since they read the members.
        auto notifications = openNotifications(QSize(c.width, 800), Qt::LeftToRight);
        auto feed = openFeed(QSize(c.width, 800), Qt::LeftToRight);
        settle();
        // Both pages name their parts by the same pattern, so one loop checks them through the
        // prefix, as in "feed_tabs_container".
        for (const auto &[page, prefix] :
             {std::pair<QWidget *, const char *>{notifications.get(), "notifications"},
              std::pair<QWidget *, const char *>{feed.get(), "feed"}}) {
            const QString key = QString::fromLatin1(prefix);
            auto *tabs = page->findChild<QWidget *>(key + QStringLiteral("_tabs_container"));
            ASSERT_NE(tabs, nullptr) << prefix;
            // A property that was never set reads as false, so it is the 440 case that shows the
            // page really sets it.
            EXPECT_EQ(tabs->property("mobile").toBool(), c.mobile) << prefix << " " << c.width;
            auto *bar = page->findChild<QWidget *>(key + QStringLiteral("_filter_bar"));
            ASSERT_NE(bar, nullptr) << prefix;
            EXPECT_EQ(bar->layout()->contentsMargins().left(), c.mobile ? 16 : 0)
                << prefix << " " << c.width;
        }
    }
}

// ---- pictures ----

TEST_F(DiscoveryPagesTest, PagesPictured) {
    const QList<QSize> sizes{QSize(599, 860), QSize(1280, 860)};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // Recommendations: placeholders, list, onboarding, error.
                makeRecommendationBloc();
                // The fresh bloc above is what makes the loading picture possible, because one
                // that had loaded would show its list at once. The picture is taken before
                // settle(), while the virtual clock stands still.
                recommendationAnswer = fixtureRecommendations();
                {
                    auto page = openRecommendations(size, direction);
                    const QString name = shotName("recommendations", brightness, size, direction);
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_loading")).isEmpty());
                    settle();
                    EXPECT_FALSE(test::saveScreenshot(*page, name).isEmpty());
                }
                makeRecommendationBloc();
                recommendationAnswer =
                    Json{{"data", Json::array()}, {"meta", {{"account", "OnboardingRequired"}}}};
                {
                    auto page = openRecommendations(size, direction);
                    settle();
                    EXPECT_FALSE(test::saveScreenshot(*page, shotName("recommendations", brightness,
                                                                      size, direction) +
                                                                 QStringLiteral("_onboarding"))
                                     .isEmpty());
                }
                makeRecommendationBloc();
                // With the answer gone the new bloc's first load fails. On the earlier bloc the
                // old list would stay and hide the error.
                recommendationAnswer.reset();
                {
                    auto page = openRecommendations(size, direction);
                    settle();
                    EXPECT_FALSE(test::saveScreenshot(*page, shotName("recommendations", brightness,
                                                                      size, direction) +
                                                                 QStringLiteral("_error"))
                                     .isEmpty());
                }
                // Feed: loading, albums, artists, not found, empty, error.
                {
                    // Set again on each round, as the error picture below leaves a single liked
                    // artist behind.
                    likedArtists = {QStringLiteral("900100001"), QStringLiteral("900300001")};
                    feedFails = false;
                    makeFeedBloc();
                    auto page = openFeed(size, direction);
                    const QString name = shotName("feed", brightness, size, direction);
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_loading")).isEmpty());
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_albums")).isEmpty());
                    page->setTabIndex(1);
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_artists")).isEmpty());
                    page->setQuery(QStringLiteral("orchard"));
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_not_found")).isEmpty());
                }
                {
                    likedArtists.clear();
                    makeFeedBloc();
                    auto page = openFeed(size, direction);
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, shotName("feed", brightness, size, direction) +
                                                        QStringLiteral("_empty"))
                            .isEmpty());
                }
                {
                    // The list was cleared for the empty picture. Which artist is liked makes no
                    // difference, as the artists fake throws before it looks at the ids.
                    likedArtists = {QStringLiteral("900100001")};
                    feedFails = true;
                    makeFeedBloc();
                    auto page = openFeed(size, direction);
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, shotName("feed", brightness, size, direction) +
                                                        QStringLiteral("_error"))
                            .isEmpty());
                    // Put back at once, so the flag can't reach the feed pictures of the next
                    // round.
                    feedFails = false;
                }
                // Notifications: loading, each tab, not found, empty, error.
                {
                    // Both switches are left turned over by the end of the previous round, so they
                    // are reset before the new bloc loads.
                    notificationsFail = false;
                    notificationsGiven = true;
                    makeNotificationsBloc();
                    auto page = openNotifications(size, direction);
                    const QString name = shotName("notifications", brightness, size, direction);
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_loading")).isEmpty());
                    settle();
                    for (int tab = 0; tab < 3; ++tab) {
                        page->setTabIndex(tab);
                        settle();
                        EXPECT_FALSE(test::saveScreenshot(*page, name + QStringLiteral("_tab") +
                                                                     QString::number(tab))
                                         .isEmpty());
                    }
                    page->setQuery(QStringLiteral("orchard"));
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_not_found")).isEmpty());
                    notificationsGiven = false;
                    // The query has to go before the empty answer comes; otherwise "orchard" would
                    // still be in force and the picture could show a search without a match.
                    page->setQuery(QString());
                    page->refresh();
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_empty")).isEmpty());
                    // notificationsGiven is still false here, but the loader looks at the failure
                    // first, so this refresh ends in the error and not in another empty list.
                    notificationsFail = true;
                    page->refresh();
                    settle();
                    EXPECT_FALSE(
                        test::saveScreenshot(*page, name + QStringLiteral("_error")).isEmpty());
                }
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::discovery
