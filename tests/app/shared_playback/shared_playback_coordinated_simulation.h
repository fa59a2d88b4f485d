#pragma once

#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_models.h"
#include "app/shared_playback/shared_playback_realtime_link.h"
#include "tests/app/shared_playback/shared_playback_simulation.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "utils/random_source.h"
#include "utils/virtual_scheduler.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// One host and a few followers sharing a session in virtual time, each
// running the real SharedPlaybackCoordinator: its timers on a scheduler of
// its own whose clock starts at its own origin and runs at its own rate, its
// REST calls and its realtime channel over a simulated link to the fakes'
// model of shared listening (latency, jitter, cuts), and a simulated player
// driven by what the coordinator says, as the app's players are.
namespace lirva::app::shared_playback::simulation {

// A participant's computer: timers and clock on the true (virtual) time,
// the clock scaled by (1 + skew) from its own origin.
class ParticipantScheduler final : public utils::Scheduler {
public:
    ParticipantScheduler(utils::VirtualScheduler &truth, qint64 originMs, double skewPpm)
        : m_truth(&truth), m_originMs(originMs), m_skewPpm(skewPpm) {}

    [[nodiscard]] qint64 nowMs() const override { return 1'600'000'000'000 + monotonicMs(); }
    [[nodiscard]] qint64 monotonicMs() const override;
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override { m_truth->cancel(id); }

private:
    utils::VirtualScheduler *m_truth;
    qint64 m_originMs;
    double m_skewPpm;
};

class SimulatedNetwork;

// One participant's end of the network: while cut, nothing goes either way.
struct SimulatedEndpoint {
    bool cut = false;
    // Since when (true time) the cut lasts.
    qint64 cutSinceMs = 0;
};

// The backend as one participant reaches it over its link.
class SimulatedBackend final : public SharedPlaybackBackend {
public:
    SimulatedBackend(SimulatedNetwork &network, SimulatedEndpoint &endpoint)
        : m_network(&network), m_endpoint(&endpoint) {}

    [[nodiscard]] QCoro::Task<ShareClockSample> clock() const override;
    [[nodiscard]] QCoro::Task<void> leave(QString sessionId, QString connectionId) const override;
    [[nodiscard]] QCoro::Task<void> close(QString sessionId) const override;
    [[nodiscard]] QCoro::Task<std::optional<api::models::ShareSessionPresenceDto>>
    heartbeat(ShareSessionContextPtr context) const override;
    [[nodiscard]] QCoro::Task<void> renewHostLease(ShareSessionContextPtr context) const override;
    [[nodiscard]] QCoro::Task<ShareSessionContextPtr>
    resumeHost(QString sessionId, QString connectionId) const override;
    [[nodiscard]] QCoro::Task<SubmitPlaybackCommandResult>
    submitCommand(QString sessionId, PlaybackCommand command) const override;
    [[nodiscard]] QCoro::Task<PlaybackSnapshot>
    commitHostObservation(QString sessionId, HostObservation body) const override;
    [[nodiscard]] QCoro::Task<Json> volumeRequest(QString sessionId, QString method, QString path,
                                                  std::optional<Json> body) const override;
    [[nodiscard]] QCoro::Task<ShareSnapshotResponse>
    getSnapshot(QString sessionId, std::optional<qint64> knownQueueRevision,
                std::optional<qint64> queueWindow, SharedPlaybackTransfer *transfer) const override;
    [[nodiscard]] QCoro::Task<SharedQueuePage>
    getQueuePage(QString sessionId, qint64 queueRevision, qint64 offset, qint64 limit,
                 SharedPlaybackTransfer *transfer) const override;

private:
    SimulatedNetwork *m_network;
    SimulatedEndpoint *m_endpoint;
};

// The session channel as one participant receives it: a connection that
// notices a cut after `kDeadAfterMs` without word from the server, then
// reconnects once the link is back and recovers what it missed from the
// channel's history.
class SimulatedRealtimeLink final : public SharedPlaybackRealtimeLink {
    Q_OBJECT
public:
    static constexpr qint64 kDeadAfterMs = 20'000;
    static constexpr qint64 kReconnectEveryMs = 2'000;

    SimulatedRealtimeLink(SimulatedNetwork &network, SimulatedEndpoint &endpoint);
    ~SimulatedRealtimeLink() override;

    [[nodiscard]] services::network::realtime::RealtimeClientState state() const override {
        return m_state;
    }
    void connectToServer() override;
    void disconnectFromServer() override;
    void subscribe(const QString &channel,
                   services::network::realtime::RealtimeSubscriptionOptions options) override;
    void unsubscribe() override;

    // From the network: a publication reached this end (or was lost on a cut).
    void deliver(const QString &channel, const QByteArray &data, quint64 offset);
    // From the network, every so often: checks the connection.
    void check();

private:
    void tryConnect();
    void sendSubscribe(bool recovering);
    void emitPublication(const QByteArray &data, quint64 offset);

    SimulatedNetwork *m_network;
    // The coordinator lets its link go on a later turn of the loop, which
    // may come after the simulation (and its network) ended.
    QPointer<QObject> m_networkAlive;
    SimulatedEndpoint *m_endpoint;
    services::network::realtime::RealtimeClientState m_state =
        services::network::realtime::RealtimeClientState::Disconnected;
    QString m_channel;
    bool m_wantSubscription = false;
    bool m_subscribed = false;
    bool m_everSubscribed = false;
    bool m_connectInFlight = false;
    // A publication was lost on the way; it comes again once it can.
    bool m_lost = false;
    quint64 m_offset = 0;
    // The last time (true) this end heard anything.
    qint64 m_heardMs = 0;
};

// The links between the participants and the backend, all on the true time:
// each message one way takes the base latency plus a uniform jitter;
// realtime messages to one end keep their order, as over one connection.
class SimulatedNetwork {
public:
    SimulatedNetwork(utils::VirtualScheduler &truth, const SimulationConfig &config,
                     test::FakeSharedSessions &backend, test::FakeRealtimeServer &realtime);

    [[nodiscard]] utils::VirtualScheduler &truth() { return *m_truth; }
    [[nodiscard]] qint64 oneWayMs();
    [[nodiscard]] qint64 serverMs() const { return m_config.serverMs; }
    [[nodiscard]] qint64 serverNowMs() const;
    [[nodiscard]] QObject *context() { return &m_context; }

    struct Answer {
        int status = 0;
        QByteArray body;
    };
    // The backend's answer to one request, made at the moment it arrives.
    Answer call(const QByteArray &method, const QString &path, const QUrlQuery &query,
                const QByteArray &body);

    void attach(SimulatedRealtimeLink *link, SimulatedEndpoint *endpoint);
    void detach(SimulatedRealtimeLink *link);
    // The channel's publications after `offset`, in order.
    [[nodiscard]] std::vector<std::pair<quint64, QByteArray>> since(const QString &channel,
                                                                    quint64 offset) const;
    [[nodiscard]] QString epoch(const QString &channel) const;
    // Lets every connection look at its link.
    void checkLinks();
    // Schedules a realtime message to `link` after the one before it.
    void send(SimulatedRealtimeLink *link, std::function<void()> arrive);

private:
    void onPublished(const QString &channel, const QByteArray &data, quint64 offset);

    utils::VirtualScheduler *m_truth;
    SimulationConfig m_config;
    std::mt19937 m_random;
    test::FakeSharedSessions *m_backend;
    test::FakeRealtimeServer *m_realtime;
    QObject m_context;
    struct Attached {
        SimulatedEndpoint *endpoint = nullptr;
        qint64 lastArrivalMs = 0;
    };
    std::map<SimulatedRealtimeLink *, Attached> m_links;
    std::map<QString, std::vector<std::pair<quint64, QByteArray>>> m_history;
};

// The scenario of SharedPlaybackSimulation, every participant running the
// real coordinator.
class CoordinatedSimulation {
public:
    static constexpr qint64 kTrackMs = 600'000;

    CoordinatedSimulation(SimulationConfig config, FollowerSetup host,
                          std::vector<FollowerSetup> followers);
    ~CoordinatedSimulation();

    // --- scenario ---
    // The host starts a session, connects and plays the first of 50 tracks.
    void hostStarts();
    void join(int follower);
    void hostSkips();
    // The follower asks the host, through its coordinator, to seek.
    void followerSeeks(int follower, qint64 positionMs);
    // The host's link goes down; its player goes on.
    void hostDrops();
    // The host's link is back: it takes the host role again (a new
    // generation) and commits what it plays.
    void hostResumes();
    // The host's link is back and nothing more is done.
    void hostLinkBack();
    void setPartitioned(int follower, bool cut);
    void runFor(qint64 ms);

    // --- results ---
    [[nodiscard]] const std::vector<qint64> &steadyErrors() const { return m_steady; }
    [[nodiscard]] qint64 errorNow(int follower) const;
    // Submit-to-apply times (true time) of commands, one per follower that
    // played the snapshot the command produced.
    [[nodiscard]] const std::vector<qint64> &commandLatencies() const { return m_latencies; }
    [[nodiscard]] bool joined(int follower) const;
    [[nodiscard]] qint64 generationOf(int follower) const;
    [[nodiscard]] qint64 hostPositionMs() const;
    [[nodiscard]] QString hostTrack() const;
    [[nodiscard]] QString trackOf(int follower) const;
    [[nodiscard]] SharedPlaybackCoordinator &coordinatorOf(int follower);
    [[nodiscard]] SharedPlaybackCoordinator &hostCoordinator();
    [[nodiscard]] test::FakeSharedSessions &backend() { return *m_backend; }
    [[nodiscard]] utils::VirtualScheduler &scheduler() { return m_truth; }

private:
    struct Participant;

    void connect(Participant &who, const Json &context);
    void align(Participant &follower);
    void commitObservation(std::optional<PendingPlaybackCommand> command);
    void onHostCommand(const PendingPlaybackCommand &command);
    void onFollowerState(Participant &follower);
    void scheduleEvery(qint64 everyMs, std::function<void()> tick);
    void sample();
    // Samples are left out while the followers are to hear of a change.
    void markChange(qint64 extraMs = 0);

    SimulationConfig m_config;
    utils::VirtualScheduler m_truth;
    std::unique_ptr<test::FakeRealtimeServer> m_realtime;
    std::unique_ptr<test::FakeSharedSessions> m_backend;
    std::unique_ptr<SimulatedNetwork> m_network;
    std::unique_ptr<Participant> m_host;
    std::vector<std::unique_ptr<Participant>> m_followers;
    QString m_shortId;
    QString m_sessionId;
    int m_trackIndex = 0;
    std::vector<qint64> m_steady;
    std::vector<qint64> m_latencies;
    std::map<QString, qint64> m_commandSent;
    std::vector<QCoro::Task<void>> m_tasks;
    std::vector<std::shared_ptr<std::function<void()>>> m_repeating;
    QObject m_timers;
};

} // namespace lirva::app::shared_playback::simulation
