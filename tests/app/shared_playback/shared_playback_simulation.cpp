/*
 * Runs a whole shared listening session in virtual time: one host, several followers with skewed
 * clocks, a delayed network and a fake server, while measuring how far each follower's player is
 * from the host's. The host commits what it plays; a new generation or revision seen after a
 * request is broadcast to joined followers, who hold it and steer their players towards the
 * position it implies. Everything is driven by timers on one virtual scheduler, so nothing happens
 * until runFor() advances it. hostStarts() has to come before join(), because joining uses the
 * link id it stores.
 */
#include "tests/app/shared_playback/shared_playback_simulation.h"

#include "app/shared_playback/shared_playback_realtime_event.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace lirva::app::shared_playback::simulation {

namespace {

// Server wall time when the virtual clock reads zero. serverNowMs() adds the virtual time elapsed,
// so at virtual 5,000 ms the server reads 1,700,000,005,000.
constexpr qint64 kSimulatedServerEpochMs = 1'700'000'000'000;

QString simulatedTrack(int index) {
    return QStringLiteral("track-%1").arg(index);
}

QCoro::Task<void> simulatedClockSync(SharedPlaybackClock *estimate,
                                     SharedPlaybackClock::SampleSource source,
                                     std::function<void()> done) {
    co_await estimate->synchronize(std::move(source));
    done();
}

// The server's time is read between two separately drawn delays, as on a real round trip. With
// legs of 40 and 60 ms the answer is 60 ms old on return, although half the round trip is 50. The
// callables are taken by value so that they live in the coroutine frame across both sleeps.
QCoro::Task<ShareClockSample> simulatedClockSample(utils::VirtualScheduler *truth,
                                                   std::function<qint64()> oneWay,
                                                   std::function<Json()> ask) {
    co_await truth->sleepAsync(oneWay());
    const Json answer = ask();
    co_await truth->sleepAsync(oneWay());
    co_return ShareClockSample::fromJson(answer);
}

} // namespace

// Local time is the true virtual time stretched by the skew and shifted by the origin. At 50 ppm,
// 1,000,000 true ms become 1,000,050 local ms plus the origin. The product is taken afresh from
// the total each time, so rounding does not build up.
qint64 SimulatedClock::monotonicMs() const {
    const double elapsed = double(m_truth->monotonicMs()) * (1.0 + m_skewPpm * 1e-6);
    return m_originMs + qint64(std::llround(elapsed));
}

// A player that plays at its own computer's rate: its position moves with
// that computer's clock.
struct SharedPlaybackSimulation::Player {
    QString track;
    bool playing = false;
    qint64 anchorPositionMs = 0;
    qint64 anchorLocalMs = 0;

    // localMs must come from the same clock that gave anchorLocalMs, since origins differ between
    // computers. A paused player stays on its anchor; a playing one stops at kTrackMs instead of
    // running past the end.
    [[nodiscard]] qint64 positionAt(qint64 localMs) const {
        if (!playing) {
            return anchorPositionMs;
        }
        return std::min(kTrackMs, anchorPositionMs + (localMs - anchorLocalMs));
    }
    // Re-anchors the player: later positions are counted from this position and this local time.
    // The position is clamped to the track, which keeps positionAt() within 0 and kTrackMs as
    // local time goes forward.
    void set(QString newTrack, bool play, qint64 positionMs, qint64 localMs) {
        track = std::move(newTrack);
        playing = play;
        anchorPositionMs = std::clamp<qint64>(positionMs, 0, kTrackMs);
        anchorLocalMs = localMs;
    }
};

struct SharedPlaybackSimulation::Participant {
    Participant(const utils::VirtualScheduler &truth, const FollowerSetup &setup)
        : clock(truth, setup.clockOriginMs, setup.skewPpm), estimate(clock) {}

    // Has to be declared before estimate, which is constructed from it; members are initialized in
    // declaration order.
    SimulatedClock clock;
    SharedPlaybackClock estimate;
    Player player;
    // Off the network. The player is not told and goes on at its own clock's rate.
    bool cut = false;
    // Set by the first accepted snapshot, not by the answer to the join request. Broadcasts go
    // only to participants with this set.
    bool joined = false;
    bool clockReady = false;
    bool syncing = false;
    // Newest snapshot accepted so far. acceptSnapshot() replaces it only with a higher generation,
    // or a higher revision in the same generation.
    std::optional<PlaybackSnapshot> held;
    QString connectionId;
    QString leaseId;
    qint64 generation = 0;
    // In true virtual time, unlike the player's anchor, which is in local time. sample() skips the
    // follower until then.
    qint64 settleUntilMs = 0;
};

SharedPlaybackSimulation::SharedPlaybackSimulation(SimulationConfig config, FollowerSetup host,
                                                   std::vector<FollowerSetup> followers)
    : m_config(config)
    , m_random(config.seed)
    , m_realtime(std::make_unique<test::FakeRealtimeServer>())
    , m_backend(std::make_unique<test::FakeSharedSessions>(*m_realtime))
    , m_host(std::make_unique<Participant>(m_truth, host)) {
    for (const FollowerSetup &setup : followers) {
        m_followers.push_back(std::make_unique<Participant>(m_truth, setup));
    }
    // Each repeating timer first fires one full period after construction, not at once.
    scheduleEvery(m_config.sampleEveryMs, [this]() { sample(); });
    scheduleEvery(m_config.alignEveryMs, [this]() {
        for (const auto &follower : m_followers) {
            align(*follower);
        }
    });
    // A period of zero turns resynchronization off; each participant then keeps the estimate from
    // its first sync.
    if (m_config.clockResyncMs > 0) {
        scheduleEvery(m_config.clockResyncMs, [this]() {
            startClockSync(*m_host);
            for (const auto &follower : m_followers) {
                // A follower that has not joined gets its first sync from the answer to join(), so
                // it is left alone here.
                if (follower->joined) {
                    startClockSync(*follower);
                }
            }
        });
    }
    // The host's lease every 10 s; while playing, what it plays goes with it.
    scheduleEvery(10'000, [this]() {
        // Until hostStarts() has opened a session there is no lease to renew.
        if (m_host->connectionId.isEmpty()) {
            return;
        }
        request(*m_host, "PUT", sessionPath("host/lease"),
                Json{{"connectionId", m_host->connectionId.toStdString()},
                     {"hostLeaseId", m_host->leaseId.toStdString()},
                     {"generation", m_host->generation}},
                [this](const Json &, int status) {
                    if (status == 200 && m_host->player.playing) {
                        commitObservation(std::nullopt);
                    }
                });
    });
    // The host's player goes on to the next track at the end of one.
    scheduleEvery(1'000, [this]() {
        // positionAt() never exceeds kTrackMs, so this holds from the moment the track ends. The
        // host can rest at the end for up to a second before the next check.
        if (m_host->player.playing &&
            m_host->player.positionAt(m_host->clock.monotonicMs()) >= kTrackMs) {
            hostSkips();
        }
    });
}

// Defaulted here and not in the header because the unique_ptr members need the complete
// Participant type to delete it.
SharedPlaybackSimulation::~SharedPlaybackSimulation() = default;

qint64 SharedPlaybackSimulation::oneWayMs() {
    // Both bounds are included: latency 40 and jitter 20 give 40 to 60 ms. Each call draws from
    // the one seeded generator, so adding or reordering calls changes the delays of everything
    // after it.
    std::uniform_int_distribution<qint64> jitter(0, m_config.jitterMs);
    return m_config.latencyMs + jitter(m_random);
}

qint64 SharedPlaybackSimulation::serverNowMs() const {
    return kSimulatedServerEpochMs + m_truth.monotonicMs();
}

QString SharedPlaybackSimulation::sessionPath(const char *action) const {
    return QStringLiteral("/api/share/sessions/") + m_sessionId + QLatin1Char('/') +
           QString::fromLatin1(action);
}

SharedPlaybackSimulation::Reply
SharedPlaybackSimulation::call(const char *method, const QString &path, const Json &body) {
    // The model reads the machine's wall clock; pinned to the simulated
    // server's time for this request.
    m_backend->setClockOffsetMs(serverNowMs() - QDateTime::currentMSecsSinceEpoch());
    test::FakeHttpRequest request;
    request.method = method;
    request.path = path;
    request.encodedPath = path;
    request.body = QByteArray::fromStdString(body.dump());
    request.headers["content-type"] = "application/json";
    return m_backend->handle(request);
}

// The network is checked three times: when sending, on arrival at the server and when the answer
// comes back. A sender cut off after the second check has still changed the server but never
// learns of it. In all three cases then is not called, so callers must not count on an answer.
void SharedPlaybackSimulation::request(Participant &from, const char *method, QString path,
                                       Json body,
                                       std::function<void(const Json &answer, int status)> then) {
    if (from.cut) {
        return;
    }
    // The timers keep a raw pointer to the sender. Participants are held by unique_ptr, so their
    // addresses stay put even if the vector of followers grows.
    Participant *sender = &from;
    const QByteArray verb(method);
    m_truth.schedule(oneWayMs(), &m_timers, [this, sender, verb, path, body, then]() {
        if (sender->cut) {
            return;
        }
        const Reply reply = call(verb.constData(), path, body);
        const int status = reply ? reply->status : 404;
        // Parsing without exceptions turns a malformed body into a discarded value, and a missing
        // reply into null. Neither contains a "snapshot" key, so the snapshot handlers ignore
        // both.
        const Json answer = reply ? Json::parse(reply->body.toStdString(), nullptr, false) : Json();
        // Runs after each request, because that is when the server's state may have moved. The
        // comparison with the last seen generation and revision keeps plain reads from sending
        // anything.
        broadcastIfCommitted();
        if (status == 200 && path.endsWith(QStringLiteral("/commands"))) {
            // The host hears of the command on the channel.
            Json message{{"type", "commandRequested"},
                         {"sessionId", m_sessionId.toStdString()},
                         {"payload", Json{{"commandId", body.value("commandId", Json(""))},
                                          {"command", body}}}};
            m_truth.schedule(oneWayMs(), &m_timers, [this, message]() {
                if (!m_host->cut) {
                    onCommandRequested(message["payload"]["command"]);
                }
            });
        }
        // The server's processing time is added only to the answer. Broadcasts and commands
        // forwarded to the host leave as soon as the request is handled.
        m_truth.schedule(m_config.serverMs + oneWayMs(), &m_timers,
                         [sender, then, answer, status]() {
                             if (!sender->cut && then) {
                                 then(answer, status);
                             }
                         });
    });
}

void SharedPlaybackSimulation::broadcastIfCommitted() {
    const test::FakeSharedSessions::Session *session = m_backend->session(m_sessionId);
    if (session == nullptr ||
        (session->generation == m_seenGeneration && session->revision == m_seenRevision)) {
        return;
    }
    m_seenGeneration = session->generation;
    m_seenRevision = session->revision;
    // The identifiers are laid over a copy of the stored snapshot, so that followers can decode
    // the payload alone and still know its generation and revision.
    Json payload = session->snapshot;
    payload["sessionId"] = m_sessionId.toStdString();
    payload["generation"] = session->generation;
    payload["revision"] = session->revision;
    payload["queueRevision"] = session->queueRevision;
    const Json message{{"type", "snapshotCommitted"},
                       {"sessionId", m_sessionId.toStdString()},
                       {"generation", session->generation},
                       {"revision", session->revision},
                       {"payload", std::move(payload)}};
    for (const auto &follower : m_followers) {
        if (follower->joined) {
            deliver(*follower, message);
        }
    }
}

// Each delivery draws its own delay, so with jitter a later commit can overtake an earlier one;
// onMessage() sorts that out. A message for a participant that is cut is lost, not queued.
void SharedPlaybackSimulation::deliver(Participant &to, Json message) {
    if (to.cut) {
        return;
    }
    Participant *receiver = &to;
    const QByteArray data = QByteArray::fromStdString(message.dump());
    m_truth.schedule(oneWayMs(), &m_timers, [this, receiver, data]() {
        if (!receiver->cut) {
            onMessage(*receiver, data);
        }
    });
}

void SharedPlaybackSimulation::onMessage(Participant &follower, const QByteArray &data) {
    const std::optional<SharedPlaybackRealtimeEvent> event =
        SharedPlaybackRealtimeEvent::tryDecode(data);
    if (!event || event->type != QLatin1String("snapshotCommitted")) {
        return;
    }
    if (follower.held) {
        // An older commit that was overtaken on the way must not move the follower back.
        if (event->isStaleAgainst(*follower.held)) {
            return;
        }
        // Two or more ahead of the held revision: something was missed, so
        // the snapshot is fetched rather than applied.
        if (event->generation == follower.held->generation &&
            event->revision > follower.held->revision + 1) {
            // Held at revision 5, a message with 6 is applied and one with 7 leads to this fetch.
            // The held snapshot stays in use until the answer arrives. A message of another
            // generation skips this test, as revisions are only compared within one generation.
            Participant *receiver = &follower;
            request(follower, "GET", sessionPath("snapshot"), Json::object(),
                    [this, receiver](const Json &answer, int status) {
                        if (status == 200 && answer.contains("snapshot")) {
                            acceptSnapshot(*receiver,
                                           PlaybackSnapshot::fromJson(answer["snapshot"]));
                        }
                    });
            return;
        }
    }
    acceptSnapshot(follower, PlaybackSnapshot::fromJson(event->payload));
}

void SharedPlaybackSimulation::acceptSnapshot(Participant &follower,
                                              const PlaybackSnapshot &snapshot) {
    // Checked again here because fetched snapshots also come this way, and a broadcast may have
    // been accepted while the fetch was under way. Equal revisions are refused too, so the same
    // commit is not applied or timed twice.
    if (follower.held && (snapshot.generation < follower.held->generation ||
                          (snapshot.generation == follower.held->generation &&
                           snapshot.revision <= follower.held->revision))) {
        return;
    }
    follower.held = snapshot;
    follower.joined = true;
    // Aligning at once spares the follower the wait for the next periodic tick.
    align(follower);
    if (snapshot.sourceCommandId) {
        const auto sent = m_commandSent.find(*snapshot.sourceCommandId);
        if (sent != m_commandSent.end()) {
            // Measured for each follower that accepts the commit, so one seek can add several
            // latencies. Both ends are true virtual time, free of any clock skew.
            m_latencies.push_back(m_truth.monotonicMs() - sent->second);
        }
    }
}

// Turns the held snapshot into a position for now and corrects the player if it is too far off.
// Called both on a new snapshot and periodically, since skewed clocks drift apart between commits.
void SharedPlaybackSimulation::align(Participant &follower) {
    if (!follower.held || !follower.clockReady || follower.cut) {
        return;
    }
    const PlaybackSnapshot &held = *follower.held;
    const bool playing = held.playerState == QLatin1String("play");
    qint64 target = held.positionMs;
    if (playing) {
        // If the snapshot says 30,000 ms at server time T and the follower estimates T + 1,200,
        // the target is 31,200. Time counts at normal speed, matching the playbackRate of 1.0 in
        // the commits. An error in either the host's or the follower's estimate shifts the result
        // directly.
        target += follower.estimate.serverNowMs() - held.positionAtServerTimeMs;
    }
    target = std::clamp<qint64>(target, 0, kTrackMs);
    const QString track = held.currentTrackInstanceId.value_or(QString());
    const qint64 local = follower.clock.monotonicMs();
    Player &player = follower.player;
    // A wrong track or play state is corrected at once; a position only when it is off by more
    // than the tolerance, so small errors do not cause constant seeking.
    if (player.track != track || player.playing != playing ||
        std::abs(player.positionAt(local) - target) > m_config.alignToleranceMs) {
        player.set(track, playing, target, local);
    }
}

// Position and server time are read at the same virtual instant and form a pair: followers
// extrapolate from both, so taking them at different moments would shift every follower.
void SharedPlaybackSimulation::commitObservation(std::optional<QString> sourceCommandId) {
    const qint64 local = m_host->clock.monotonicMs();
    Json snapshot{{"currentTrackInstanceId", m_host->player.track.toStdString()},
                  {"playerState", m_host->player.playing ? "play" : "pause"},
                  {"positionMs", m_host->player.positionAt(local)},
                  {"positionAtServerTimeMs", m_host->estimate.serverNowMs()},
                  {"playbackRate", 1.0}};
    Json body{{"connectionId", m_host->connectionId.toStdString()},
              {"hostLeaseId", m_host->leaseId.toStdString()},
              {"generation", m_host->generation},
              {"snapshot", snapshot}};
    if (sourceCommandId) {
        // The command's id travels in the snapshot, where acceptSnapshot() matches it to the time
        // the seek was sent, and in the acknowledgement to the server.
        body["snapshot"]["sourceCommandId"] = sourceCommandId->toStdString();
        body["nativeAck"] = Json{{"commandId", sourceCommandId->toStdString()}};
    }
    request(*m_host, "PUT", sessionPath("host/observations"), std::move(body), nullptr);
}

void SharedPlaybackSimulation::onCommandRequested(const Json &command) {
    const QString id = QString::fromStdString(command.value("commandId", std::string()));
    if (command.value("type", std::string()) != "Seek") {
        return;
    }
    const qint64 position = command["payload"].value("positionMs", qint64(0));
    // A seek keeps the track and the play state; only the position is anchored anew.
    m_host->player.set(m_host->player.track, m_host->player.playing, position,
                       m_host->clock.monotonicMs());
    markChange();
    commitObservation(id);
}

// At most one sync runs per participant. The first one finished by a follower also fetches its
// first snapshot, because align() can do nothing without a clock. The host needs none, being the
// source of what is played.
void SharedPlaybackSimulation::startClockSync(Participant &participant) {
    if (participant.syncing || participant.cut) {
        return;
    }
    participant.syncing = true;
    Participant *who = &participant;
    // Samples call the server directly instead of through request(), since the sample coroutine
    // adds the delay of both legs itself.
    SharedPlaybackClock::SampleSource source = [this]() {
        return simulatedClockSample(
            &m_truth, [this]() { return oneWayMs(); },
            [this]() {
                const Reply reply = call("GET", QStringLiteral("/api/share/clock"));
                return Json::parse(reply->body.toStdString());
            });
    };
    m_tasks.push_back(simulatedClockSync(&participant.estimate, std::move(source), [this, who]() {
        who->syncing = false;
        const bool first = !who->clockReady;
        who->clockReady = true;
        if (first && who != m_host.get()) {
            request(*who, "GET", sessionPath("snapshot"), Json::object(),
                    [this, who](const Json &answer, int status) {
                        if (status == 200 && answer.contains("snapshot")) {
                            acceptSnapshot(*who, PlaybackSnapshot::fromJson(answer["snapshot"]));
                        }
                    });
        }
    }));
}

void SharedPlaybackSimulation::scheduleEvery(qint64 everyMs, std::function<void()> tick) {
    // The function has to schedule itself again, but holding itself strongly would be a cycle that
    // is never freed. It keeps a weak pointer, and m_repeating owns it. Once that owner is gone,
    // the lock fails and the repetition ends.
    auto again = std::make_shared<std::function<void()>>();
    *again = [this, everyMs, tick, weak = std::weak_ptr<std::function<void()>>(again)]() {
        tick();
        if (const auto self = weak.lock()) {
            m_truth.schedule(everyMs, &m_timers, *self);
        }
    };
    m_truth.schedule(everyMs, &m_timers, [again]() { (*again)(); });
    m_repeating.push_back(again);
}

// Creating the link and the session takes no virtual time, so the ids are set when this returns.
// Playback is not yet running then: it waits for the host's first clock sync.
void SharedPlaybackSimulation::hostStarts() {
    const Reply link = call("POST", QStringLiteral("/api/share/links"), Json{{"name", "Evening"}});
    m_shortId = QString::fromStdString(
        Json::parse(link->body.toStdString()).value("shortId", std::string()));
    const Reply started =
        call("POST", QStringLiteral("/api/share/links/") + m_shortId + QStringLiteral("/sessions"));
    const Json context = Json::parse(started->body.toStdString());
    m_sessionId = QString::fromStdString(context.value("sessionId", std::string()));
    m_host->connectionId = QString::fromStdString(context.value("connectionId", std::string()));
    m_host->leaseId = QString::fromStdString(context.value("hostLeaseId", std::string()));
    m_host->generation = context.value("generation", qint64(1));
    Participant *host = m_host.get();
    startClockSync(*host);
    // Plays once its clock is known; the first commit carries the queue.
    scheduleEvery(100, [this, host]() {
        // The empty track makes this a one-time start. The timer goes on ticking afterwards but
        // finds a track set and does nothing.
        if (host->clockReady && !host->player.playing && host->player.track.isEmpty()) {
            host->player.set(simulatedTrack(m_trackIndex), true, 0, host->clock.monotonicMs());
            Json queue = Json::array();
            for (int k = 0; k < 50; ++k) {
                queue.push_back(Json{{"trackInstanceId", simulatedTrack(k).toStdString()},
                                     {"catalogId", std::to_string(1000 + k)}});
            }
            Json body{{"connectionId", host->connectionId.toStdString()},
                      {"hostLeaseId", host->leaseId.toStdString()},
                      {"generation", host->generation},
                      {"snapshot",
                       Json{{"currentTrackInstanceId", simulatedTrack(m_trackIndex).toStdString()},
                            {"playerState", "play"},
                            {"positionMs", 0},
                            {"positionAtServerTimeMs", host->estimate.serverNowMs()},
                            {"playbackRate", 1.0},
                            {"queue", queue}}}};
            request(*host, "PUT", sessionPath("host/observations"), std::move(body), nullptr);
        }
    });
}

// Joining takes several round trips: this request, then the clock sync, then the snapshot that
// sets joined. A refused join ends here, with no retry.
void SharedPlaybackSimulation::join(int follower) {
    Participant *who = m_followers[std::size_t(follower)].get();
    request(*who, "POST", QStringLiteral("/api/share/links/") + m_shortId + QStringLiteral("/join"),
            Json{{"localPlaybackMode", "PlayOnThisDevice"}},
            [this, who](const Json &context, int status) {
                if (status != 200) {
                    return;
                }
                who->connectionId =
                    QString::fromStdString(context.value("connectionId", std::string()));
                who->generation = context.value("generation", qint64(1));
                startClockSync(*who);
            });
}

// Also runs while the host is cut: the player moves on, the commit is dropped by request(), and
// the followers hear of the new track only after hostResumes().
void SharedPlaybackSimulation::hostSkips() {
    ++m_trackIndex;
    m_host->player.set(simulatedTrack(m_trackIndex), true, 0, m_host->clock.monotonicMs());
    markChange();
    commitObservation(std::nullopt);
}

void SharedPlaybackSimulation::followerSeeks(int follower, qint64 positionMs) {
    Participant &who = *m_followers[std::size_t(follower)];
    // The map gains one entry per seek, so its size numbers them: seek-1, seek-2 and so on.
    const QString id = QStringLiteral("seek-%1").arg(m_commandSent.size() + 1);
    // Noted before sending, so the latency covers the way to the server, on to the host, back with
    // the commit and out to the follower. With 40 ms each way and no jitter that makes 160 ms.
    m_commandSent[id] = m_truth.monotonicMs();
    request(who, "POST", sessionPath("commands"),
            Json{{"commandId", id.toStdString()},
                 {"connectionId", who.connectionId.toStdString()},
                 {"type", "Seek"},
                 {"generation", who.generation},
                 {"payload", Json{{"positionMs", positionMs}}}},
            nullptr);
}

void SharedPlaybackSimulation::hostDrops() {
    m_host->cut = true;
}

void SharedPlaybackSimulation::hostResumes() {
    // Must be cleared first, or request() would drop the resume itself.
    m_host->cut = false;
    Participant *host = m_host.get();
    request(*host, "POST", sessionPath("host/resume"),
            Json{{"connectionId", host->connectionId.toStdString()}},
            [this, host](const Json &context, int status) {
                if (status != 200) {
                    return;
                }
                // The answer may bring a new connection, lease and generation. They are stored
                // before the commit below, which sends all three.
                host->connectionId =
                    QString::fromStdString(context.value("connectionId", std::string()));
                host->leaseId = QString::fromStdString(context.value("hostLeaseId", std::string()));
                host->generation = context.value("generation", host->generation);
                markChange();
                commitObservation(std::nullopt);
            });
}

void SharedPlaybackSimulation::setPartitioned(int follower, bool cut) {
    Participant &who = *m_followers[std::size_t(follower)];
    // Repeating the present state changes nothing; in particular it does not restart the settling
    // time.
    if (who.cut == cut) {
        return;
    }
    who.cut = cut;
    if (cut) {
        return;
    }
    // Back on the network: the subscription recovers with a snapshot.
    who.settleUntilMs = m_truth.monotonicMs() + m_config.settleMs;
    Participant *receiver = &who;
    request(who, "GET", sessionPath("snapshot"), Json::object(),
            [this, receiver](const Json &answer, int status) {
                if (status == 200 && answer.contains("snapshot")) {
                    acceptSnapshot(*receiver, PlaybackSnapshot::fromJson(answer["snapshot"]));
                }
            });
}

// Advances in steps of at most one second and ends exactly at the target: 2,500 ms run as 1,000,
// 1,000 and 500.
void SharedPlaybackSimulation::runFor(qint64 ms) {
    const qint64 end = m_truth.monotonicMs() + ms;
    while (m_truth.monotonicMs() < end) {
        m_truth.advance(std::min<qint64>(1'000, end - m_truth.monotonicMs()));
    }
}

// Gives all followers time to hear of a change before their errors count again. Without it, the
// steady figures would include the unavoidable delay of the network.
void SharedPlaybackSimulation::markChange() {
    for (const auto &follower : m_followers) {
        follower->settleUntilMs = m_truth.monotonicMs() + m_config.settleMs;
    }
}

qint64 SharedPlaybackSimulation::errorNow(int follower) const {
    const Participant &who = *m_followers[std::size_t(follower)];
    const Player &host = m_host->player;
    const Player &mine = who.player;
    // A different track or play state counts as a full track length, the largest value a position
    // difference can reach, so it stands out in the percentiles.
    if (host.track != mine.track || host.playing != mine.playing) {
        return kTrackMs;
    }
    // Each player is read with its own clock at the same true instant, so the difference is what
    // listeners side by side would hear.
    return std::abs(host.positionAt(m_host->clock.monotonicMs()) -
                    mine.positionAt(who.clock.monotonicMs()));
}

void SharedPlaybackSimulation::sample() {
    const qint64 now = m_truth.monotonicMs();
    for (std::size_t k = 0; k < m_followers.size(); ++k) {
        const Participant &who = *m_followers[k];
        // Only followers that are online, synchronized and settled count, so m_steady describes
        // steady playback and not joining, cuts or recent changes.
        if (!who.joined || !who.clockReady || who.cut || now < who.settleUntilMs) {
            continue;
        }
        m_steady.push_back(errorNow(int(k)));
    }
}

bool SharedPlaybackSimulation::joined(int follower) const {
    const Participant &who = *m_followers[std::size_t(follower)];
    // Both are needed, as align() leaves the player untouched until the clock is ready.
    return who.joined && who.clockReady;
}

qint64 SharedPlaybackSimulation::generationOf(int follower) const {
    const Participant &who = *m_followers[std::size_t(follower)];
    return who.held ? who.held->generation : 0;
}

qint64 SharedPlaybackSimulation::hostPositionMs() const {
    return m_host->player.positionAt(m_host->clock.monotonicMs());
}

QString SharedPlaybackSimulation::hostTrack() const {
    return m_host->player.track;
}

QString SharedPlaybackSimulation::trackOf(int follower) const {
    return m_followers[std::size_t(follower)]->player.track;
}

// Nearest-rank percentile: it returns a value from the list and does not interpolate. For five
// values and 0.5, the rank is ceil(2.5) = 3, the third smallest. Fraction 0 gives the smallest, 1
// the largest, and an empty list gives 0. The list is taken by value because sorting reorders it.
qint64 SharedPlaybackSimulation::percentile(std::vector<qint64> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

} // namespace lirva::app::shared_playback::simulation
