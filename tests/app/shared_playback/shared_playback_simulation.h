#pragma once

#include "app/shared_playback/shared_playback_clock.h"
#include "app/shared_playback/shared_playback_models.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "utils/clock.h"
#include "utils/virtual_scheduler.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// One host and a few followers sharing a session, all in virtual time: each
// has a clock of its own (an origin and a rate error), a simulated player,
// the engine's server clock estimate, and a link to the backend with latency
// and jitter that can be cut. The backend is the fakes' model of shared
// listening, answered in process; what it commits reaches the followers as
// the session channel's messages, decoded and ordered by the engine's code.
namespace lirva::app::shared_playback::simulation {

// A participant's clock: true time scaled by (1 + skew) from its own origin.
class SimulatedClock final : public utils::Clock {
public:
    SimulatedClock(const utils::VirtualScheduler &truth, qint64 originMs, double skewPpm)
        : m_truth(&truth), m_originMs(originMs), m_skewPpm(skewPpm) {}

    [[nodiscard]] qint64 nowMs() const override { return 1'600'000'000'000 + monotonicMs(); }
    [[nodiscard]] qint64 monotonicMs() const override;

private:
    const utils::VirtualScheduler *m_truth;
    qint64 m_originMs;
    double m_skewPpm;
};

struct SimulationConfig {
    // One way, each message: the base latency plus a uniform jitter.
    qint64 latencyMs = 30;
    qint64 jitterMs = 40;
    // The server needs this long between a request's arrival and its answer.
    qint64 serverMs = 2;
    // How often everyone estimates the server clock again, as the
    // coordinator does while connected (0: only when joining).
    qint64 clockResyncMs = 60'000;
    // How often a follower compares its player with the session and how far
    // apart they may be before it seeks.
    qint64 alignEveryMs = 1'000;
    qint64 alignToleranceMs = 15;
    // How often the error is sampled.
    qint64 sampleEveryMs = 250;
    // Samples this soon after a change a follower had to hear about are left
    // out of the steady-state figures.
    qint64 settleMs = 2'000;
    unsigned seed = 7;
};

struct FollowerSetup {
    qint64 clockOriginMs = 0;
    double skewPpm = 0;
};

class SharedPlaybackSimulation {
public:
    static constexpr qint64 kTrackMs = 600'000;

    SharedPlaybackSimulation(SimulationConfig config, FollowerSetup host,
                             std::vector<FollowerSetup> followers);
    ~SharedPlaybackSimulation();

    // --- scenario ---
    // The host starts a session and plays the first track.
    void hostStarts();
    void join(int follower);
    void hostSkips();
    // The follower asks the host to seek to `positionMs`.
    void followerSeeks(int follower, qint64 positionMs);
    // The host's link goes down; its player goes on.
    void hostDrops();
    // The host's link is back: it takes the host role again (a new
    // generation) and commits what it plays.
    void hostResumes();
    // Cuts (or heals) the follower's link; a healed follower fetches the
    // snapshot again.
    void setPartitioned(int follower, bool cut);
    void runFor(qint64 ms);

    // --- results ---
    // |follower - host| at equal true (server) time, outside the settling
    // windows, every follower together.
    [[nodiscard]] const std::vector<qint64> &steadyErrors() const { return m_steady; }
    // The follower's error now.
    [[nodiscard]] qint64 errorNow(int follower) const;
    // Submit-to-apply times of commands, one per follower that applied it.
    [[nodiscard]] const std::vector<qint64> &commandLatencies() const { return m_latencies; }
    [[nodiscard]] bool joined(int follower) const;
    [[nodiscard]] qint64 generationOf(int follower) const;
    [[nodiscard]] qint64 hostPositionMs() const;
    [[nodiscard]] QString hostTrack() const;
    [[nodiscard]] QString trackOf(int follower) const;
    [[nodiscard]] utils::VirtualScheduler &scheduler() { return m_truth; }
    [[nodiscard]] test::FakeSharedSessions &backend() { return *m_backend; }

    [[nodiscard]] static qint64 percentile(std::vector<qint64> values, double fraction);

private:
    struct Player;
    struct Participant;
    using Reply = std::optional<test::FakeHttpReply>;

    qint64 oneWayMs();
    [[nodiscard]] qint64 serverNowMs() const;
    Reply call(const char *method, const QString &path, const Json &body = Json::object());
    void request(Participant &from, const char *method, QString path, Json body,
                 std::function<void(const Json &answer, int status)> then);
    void broadcastIfCommitted();
    void deliver(Participant &to, Json message);
    void onMessage(Participant &follower, const QByteArray &data);
    void acceptSnapshot(Participant &follower, const PlaybackSnapshot &snapshot);
    void align(Participant &follower);
    void commitObservation(std::optional<QString> sourceCommandId);
    void onCommandRequested(const Json &command);
    void startClockSync(Participant &participant);
    void scheduleEvery(qint64 everyMs, std::function<void()> tick);
    void sample();
    void markChange();
    QString sessionPath(const char *action) const;

    SimulationConfig m_config;
    utils::VirtualScheduler m_truth;
    std::mt19937 m_random;
    std::unique_ptr<test::FakeRealtimeServer> m_realtime;
    std::unique_ptr<test::FakeSharedSessions> m_backend;
    std::unique_ptr<Participant> m_host;
    std::vector<std::unique_ptr<Participant>> m_followers;
    QString m_sessionId;
    QString m_shortId = QStringLiteral("simulated");
    qint64 m_seenGeneration = 0;
    qint64 m_seenRevision = 0;
    int m_trackIndex = 0;
    std::vector<qint64> m_steady;
    std::vector<qint64> m_latencies;
    std::map<QString, qint64> m_commandSent;
    std::vector<QCoro::Task<void>> m_tasks;
    std::vector<std::shared_ptr<std::function<void()>>> m_repeating;
    QObject m_timers;
};

} // namespace lirva::app::shared_playback::simulation
