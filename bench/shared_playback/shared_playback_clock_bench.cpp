// The server clock's offset error against injected asymmetry and jitter: the
// estimate must stay within its uncertainty plus half the asymmetry.

#include "app/shared_playback/shared_playback_clock.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

using lirva::app::shared_playback::ShareClockSample;
using lirva::app::shared_playback::SharedPlaybackClock;

// The known answer: server time is the scheduler's monotonic time plus this, so the estimated
// offset can be compared with it exactly.
constexpr qint64 kTrueOffsetMs = 1'700'000'000'000;

// One simulated request: the way out takes `outbound`, the way back
// `inbound`, the server spends `processing` in between.
QCoro::Task<ShareClockSample> clockBenchSample(lirva::utils::VirtualScheduler *scheduler,
                                               qint64 outbound, qint64 processing, qint64 inbound) {
    // Suspends until the virtual clock has moved on by this much, so a sample progresses only
    // while the benchmark loop advances the scheduler.
    co_await scheduler->sleepAsync(outbound);
    const qint64 receive = kTrueOffsetMs + scheduler->monotonicMs();
    co_await scheduler->sleepAsync(processing);
    const qint64 send = kTrueOffsetMs + scheduler->monotonicMs();
    co_await scheduler->sleepAsync(inbound);
    co_return ShareClockSample{receive, send};
}

QCoro::Task<void> clockBenchSync(SharedPlaybackClock *clock,
                                 SharedPlaybackClock::SampleSource source, bool *done) {
    // The caller's `clock` and `done` are used after suspension, so both must outlive the task.
    co_await clock->synchronize(std::move(source));
    *done = true;
}

// Arguments: asymmetry (extra ms on the way out) and jitter (ms, uniform).
void BM_ClockOffsetError(benchmark::State &state) {
    const qint64 asymmetry = state.range(0);
    const qint64 jitter = state.range(1);
    // Seeded once outside the loop: each iteration draws fresh delays, yet the sequence is the
    // same on every run.
    std::mt19937 random(42);
    std::uniform_int_distribution<qint64> spread(0, jitter);
    qint64 worstError = 0;
    // Starts at the minimum so that a negative excess, meaning every estimate stayed inside its
    // bound, is reported as it is.
    qint64 worstExcess = std::numeric_limits<qint64>::min();
    qint64 failures = 0;
    for (auto _ : state) {
        lirva::utils::VirtualScheduler scheduler;
        SharedPlaybackClock clock(scheduler);
        SharedPlaybackClock::SampleSource source = [&scheduler, &random, &spread, asymmetry]() {
            const qint64 base = 20;
            // The delays are drawn here and passed by value, so the coroutine does not depend on
            // this lambda's captures later.
            return clockBenchSample(&scheduler, base + asymmetry + spread(random), 3,
                                    base + spread(random));
        };
        bool done = false;
        auto task = clockBenchSync(&clock, source, &done);
        while (!done) {
            scheduler.advance(1);
        }
        const qint64 error = std::abs(clock.offsetMs() - kTrueOffsetMs);
        // Halving a round trip misplaces the server by half the asymmetry: with 60 ms out and 20
        // ms back, the midpoint is 20 ms off. The added 1 rounds an odd asymmetry up.
        const qint64 bound = clock.uncertaintyMs() + (asymmetry + 1) / 2;
        worstError = std::max(worstError, error);
        worstExcess = std::max(worstExcess, error - bound);
        failures += error > bound ? 1 : 0;
        benchmark::DoNotOptimize(error);
    }
    state.counters["worst_error_ms"] = static_cast<double>(worstError);
    state.counters["worst_error_minus_bound_ms"] = static_cast<double>(worstExcess);
    state.counters["over_bound"] = static_cast<double>(failures);
}

// Twelve combinations; the fixed iteration count gives each worst case the same number of tries.
BENCHMARK(BM_ClockOffsetError)
    ->ArgsProduct({{0, 10, 40, 120}, {0, 5, 30}})
    ->ArgNames({"asymmetry", "jitter"})
    ->Iterations(200);

} // namespace
