/*
 * Tests the state holders behind three screens, recommendations, notifications and the feed,
 * against scripted answers instead of a network. Each part has a rig whose callbacks read the
 * rig's fields when they are called, so a test changes a field between two loads to change the
 * next answer. A test sends a load event, pumps the event loop until the state has settled, and
 * then checks the state and what was requested. Where timing matters, a virtual scheduler supplies
 * the clock, so the expected times are exact. The rigs are captured by pointer and must outlive
 * the blocs and providers made from them.
 */
#include "api/models/push_update.h"
#include "app/apple/playlist/playlist.h"
#include "app/discovery/feed_bloc.h"
#include "app/discovery/notifications_bloc.h"
#include "app/discovery/recommendation_bloc.h"
#include "tests/support/run_task.h"
#include "utils/base_exception.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <gtest/gtest.h>

namespace lirva::app::discovery {
namespace {

using utils::Json;

// ---- recommendations ----

Json recommendationItem(const char *type, const char *id, const char *playlistType = nullptr) {
    // The name is built from the id, so "1" becomes "Item 1". Genres are added for albums, and the
    // playlist type is left out entirely unless one is given.
    Json attributes{{"name", std::string("Item ") + id}};
    if (std::string(type) == "albums") {
        attributes["genreNames"] = Json::array({"Pop"});
    }
    if (playlistType != nullptr) {
        attributes["playlistType"] = playlistType;
    }
    return {{"id", id}, {"type", type}, {"attributes", attributes}};
}

// Nested groups go under "recommendations", beside the group's own items under "contents". With
// the default null the key is left out, so a plain group has no nested list, not an empty one.
Json recommendationGroup(const char *id, Json items, Json nested = nullptr) {
    Json group{{"id", id},
               {"type", "personal-recommendation"},
               {"attributes", {{"title", {{"stringForDisplay", std::string("Group ") + id}}}}},
               {"relationships", {{"contents", {{"data", std::move(items)}}}}}};
    if (!nested.is_null()) {
        group["relationships"]["recommendations"] = {{"data", std::move(nested)}};
    }
    return group;
}

// Goes through the real response parser, so the tests work on groups as the app would read them.
// The data key is put in here, which is why the result is dereferenced without a check.
std::vector<apple::Recommendation> recommendationGroups(const Json &data) {
    apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("us");
    return *apple::RecommendationResponse::fromMap(Json{{"data", data}}, context)->data;
}

// The first text names the play-all playlist, the second titles the group that is put in front
// when one is needed.
const RecommendationTexts kRecommendationTexts{QStringLiteral("Play all recommendations"),
                                               QStringLiteral("For you")};

QStringList recommendationIds(const apple::Recommendation &group) {
    QStringList ids;
    for (const apple::RecommendedResource &item : group.relationships->contents->data) {
        // An item is a variant of several resource types, and the generic lambda reads the id of
        // whichever it holds. A missing id becomes "?", so it shows up in a comparison instead of
        // shortening the list.
        std::visit([&ids](const auto &resource) { ids.push_back(resource.id.value_or("?")); },
                   item);
    }
    return ids;
}

// Expects the play-all playlist as the group's first item; std::get throws if another type is
// there.
const apple::Playlist &recommendationAll(const apple::Recommendation &group) {
    return std::get<apple::Playlist>(group.relationships->contents->data.front());
}

// Lists what the play-all playlist would play, in order. Its resources must be set.
QStringList recommendationResourceIds(const apple::Playlist &all) {
    QStringList ids;
    for (const auto &resource : *all.resources) {
        ids.push_back(resource->id.value_or("?"));
    }
    return ids;
}

TEST(RecommendationPlayAll, PersonalMixFirstTakesThePlayAllInItsGroup) {
    const auto groups = withPlayAll(
        recommendationGroups(Json::array(
            {recommendationGroup(
                 "g1", Json::array({recommendationItem("playlists", "pl.mix", "personal-mix"),
                                    recommendationItem("albums", "1")})),
             recommendationGroup("g2", Json::array({recommendationItem("stations", "ra.1")}))})),
        kRecommendationTexts);
    // The first item is a personal mix, so no group is added: the play-all goes in front of
    // "pl.mix" inside g1 and the count stays at 2. The station from g2 is missing from its
    // resources.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(recommendationIds(groups[0]), (QStringList{"id.all", "pl.mix", "1"}));
    const apple::Playlist &all = recommendationAll(groups[0]);
    EXPECT_EQ(all.attributes->name, QStringLiteral("Play all recommendations"));
    // The play-all takes on the type of the mix it stands next to.
    EXPECT_EQ(all.attributes->playlistType, QStringLiteral("personal-mix"));
    EXPECT_TRUE(all.attributes->artwork->bgColor.has_value());
    EXPECT_EQ(recommendationResourceIds(all), (QStringList{"pl.mix", "1"}));
}

TEST(RecommendationPlayAll, OtherFirstItemGetsAForYouGroupInFront) {
    const auto groups = withPlayAll(
        recommendationGroups(Json::array(
            {recommendationGroup(
                 "g1",
                 Json::array(
                     {recommendationItem("albums", "1"), recommendationItem("stations", "ra.1")}),
                 Json::array({recommendationGroup(
                     "n1", Json::array({recommendationItem("playlists", "pl.n")}))})),
             recommendationGroup("g2", Json::array({recommendationItem("albums", "2")}))})),
        kRecommendationTexts);
    // An album comes first here, so a new group holding just the play-all is put ahead of the two
    // given ones, which makes 3.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].id, QStringLiteral("all_new"));
    EXPECT_EQ(groups[0].attributes->title->stringForDisplay, QStringLiteral("For you"));
    EXPECT_EQ(recommendationIds(groups[0]), QStringList{"id.all"});
    // A group's own items, then its nested groups', then the next group's;
    // stations are left out.
    EXPECT_EQ(recommendationResourceIds(recommendationAll(groups[0])),
              (QStringList{"1", "pl.n", "2"}));
    EXPECT_EQ(recommendationIds(groups[1]), (QStringList{"1", "ra.1"}));
}

TEST(RecommendationPlayAll, StationsOnlyLeaveTheGroupsUnchanged) {
    const auto input = recommendationGroups(Json::array(
        {recommendationGroup("g1", Json::array({recommendationItem("stations", "ra.1")}))}));
    // With stations alone there is nothing to gather, so the result must equal the input, with
    // neither a play-all item nor an extra group.
    EXPECT_EQ(withPlayAll(input, kRecommendationTexts), input);
}

// A provider over a scripted answer; the bloc's states as they come.
struct RecommendationRig {
    // An absent answer plays a failed request. The field is read when the fetch runs, so setting
    // it before load() is enough.
    std::optional<Json> answer;
    int asked = 0;
    int reported = 0;
    std::shared_ptr<RecommendationBloc> bloc;
    std::vector<RecommendationState> states;
    QObject context;

    RecommendationRig() {
        RecommendationProviderDeps deps;
        // A lambda that is a coroutine reads its captures through the lambda object, so that
        // object has to live until the coroutine ends. It is moved into the provider, which the
        // bloc shares.
        deps.fetch = [this]() -> QCoro::Task<std::optional<Json>> {
            ++asked;
            co_return answer;
        };
        deps.storeFront = []() { return QStringLiteral("us"); };
        deps.texts = []() { return std::optional(kRecommendationTexts); };
        deps.reportNotFound = [this](const Json &) { ++reported; };
        bloc = std::make_shared<RecommendationBloc>(
            std::make_shared<RecommendationProvider>(std::move(deps)));
        // Listening starts before the first event, so the states of the first load are recorded
        // from its beginning.
        bloc->listen(&context,
                     [this](const RecommendationState &state) { states.push_back(state); });
    }

    // A failed assertion in here leaves load() and not the test that called it; the test goes on
    // to its own checks.
    void load() {
        bloc->emplace<LoadRecommendationEvent>();
        ASSERT_TRUE(test::pumpUntil([this]() { return !bloc->state().isLoading(); }));
    }
};

// The list is empty, as in the not-found cases below; what sets this answer apart is the value of
// the account marker.
const Json kRecommendationOnboarding{{"data", Json::array()},
                                     {"meta", {{"account", "OnboardingRequired"}}}};

TEST(RecommendationBloc, OnboardingWithoutDataEndsInAnEmptyMarkedListNotPlaceholders) {
    RecommendationRig rig;
    rig.answer = kRecommendationOnboarding;
    rig.load();
    const RecommendationState &state = rig.bloc->state();
    EXPECT_FALSE(state.error());
    ASSERT_TRUE(state.data().has_value());
    // An empty list with the mark set is a proper result, so there is data, no error and no
    // report.
    EXPECT_TRUE(state.data()->recommendations.empty());
    EXPECT_TRUE(state.data()->onboardingRequired);
    EXPECT_EQ(rig.reported, 0);
}

TEST(RecommendationBloc, OnboardingKeepsTheGroupsShownAndMarksThem) {
    RecommendationRig rig;
    rig.answer = Json{{"data", Json::array({recommendationGroup(
                                   "g1", Json::array({recommendationItem("stations", "ra.1")}))})}};
    rig.load();
    // This answer carries no groups, so the one group still counted below must come from the first
    // load.
    rig.answer = kRecommendationOnboarding;
    rig.load();
    ASSERT_TRUE(rig.bloc->state().data().has_value());
    EXPECT_EQ(rig.bloc->state().data()->recommendations.size(), 1u);
    EXPECT_TRUE(rig.bloc->state().data()->onboardingRequired);
    // A later answer with groups clears the mark.
    rig.answer = Json{{"data", Json::array({recommendationGroup(
                                   "g2", Json::array({recommendationItem("stations", "ra.2")}))})}};
    rig.load();
    EXPECT_FALSE(rig.bloc->state().data()->onboardingRequired);
    EXPECT_EQ(rig.bloc->state().data()->recommendations.front().id, QStringLiteral("g2"));
}

// The name becomes part of the test's name, where the test library accepts letters, digits and
// underscores.
struct NotFoundCase {
    const char *name;
    std::optional<Json> answer;
};

class RecommendationNotFound : public ::testing::TestWithParam<NotFoundCase> {};

TEST_P(RecommendationNotFound, EndsInTheErrorStateAndIsReported) {
    RecommendationRig rig;
    rig.answer = GetParam().answer;
    rig.load();
    EXPECT_TRUE(rig.bloc->state().error());
    EXPECT_FALSE(rig.bloc->state().data().has_value());
    EXPECT_EQ(rig.reported, 1);
    // The first recorded state is a loading one, so the error came out of a load and was not there
    // from the start.
    EXPECT_TRUE(rig.states.front().isLoading());
}

// Three answers with the same end: none at all, an empty list, and an empty list with a marker
// other than "OnboardingRequired". The last shows that the marker's value counts, not its
// presence.
INSTANTIATE_TEST_SUITE_P(
    Answers, RecommendationNotFound,
    ::testing::Values(NotFoundCase{"failed_request", std::nullopt},
                      NotFoundCase{"empty_groups", Json{{"data", Json::array()}}},
                      NotFoundCase{"other_account_marker",
                                   Json{{"data", Json::array()}, {"meta", {{"account", "X"}}}}}),
    [](const ::testing::TestParamInfo<NotFoundCase> &info) { return info.param.name; });

// ---- notifications ----

struct NotificationsRig {
    // Declared first and so destroyed last, because the bloc is given a pointer to it and the
    // fetch sleeps on it.
    utils::VirtualScheduler scheduler;
    std::optional<std::vector<api::models::PushUpdate>> answer;
    bool failing = false;
    qint64 answerMs = 300;
    std::vector<qint64> askedAt;
    std::shared_ptr<NotificationsBloc> bloc;

    NotificationsRig() {
        bloc = std::make_shared<NotificationsBloc>(
            [this]() -> QCoro::Task<std::optional<std::vector<api::models::PushUpdate>>> {
                // The time of asking is noted before the sleep, while failing and answer are read
                // after it. A test that changes them during a load changes the answer to that
                // load.
                askedAt.push_back(scheduler.nowMs());
                co_await scheduler.sleepAsync(answerMs);
                if (failing) {
                    throw utils::UnknownException(QStringLiteral("Network error."), QString());
                }
                // An empty vector and no vector are different answers, and the first test below
                // keeps them apart.
                co_return answer;
            },
            &scheduler);
    }

    void settle() {
        // Each check moves the clock by 1 ms until the state is no longer loading, so a slow
        // answer needs no waiting in real time, and the clock stops close to the moment the load
        // ends.
        ASSERT_TRUE(test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                return !bloc->state().isLoading();
            },
            scheduler));
    }
};

TEST(NotificationsBloc, EmptyListIsAListNotAbsentAndNoListIsAbsent) {
    NotificationsRig rig;
    rig.answer = std::vector<api::models::PushUpdate>{};
    rig.bloc->emplace<LoadNotificationsEvent>();
    rig.settle();
    ASSERT_TRUE(rig.bloc->state().data().has_value());
    // The pointer tells the two cases apart: an empty list has a list behind it, while an absent
    // answer gives data whose list is null.
    ASSERT_NE(rig.bloc->state().data()->list, nullptr);
    EXPECT_TRUE(rig.bloc->state().data()->list->empty());
    rig.answer.reset();
    // Past the second in which a further load would be dropped.
    rig.scheduler.advance(1000);
    rig.bloc->emplace<LoadNotificationsEvent>();
    rig.settle();
    ASSERT_TRUE(rig.bloc->state().data().has_value());
    EXPECT_EQ(rig.bloc->state().data()->list, nullptr);
}

// A refresh a second or more after the last one reads the list again: one
// that comes during a load waits for it and then asks the backend itself.
TEST(NotificationsBloc, EveryLoadPastTheSecondAsksAgainOneAfterAnother) {
    NotificationsRig rig;
    rig.answer = std::vector<api::models::PushUpdate>{};
    rig.answerMs = 1500;
    const qint64 start = rig.scheduler.nowMs();
    rig.bloc->emplace<LoadNotificationsEvent>();
    // The first answer is due at 1500 ms, so the load sent at 1200 arrives in the middle of it. It
    // asks at 1500, when the first has finished, and not at 1200.
    rig.scheduler.advance(1200);
    rig.bloc->emplace<LoadNotificationsEvent>();
    rig.settle();
    ASSERT_EQ(rig.askedAt.size(), 2u);
    EXPECT_EQ(rig.askedAt[0] - start, 0);
    EXPECT_EQ(rig.askedAt[1] - start, 1500);
}

// No load is dropped, however close it follows another: each waits for the
// one before it (100 ms an answer), then asks.
struct LoadTurnCase {
    // Times are in milliseconds from the start of the test: when the loads are sent, and when the
    // backend is expected to be asked.
    const char *name;
    std::vector<qint64> loadsAtMs;
    std::vector<qint64> askedAtMs;
};

class NotificationsLoadTurns : public ::testing::TestWithParam<LoadTurnCase> {};

TEST_P(NotificationsLoadTurns, EveryLoadAsksInTurn) {
    NotificationsRig rig;
    rig.answer = std::vector<api::models::PushUpdate>{};
    rig.answerMs = 100;
    const qint64 start = rig.scheduler.nowMs();
    for (const qint64 at : GetParam().loadsAtMs) {
        // Moves by the difference to the target time, so the steps for 0, 10 and 500 are 0, 10 and
        // 490.
        rig.scheduler.advance(start + at - rig.scheduler.nowMs());
        rig.bloc->emplace<LoadNotificationsEvent>();
    }
    rig.settle();
    // settle() stops at the first state that is not loading. The further three seconds let a
    // request that is still waiting, or one too many, show up in askedAt.
    rig.scheduler.advance(3000);
    std::vector<qint64> asked;
    for (const qint64 at : rig.askedAt) {
        asked.push_back(at - start);
    }
    EXPECT_EQ(asked, GetParam().askedAtMs);
}

// In the burst, the load at 0 is answered at 100, so the one sent at 10 asks at 100 and is
// answered at 200; the one at 500 finds nothing running and asks at once. In the other cases the
// loads are more than 100 ms apart, so they ask when they are sent.
INSTANTIATE_TEST_SUITE_P(
    Notifications, NotificationsLoadTurns,
    ::testing::Values(LoadTurnCase{"reload_just_after_opening", {0, 300}, {0, 300}},
                      LoadTurnCase{"burst_of_three", {0, 10, 500}, {0, 100, 500}},
                      LoadTurnCase{"one_just_inside_a_second", {0, 999}, {0, 999}},
                      LoadTurnCase{"held_key", {0, 400, 800, 1200}, {0, 400, 800, 1200}}),
    [](const ::testing::TestParamInfo<LoadTurnCase> &info) { return info.param.name; });

TEST(NotificationsBloc, FailureKeepsTheShownListAndSetsTheError) {
    NotificationsRig rig;
    api::models::PushUpdate record;
    record.id = QStringLiteral("push-1");
    rig.answer = std::vector<api::models::PushUpdate>{record};
    rig.bloc->emplace<LoadNotificationsEvent>();
    rig.settle();
    // The second load throws instead of answering. The error is set, but the one record from the
    // first load must still be there.
    rig.failing = true;
    rig.scheduler.advance(1000);
    rig.bloc->emplace<LoadNotificationsEvent>();
    rig.settle();
    EXPECT_TRUE(rig.bloc->state().error());
    ASSERT_TRUE(rig.bloc->state().data().has_value());
    EXPECT_EQ(rig.bloc->state().data()->list->size(), 1u);
}

// ---- feed ----

Json feedAlbum(const std::string &id, const std::string &name, const std::string &date) {
    // Makes a complete album record; the date decides its place in the feed and the name is what
    // albums are matched by.
    return {{"id", id},
            {"type", "albums"},
            {"attributes",
             {{"name", name},
              {"artistName", "Mira"},
              {"releaseDate", date},
              {"genreNames", Json::array({"Pop"})}}}};
}

// Two storefronts' catalogues; records what is asked.
struct FeedRig {
    // Catalogues are keyed by storefront. own and browsing start out equal, so a test has to
    // change browsing to get a feed from two storefronts.
    std::map<QString, std::vector<Json>> albums;
    QString own = QStringLiteral("us");
    QString browsing = QStringLiteral("us");
    QStringList artistCalls;
    QStringList albumCalls;
    QStringList liked{QStringLiteral("900")};

    // The callbacks keep a pointer to the rig, so a provider made here reads its present fields
    // and still adds to its call lists after this returns.
    FeedProvider provider() {
        FeedProviderDeps deps;
        deps.likedArtistIds = [this]() { return liked; };
        deps.artists = [this](QStringList ids, QString store,
                              bool useCache) -> QCoro::Task<std::vector<apple::Artist>> {
            // Logs the storefront and whether the cache was allowed, as in "us+cache". The ids are
            // left out, so the entries count requests per storefront.
            artistCalls.push_back(store + (useCache ? "+cache" : ""));
            Json data = Json::array();
            for (const Json &album : albums[store]) {
                data.push_back(
                    {{"id", album["id"]}, {"type", "albums"}, {"attributes", album["attributes"]}});
            }
            apple::ReadContext context;
            context.currentStoreFront = store;
            // Answers with a single artist, named by the first id, who has the storefront's whole
            // catalogue. The ids must not be empty.
            co_return std::vector<apple::Artist>{
                apple::Artist::fromMap(Json{{"id", ids.front().toStdString()},
                                            {"type", "artists"},
                                            {"relationships", {{"albums", {{"data", data}}}}}},
                                       context)};
        };
        deps.albums = [this](QStringList ids, QString store,
                             bool useCache) -> QCoro::Task<std::vector<apple::Album>> {
            // A call without ids is answered with an empty list but not logged, so albumCalls
            // holds the requests that name albums.
            if (!ids.isEmpty()) {
                albumCalls.push_back(store + ":" + ids.join(",") + (useCache ? "+cache" : ""));
            }
            std::vector<apple::Album> found;
            apple::ReadContext context;
            context.currentStoreFront = store;
            // Albums come back in catalogue order, not in the order of the ids, and an unknown id
            // is skipped, so the order of the feed has to come from the provider.
            for (const Json &album : albums[store]) {
                if (ids.contains(QString::fromStdString(album["id"].get<std::string>()))) {
                    found.push_back(*apple::Album::fromMap(album, context));
                }
            }
            co_return found;
        };
        deps.storeFront = [this]() { return own; };
        deps.selectedStoreFront = [this]() { return browsing; };
        // A fixed clock, so that which albums count as announced does not depend on the day the
        // tests run.
        deps.now = []() { return QDateTime(QDate(2026, 12, 17), QTime(1, 0)); };
        return FeedProvider(std::move(deps));
    }

    // Makes a new provider for the load and runs the task to its end. Names are enough to check,
    // since they carry the storefront marks as well.
    QStringList load() {
        FeedProvider feed = provider();
        QStringList names;
        for (const apple::Album &album : test::runTask(feed.loadAlbumsAsync(true))) {
            names.push_back(*album.attributes->name);
        }
        return names;
    }
};

TEST(FeedProvider, MergesTwoStorefrontsAndMarksWhatOnlyOneOffers) {
    FeedRig rig;
    rig.browsing = QStringLiteral("de");
    rig.albums[QStringLiteral("us")] = {feedAlbum("1", "Both", "2026-10-01"),
                                        feedAlbum("2", "Only Us", "2026-09-01")};
    rig.albums[QStringLiteral("de")] = {feedAlbum("11", "Both", "2026-10-01"),
                                        feedAlbum("12", "Nur De", "2026-08-01")};
    // "Both" has the ids 1 and 11 in the two catalogues but the same name, so it appears once and
    // without a mark. The other two get the mark of the storefront that has them, and the newest
    // release comes first across both.
    EXPECT_EQ(rig.load(), (QStringList{"Both", "[US] Only Us", "[DE] Nur De"}));
    EXPECT_EQ(rig.artistCalls, (QStringList{"us+cache", "de+cache"}));
}

TEST(FeedProvider, SameStorefrontNoMarksOneArtistRequestNewestFirstOnceEach) {
    FeedRig rig;
    rig.albums[QStringLiteral("us")] = {
        feedAlbum("1", "Reissue", "2020-01-01"), feedAlbum("2", "Middle", "2024-01-01"),
        feedAlbum("3", "Reissue", "2025-01-01"), feedAlbum("4", "Announced", "2027-03-05")};
    // Of the two albums named "Reissue" the newer one stays: it stands ahead of "Middle", where
    // the older one would have come last.
    EXPECT_EQ(rig.load(), (QStringList{"Announced", "Reissue", "Middle"}));
    EXPECT_EQ(rig.artistCalls, QStringList{"us+cache"});
    // The announced album is fetched without the cache, the others with it.
    EXPECT_EQ(rig.albumCalls, (QStringList{"us:4", "us:1,2,3+cache"}));
}

TEST(FeedBloc, ASecondLoadOnALoadedBlocMakesNoRequest) {
    FeedRig rig;
    rig.albums[QStringLiteral("us")] = {feedAlbum("1", "One", "2026-01-01")};
    auto bloc = std::make_shared<FeedBloc>(std::make_shared<FeedProvider>(rig.provider()));
    bloc->emplace<LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil([&bloc]() { return !bloc->state().isLoading(); }));
    ASSERT_EQ(bloc->state().data()->albums.size(), 1u);
    // The state is no longer loading at this point, so waiting for that again would succeed at
    // once. The version goes up with a new state and shows that the second event was handled.
    const int version = bloc->state().version();
    bloc->emplace<LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil([&bloc, version]() { return bloc->state().version() > version; }));
    EXPECT_EQ(rig.artistCalls.size(), 1);
    EXPECT_FALSE(bloc->state().isLoading());
}

// No load is dropped: one just after opening (here 300 ms later) and each
// of a held refresh key reach the bloc; a feed already loaded only ends the
// loading mark.
TEST(FeedBloc, EveryLoadIsHandledAlsoJustAfterTheLast) {
    // Handed to the bloc and also used to stamp the states, so both go by the same clock.
    utils::VirtualScheduler scheduler;
    FeedRig rig;
    rig.albums[QStringLiteral("us")] = {feedAlbum("1", "One", "2026-01-01")};
    auto bloc =
        std::make_shared<FeedBloc>(std::make_shared<FeedProvider>(rig.provider()), &scheduler);
    std::vector<qint64> statesAt;
    QObject context;
    bloc->listen(&context, [&statesAt, &scheduler](const FeedState &) {
        statesAt.push_back(scheduler.nowMs());
    });
    const qint64 start = scheduler.nowMs();
    bloc->emplace<LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil([&bloc]() { return !bloc->state().isLoading(); }));
    // Marks where the states of the first load end; what follows belongs to the three later loads.
    const std::size_t afterFirst = statesAt.size();
    for (const qint64 at : {300, 301, 999}) {
        scheduler.advance(start + at - scheduler.nowMs());
        bloc->emplace<LoadFeedEvent>();
    }
    // One new state is expected for each of the three loads, so the wait is for three more than
    // before.
    ASSERT_TRUE(test::pumpUntil(
        [&statesAt, afterFirst]() { return statesAt.size() >= afterFirst + 3; }, scheduler));
    // A little more time, so that a late extra state would make the comparison fail.
    scheduler.advance(10);
    EXPECT_EQ(std::vector<qint64>(statesAt.begin() + static_cast<std::ptrdiff_t>(afterFirst),
                                  statesAt.end()),
              (std::vector<qint64>{start + 300, start + 301, start + 999}));
    // The three later loads gave states but no request: the one artist request is from the first
    // load.
    EXPECT_EQ(rig.artistCalls.size(), 1);
}

// A feed shown before the user liked an artist, refreshed (or come back
// to) after it: it loads again; with the same artists it only redraws.
TEST(FeedBloc, ALoadedFeedLoadsAgainOnlyWhenTheLikedArtistsChanged) {
    FeedRig rig;
    // The first load runs with no liked artists, which gives a loaded but empty feed.
    rig.liked.clear();
    rig.albums[QStringLiteral("us")] = {feedAlbum("1", "One", "2026-01-01")};
    auto bloc = std::make_shared<FeedBloc>(std::make_shared<FeedProvider>(rig.provider()));
    bloc->emplace<LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil([&bloc]() { return !bloc->state().isLoading(); }));
    ASSERT_TRUE(bloc->state().data().has_value());
    EXPECT_TRUE(bloc->state().data()->albums.empty());
    rig.liked = {QStringLiteral("900")};
    int version = bloc->state().version();
    bloc->emplace<LoadFeedEvent>();
    // A higher version alone could belong to a loading state, so the wait also asks for loading to
    // be over.
    ASSERT_TRUE(test::pumpUntil([&bloc, version]() {
        return bloc->state().version() > version && !bloc->state().isLoading();
    }));
    ASSERT_EQ(bloc->state().data()->albums.size(), 1u);
    // One request in all, and it belongs to this second load, because the first had no artists to
    // ask about.
    EXPECT_EQ(rig.artistCalls.size(), 1);
    // The liked artists stay the same this time: the version must rise again, while the request
    // count stays at 1.
    version = bloc->state().version();
    bloc->emplace<LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil([&bloc, version]() { return bloc->state().version() > version; }));
    EXPECT_EQ(rig.artistCalls.size(), 1);
}

TEST(FeedProvider, NoLikedArtistsGivesAnEmptyFeedWithoutRequests) {
    FeedRig rig;
    // The callbacks that fetch artists and albums are left unset, so the load has to finish
    // without needing either.
    FeedProviderDeps deps;
    deps.likedArtistIds = []() { return QStringList(); };
    deps.storeFront = []() { return QStringLiteral("us"); };
    FeedProvider provider(std::move(deps));
    EXPECT_TRUE(test::runTask(provider.loadAlbumsAsync(true)).empty());
}

} // namespace
} // namespace lirva::app::discovery
