/*
 * Checks how a rating and a list of ISRCs become rows of the queue in the cache database. The
 * tests queue through the fixture's add() and read the rows back as JSON, so they judge what was
 * stored. A table of cases covers repeats, blanks, overlaps and later ratings, while single tests
 * cover the exact row, the loading state and the pause after the commit. The pause test drives the
 * coroutine by hand, because it has to look at the database between the commit and the return.
 */
#include "tests/app/services/cache_base/task_test_fixture.h"

namespace lirva::app::services::cache_base {
namespace {

using namespace testing;

class TaskSaverTest : public TaskQueueFixture {};

TEST_F(TaskSaverTest, RowHasTheSpecifiedShapeAndKey) {
    // Small letters and surrounding blanks go in on purpose: both the key and the stored list must
    // hold the cleaned form, USABC1234567.
    add(RatingType::like, {QStringLiteral(" usabc1234567 "), QStringLiteral("GBXYZ7654321")});
    const auto queued = rows();
    // ASSERT and not EXPECT, because the next line dereferences begin(), which must not happen on
    // an empty map.
    ASSERT_EQ(queued.size(), 1u);
    const auto &[key, row] = *queued.begin();
    // The 2 is the length of the list and the ISRC is its first. These alone cannot tell two lists
    // apart, so the part between this prefix and the rating suffix must; the collision case below
    // depends on it.
    EXPECT_TRUE(key.startsWith(QStringLiteral("sync_rating_songs_2_USABC1234567_")));
    EXPECT_TRUE(key.endsWith(QStringLiteral("_RatingType.like")));
    // The dumped texts are compared and Json keeps insertion order, so the order of the members is
    // checked along with their values.
    EXPECT_EQ(
        row.dump(),
        Json({{"key", key.toStdString()},
              {"taskType", 1},
              {"rating_song", {{"songsIsrcs", {"USABC1234567", "GBXYZ7654321"}}, {"rating", 1}}}})
            .dump());
    const auto stored = test::runTask(m_tasks.getStringItemAsync(key));
    ASSERT_TRUE(stored.has_value()); // written with the database's default expiry
}

struct QueueCase {
    const char *name;
    std::vector<std::pair<RatingType, QStringList>> adds;
    std::size_t expectedRows;
    std::map<QString, int> expectedRatings;
};

class TaskSaverQueueTest
    : public TaskQueueFixture
    , public ::testing::WithParamInterface<QueueCase> {};

TEST_P(TaskSaverQueueTest, QueuesAsExpected) {
    for (const auto &[rating, isrcs] : GetParam().adds) {
        add(rating, isrcs);
    }
    EXPECT_EQ(rows().size(), GetParam().expectedRows);
    EXPECT_EQ(queuedRatings(), GetParam().expectedRatings);
    // What the lists read of the queue says the same.
    std::map<QString, int> read;
    // Copying into a map makes the comparison independent of the order in which the saver returns
    // its entries.
    for (const auto &[isrc, value] : test::runTask(m_saver.queuedRatings())) {
        read[isrc] = value;
    }
    EXPECT_EQ(read, GetParam().expectedRatings);
}

const QString kIsrcA = QStringLiteral("AAAAA0000001");
const QString kIsrcB = QStringLiteral("BBBBB0000002");
const QString kIsrcC = QStringLiteral("CCCCC0000003");

// In laterRatingSupersedesEarlier the fixture merges rows in key order, and the dislike key, with
// length 1, sorts before the like key, with length 2. Had the like row kept kIsrcA, its 1 would
// overwrite the -1, so the older row must give the song up.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskSaverQueueTest,
    ::testing::Values(
        QueueCase{"sameRatingSameListTwice",
                  {{RatingType::like, {kIsrcA, kIsrcB}}, {RatingType::like, {kIsrcA, kIsrcB}}},
                  1,
                  {{kIsrcA, 1}, {kIsrcB, 1}}},
        QueueCase{"sameSongsOtherOrder",
                  {{RatingType::like, {kIsrcA, kIsrcB}}, {RatingType::like, {kIsrcB, kIsrcA}}},
                  2,
                  {{kIsrcA, 1}, {kIsrcB, 1}}},
        QueueCase{
            "blanksAndSmallLettersAreTheSameIsrc",
            {{RatingType::like, {kIsrcA}}, {RatingType::like, {QStringLiteral("  aaaaa0000001 ")}}},
            1,
            {{kIsrcA, 1}}},
        QueueCase{"duplicatesAndEmptiesDropped",
                  {{RatingType::dislike, {kIsrcA, QStringLiteral(" "), kIsrcA.toLower(), kIsrcB}}},
                  1,
                  {{kIsrcA, -1}, {kIsrcB, -1}}},
        QueueCase{"emptyListQueuesNothing",
                  {{RatingType::like, {}}, {RatingType::like, {QStringLiteral("  ")}}},
                  0,
                  {}},
        // Same length, same first ISRC, different songs: two rows, none lost.
        QueueCase{"listsSharingLengthAndFirstIsrcDoNotCollide",
                  {{RatingType::like, {kIsrcA, kIsrcB}}, {RatingType::like, {kIsrcA, kIsrcC}}},
                  2,
                  {{kIsrcA, 1}, {kIsrcB, 1}, {kIsrcC, 1}}},
        // The rating given last wins for every song it names.
        QueueCase{"laterRatingSupersedesEarlier",
                  {{RatingType::like, {kIsrcA, kIsrcB}}, {RatingType::dislike, {kIsrcA}}},
                  2,
                  {{kIsrcA, -1}, {kIsrcB, 1}}},
        QueueCase{"likeThenUnratedThenLike",
                  {{RatingType::like, {kIsrcA}},
                   {RatingType::unrated, {kIsrcA}},
                   {RatingType::like, {kIsrcA}}},
                  1,
                  {{kIsrcA, 1}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskSaverTest, LoadingStateLeavesTheRealRatingQueued) {
    add(RatingType::like, {kIsrcA});
    add(RatingType::loadingState, {kIsrcA});
    // Counts the rows rated 1 instead of all rows, so the test does not depend on whether the
    // loading state queues something itself.
    int likes = 0;
    for (const auto &[key, row] : rows()) {
        likes += row["rating_song"]["rating"].get<int>() == 1 ? 1 : 0;
    }
    EXPECT_EQ(likes, 1);
}

TEST_F(TaskSaverTest, ReturnsThirtyTwoMillisecondsAfterTheRowIsCommitted) {
    static_cast<void>(rows()); // the database opens before the clock is watched
    bool done = false;
    // The values come in as parameters, not captures: parameters are copied into the coroutine
    // frame and stay valid across its suspensions.
    auto addDislike = [](TaskSaver *saver, QString isrc, bool *finished) -> QCoro::Task<void> {
        auto add = saver->addRatingSongs(RatingType::dislike, QStringList{isrc});
        co_await std::move(add);
        *finished = true;
    };
    // A QCoro task starts running when called, so the write is already queued before rows() asks
    // for its own turn.
    auto adding = addDislike(&m_saver, kIsrcA, &done);
    // Queued behind the write on the same worker: the write has committed and
    // the pause has begun when this returns; no virtual time has passed.
    EXPECT_EQ(rows().size(), 1u);
    // kIsrcA second connection sees the row: it is on disk, not only in a cache.
    auto raw = cache::SqliteConnection::open(m_tasks.database().filePath());
    EXPECT_EQ(raw->queryInt("SELECT count(*) FROM cache WHERE key LIKE 'sync%'"), 1);

    // Checks both sides of the limit: 31 ms is too early, and one more makes 32.
    m_scheduler.advance(31);
    EXPECT_FALSE(done);
    m_scheduler.advance(1);
    EXPECT_TRUE(done);
}

} // namespace
} // namespace lirva::app::services::cache_base
