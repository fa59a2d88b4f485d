// Throughput and latency of the cache store as the UI loop sees it: every
// operation is awaited from the event loop while SQLite runs on a worker.
#include "cache/drift_manager.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using lirva::cache::CacheDatabase;
using lirva::cache::CacheTransaction;
using lirva::cache::DriftManager;
using lirva::cache::SharedIsolatePool;

// Both the loops and the item counts use this figure, so a rate reported by any benchmark here is
// per single entry.
constexpr int kEntries = 100'000;

// Blocks the caller until the task has a value, yet keeps events flowing through a nested loop, so
// work that resumes on this thread can finish. T must not be void, since the result passes through
// a std::optional.
template <typename T>
T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> value;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its frame, while captures would die with this temporary closure at the end of
    // the statement.
    auto runner = [](QCoro::Task<T> inner, std::optional<T> *out,
                     QEventLoop *l) -> QCoro::Task<void> {
        *out = co_await std::move(inner);
        l->quit();
    }(std::move(task), &value, &loop);
    // A task that finishes without suspending has already set the value and called quit() on a
    // loop not yet running. Entering exec() then would wait for a quit that never comes.
    if (!value) {
        loop.exec();
    }
    return std::move(*value);
}

QString keyOf(int i) {
    return QStringLiteral("song.%1").arg(i);
}

struct Store {
    // Member order matters: the manager's initializer uses the three members above it, and
    // destruction runs in reverse, so the manager goes before its scheduler, pool and directory.
    QTemporaryDir dir;
    SharedIsolatePool pool;
    lirva::utils::VirtualScheduler scheduler;
    DriftManager manager{std::make_unique<CacheDatabase>(QStringLiteral("bench"), dir.path(), pool),
                         std::chrono::seconds(3600), scheduler};
};

// Each put is awaited before the next starts, so there is never more than one in flight. The
// coroutine keeps only a reference, so the manager must outlive it.
QCoro::Task<int> putAll(DriftManager &manager) {
    for (int i = 0; i < kEntries; ++i) {
        auto put = manager.putStringItemAsync(keyOf(i),
                                              QStringLiteral("{\"id\":%1,\"name\":\"x\"}").arg(i));
        co_await std::move(put);
    }
    co_return kEntries;
}

QCoro::Task<std::vector<qint64>> getAll(DriftManager &manager) {
    std::vector<qint64> latenciesNs;
    latenciesNs.reserve(kEntries);
    QElapsedTimer timer;
    for (int i = 0; i < kEntries; ++i) {
        // Restarted for each key, so a sample covers building the key, the call, and the wait
        // until this coroutine resumes.
        timer.start();
        auto get = manager.getStringItemAsync(keyOf(i));
        const std::optional<QString> value = co_await std::move(get);
        latenciesNs.push_back(timer.nsecsElapsed());
        // A miss ends the run with an exception, so the returned latencies describe hits only.
        if (!value) {
            throw std::runtime_error("missing entry");
        }
    }
    co_return latenciesNs;
}

void BM_PutAwaitedFromUiLoop(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new store each time makes every put an insert into an empty cache. It sits behind a
        // pointer so that reset() can destroy it while the timer is paused.
        auto store = std::make_unique<Store>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(await(putAll(store->manager)));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
// Wall time is needed because the event loop's thread mostly waits; its CPU time would leave out
// the worker's share.
BENCHMARK(BM_PutAwaitedFromUiLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GetAwaitedFromUiLoop(benchmark::State &state) {
    Store store;
    await(putAll(store.manager));
    std::vector<qint64> latencies;
    for (auto _ : state) {
        // Each iteration replaces the samples, so the percentiles describe the last one, which is
        // the only one with Iterations(1).
        latencies = await(getAll(store.manager));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&latencies](double p) {
        // The index is cut to a whole number: for 0.99 of 100,000 samples, 0.99 * 99,999 =
        // 98,999.01 picks element 98,999. Dividing by 1,000 turns nanoseconds into microseconds.
        return static_cast<double>(
                   latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]) /
               1000.0;
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = static_cast<double>(latencies.back()) / 1000.0;
}
BENCHMARK(BM_GetAwaitedFromUiLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SweepExpired(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<Store>();
        // One transaction holds all the puts, and the 0 it returns gives await() a value to carry.
        await(store->manager.transactAsync([](CacheTransaction &t) {
            for (int i = 0; i < kEntries; ++i) {
                t.putString(keyOf(i), QStringLiteral("v"), std::chrono::seconds(60));
            }
            return 0;
        }));
        // Moves the virtual clock 120 s on, past the 60 s lifetime given to each entry, without
        // any real waiting.
        store->scheduler.advance(120'000);
        state.ResumeTiming();
        const int swept = await(store->manager.clearExpiredItemsAsync());
        state.PauseTiming();
        if (swept != kEntries) {
            state.SkipWithError("sweep missed entries");
        }
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SweepExpired)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
