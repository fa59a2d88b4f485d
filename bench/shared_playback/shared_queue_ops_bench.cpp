// The host's queue change of a 10,000-item shared queue: the diff alone and
// the whole plan (diff, size checks, JSON size and the replay), for a few
// scattered edits and for a rotation that needs the rotated retry.

#include "app/shared_playback/shared_queue_ops.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

namespace sp = lirva::app::shared_playback;

std::vector<sp::SharedQueueItem> opsBenchQueue(int count) {
    std::vector<sp::SharedQueueItem> queue;
    queue.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        sp::SharedQueueItem item;
        item.trackInstanceId = QStringLiteral("ti-%1").arg(k);
        item.catalogId = QString::number(1'000'000 + k);
        item.name = QStringLiteral("Song %1").arg(k);
        queue.push_back(item);
    }
    return queue;
}

// Twenty edits spread over the queue: removes, moves and new songs.
std::vector<sp::SharedQueueItem> opsBenchEdited(std::vector<sp::SharedQueueItem> queue) {
    std::mt19937 random(42);
    for (int e = 0; e < 20; ++e) {
        const std::size_t at = random() % queue.size();
        switch (e % 3) {
        case 0:
            queue.erase(queue.begin() + qint64(at));
            break;
        case 1: {
            const sp::SharedQueueItem item = queue[at];
            queue.erase(queue.begin() + qint64(at));
            queue.insert(queue.begin() + qint64(random() % queue.size()), item);
            break;
        }
        default: {
            sp::SharedQueueItem item;
            item.trackInstanceId = QStringLiteral("new-%1").arg(e);
            item.catalogId = QStringLiteral("9");
            queue.insert(queue.begin() + qint64(at), item);
            break;
        }
        }
    }
    return queue;
}

void BM_QueueDiff10k(benchmark::State &state) {
    const auto base = opsBenchQueue(10'000);
    const auto target = opsBenchEdited(base);
    for (auto _ : state) {
        auto ops = sp::diffSharedQueue(base, target);
        benchmark::DoNotOptimize(ops);
    }
}
BENCHMARK(BM_QueueDiff10k)->Unit(benchmark::kMillisecond);

void BM_QueuePlan10k(benchmark::State &state) {
    const auto base = opsBenchQueue(10'000);
    const auto target = opsBenchEdited(base);
    for (auto _ : state) {
        auto plan = sp::planSharedQueueOps(base, 3, target);
        if (!plan) {
            state.SkipWithError("no plan");
        }
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_QueuePlan10k)->Unit(benchmark::kMillisecond);

// The unrotated diff gives up, the rotated retry succeeds.
void BM_QueuePlanRotated10k(benchmark::State &state) {
    const auto base = opsBenchQueue(10'000);
    auto target = base;
    std::rotate(target.begin(), target.begin() + 4'000, target.end());
    for (int k = 0; k < 10; ++k) {
        target.erase(target.begin() + 100 * k + 7);
    }
    for (auto _ : state) {
        auto plan = sp::planSharedQueueOps(base, 3, target);
        if (!plan) {
            state.SkipWithError("no plan");
        }
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_QueuePlanRotated10k)->Unit(benchmark::kMillisecond);

} // namespace
