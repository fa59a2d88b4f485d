/*
 * Checks how artist ratings are recorded, synced and read back, by comparing what a scripted
 * backend received with what the provider and repository hold afterwards. A test stores a document
 * or makes local changes, fixes the backend's replies, runs a sync and then reads backend.sent,
 * which has one entry per pass. Ratings set through the repository are only recorded until a sync
 * is asked for, while those set through the provider start one by themselves, so the choice of
 * setter decides which requests appear. The last tests parse answers and build the request body
 * with no database or backend.
 */
#include "tests/app/catalogue/artist_provider_test_support.h"

namespace lirva::app::catalogue {
namespace {

using Json = nlohmann::ordered_json;

// The rating sync against a scripted backend, over real "artistRating" and
// "artist" database files.
class ArtistProviderRatingsTest : public ArtistProviderFixture {
protected:
    // The connection is made before the test body runs, so no announcement is missed. It is tied
    // to context, a member of this class, and so ends while the inherited store still exists.
    ArtistProviderRatingsTest() {
        QObject::connect(&store, &ArtistStore::changes, &context,
                         [this](const QString &id) { announced.push_back(id); });
    }

    // A stored document of the device scope, as an earlier run left it.
    void storeDocument(int pending, int legacy, Json ratings = Json::array()) {
        // Goes straight into the database, past the repository, so the tests call it before their
        // first provider call. storeDocument(1200, 0) gives operations op-0 to op-1199 for the
        // artists p0 to p1199.
        Json pendingList = Json::array();
        for (int i = 0; i < pending; ++i) {
            pendingList.push_back({{"operationId", "op-" + std::to_string(i)},
                                   {"artistId", "p" + std::to_string(i)},
                                   {"action", "add"},
                                   {"rating", 1},
                                   {"storeFront", "us"}});
        }
        // Legacy entries have no operation id that an answer could acknowledge, and their rating
        // is -1 where the pending ones have 1.
        Json legacyList = Json::array();
        for (int i = 0; i < legacy; ++i) {
            legacyList.push_back(
                {{"id", "l" + std::to_string(i)}, {"rating", -1}, {"storeFront", "us"}});
        }
        const Json document = {
            {"ratings", ratings}, {"pending", pendingList}, {"legacy", legacyList}};
        test::runTask(
            ratingDb->putItemAsync(ArtistRepository::cacheKey(QStringLiteral("device")), document));
    }

    // Gives one count per pass in the order sent, with 0 for a pass that carried no changes, so a
    // single comparison checks both the number of passes and their sizes.
    std::vector<int> sentOperationCounts() const {
        std::vector<int> counts;
        for (const auto &pass : backend.sent) {
            counts.push_back(static_cast<int>(pass.operations.size()));
        }
        return counts;
    }

    std::vector<int> sentLegacyCounts() const {
        std::vector<int> counts;
        for (const auto &pass : backend.sent) {
            counts.push_back(static_cast<int>(pass.legacy.size()));
        }
        return counts;
    }

    // Starts `task` and leaves it running; `done` turns true at its end.
    struct Running {
        // The running task is given the addresses of these fields, so a Running must stay in place
        // until done is true. Its QEventLoop member already rules out copying and moving it.
        bool done = false;
        std::exception_ptr error;
        // An optional cannot hold void, so the capture of a void task takes an optional bool here.
        std::optional<bool> value;
        QEventLoop loop;
        // Declared last and therefore destroyed first, before the fields whose addresses it was
        // given.
        std::optional<QCoro::Task<void>> capture;
    };
    // Returns without waiting, so a test can act while the request is still open. An exception of
    // the task is meant for running.error, which the caller has to look at itself.
    void start(Running &running, QCoro::Task<void> task) {
        running.capture.emplace(test::detail::capture<void>(
            std::move(task), &running.value, &running.error, &running.done, &running.loop));
    }
    // A failed assertion leaves only this helper and not the calling test, so callers assert the
    // sizes again before they index into backend.sent.
    void waitFor(const std::function<bool()> &condition) {
        ASSERT_TRUE(test::pumpUntil(
            [this, &condition]() {
                // Moves the test clock by one step per poll, so work that waits on the scheduler
                // gets on as well as work that waits on the event loop.
                scheduler.advance(1);
                return condition();
            },
            scheduler));
    }

    QObject context;
    // Ids in the order the store announced them, repeats included, so a test also sees an artist
    // announced twice.
    QStringList announced;
};

TEST_F(ArtistProviderRatingsTest, ABacklogGoesInPassesOfFiveHundredChanges) {
    // The stored document has pending changes but no ratings, so the 1200 ratings found at the end
    // come from the changes alone.
    storeDocument(1200, 0);
    drive(provider->updateArtistsAsync());
    // 1200 changes at 500 a pass make two full passes and a rest of 200. The first covers op-0 to
    // op-499, hence op-500 at the head of the second.
    EXPECT_EQ(sentOperationCounts(), (std::vector<int>{500, 500, 200}));
    // Oldest first, and each pass goes on where the last stopped.
    EXPECT_EQ(backend.sent[1].operations.front().operationId, QStringLiteral("op-500"));
    EXPECT_FALSE(provider->hasPendingRatingChanges());
    EXPECT_EQ(provider->getRatingAll(1).size(), 1200U);
}

TEST_F(ArtistProviderRatingsTest, LegacyRatingsGoInPassesOfFiveThousandAndLeaveOnceSent) {
    storeDocument(0, 12000);
    // The backend takes in nothing of them: they still leave after their pass.
    backend.answers = {ArtistRatingSyncResponse{}, ArtistRatingSyncResponse{},
                       ArtistRatingSyncResponse{}};
    drive(provider->updateArtistsAsync());
    EXPECT_EQ(sentLegacyCounts(), (std::vector<int>{5000, 5000, 2000}));
    // Ids count from l0, so l11999 is the last of 12000. Finding it at the end of the third pass
    // shows that the stored order was kept.
    EXPECT_EQ(backend.sent[2].legacy.back().id, QStringLiteral("l11999"));
    EXPECT_FALSE(provider->hasPendingRatingChanges());
    // Loading again after a restart shows that the legacy list was emptied in the database too,
    // not only in memory.
    restart();
    drive(repository->load());
    EXPECT_TRUE(repository->legacyRatings().empty());
}

TEST_F(ArtistProviderRatingsTest, UnacknowledgedChangesStayPendingOverTheSnapshot) {
    // The repository records these without a request, so all three wait for the sync below. Both
    // changes of "a" are kept rather than folded into one.
    drive(repository->setRatingAsync(QStringLiteral("a"), 1));
    drive(repository->setRatingAsync(QStringLiteral("b"), -1));
    drive(repository->setRatingAsync(QStringLiteral("a"), 0));
    ArtistRatingSyncResponse answer;
    // The answer acknowledges no operation, and its rating for "a" contradicts the later local
    // change.
    answer.ratings = {apple::ArtistRating{QStringLiteral("a"), 1, QStringLiteral("us")},
                      apple::ArtistRating{QStringLiteral("c"), 1, QStringLiteral("us")}};
    backend.answers = {answer};
    drive(provider->updateArtistsAsync());
    // One pass only: with nothing acknowledged, another pass would send the same three changes
    // again, so the loop has to stop here.
    ASSERT_EQ(backend.sent.size(), 1U);
    EXPECT_EQ(repository->pendingChanges().size(), 3U);
    // Pending changes are laid over the snapshot. The answer says 1 for "a", but the pending 1 and
    // then 0 leave it at 0; "b" comes from its pending change and "c" from the snapshot alone.
    EXPECT_EQ(provider->getRating(QStringLiteral("a")), 0);
    EXPECT_EQ(provider->getRating(QStringLiteral("b")), -1);
    EXPECT_EQ(provider->getRating(QStringLiteral("c")), 1);
    // Sent again, in the same order, in the next sync.
    drive(provider->updateArtistsAsync());
    ASSERT_EQ(backend.sent.size(), 2U);
    EXPECT_EQ(backend.sent[1].operations, backend.sent[0].operations);
}

TEST_F(ArtistProviderRatingsTest, NothingPendingTakesTheSnapshotAndAnnouncesEachChangeOnce) {
    // One stored rating for each outcome: "keep" matches the snapshot, "gone" is absent from it
    // and "flip" has the opposite value there.
    storeDocument(0, 0,
                  Json::array({{{"id", "keep"}, {"rating", 1}},
                               {{"id", "gone"}, {"rating", -1}},
                               {{"id", "flip"}, {"rating", 1}}}));
    backend.snapshot = {
        {QStringLiteral("keep"), 1}, {QStringLiteral("flip"), -1}, {QStringLiteral("new"), 1}};
    drive(provider->updateArtistsAsync());
    // A request goes out even with nothing to send, since its answer is what brings the snapshot.
    ASSERT_EQ(backend.sent.size(), 1U);
    EXPECT_TRUE(backend.sent[0].operations.empty());
    EXPECT_TRUE(backend.sent[0].legacy.empty());
    // "keep" is not announced because its rating stays 1. The stored artists that changed come
    // first, then the one only the snapshot has.
    EXPECT_EQ(announced, (QStringList{"gone", "flip", "new"}));
    EXPECT_EQ(provider->getRating(QStringLiteral("gone")), 0);
    EXPECT_EQ(provider->getRating(QStringLiteral("flip")), -1);
}

TEST_F(ArtistProviderRatingsTest, AnArtistRatedDuringTheRequestStaysPendingAndShows) {
    drive(repository->setRatingAsync(QStringLiteral("a"), 1));
    // The gate holds back the backend's answer, which keeps the request open until the test
    // completes it.
    backend.gate = std::make_shared<utils::SharedCompletion<bool>>();
    Running sync;
    start(sync, provider->updateArtistsAsync());
    // The request must have left before "b" is rated; otherwise "b" could travel in the first pass
    // and the test would show nothing.
    waitFor([this]() { return backend.sent.size() == 1U; });
    drive(repository->setRatingAsync(QStringLiteral("b"), -1));
    backend.gate->complete(true);
    waitFor([&sync]() { return sync.done; });
    // The second pass carried the change made meanwhile.
    ASSERT_EQ(backend.sent.size(), 2U);
    EXPECT_EQ(backend.sent[0].operations.size(), 1U);
    ASSERT_EQ(backend.sent[1].operations.size(), 1U);
    EXPECT_EQ(backend.sent[1].operations[0].artistId, QStringLiteral("b"));
    // The first answer settles "a" without touching "b", and the second pass then settles "b", so
    // both ratings show and nothing is pending.
    EXPECT_EQ(provider->getRating(QStringLiteral("a")), 1);
    EXPECT_EQ(provider->getRating(QStringLiteral("b")), -1);
    EXPECT_FALSE(provider->hasPendingRatingChanges());
}

TEST_F(ArtistProviderRatingsTest, SigningInDuringTheRequestDropsTheAnswer) {
    drive(repository->setRatingAsync(QStringLiteral("a"), 1));
    backend.gate = std::make_shared<utils::SharedCompletion<bool>>();
    Running sync;
    start(sync, provider->updateArtistsAsync());
    waitFor([this]() { return backend.sent.size() == 1U; });
    // The user changes while the request for the device scope is open, so its answer no longer
    // fits the scope in use when it arrives.
    userId = QStringLiteral("user-7");
    backend.gate->complete(true);
    waitFor([&sync]() { return sync.done; });
    // The next pass synced the user's store, into which the device's
    // change was merged.
    ASSERT_EQ(backend.sent.size(), 2U);
    EXPECT_EQ(repository->scope(), QStringLiteral("user-7"));
    // The operations are equal, ids included: the merge carries the change over as it was instead
    // of creating a new one.
    EXPECT_EQ(backend.sent[1].operations, backend.sent[0].operations);
    EXPECT_FALSE(provider->hasPendingRatingChanges());
}

TEST_F(ArtistProviderRatingsTest, AFailedSyncKeepsEveryChangeAcrossARestartInOrder) {
    backend.fail = true;
    // Deliberately not alphabetical, so storage or sending that sorted by artist id would fail the
    // comparison at the end.
    const char *order[] = {"c", "a", "b"};
    for (const char *id : order) {
        drive(provider->setRatingAsync(QString::fromLatin1(id), 1));
    }
    // The provider's setter starts syncs of its own. They have to end before the restart, or they
    // would mix with the run that follows.
    settle();
    EXPECT_TRUE(provider->hasPendingRatingChanges());
    EXPECT_EQ(repository->pendingChanges().size(), 3U);

    restart();
    backend.fail = false;
    // Drops whatever the failing phase logged, so that sent[0] is the first request after the
    // restart.
    backend.sent.clear();
    drive(provider->updateArtistsAsync());
    ASSERT_EQ(backend.sent.size(), 1U);
    QStringList sentIds;
    for (const auto &change : backend.sent[0].operations) {
        sentIds.push_back(change.artistId);
    }
    EXPECT_EQ(sentIds, (QStringList{"c", "a", "b"}));
    EXPECT_FALSE(provider->hasPendingRatingChanges());
    EXPECT_EQ(provider->getRatingAll(1).size(), 3U);
}

TEST_F(ArtistProviderRatingsTest, ARejectedAnswerChangesNothing) {
    // A snapshot with a rating of 0 is refused by the parse; the backend
    // then gives no answer.
    EXPECT_THROW(
        (void)ArtistRatingSyncResponse::fromJson(Json{{"ratings", {{{"id", "a"}, {"rating", 0}}}},
                                                      {"acknowledgedOperationIds", Json::array()}},
                                                 QStringLiteral("us")),
        apple::ArtistRatingFormatError);
    drive(repository->setRatingAsync(QStringLiteral("a"), 1));
    // An empty optional stands for a request without a usable answer, unlike the empty response
    // above, which is an answer that acknowledges nothing.
    backend.answers = {std::nullopt};
    drive(provider->updateArtistsAsync());
    // No second pass follows. The change stays pending for a later sync, and the rating of 1 still
    // shows because it was applied locally.
    EXPECT_EQ(backend.sent.size(), 1U);
    EXPECT_EQ(repository->pendingChanges().size(), 1U);
    EXPECT_EQ(provider->getRating(QStringLiteral("a")), 1);
}

TEST_F(ArtistProviderRatingsTest, TwoCallersShareOneLoop) {
    backend.gate = std::make_shared<utils::SharedCompletion<bool>>();
    Running first;
    Running second;
    start(first, provider->updateArtistsAsync());
    waitFor([this]() { return backend.sent.size() == 1U; });
    start(second, provider->updateArtistsAsync());
    // The second caller joins the loop that is already running, and so cannot finish while the
    // gate holds the first pass.
    EXPECT_FALSE(second.done);
    backend.gate->complete(true);
    waitFor([&]() { return first.done && second.done; });
    settle();
    // The second request was served by one more pass.
    EXPECT_EQ(backend.sent.size(), 2U);
    // Two passes in total, but one after the other: two loops side by side would have had two
    // requests open at once.
    EXPECT_EQ(backend.maxConcurrent, 1);
}

TEST_F(ArtistProviderRatingsTest, ASecondTapOnTheSameChoiceClearsIt) {
    drive(provider->setRatingAsync(QStringLiteral("a"), 1));
    settle();
    // The first tap is synced by now. Failing the next sync keeps the removal pending, so it can
    // be inspected below.
    backend.fail = true;
    drive(provider->setRatingAsync(QStringLiteral("a"), 1));
    settle();
    EXPECT_EQ(provider->getRating(QStringLiteral("a")), 0);
    const std::vector<apple::ArtistRatingChange> pending = repository->pendingChanges();
    ASSERT_EQ(pending.size(), 1U);
    EXPECT_EQ(pending[0].action, QStringLiteral("remove"));
    // A removal names the rating taken away, here 1, and not the resulting 0.
    EXPECT_EQ(pending[0].rating, 1);
    EXPECT_EQ(announced, (QStringList{"a", "a"}));
}

// The changed list is compared with the announcements, so its order counts. The syncs field counts
// requests sent after the call under test begins.
struct ArtistProviderManyCase {
    const char *name;
    QStringList ids;
    int value;
    QStringList changed;
    int syncs;
};

class ArtistProviderManyTest
    : public ArtistProviderRatingsTest
    , public ::testing::WithParamInterface<ArtistProviderManyCase> {};

TEST_P(ArtistProviderManyTest, SetRatingsChangesEachDistinctIdOnceThenSyncsOnce) {
    const ArtistProviderManyCase &c = GetParam();
    // Set through the repository, which makes no announcement here: the "NotARating" case expects
    // an empty list even though this line has run.
    drive(repository->setRatingAsync(QStringLiteral("liked"), 1));
    backend.sent.clear();
    // Unlike a second tap through setRatingAsync, giving "liked" the value 1 again leaves it set.
    drive(provider->setRatingsAsync(c.ids, c.value));
    settle();
    EXPECT_EQ(announced, c.changed);
    EXPECT_EQ(static_cast<int>(backend.sent.size()), c.syncs);
}

// The value 2 is refused without a request. In the second case {"a", "liked", "a", "b"} shrinks to
// "a" and "b", as "liked" already has 1 and the second "a" is a repeat. Clearing skips "x", which
// had no rating.
INSTANTIATE_TEST_SUITE_P(
    Values, ArtistProviderManyTest,
    ::testing::Values(ArtistProviderManyCase{"NotARating", {"a", "b"}, 2, {}, 0},
                      ArtistProviderManyCase{
                          "DuplicatesAndAlreadySet", {"a", "liked", "a", "b"}, 1, {"a", "b"}, 1},
                      ArtistProviderManyCase{"Clear", {"liked", "x"}, 0, {"liked"}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// A null error means that the body must be accepted; otherwise it is the exact text of the
// exception.
struct ArtistProviderAnswerCase {
    const char *name;
    const char *body;
    const char *error;
};

class ArtistProviderAnswerTest : public ::testing::TestWithParam<ArtistProviderAnswerCase> {};

TEST_P(ArtistProviderAnswerTest, ABadAnswerIsRefusedWithItsReason) {
    const ArtistProviderAnswerCase &c = GetParam();
    const Json body = Json::parse(c.body);
    if (c.error == nullptr) {
        EXPECT_NO_THROW((void)ArtistRatingSyncResponse::fromJson(body, QStringLiteral("us")));
        return;
    }
    try {
        (void)ArtistRatingSyncResponse::fromJson(body, QStringLiteral("us"));
        // Reached only if the parse did not throw. An exception of another type is not caught
        // below and fails the test as well.
        ADD_FAILURE() << "accepted";
    } catch (const apple::ArtistRatingFormatError &error) {
        EXPECT_STREQ(error.what(), c.error);
    }
}

// Two texts tell the failures apart: a wrong shape of the answer or its lists gives the "response"
// text, while a rating entry with a bad id or value gives the "snapshot" text. Repeated
// acknowledged ids and unknown keys are accepted.
INSTANTIATE_TEST_SUITE_P(
    Answers, ArtistProviderAnswerTest,
    ::testing::Values(
        ArtistProviderAnswerCase{"Good",
                                 R"({"ratings":[{"id":"1","rating":-1}],
                                     "acknowledgedOperationIds":["x","x"],"other":1})",
                                 nullptr},
        ArtistProviderAnswerCase{"NotAMap", R"([])", "Invalid artist rating sync response"},
        ArtistProviderAnswerCase{"RatingsNotAList",
                                 R"({"ratings":{},"acknowledgedOperationIds":[]})",
                                 "Invalid artist rating sync response"},
        ArtistProviderAnswerCase{"IdNotAText", R"({"ratings":[],"acknowledgedOperationIds":[1]})",
                                 "Invalid artist rating sync response"},
        ArtistProviderAnswerCase{"RatingNotAMap",
                                 R"({"ratings":[3],"acknowledgedOperationIds":[]})",
                                 "Invalid artist rating sync response"},
        ArtistProviderAnswerCase{"RatingZero",
                                 R"({"ratings":[{"id":"1","rating":0}],
                                     "acknowledgedOperationIds":[]})",
                                 "Invalid artist rating snapshot"},
        ArtistProviderAnswerCase{"IdNull",
                                 R"({"ratings":[{"id":null,"rating":1}],
                                     "acknowledgedOperationIds":[]})",
                                 "Invalid artist rating snapshot"},
        ArtistProviderAnswerCase{"IdTextNull",
                                 R"({"ratings":[{"id":"null","rating":1}],
                                     "acknowledgedOperationIds":[]})",
                                 "Invalid artist rating snapshot"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ArtistProviderSyncBodyTest, TheBodyCarriesChangesAndLegacyRatingsInOrder) {
    apple::ArtistRatingChange change{QStringLiteral("op"), QStringLiteral("a"),
                                     QStringLiteral("add"), 1, QStringLiteral("de")};
    // Has no storefront of its own, so the body fills in the "us" passed to the call, while the
    // change above keeps its "de".
    apple::ArtistRating legacy{QStringLiteral("b"), -1, std::nullopt};
    // Compared as text, so the order of the keys is checked along with their values.
    EXPECT_EQ(artistRatingSyncBody({change}, {legacy}, QStringLiteral("us")).dump(),
              R"({"operations":[{"operationId":"op","artistId":"a","action":"add","rating":1,)"
              R"("storeFront":"de"}],"legacyRatings":[{"id":"b","rating":-1,"storeFront":"us"}]})");
}

} // namespace
} // namespace lirva::app::catalogue
