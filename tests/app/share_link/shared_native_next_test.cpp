// The host's one-step Next for a controller's selectTrack: only to the very
// next entry, only when the player's report can tell that entry apart, and
// verified by at most three reads 100 ms apart on the virtual clock.
#include "app/share_link/host/shared_native_next.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link::native_next_test {
namespace {

using services::common::NowPlayingItem;
using shared_playback::SharedQueueItem;

SharedQueueItem item(const QString &instance, const QString &catalogId,
                     std::optional<QString> isrc = std::nullopt) {
    SharedQueueItem made;
    made.trackInstanceId = instance;
    made.catalogId = catalogId;
    made.isrc = std::move(isrc);
    made.name = QStringLiteral("Song ") + catalogId;
    made.artistName = QStringLiteral("Artist");
    return made;
}

NowPlayingItem playing(const QString &id) {
    NowPlayingItem made;
    made.id = id;
    made.title = QStringLiteral("Song ") + id;
    made.artist = QStringLiteral("Artist");
    return made;
}

struct NextCase {
    const char *name;
    std::vector<SharedQueueItem> queue;
    QString target;
    // What the player reports after the forward, read by read.
    std::vector<std::optional<QString>> reports;
    bool expected;
    int expectedForwards;
    int expectedReads;
    // When the reads ended, on the virtual clock.
    qint64 expectedElapsedMs;
};

class NativeNextTest : public ::testing::TestWithParam<NextCase> {};

QCoro::Task<void> runNext(NextCase c, utils::VirtualScheduler *scheduler, int *forwards, int *reads,
                          std::shared_ptr<std::optional<bool>> result) {
    std::vector<std::optional<QString>> reports = c.reports;
    auto forward = [forwards]() -> QCoro::Task<void> {
        ++*forwards;
        co_return;
    };
    auto nowPlaying = [reads, reports]() -> QCoro::Task<std::optional<NowPlayingItem>> {
        const std::size_t index = std::size_t(*reads);
        ++*reads;
        if (index < reports.size() && reports[index]) {
            co_return playing(*reports[index]);
        }
        co_return std::nullopt;
    };
    *result = co_await trySelectNextSharedTrackNatively(
        QStringLiteral("t1"), forward, []() { return true; }, nowPlaying, c.queue, c.target,
        scheduler);
}

TEST_P(NativeNextTest, MovesOnceAndVerifies) {
    const NextCase &c = GetParam();
    utils::VirtualScheduler scheduler;
    int forwards = 0;
    int reads = 0;
    auto result = std::make_shared<std::optional<bool>>();
    const qint64 start = scheduler.monotonicMs();
    utils::spawn(runNext(c, &scheduler, &forwards, &reads, result));
    for (int step = 0; step < 100 && !result->has_value(); ++step) {
        scheduler.advance(10);
        scheduler.runPending();
    }
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, c.expected);
    EXPECT_EQ(forwards, c.expectedForwards);
    EXPECT_EQ(reads, c.expectedReads);
    EXPECT_LE(scheduler.monotonicMs() - start, c.expectedElapsedMs + 10);
    EXPECT_GE(scheduler.monotonicMs() - start, c.expectedElapsedMs);
}

const std::vector<SharedQueueItem> kQueue{item("t1", "a"), item("t2", "b"), item("t3", "c")};

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeNextTest,
    ::testing::Values(
        NextCase{"NextEntrySeenAtOnce", kQueue, "t2", {QStringLiteral("b")}, true, 1, 1, 0},
        NextCase{"NextEntrySeenOnTheThirdRead",
                 kQueue,
                 "t2",
                 {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")},
                 true,
                 1,
                 3,
                 200},
        NextCase{"NeverSeen", kQueue, "t2", {}, false, 1, 3, 200},
        NextCase{"TwoAheadIsNoNativeMove", kQueue, "t3", {}, false, 0, 0, 0},
        NextCase{"BackwardsIsNoNativeMove", kQueue, "t1", {}, false, 0, 0, 0},
        NextCase{"ASongThatOccursTwiceCannotBeToldApart",
                 {item("t1", "a"), item("t2", "b"), item("t3", "b")},
                 "t2",
                 {QStringLiteral("b")},
                 false,
                 0,
                 0,
                 0},
        NextCase{"TheSameSongByIsrcOnce",
                 {item("t1", "a", QStringLiteral("USA")), item("t2", "b", QStringLiteral("USB"))},
                 "t2",
                 {QStringLiteral("b")},
                 true,
                 1,
                 1,
                 0}),
    [](const ::testing::TestParamInfo<NextCase> &info) { return info.param.name; });

TEST(NativeNextStopTest, StopsWhenTheWorkIsNoLongerWanted) {
    utils::VirtualScheduler scheduler;
    int forwards = 0;
    int reads = 0;
    bool wanted = true;
    auto result = std::make_shared<std::optional<bool>>();
    auto run = [&]() -> QCoro::Task<void> {
        auto forward = [&forwards, &wanted]() -> QCoro::Task<void> {
            ++forwards;
            // The session changed while the player skipped.
            wanted = false;
            co_return;
        };
        auto nowPlaying = [&reads]() -> QCoro::Task<std::optional<NowPlayingItem>> {
            ++reads;
            co_return playing(QStringLiteral("b"));
        };
        *result = co_await trySelectNextSharedTrackNatively(
            QStringLiteral("t1"), forward, [&wanted]() { return wanted; }, nowPlaying, kQueue,
            QStringLiteral("t2"), &scheduler);
    };
    utils::spawn(run());
    scheduler.runPending();
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE(**result);
    EXPECT_EQ(forwards, 1);
    EXPECT_EQ(reads, 0);
}

} // namespace
} // namespace lirva::app::share_link::native_next_test
