// How closely three followers play with the host in the simulated session
// (clocks far apart and running at different rates, links with latency and
// jitter, all in virtual time), each participant running the real
// coordinator: the position error at equal server time, and how long a
// follower's command takes to reach every follower's player. The rule-level
// model beside it shows what estimating the clock again is worth.

#include "tests/app/shared_playback/shared_playback_coordinated_simulation.h"
#include "tests/app/shared_playback/shared_playback_simulation.h"

#include <benchmark/benchmark.h>

namespace {

namespace sim = lirva::app::shared_playback::simulation;

std::unique_ptr<sim::CoordinatedSimulation> syncBenchSession(qint64 jitterMs) {
    sim::SimulationConfig config;
    config.latencyMs = 30;
    config.jitterMs = jitterMs;
    return std::make_unique<sim::CoordinatedSimulation>(
        config, sim::FollowerSetup{123'456, 20.0},
        std::vector<sim::FollowerSetup>{{5'000'000, -35.0}, {42, 45.0}, {987'654, 0.0}});
}

std::unique_ptr<sim::SharedPlaybackSimulation> syncBenchRuleModel(qint64 jitterMs,
                                                                  qint64 clockResyncMs) {
    sim::SimulationConfig config;
    config.latencyMs = 30;
    config.jitterMs = jitterMs;
    config.clockResyncMs = clockResyncMs;
    return std::make_unique<sim::SharedPlaybackSimulation>(
        config, sim::FollowerSetup{123'456, 20.0},
        std::vector<sim::FollowerSetup>{{5'000'000, -35.0}, {42, 45.0}, {987'654, 0.0}});
}

void syncBenchCounters(benchmark::State &state, const char *prefix,
                       const std::vector<qint64> &values) {
    using sim::SharedPlaybackSimulation;
    const std::string name(prefix);
    state.counters[name + "_p50_ms"] = double(SharedPlaybackSimulation::percentile(values, 0.50));
    state.counters[name + "_p95_ms"] = double(SharedPlaybackSimulation::percentile(values, 0.95));
    state.counters[name + "_max_ms"] = double(SharedPlaybackSimulation::percentile(values, 1.0));
}

// An hour of a shared session: the followers join, the host skips every
// five minutes and a follower seeks every seven. Argument: jitter (ms).
template <typename Session>
void syncBenchHour(benchmark::State &state, Session &session, std::vector<qint64> &errors,
                   std::vector<qint64> &latencies) {
    session.hostStarts();
    session.runFor(2'000);
    for (int k = 0; k < 3; ++k) {
        session.join(k);
    }
    for (int minute = 1; minute <= 60; ++minute) {
        session.runFor(60'000);
        if (minute % 5 == 0) {
            session.hostSkips();
        }
        if (minute % 7 == 0) {
            session.followerSeeks(minute % 3, 100'000);
        }
    }
    errors = session.steadyErrors();
    latencies = session.commandLatencies();
    benchmark::DoNotOptimize(errors.data());
    state.counters["samples"] = double(errors.size());
}

void BM_FollowerPositionError(benchmark::State &state) {
    std::vector<qint64> errors;
    std::vector<qint64> latencies;
    for (auto _ : state) {
        const auto session = syncBenchSession(state.range(0));
        syncBenchHour(state, *session, errors, latencies);
    }
    syncBenchCounters(state, "error", errors);
    syncBenchCounters(state, "command", latencies);
}
BENCHMARK(BM_FollowerPositionError)
    ->Arg(0)
    ->Arg(40)
    ->ArgName("jitter")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same hour in the rule-level model, where the clock can be left as it
// was estimated at joining. Arguments: jitter (ms) and how often the clock
// is estimated again (ms, 0: only at joining).
void BM_RuleModelFollowerPositionError(benchmark::State &state) {
    std::vector<qint64> errors;
    std::vector<qint64> latencies;
    for (auto _ : state) {
        const auto session = syncBenchRuleModel(state.range(0), state.range(1));
        syncBenchHour(state, *session, errors, latencies);
    }
    syncBenchCounters(state, "error", errors);
}
BENCHMARK(BM_RuleModelFollowerPositionError)
    ->ArgsProduct({{40}, {0, 60'000}})
    ->ArgNames({"jitter", "resync"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Submit to apply: a follower's seek goes to the backend, on to the host,
// whose commit comes back to each follower. One command every 20 s for an
// hour, with 40 ms of jitter.
void BM_CommandLatency(benchmark::State &state) {
    std::vector<qint64> latencies;
    for (auto _ : state) {
        const auto session = syncBenchSession(40);
        session->hostStarts();
        session->runFor(2'000);
        for (int k = 0; k < 3; ++k) {
            session->join(k);
        }
        session->runFor(10'000);
        for (int k = 0; k < 180; ++k) {
            session->followerSeeks(k % 3, 1'000 * (k + 1));
            session->runFor(20'000);
        }
        latencies = session->commandLatencies();
        benchmark::DoNotOptimize(latencies.data());
    }
    syncBenchCounters(state, "latency", latencies);
    state.counters["applied"] = double(latencies.size());
}
BENCHMARK(BM_CommandLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
