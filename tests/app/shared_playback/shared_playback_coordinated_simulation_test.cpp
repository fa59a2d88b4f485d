#include "tests/app/shared_playback/shared_playback_coordinated_simulation.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::shared_playback::simulation {
namespace {

// The host and three followers whose clocks start far apart and run at
// different rates (parts per million), over links of 30 ms plus up to 40 ms
// of jitter each way, each running the real coordinator.
std::unique_ptr<CoordinatedSimulation> coordinatedSession(unsigned seed) {
    SimulationConfig config;
    config.latencyMs = 30;
    config.jitterMs = 40;
    config.seed = seed;
    return std::make_unique<CoordinatedSimulation>(
        config, FollowerSetup{123'456, 20.0},
        std::vector<FollowerSetup>{{5'000'000, -35.0}, {42, 45.0}, {987'654, 0.0}});
}

struct CoordinatedScenario {
    const char *name;
    std::function<void(CoordinatedSimulation &)> script;
    std::function<void(CoordinatedSimulation &)> check;
};

class SharedPlaybackCoordinatedSimulationTest
    : public ::testing::TestWithParam<CoordinatedScenario> {};

TEST_P(SharedPlaybackCoordinatedSimulationTest, FollowersConvergeOnTheHost) {
    for (const unsigned seed : {7U, 1234U}) {
        const auto sim = coordinatedSession(seed);
        sim->hostStarts();
        sim->runFor(2'000);
        ASSERT_EQ(sim->hostTrack(), QStringLiteral("track-0")) << "seed " << seed;
        GetParam().script(*sim);
        // What every scenario ends with: a minute of quiet.
        sim->runFor(60'000);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(sim->joined(k)) << "follower " << k << ", seed " << seed;
            EXPECT_EQ(sim->coordinatorOf(k).status(), SharedPlaybackUiStatus::synced)
                << "follower " << k << ", seed " << seed;
            EXPECT_EQ(sim->trackOf(k), sim->hostTrack()) << "follower " << k << ", seed " << seed;
            EXPECT_LT(sim->errorNow(k), 50) << "follower " << k << ", seed " << seed;
        }
        EXPECT_EQ(sim->hostCoordinator().status(), SharedPlaybackUiStatus::synced)
            << "seed " << seed;
        const std::vector<qint64> &errors = sim->steadyErrors();
        ASSERT_GT(errors.size(), 500U) << "seed " << seed;
        EXPECT_LT(SharedPlaybackSimulation::percentile(errors, 0.95), 50) << "seed " << seed;
        // Nor is any steady sample off by a track or a pause.
        EXPECT_LT(SharedPlaybackSimulation::percentile(errors, 1.0), 100) << "seed " << seed;
        if (GetParam().check) {
            GetParam().check(*sim);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, SharedPlaybackCoordinatedSimulationTest,
    ::testing::Values(
        // One after another, then an hour of listening with the tracks
        // running out one by one.
        CoordinatedScenario{"Join",
                            [](CoordinatedSimulation &sim) {
                                sim.join(0);
                                sim.runFor(30'000);
                                sim.join(1);
                                sim.runFor(30'000);
                                sim.join(2);
                                sim.runFor(3'600'000);
                            },
                            [](CoordinatedSimulation &sim) {
                                // Ten minutes a track: the host moved on six times.
                                EXPECT_EQ(sim.hostTrack(), QStringLiteral("track-6"));
                            }},
        CoordinatedScenario{"SkipOnTheHost",
                            [](CoordinatedSimulation &sim) {
                                for (int k = 0; k < 3; ++k) {
                                    sim.join(k);
                                }
                                sim.runFor(60'000);
                                sim.hostSkips();
                                sim.runFor(1'000);
                                sim.hostSkips();
                            },
                            [](CoordinatedSimulation &sim) {
                                EXPECT_EQ(sim.hostTrack(), QStringLiteral("track-2"));
                            }},
        CoordinatedScenario{"AFollowersCommand",
                            [](CoordinatedSimulation &sim) {
                                for (int k = 0; k < 3; ++k) {
                                    sim.join(k);
                                }
                                sim.runFor(60'000);
                                sim.followerSeeks(1, 200'000);
                            },
                            [](CoordinatedSimulation &sim) {
                                // The seek went through the host to everyone (each
                                // within a second), and the host plays on from it.
                                ASSERT_EQ(sim.commandLatencies().size(), 3U);
                                for (const qint64 latency : sim.commandLatencies()) {
                                    EXPECT_LT(latency, 1'000);
                                }
                                EXPECT_GE(sim.hostPositionMs(), 259'500);
                                EXPECT_LT(sim.hostPositionMs(), 260'000);
                                EXPECT_FALSE(sim.coordinatorOf(1).hasPendingCommand());
                            }},
        CoordinatedScenario{"HostDropAndResume",
                            [](CoordinatedSimulation &sim) {
                                for (int k = 0; k < 3; ++k) {
                                    sim.join(k);
                                }
                                sim.runFor(60'000);
                                sim.hostDrops();
                                sim.runFor(45'000);
                                sim.hostResumes();
                            },
                            [](CoordinatedSimulation &sim) {
                                for (int k = 0; k < 3; ++k) {
                                    EXPECT_EQ(sim.generationOf(k), 2) << "follower " << k;
                                }
                            }},
        // The host's commit of a skip is lost on the network: an uncertain
        // outcome, never a rejection; it is observed again every 2 s and goes
        // through once the link is back.
        CoordinatedScenario{
            "AnObservationLostOnTheNetwork",
            [](CoordinatedSimulation &sim) {
                for (int k = 0; k < 3; ++k) {
                    sim.join(k);
                }
                sim.runFor(60'000);
                sim.hostDrops();
                sim.hostSkips();
                sim.runFor(1'000);
                EXPECT_EQ(sim.hostCoordinator().status(), SharedPlaybackUiStatus::recovering);
                EXPECT_EQ(sim.trackOf(0), QStringLiteral("track-0"));
                sim.runFor(4'000);
                EXPECT_EQ(sim.hostCoordinator().status(), SharedPlaybackUiStatus::recovering);
                sim.hostLinkBack();
                sim.runFor(2'500);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(sim.trackOf(k), QStringLiteral("track-1")) << "follower " << k;
                }
            },
            [](CoordinatedSimulation &sim) {
                EXPECT_EQ(sim.hostTrack(), QStringLiteral("track-1"));
                EXPECT_EQ(sim.generationOf(0), 1);
            }},
        // A follower's command lost on its way: never reported as refused
        // while it might have arrived; settled once the follower hears from
        // the backend again, and the host never saw it.
        CoordinatedScenario{"AFollowersCommandLostOnTheNetwork",
                            [](CoordinatedSimulation &sim) {
                                for (int k = 0; k < 3; ++k) {
                                    sim.join(k);
                                }
                                sim.runFor(60'000);
                                sim.setPartitioned(1, true);
                                sim.followerSeeks(1, 200'000);
                                sim.runFor(1'000);
                                EXPECT_NE(sim.coordinatorOf(1).status(),
                                          SharedPlaybackUiStatus::rejected);
                                EXPECT_NE(sim.coordinatorOf(1).status(),
                                          SharedPlaybackUiStatus::syncError);
                                sim.setPartitioned(1, false);
                            },
                            [](CoordinatedSimulation &sim) {
                                EXPECT_TRUE(sim.commandLatencies().empty());
                                EXPECT_LT(sim.hostPositionMs(), 200'000);
                                EXPECT_FALSE(sim.coordinatorOf(1).hasPendingCommand());
                            }},
        // The host skips while a follower is cut off for 30 s.
        CoordinatedScenario{"ANetworkPartitionOf30Seconds",
                            [](CoordinatedSimulation &sim) {
                                for (int k = 0; k < 3; ++k) {
                                    sim.join(k);
                                }
                                sim.runFor(60'000);
                                sim.setPartitioned(2, true);
                                sim.runFor(10'000);
                                sim.hostSkips();
                                sim.runFor(20'000);
                                EXPECT_NE(sim.trackOf(2), sim.hostTrack());
                                sim.setPartitioned(2, false);
                            },
                            [](CoordinatedSimulation &sim) {
                                EXPECT_EQ(sim.hostTrack(), QStringLiteral("track-1"));
                            }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::shared_playback::simulation
