/*
 * Tests the manager that sends queued song ratings to a backend, on a virtual clock with a fake
 * sender. Ratings go into the task database, a tick starts a run, and after a delay the run reads
 * the queue and sends its songs grouped by rating. Rows the sender accepts are deleted; refused
 * ones stay for a later run. Most tests queue ratings, let one run pass, and then compare the
 * calls the sender recorded with the rows that are left.
 */
#include "app/services/cache_base/task_manager.h"

#include "tests/app/services/cache_base/task_test_fixture.h"

namespace lirva::app::services::cache_base {
namespace {

using namespace testing;

const QString A = QStringLiteral("AAAAA0000001");
const QString B = QStringLiteral("BBBBB0000002");
const QString C = QStringLiteral("CCCCC0000003");
const QString D = QStringLiteral("DDDDD0000004");

class TaskManagerTest : public TaskQueueFixture {
protected:
    // The manager's clock starts with its construction, so the place of this call in a test sets
    // when the first tick comes. The sender is handed over as a function that returns it, not as
    // the object itself.
    std::unique_ptr<TaskManager> start() {
        return std::make_unique<TaskManager>(m_tasks, m_scheduler,
                                             [this]() -> RatingSender * { return &m_sender; });
    }

    // Drives time until the manager went busy and came back idle.
    void runOnce(TaskManager &manager) {
        // Waiting for busy first matters: an idle manager would meet the second condition at once,
        // before any run. If a run is already under way, this wait passes immediately and the call
        // covers the rest of that run.
        ASSERT_TRUE(driveUntil(m_pool, m_scheduler, [&manager]() { return manager.isBusy(); }));
        ASSERT_TRUE(driveUntil(m_pool, m_scheduler, [&manager]() { return !manager.isBusy(); }));
    }

    // Returns once every database job queued so far has finished and its
    // continuation ran: the manager's jobs go to the same worker, in order.
    void drainDatabase() {
        test::runTask(m_tasks.getStringItemAsync(QStringLiteral("drain"), false));
    }

    // For calls where the order of songs within a group is not part of what is tested.
    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }

    FakeRatingSender m_sender;
};

TEST_F(TaskManagerTest, FirstRunComesAfterTickPlusDelayAndSendsThreeGroupsInOrder) {
    add(RatingType::like, {A});
    add(RatingType::dislike, {B, C});
    add(RatingType::unrated, {D});
    const qint64 created = m_scheduler.monotonicMs();
    auto manager = start();

    // The first send is due at 30,000 + 77,000 = 107,000 ms. An idle step is at most one second,
    // so a wait for 106,000 ends before that moment.
    ASSERT_TRUE(driveUntil(m_pool, m_scheduler,
                           [&]() { return m_scheduler.monotonicMs() - created >= 106'000; }));
    EXPECT_TRUE(m_sender.calls.empty());

    ASSERT_TRUE(driveUntil(m_pool, m_scheduler, [&]() { return m_sender.calls.size() == 3; }));
    EXPECT_GE(m_scheduler.monotonicMs() - created, 30'000 + 77'000);
    // Groups go out by value, -1, 0, 1, although the like was queued first.
    EXPECT_EQ(m_sender.calls[0].value, -1);
    EXPECT_EQ(sorted(m_sender.calls[0].isrcs), (QStringList{B, C}));
    EXPECT_EQ(m_sender.calls[1].value, 0);
    EXPECT_EQ(m_sender.calls[1].isrcs, QStringList{D});
    EXPECT_EQ(m_sender.calls[2].value, 1);
    EXPECT_EQ(m_sender.calls[2].isrcs, QStringList{A});
    // The third call being recorded does not mean that its row is deleted yet, so the run has to
    // finish before the queue is checked.
    ASSERT_TRUE(driveUntil(m_pool, m_scheduler, [&]() { return !manager->isBusy(); }));
    EXPECT_TRUE(rows().empty());
}

TEST_F(TaskManagerTest, ARunStartsOnTheThirtySecondTickAndReadsTheQueueSeventySevenSecondsLater) {
    drainDatabase(); // opened before the clock starts
    auto manager = start();
    // Moves the clock by exact amounts, because the helper's steps are too coarse to tell 29,999
    // from 30,000 ms. The same is done for the delay, with 76,999 and then 1.
    m_scheduler.advance(29'999);
    EXPECT_FALSE(manager->isBusy());
    m_scheduler.advance(1);
    EXPECT_TRUE(manager->isBusy());

    m_scheduler.advance(76'999);
    drainDatabase();
    EXPECT_TRUE(manager->isBusy()) << "the run read the queue before its delay ended";
    m_scheduler.advance(1);
    drainDatabase(); // the run's read of the empty queue, queued before this one
    EXPECT_FALSE(manager->isBusy());
}

TEST_F(TaskManagerTest, NoRowsMeansNoSends) {
    auto manager = start();
    runOnce(*manager);
    EXPECT_TRUE(m_sender.calls.empty());
}

TEST_F(TaskManagerTest, TicksDuringARunAreDroppedAndRunsRepeat) {
    auto manager = start();
    add(RatingType::like, {A});
    runOnce(*manager);
    add(RatingType::like, {B});
    // Taken while the manager is idle. A tick held back and made up for without a new delay would
    // bring the second run in under 77,000 ms.
    const qint64 before = m_scheduler.monotonicMs();
    runOnce(*manager);
    // The next run starts at a later tick and again waits the full delay.
    EXPECT_GE(m_scheduler.monotonicMs() - before, 77'000);
    EXPECT_EQ(m_sender.nonEmptyCalls().size(), 2u);
    EXPECT_TRUE(rows().empty());
}

TEST_F(TaskManagerTest, RatingQueuedDuringTheStartDelayJoinsTheRun) {
    auto manager = start();
    ASSERT_TRUE(driveUntil(m_pool, m_scheduler, [&]() { return manager->isBusy(); }));
    add(RatingType::dislike, {A});
    // The manager is busy but still in its delay, so this waits for the end of the same run, which
    // must include the rating just added.
    runOnce(*manager);
    ASSERT_EQ(m_sender.nonEmptyCalls().size(), 1u);
    EXPECT_EQ(m_sender.nonEmptyCalls()[0].isrcs, QStringList{A});
}

TEST_F(TaskManagerTest, RefusedGroupKeepsItsRowsForTheNextRun) {
    add(RatingType::like, {A, B});
    add(RatingType::dislike, {C});
    // Refuses likes only. The dislike of C goes through and leaves the queue, while A and B stay
    // with their value 1.
    m_sender.accept = [](const QStringList &, int value) { return value != 1; };
    auto manager = start();
    runOnce(*manager);
    EXPECT_EQ(queuedRatings(), (std::map<QString, int>{{A, 1}, {B, 1}}));

    m_sender.accept = nullptr;
    m_sender.calls.clear();
    runOnce(*manager);
    ASSERT_EQ(m_sender.nonEmptyCalls().size(), 1u);
    // Added together in one call, the two songs are also sent again together.
    EXPECT_EQ(m_sender.nonEmptyCalls()[0].isrcs, (QStringList{A, B}));
    EXPECT_TRUE(rows().empty());
}

TEST_F(TaskManagerTest, SenderThatThrowsCountsAsRefused) {
    add(RatingType::unrated, {A});
    // Throws only for a group that has songs. The row must survive just as after a refusal, and
    // the run must still end, or the wait in the helper would fail.
    m_sender.throwOn = [](const QStringList &isrcs, int) { return !isrcs.isEmpty(); };
    auto manager = start();
    runOnce(*manager);
    EXPECT_EQ(queuedRatings(), (std::map<QString, int>{{A, 0}}));
}

TEST_F(TaskManagerTest, RowTheBackendKeepsRefusingDoesNotBlockTheOthers) {
    const QString poison = QStringLiteral("ZZZZZ9999999");
    m_sender.accept = [poison](const QStringList &isrcs, int) { return !isrcs.contains(poison); };
    // Two separate adds, so that the songs can later be sent apart: the first run sends both and
    // is refused, the second tries them singly and gets A through.
    add(RatingType::like, {poison});
    add(RatingType::like, {A});
    auto manager = start();
    runOnce(*manager); // the group fails as a whole
    EXPECT_EQ(queuedRatings().size(), 2u);

    runOnce(*manager); // marked rows go one by one: A gets through
    EXPECT_EQ(queuedRatings(), (std::map<QString, int>{{poison, 1}}));

    add(RatingType::dislike, {B});
    runOnce(*manager); // a fresh rating is never held back by the poison row
    EXPECT_EQ(queuedRatings(), (std::map<QString, int>{{poison, 1}}));
    // One attempt is counted per run, and the poison row has been through three.
    EXPECT_EQ(rows().begin()->second["attempts"].get<int>(), 3);
}

TEST_F(TaskManagerTest, MalformedRowsAreDroppedWithoutStoppingTheRun) {
    add(RatingType::like, {A});
    // The first bad row is valid JSON but carries no rating, the second is not JSON at all. Both
    // have to be deleted, or every later run would meet them again.
    test::runTask(m_tasks.putItemAsync(
        QStringLiteral("sync_rating_songs_1_X_RatingType.like"),
        Json{{"key", "sync_rating_songs_1_X_RatingType.like"}, {"taskType", 1}}));
    test::runTask(m_tasks.putStringItemAsync(QStringLiteral("sync_rating_songs_broken"),
                                             QStringLiteral("{oops")));
    auto manager = start();
    runOnce(*manager);
    ASSERT_EQ(m_sender.nonEmptyCalls().size(), 1u);
    EXPECT_EQ(m_sender.nonEmptyCalls()[0].isrcs, QStringList{A});
    EXPECT_TRUE(rows().empty());
}

TEST_F(TaskManagerTest, LoadingStateIsNeverSentAndItsRowIsDeleted) {
    // This state has no value to send, so the row is removed without reaching the backend instead
    // of waiting in the queue.
    add(RatingType::loadingState, {A});
    auto manager = start();
    runOnce(*manager);
    EXPECT_TRUE(m_sender.nonEmptyCalls().empty());
    EXPECT_TRUE(rows().empty());
}

TEST_F(TaskManagerTest, OnlyTheLastRatingOfASongReachesTheBackend) {
    add(RatingType::like, {A, B});
    // The later dislike takes A out of the earlier like and leaves B in it, so the run sends A as
    // -1 and B as 1, each once.
    add(RatingType::dislike, {A});
    auto manager = start();
    runOnce(*manager);
    std::map<QString, int> sent;
    for (const auto &call : m_sender.calls) {
        for (const QString &isrc : call.isrcs) {
            EXPECT_FALSE(sent.contains(isrc)) << isrc.toStdString() << " sent twice";
            sent[isrc] = call.value;
        }
    }
    EXPECT_EQ(sent, (std::map<QString, int>{{A, -1}, {B, 1}}));
}

TEST_F(TaskManagerTest, RatingChangedWhileSendingIsSentInTheNextRun) {
    add(RatingType::like, {A, B});
    bool changed = false;
    // Queues the dislike from inside the send, when the run has already read its rows. The flag
    // keeps it to one time, and the task is not awaited because the callback has to return first.
    m_sender.onSend = [this, &changed](const QStringList &isrcs, int value) {
        if (value == 1 && !isrcs.isEmpty() && !changed) {
            changed = true; // the user dislikes A while the likes are on their way
            auto task = m_saver.addRatingSongs(RatingType::dislike, QStringList{A});
            Q_UNUSED(task);
        }
    };
    auto manager = start();
    runOnce(*manager);
    // The dislike is written on its own and may land after the run ends, so this waits for it. It
    // must read -1: accepting the old like must not delete the newer rating.
    ASSERT_TRUE(driveUntil(m_pool, m_scheduler, [this]() { return queuedRatings().contains(A); }));
    EXPECT_EQ(queuedRatings().at(A), -1);

    m_sender.calls.clear();
    runOnce(*manager);
    std::map<QString, int> last;
    for (const auto &call : m_sender.calls) {
        for (const QString &isrc : call.isrcs) {
            // Later calls overwrite earlier ones, which leaves the value the backend ends up with.
            last[isrc] = call.value;
        }
    }
    EXPECT_EQ(last.at(A), -1);
}

TEST_F(TaskManagerTest, WithoutASenderEveryRowStays) {
    add(RatingType::like, {A});
    // With no sender to be had the run still goes busy and idle again, but nothing counts as sent,
    // so the row stays.
    TaskManager manager(m_tasks, m_scheduler, []() -> RatingSender * { return nullptr; });
    runOnce(manager);
    EXPECT_EQ(queuedRatings(), (std::map<QString, int>{{A, 1}}));
}

} // namespace
} // namespace lirva::app::services::cache_base
