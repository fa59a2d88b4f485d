/*
 * Runs a host and its followers as real coordinators in one process, on a single virtual clock
 * that stands for true time. Each participant sees that clock through its own origin and rate, and
 * reaches the fake session model over a link with delay, jitter and cuts. Requests pass through
 * coordinatedExchange to the model; what the model publishes comes back through SimulatedNetwork
 * to each participant's realtime link. Followers steer a simulated player by their coordinator's
 * snapshot, and the scenario records how far it is from the host's player and how long commands
 * take. Call hostStarts before join, and let runFor move the time.
 */
#include "tests/app/shared_playback/shared_playback_coordinated_simulation.h"

#include "api/client/api_exception.h"
#include "api/models/playback_command_request.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "utils/logger.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lirva::app::shared_playback::simulation {

namespace rt = services::network::realtime;

namespace {

// Server time is this plus true elapsed time, so 2,500 ms into a run the server reads
// 1,700,000,002,500. The participants' clocks do not contain it; they have to estimate it over the
// link.
constexpr qint64 kCoordinatedServerEpochMs = 1'700'000'000'000;

// The host's player and the queue it reports both take their names from here, so a track that is
// playing can be found in the queue by its id.
QString coordinatedTrack(int index) {
    return QStringLiteral("track-%1").arg(index);
}

// The action may hold more than one path segment, such as "host/lease" or a queue revision.
QString coordinatedSessionPath(const QString &sessionId, const QString &action) {
    return QStringLiteral("/api/share/sessions/") + sessionId + QLatin1Char('/') + action;
}

// Keeps nothing; with LIRVA_SIMULATION_LOG set, prints every line with the
// participant's name (for following a scenario by hand).
class CoordinatedSimulationLogger final : public utils::Logger {
public:
    explicit CoordinatedSimulationLogger(QString name, const utils::VirtualScheduler &truth)
        : m_name(std::move(name))
        , m_truth(&truth)
        , m_print(qEnvironmentVariableIsSet("LIRVA_SIMULATION_LOG")) {}

    [[nodiscard]] QString name() const override { return m_name; }
    // Stamps the line with true time rather than the participant's own, so lines from differently
    // skewed participants can be compared.
    void log(const utils::LogRecord &record) override {
        if (m_print) {
            std::fprintf(stderr, "%10lld %s %s %s\n",
                         static_cast<long long>(m_truth->monotonicMs()), qPrintable(m_name),
                         qPrintable(record.message), qPrintable(record.errorText));
        }
    }
    void setLogLevel(utils::LogLevel) override {}

private:
    QString m_name;
    const utils::VirtualScheduler *m_truth;
    bool m_print;
};

class CoordinatedSimulationRandom final : public utils::RandomSource {
public:
    // A fixed middle value keeps the coordinators' own random choices the same in each run. The
    // network's jitter has its own seeded generator.
    double nextUnit() override { return 0.5; }
};

// Parses without exceptions and turns a bad body into the format error of this module, so no
// exception type of the JSON library reaches the coordinator from here.
Json coordinatedJson(const QByteArray &body) {
    Json json = Json::parse(body.toStdString(), nullptr, false);
    if (json.is_discarded()) {
        throw SharedPlaybackFormatError("Answer is not valid JSON");
    }
    return json;
}

// Status 0 says that no HTTP answer was received, which sets a cut link apart from a refusal by
// the server.
SharedPlaybackHttpException coordinatedNetworkFailure(const QByteArray &method,
                                                      const QString &path) {
    return SharedPlaybackHttpException(true, 0, std::nullopt,
                                       QStringLiteral("HTTP connection failed: ") +
                                           QString::fromLatin1(method) + u' ' + path);
}

// One request over the participant's link: there after one way, answered
// by the model at that moment, back after the server's time and one way.
// A cut link loses the request or its answer: a failure before any status.
QCoro::Task<SimulatedNetwork::Answer> coordinatedExchange(SimulatedNetwork *network,
                                                          SimulatedEndpoint *endpoint,
                                                          QByteArray method, QString path,
                                                          QUrlQuery query, QByteArray body) {
    // The arguments other than the two pointers are held by value, because the caller's
    // temporaries are gone after the first sleep. The network and the endpoint must outlive the
    // exchange.
    utils::VirtualScheduler &truth = network->truth();
    co_await truth.sleepAsync(network->oneWayMs());
    // Lost on the way there: the model has not seen the request, so nothing has changed in the
    // session.
    if (endpoint->cut) {
        throw coordinatedNetworkFailure(method, path);
    }
    SimulatedNetwork::Answer answer = network->call(method, path, query, body);
    // The two ways draw their delays separately. With 40 ms there, 10 ms in the server and 45 ms
    // back, the caller waits 95 ms.
    co_await truth.sleepAsync(network->serverMs() + network->oneWayMs());
    // Lost on the way back: the model has already acted, yet the caller gets the same error as for
    // a lost request. This is how a command with an uncertain outcome comes about here.
    if (endpoint->cut) {
        throw coordinatedNetworkFailure(method, path);
    }
    // Turned into an exception only after the way back, so a refusal takes as long as a success.
    if (answer.status >= 400) {
        throw SharedPlaybackHttpException::fromApiException(
            api::client::ApiException(answer.status, QString::fromUtf8(answer.body)));
    }
    co_return answer;
}

QCoro::Task<Json> coordinatedJsonExchange(SimulatedNetwork *network, SimulatedEndpoint *endpoint,
                                          QByteArray method, QString path, Json body) {
    const SimulatedNetwork::Answer answer =
        co_await coordinatedExchange(network, endpoint, std::move(method), std::move(path), {},
                                     QByteArray::fromStdString(body.dump()));
    // An answer without a body counts as an empty object, because parsing empty text would fail.
    if (answer.body.isEmpty()) {
        co_return Json::object();
    }
    co_return coordinatedJson(answer.body);
}

// A download under its transfer: an abort ends it with the abort's error
// and the transfer is not touched again (its owner may have let it go).
QCoro::Task<QByteArray> coordinatedDownload(SimulatedNetwork *network, SimulatedEndpoint *endpoint,
                                            QString path, QUrlQuery query,
                                            SharedPlaybackTransfer *transfer) {
    // Shared between the coroutine and the abort handler, so it stays valid for whichever of them
    // lives longer.
    struct Aborted {
        bool aborted = false;
        std::exception_ptr error;
    };
    const auto state = std::make_shared<Aborted>();
    // Copies the error at the moment of the abort, since the transfer may be gone when the
    // exchange ends. The abort does not wake the sleeping exchange: its error comes out once the
    // simulated trip is over.
    transfer->setAbortHandler([state, transfer]() {
        state->aborted = true;
        state->error = transfer->error();
    });
    // A failure is kept instead of leaving at once, because the transfer still has to be closed
    // below, provided it was not aborted.
    std::exception_ptr failure;
    SimulatedNetwork::Answer answer;
    try {
        answer = co_await coordinatedExchange(network, endpoint, QByteArrayLiteral("GET"), path,
                                              std::move(query), {});
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the first use of the transfer after the wait, and wins over a network failure
    // that happened as well.
    if (state->aborted) {
        std::rethrow_exception(state->error);
    }
    // Removed while the transfer is known to be there, so that a later abort does not reach a
    // download that has ended.
    transfer->setAbortHandler(nullptr);
    // The body counts as a single chunk, so a slow trickle of data is not simulated. A failed
    // exchange reports no start of a response.
    if (!failure) {
        transfer->markResponseStarted();
        transfer->countChunk(answer.body.size());
    }
    transfer->finish();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return answer.body;
}

QCoro::Task<ShareClockSample> coordinatedClock(SimulatedNetwork *network,
                                               SimulatedEndpoint *endpoint) {
    const Json answer = co_await coordinatedJsonExchange(
        network, endpoint, QByteArrayLiteral("GET"), QStringLiteral("/api/share/clock"), Json());
    co_return ShareClockSample::fromJson(answer);
}

// The answer's content is dropped, but an error status or a cut link still throws, so awaiting the
// task shows whether the request got through.
QCoro::Task<void> coordinatedVoid(SimulatedNetwork *network, SimulatedEndpoint *endpoint,
                                  QByteArray method, QString path, Json body) {
    co_await coordinatedJsonExchange(network, endpoint, std::move(method), std::move(path),
                                     std::move(body));
}

QCoro::Task<std::optional<api::models::ShareSessionPresenceDto>>
coordinatedHeartbeat(SimulatedNetwork *network, SimulatedEndpoint *endpoint, QString path,
                     Json body) {
    const Json answer = co_await coordinatedJsonExchange(
        network, endpoint, QByteArrayLiteral("PUT"), std::move(path), std::move(body));
    co_return api::models::ShareSessionPresenceDto::fromJson(answer);
}

QCoro::Task<ShareSessionContextPtr>
coordinatedResume(SimulatedNetwork *network, SimulatedEndpoint *endpoint, QString path, Json body) {
    const Json answer = co_await coordinatedJsonExchange(
        network, endpoint, QByteArrayLiteral("POST"), std::move(path), std::move(body));
    co_return ShareSessionContext::fromJson(answer);
}

QCoro::Task<SubmitPlaybackCommandResult>
coordinatedSubmit(SimulatedNetwork *network, SimulatedEndpoint *endpoint, QString path, Json body) {
    const Json answer = co_await coordinatedJsonExchange(
        network, endpoint, QByteArrayLiteral("POST"), std::move(path), std::move(body));
    co_return SubmitPlaybackCommandResult::fromJson(answer);
}

QCoro::Task<PlaybackSnapshot> coordinatedObservation(SimulatedNetwork *network,
                                                     SimulatedEndpoint *endpoint, QString path,
                                                     Json body) {
    const Json answer = co_await coordinatedJsonExchange(
        network, endpoint, QByteArrayLiteral("PUT"), std::move(path), std::move(body));
    co_return PlaybackSnapshot::fromJson(answer);
}

QCoro::Task<ShareSnapshotResponse> coordinatedSnapshot(SimulatedNetwork *network,
                                                       SimulatedEndpoint *endpoint, QString path,
                                                       QUrlQuery query,
                                                       SharedPlaybackTransfer *transfer) {
    // The transfer is finished before the bytes are decoded, so a body that cannot be decoded
    // fails the task and not the transfer.
    const QByteArray bytes = co_await coordinatedDownload(network, endpoint, std::move(path),
                                                          std::move(query), transfer);
    co_return decodeShareSnapshotResponse(bytes);
}

QCoro::Task<SharedQueuePage> coordinatedQueuePage(SimulatedNetwork *network,
                                                  SimulatedEndpoint *endpoint, QString path,
                                                  QUrlQuery query,
                                                  SharedPlaybackTransfer *transfer) {
    const QByteArray bytes = co_await coordinatedDownload(network, endpoint, std::move(path),
                                                          std::move(query), transfer);
    co_return decodeSharedQueuePage(bytes);
}

} // namespace

// --- a participant's computer ---

qint64 ParticipantScheduler::monotonicMs() const {
    // True time is stretched by the rate error and then shifted. With an origin of 5,000 and 100
    // ppm, 1,000,000 true ms read as 1,005,100.
    const double elapsed = double(m_truth->monotonicMs()) * (1.0 + m_skewPpm * 1e-6);
    return m_originMs + qint64(std::llround(elapsed));
}

// Rounds up so that the full local delay has passed on waking. At 200 ppm a local wait of 100,000
// ms takes 99,980.004 true ms and is scheduled as 99,981. Delays of zero or less are passed on
// unchanged.
utils::Scheduler::TimerId ParticipantScheduler::schedule(qint64 delayMs, QObject *context,
                                                         std::function<void()> fn) {
    // A local delay passes at the local rate.
    const qint64 trueDelay =
        delayMs <= 0 ? delayMs : qint64(std::ceil(double(delayMs) / (1.0 + m_skewPpm * 1e-6)));
    return m_truth->schedule(trueDelay, context, std::move(fn));
}

// --- the backend over a link ---

QCoro::Task<ShareClockSample> SimulatedBackend::clock() const {
    // As in the methods below, this is not a coroutine itself. It hands its pointers and values to
    // a free coroutine, so a request on its way depends on the network and the endpoint but no
    // longer on this object.
    return coordinatedClock(m_network, m_endpoint);
}

QCoro::Task<void> SimulatedBackend::leave(QString sessionId, QString connectionId) const {
    return coordinatedVoid(m_network, m_endpoint, QByteArrayLiteral("POST"),
                           coordinatedSessionPath(sessionId, QStringLiteral("leave")),
                           Json{{"connectionId", connectionId.toStdString()}});
}

QCoro::Task<void> SimulatedBackend::close(QString sessionId) const {
    return coordinatedVoid(m_network, m_endpoint, QByteArrayLiteral("POST"),
                           coordinatedSessionPath(sessionId, QStringLiteral("close")),
                           Json::object());
}

QCoro::Task<std::optional<api::models::ShareSessionPresenceDto>>
SimulatedBackend::heartbeat(ShareSessionContextPtr context) const {
    return coordinatedHeartbeat(
        m_network, m_endpoint,
        coordinatedSessionPath(context->sessionId, QStringLiteral("heartbeat")),
        Json{{"connectionId", context->connectionId.toStdString()}});
}

// A context without a lease sends an empty lease id, leaving it to the session model to judge the
// request.
QCoro::Task<void> SimulatedBackend::renewHostLease(ShareSessionContextPtr context) const {
    return coordinatedVoid(
        m_network, m_endpoint, QByteArrayLiteral("PUT"),
        coordinatedSessionPath(context->sessionId, QStringLiteral("host/lease")),
        Json{{"connectionId", context->connectionId.toStdString()},
             {"hostLeaseId", context->hostLeaseId.value_or(QString()).toStdString()},
             {"generation", context->generation}});
}

QCoro::Task<ShareSessionContextPtr> SimulatedBackend::resumeHost(QString sessionId,
                                                                 QString connectionId) const {
    return coordinatedResume(m_network, m_endpoint,
                             coordinatedSessionPath(sessionId, QStringLiteral("host/resume")),
                             Json{{"connectionId", connectionId.toStdString()}});
}

QCoro::Task<SubmitPlaybackCommandResult>
SimulatedBackend::submitCommand(QString sessionId, PlaybackCommand command) const {
    // Thrown at the call and not from a task, before any simulated time passes. The cast below
    // needs a value to be there.
    if (!command.type) {
        throw SharedPlaybackFormatError("Shared playback command without a known type");
    }
    // Written as the app writes it.
    api::models::PlaybackCommandRequest body;
    body.connectionId = command.connectionId;
    body.commandId = command.commandId;
    body.generation = command.generation;
    body.baseRevision = command.baseRevision;
    body.queueRevision = command.queueRevision;
    // Converts by number, so both enums must give the same number to the same command type.
    body.type = static_cast<api::models::PlaybackCommandType>(static_cast<int>(*command.type));
    body.expectedTrackInstanceId = command.expectedTrackInstanceId;
    body.targetTrackInstanceId = command.targetTrackInstanceId;
    body.payload = command.payload;
    return coordinatedSubmit(m_network, m_endpoint,
                             coordinatedSessionPath(sessionId, QStringLiteral("commands")),
                             body.toJson());
}

QCoro::Task<PlaybackSnapshot> SimulatedBackend::commitHostObservation(QString sessionId,
                                                                      HostObservation body) const {
    Json json = Json::object();
    json["connectionId"] = body.connectionId.toStdString();
    json["hostLeaseId"] = body.hostLeaseId.toStdString();
    json["generation"] = body.generation;
    json["baseRevision"] = body.baseRevision;
    // Optional parts are left out when they are not set, instead of being written as null.
    if (body.sourceCommandId) {
        json["sourceCommandId"] = body.sourceCommandId->toStdString();
    }
    if (body.nativeAck) {
        json["nativeAck"] = body.nativeAck->toJson();
    }
    // With queue operations present, the flag passed to the snapshot's toJson is turned off and
    // the operations travel as a field of their own beside it.
    const bool raw = body.queueOps.has_value();
    json["snapshot"] = body.snapshot.toJson(!raw);
    if (raw) {
        json["queueOps"] = *body.queueOps;
    }
    return coordinatedObservation(
        m_network, m_endpoint,
        coordinatedSessionPath(sessionId, QStringLiteral("host/observations")), std::move(json));
}

// The path is relative to the session, and a request without a body sends an empty object.
QCoro::Task<Json> SimulatedBackend::volumeRequest(QString sessionId, QString method, QString path,
                                                  std::optional<Json> body) const {
    return coordinatedJsonExchange(m_network, m_endpoint, method.toLatin1(),
                                   coordinatedSessionPath(sessionId, path),
                                   body.value_or(Json::object()));
}

QCoro::Task<ShareSnapshotResponse>
SimulatedBackend::getSnapshot(QString sessionId, std::optional<qint64> knownQueueRevision,
                              std::optional<qint64> queueWindow,
                              SharedPlaybackTransfer *transfer) const {
    // A value that is not given leaves its parameter out altogether, so the model can tell "not
    // known" from a revision of 0.
    QUrlQuery query;
    if (knownQueueRevision) {
        query.addQueryItem(QStringLiteral("knownQueueRevision"),
                           QString::number(*knownQueueRevision));
    }
    if (queueWindow) {
        query.addQueryItem(QStringLiteral("queueWindow"), QString::number(*queueWindow));
    }
    return coordinatedSnapshot(m_network, m_endpoint,
                               coordinatedSessionPath(sessionId, QStringLiteral("snapshot")),
                               std::move(query), transfer);
}

QCoro::Task<SharedQueuePage>
SimulatedBackend::getQueuePage(QString sessionId, qint64 queueRevision, qint64 offset, qint64 limit,
                               SharedPlaybackTransfer *transfer) const {
    // The revision belongs to the path, while offset and limit choose the part of that queue to be
    // returned.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    return coordinatedQueuePage(
        m_network, m_endpoint,
        coordinatedSessionPath(sessionId,
                               QStringLiteral("queue/") + QString::number(queueRevision)),
        std::move(query), transfer);
}

// --- the realtime channel over a link ---

SimulatedRealtimeLink::SimulatedRealtimeLink(SimulatedNetwork &network, SimulatedEndpoint &endpoint)
    : m_network(&network)
    , m_networkAlive(network.context())
    , m_endpoint(&endpoint)
    , m_heardMs(network.truth().monotonicMs()) {
    // From here on publications are sent to this link. It ignores them until it is subscribed.
    m_network->attach(this, m_endpoint);
}

SimulatedRealtimeLink::~SimulatedRealtimeLink() {
    // The link is owned by a coordinator and could end after the network, so the network is asked
    // for only while its context still exists.
    if (m_networkAlive) {
        m_network->detach(this);
    }
}

void SimulatedRealtimeLink::connectToServer() {
    // A second call while connecting or connected does nothing, so there is one chain of attempts
    // at a time.
    if (m_state != rt::RealtimeClientState::Disconnected) {
        return;
    }
    m_state = rt::RealtimeClientState::Connecting;
    emit connecting(rt::RealtimeCodes::kConnectCalled, QStringLiteral("connect called"));
    tryConnect();
}

// Leaves without a signal. An attempt still on its way finds the state changed when it arrives and
// stops there.
void SimulatedRealtimeLink::disconnectFromServer() {
    m_state = rt::RealtimeClientState::Disconnected;
    m_subscribed = false;
    if (m_networkAlive) {
        m_network->detach(this);
    }
}

// Records the wish first. Without a connection nothing is sent now, and tryConnect subscribes once
// the link is up.
void SimulatedRealtimeLink::subscribe(const QString &channel, rt::RealtimeSubscriptionOptions) {
    m_channel = channel;
    m_wantSubscription = true;
    emit subscribing(rt::RealtimeCodes::kSubscribeCalled, QStringLiteral("subscribe called"));
    if (m_state == rt::RealtimeClientState::Connected) {
        sendSubscribe(false);
    }
}

// Changes this end only. A subscribe answer still on its way is dropped on arrival because the
// wish is gone.
void SimulatedRealtimeLink::unsubscribe() {
    m_wantSubscription = false;
    m_subscribed = false;
}

void SimulatedRealtimeLink::tryConnect() {
    // Guards against two attempts at once: a retry timer and check() can both lead here.
    if (m_connectInFlight || m_state != rt::RealtimeClientState::Connecting) {
        return;
    }
    m_connectInFlight = true;
    utils::VirtualScheduler &truth = m_network->truth();
    // Clears the flag before the wait, so that another caller may try sooner than the timer does.
    const auto retry = [this]() {
        m_connectInFlight = false;
        m_network->truth().schedule(kReconnectEveryMs, this, [this]() { tryConnect(); });
    };
    // The cut is looked at on reaching the server and again after the answer's way back. A cut
    // that begins or ends between the two decides the attempt just as it would a real exchange.
    truth.schedule(m_network->oneWayMs(), this, [this, retry]() {
        if (m_endpoint->cut) {
            retry();
            return;
        }
        m_network->truth().schedule(m_network->serverMs() + m_network->oneWayMs(), this,
                                    [this, retry]() {
                                        if (m_endpoint->cut) {
                                            retry();
                                            return;
                                        }
                                        // Cleared before the state is checked. Otherwise a
                                        // disconnect during the attempt would leave the flag set
                                        // and block later attempts.
                                        m_connectInFlight = false;
                                        if (m_state != rt::RealtimeClientState::Connecting) {
                                            return;
                                        }
                                        m_state = rt::RealtimeClientState::Connected;
                                        m_heardMs = m_network->truth().monotonicMs();
                                        emit connected(rt::RealtimeConnectedEvent{});
                                        // The first subscription starts at the stream's current
                                        // end. After one has succeeded, a new connection asks to
                                        // recover from the last offset seen.
                                        if (m_wantSubscription) {
                                            sendSubscribe(m_everSubscribed);
                                        }
                                    });
    });
}

void SimulatedRealtimeLink::sendSubscribe(bool recovering) {
    utils::VirtualScheduler &truth = m_network->truth();
    truth.schedule(m_network->oneWayMs(), this, [this, recovering]() {
        if (m_endpoint->cut || m_state != rt::RealtimeClientState::Connected) {
            return;
        }
        // The server's answer: where the stream stands and, recovering,
        // what this end missed.
        const QString epoch = m_network->epoch(m_channel);
        std::vector<std::pair<quint64, QByteArray>> missed;
        quint64 top = 0;
        // The offset of the last publication, or 0 when the channel has had none.
        const auto all = m_network->since(m_channel, 0);
        if (!all.empty()) {
            top = all.back().first;
        }
        if (recovering) {
            missed = m_network->since(m_channel, m_offset);
        }
        // The answer uses the same ordered way as publications. Those sent before it arrive no
        // later than it does and are covered by its position; those sent after it do not overtake
        // it.
        m_network->send(this, [this, recovering, epoch, missed, top]() {
            // Much can change during the way back, so the link, the connection and the wish are
            // checked again before the subscription counts.
            if (m_endpoint->cut || m_state != rt::RealtimeClientState::Connected ||
                !m_wantSubscription) {
                return;
            }
            m_subscribed = true;
            m_everSubscribed = true;
            m_lost = false;
            m_heardMs = m_network->truth().monotonicMs();
            rt::RealtimeSubscribedEvent event;
            event.channel = m_channel;
            event.positioned = true;
            event.recoverable = true;
            event.wasRecovering = recovering;
            event.recovered = recovering;
            // With offset 7 seen and 10 as the last, a recovering link reports 7 and then emits 8,
            // 9 and 10. A fresh one reports 10 and emits nothing old.
            const quint64 before = recovering ? m_offset : top;
            event.streamPosition = rt::RealtimeStreamPosition{before, epoch};
            m_offset = before;
            // A receiver of these signals may destroy the link or unsubscribe, so both are checked
            // before each further publication.
            QPointer<SimulatedRealtimeLink> self(this);
            emit subscribed(event);
            for (const auto &[offset, data] : missed) {
                if (!self || !m_subscribed) {
                    return;
                }
                emitPublication(data, offset);
            }
        });
    });
}

void SimulatedRealtimeLink::emitPublication(const QByteArray &data, quint64 offset) {
    // Drops what has been seen already. A publication can come twice, once as sent and once
    // through recovery.
    if (offset <= m_offset) {
        return;
    }
    // Moved on before the signal, so a receiver that leads back into this link finds the new
    // position.
    m_offset = offset;
    rt::RealtimePublicationEvent event;
    event.channel = m_channel;
    event.data = data;
    event.offset = offset;
    event.epoch = m_network->epoch(m_channel);
    emit publication(event);
}

void SimulatedRealtimeLink::deliver(const QString &channel, const QByteArray &data,
                                    quint64 offset) {
    if (!m_subscribed || channel != m_channel) {
        return;
    }
    // The message is lost, but the loss is noted, and check() asks for it again after the link is
    // back.
    if (m_endpoint->cut) {
        m_lost = true;
        return;
    }
    m_heardMs = m_network->truth().monotonicMs();
    // One connection keeps the order: a gap means a loss that the
    // connection's own recovery brings back.
    if (offset > m_offset + 1) {
        m_lost = true;
        return;
    }
    emitPublication(data, offset);
}

void SimulatedRealtimeLink::check() {
    const qint64 now = m_network->truth().monotonicMs();
    // Silence counts from the later of the last thing heard and the start of the cut. A connection
    // that was merely quiet for a long time is therefore not taken for dead at the moment the cut
    // begins.
    if (m_endpoint->cut) {
        // Pings stop arriving: after a while the connection is taken for
        // dead, and the client tries to connect again.
        if (m_state == rt::RealtimeClientState::Connected &&
            now - std::max(m_heardMs, m_endpoint->cutSinceMs) >= kDeadAfterMs) {
            m_state = rt::RealtimeClientState::Connecting;
            // Remembered before the flag is cleared, because the second signal is meant for a link
            // that had a subscription to lose.
            const bool wasSubscribed = m_subscribed;
            m_subscribed = false;
            QPointer<SimulatedRealtimeLink> self(this);
            emit connecting(rt::RealtimeCodes::kNoPing, QStringLiteral("no ping"));
            // The receiver of the first signal may have destroyed the link, so no member is
            // touched before this test.
            if (self && wasSubscribed) {
                emit subscribing(rt::RealtimeCodes::kTransportClosed,
                                 QStringLiteral("transport closed"));
            }
            if (self) {
                tryConnect();
            }
        }
        return;
    }
    if (m_state != rt::RealtimeClientState::Connected || !m_subscribed || !m_lost) {
        return;
    }
    // Cleared before sending again. If the link is cut once more on the way, deliver() sets it
    // anew and the next check repeats this from the offset reached.
    m_lost = false;
    // A connection that outlived the cut: what the server could not get
    // through comes now, in order.
    for (const auto &[offset, data] : m_network->since(m_channel, m_offset)) {
        // Copied because the list lives only as long as this loop, while the message arrives
        // later.
        const QString channel = m_channel;
        const QByteArray bytes = data;
        const quint64 at = offset;
        m_network->send(this, [this, channel, bytes, at]() { deliver(channel, bytes, at); });
    }
}

// --- the network ---

SimulatedNetwork::SimulatedNetwork(utils::VirtualScheduler &truth, const SimulationConfig &config,
                                   test::FakeSharedSessions &backend,
                                   test::FakeRealtimeServer &realtime)
    : m_truth(&truth)
    , m_config(config)
    , m_random(config.seed)
    , m_backend(&backend)
    , m_realtime(&realtime) {
    // Tied to the network's own context object, so the connection ends with the network even if
    // the realtime server lives on.
    QObject::connect(&realtime, &test::FakeRealtimeServer::published, &m_context,
                     [this](const QString &channel, const QByteArray &data, quint64 offset) {
                         onPublished(channel, data, offset);
                     });
}

// Draws anew for each trip, both ends included: a latency of 40 with a jitter of 20 gives 40 to 60
// ms. The generator is seeded from the configuration, so the same order of calls yields the same
// delays.
qint64 SimulatedNetwork::oneWayMs() {
    std::uniform_int_distribution<qint64> jitter(0, m_config.jitterMs);
    return m_config.latencyMs + jitter(m_random);
}

qint64 SimulatedNetwork::serverNowMs() const {
    return kCoordinatedServerEpochMs + m_truth->monotonicMs();
}

// Answers at once, without delay or cut. The link's behaviour is added by coordinatedExchange; the
// scenario calls this directly for steps such as creating the link, which take no simulated time.
SimulatedNetwork::Answer SimulatedNetwork::call(const QByteArray &method, const QString &path,
                                                const QUrlQuery &query, const QByteArray &body) {
    // The model reads the machine's wall clock: pinned to the simulated
    // server's time for this request.
    m_backend->setClockOffsetMs(serverNowMs() - QDateTime::currentMSecsSinceEpoch());
    test::FakeHttpRequest request;
    request.method = method;
    request.path = path;
    request.encodedPath = path;
    request.query = query;
    request.body = body;
    request.headers["content-type"] = "application/json";
    const std::optional<test::FakeHttpReply> reply = m_backend->handle(request);
    // A request the model does not handle becomes a 404 and so reaches the caller like any other
    // refusal.
    if (!reply) {
        return Answer{404, QByteArrayLiteral("not_found")};
    }
    return Answer{reply->status, reply->body};
}

void SimulatedNetwork::attach(SimulatedRealtimeLink *link, SimulatedEndpoint *endpoint) {
    // Starting at the present time means that the first message is held back by nothing but its
    // own delay.
    m_links[link] = Attached{endpoint, m_truth->monotonicMs()};
}

void SimulatedNetwork::detach(SimulatedRealtimeLink *link) {
    m_links.erase(link);
}

// Returns what came after the offset, in the order it was published. With 1, 2 and 3 in the
// history, an offset of 1 gives 2 and 3, and an unknown channel gives an empty list.
std::vector<std::pair<quint64, QByteArray>> SimulatedNetwork::since(const QString &channel,
                                                                    quint64 offset) const {
    std::vector<std::pair<quint64, QByteArray>> found;
    const auto history = m_history.find(channel);
    if (history == m_history.end()) {
        return found;
    }
    for (const auto &entry : history->second) {
        if (entry.first > offset) {
            found.push_back(entry);
        }
    }
    return found;
}

QString SimulatedNetwork::epoch(const QString &channel) const {
    return m_realtime->epoch(channel);
}

void SimulatedNetwork::send(SimulatedRealtimeLink *link, std::function<void()> arrive) {
    const auto found = m_links.find(link);
    // A detached link gets nothing more, and that includes the answer to a subscribe request.
    if (found == m_links.end()) {
        return;
    }
    const qint64 now = m_truth->monotonicMs();
    // Jitter must not reorder one connection. If one message is due at 60 ms and the next, sent at
    // 10 ms, draws 40 ms, the second is moved from 50 to 60 ms.
    const qint64 at = std::max(now + oneWayMs(), found->second.lastArrivalMs);
    found->second.lastArrivalMs = at;
    m_truth->schedule(at - now, link, std::move(arrive));
}

void SimulatedNetwork::checkLinks() {
    // Works on a copy, since check() emits signals and a receiver may detach a link and change the
    // map.
    std::vector<SimulatedRealtimeLink *> links;
    for (const auto &entry : m_links) {
        links.push_back(entry.first);
    }
    for (SimulatedRealtimeLink *link : links) {
        // Looks the pointer up again before using it, because a link that was checked earlier in
        // this round may have led to the end of this one.
        if (m_links.count(link) != 0) {
            link->check();
        }
    }
}

void SimulatedNetwork::onPublished(const QString &channel, const QByteArray &data, quint64 offset) {
    // Stored before it is sent, so a link that loses the message can find it again through
    // since().
    m_history[channel].emplace_back(offset, data);
    std::vector<SimulatedRealtimeLink *> links;
    for (const auto &entry : m_links) {
        links.push_back(entry.first);
    }
    for (SimulatedRealtimeLink *link : links) {
        // Goes to links of other channels as well; deliver() compares the channel on arrival.
        send(link, [link, channel, data, offset]() { link->deliver(channel, data, offset); });
    }
}

// --- the scenario ---

// A player that plays at its own computer's rate.
struct CoordinatedPlayer {
    QString track;
    bool playing = false;
    // The position is stored as one point in local time and calculated from there, so a playing
    // track needs no timer to move on.
    qint64 anchorPositionMs = 0;
    qint64 anchorLocalMs = 0;

    // With an anchor of 10,000 ms at local time 50,000, the position at 53,000 is 13,000. It stops
    // at the track's length, which is how the scenario sees that a track has ended.
    [[nodiscard]] qint64 positionAt(qint64 localMs) const {
        if (!playing) {
            return anchorPositionMs;
        }
        return std::min(CoordinatedSimulation::kTrackMs,
                        anchorPositionMs + (localMs - anchorLocalMs));
    }
    // Starts a new anchor and keeps the position within the track, so a seek beyond either end
    // lands on that end.
    void set(QString newTrack, bool play, qint64 positionMs, qint64 localMs) {
        track = std::move(newTrack);
        playing = play;
        anchorPositionMs = std::clamp<qint64>(positionMs, 0, CoordinatedSimulation::kTrackMs);
        anchorLocalMs = localMs;
    }
};

struct CoordinatedSimulation::Participant {
    // Needs the simulation's network to exist already, which is why participants are made in the
    // constructor's body and not among its initialisers.
    Participant(CoordinatedSimulation &sim, const FollowerSetup &setup, const QString &name)
        : scheduler(sim.m_truth, setup.clockOriginMs, setup.skewPpm), logger(name, sim.m_truth) {
        backend = std::make_shared<SimulatedBackend>(*sim.m_network, endpoint);
    }

    // The app starts: its coordinator's stopwatch starts now, so apps
    // started at different times hold different local times.
    void start(SimulatedNetwork &network) {
        // A participant starts once. Joining again keeps the coordinator, and with it the
        // stopwatch and clock estimate it has.
        if (coordinator) {
            return;
        }
        SharedPlaybackCoordinatorDeps deps;
        deps.api = backend;
        // The coordinator asks with a channel for a subscription token and without one for a
        // connection token. The simulated link reads neither.
        deps.realtimeToken =
            [](std::optional<QString> channel) -> QCoro::Task<std::optional<QString>> {
            co_return channel ? QString::fromLatin1(test::FakeSharedSessions::kSubscriptionToken)
                              : QStringLiteral("simulated-connection");
        };
        deps.realtimeEndpoint = QUrl(QStringLiteral("ws://simulated/connection/websocket"));
        // The link factory keeps plain pointers. The endpoint is declared before the coordinator
        // and so outlives it, and the simulation ends its coordinators before the network.
        SimulatedNetwork *links = &network;
        SimulatedEndpoint *end = &endpoint;
        deps.realtimeLink = [links, end](rt::RealtimeClientOptions) {
            return std::make_unique<SimulatedRealtimeLink>(*links, *end);
        };
        deps.scheduler = &scheduler;
        deps.random = &random;
        deps.logger = &logger;
        coordinator = std::make_unique<SharedPlaybackCoordinator>(std::move(deps));
    }

    [[nodiscard]] qint64 localMs() const { return scheduler.monotonicMs(); }

    ParticipantScheduler scheduler;
    CoordinatedSimulationLogger logger;
    CoordinatedSimulationRandom random;
    SimulatedEndpoint endpoint;
    std::shared_ptr<SimulatedBackend> backend;
    std::unique_ptr<SharedPlaybackCoordinator> coordinator;
    CoordinatedPlayer player;
    bool connected = false;
    // The revision the player last followed.
    std::optional<std::pair<qint64, qint64>> followed;
    // In true time: until then this follower is left out of the samples, because it cannot be
    // expected to have followed a change yet.
    qint64 settleUntilMs = 0;
};

// Sets up all participants but starts none of them. The regular ticks begin here and pass over
// followers that have no coordinator yet.
CoordinatedSimulation::CoordinatedSimulation(SimulationConfig config, FollowerSetup host,
                                             std::vector<FollowerSetup> followers)
    : m_config(config)
    , m_realtime(std::make_unique<test::FakeRealtimeServer>())
    , m_backend(std::make_unique<test::FakeSharedSessions>(*m_realtime))
    , m_network(std::make_unique<SimulatedNetwork>(m_truth, config, *m_backend, *m_realtime)) {
    m_host = std::make_unique<Participant>(*this, host, QStringLiteral("host"));
    for (std::size_t k = 0; k < followers.size(); ++k) {
        m_followers.push_back(std::make_unique<Participant>(*this, followers[k],
                                                            QStringLiteral("follower-%1").arg(k)));
    }
    scheduleEvery(m_config.sampleEveryMs, [this]() { sample(); });
    // Each follower's player checks itself against the session now and then.
    scheduleEvery(m_config.alignEveryMs, [this]() {
        for (const auto &follower : m_followers) {
            align(*follower);
        }
    });
    // Each realtime connection notices a cut (or its end) on its own.
    scheduleEvery(500, [this]() { m_network->checkLinks(); });
    // The host's player goes on to the next track at the end of one.
    scheduleEvery(1'000, [this]() {
        // Looked at once a second, so the change can come up to a second after the end. Meanwhile
        // the position rests at the track's length.
        if (m_host->player.playing && m_host->player.positionAt(m_host->localMs()) >= kTrackMs) {
            hostSkips();
        }
    });
}

CoordinatedSimulation::~CoordinatedSimulation() {
    // The coordinators go first, while everything they were given lives.
    for (auto &follower : m_followers) {
        follower->coordinator.reset();
    }
    m_host->coordinator.reset();
    // Ends the regular ticks. If they went on scheduling themselves, the loop below would keep
    // finding timers that are due.
    m_repeating.clear();
    // What the coordinators left on the true clock (an exchange on its way
    // through the simulated network, a request's time limit) ends before the
    // clock goes: asleep on it, it would wait for ever with what it holds.
    for (int step = 0; step < 10'000; ++step) {
        const std::optional<qint64> due = m_truth.nextDueMs();
        if (!due) {
            break;
        }
        // Jumps straight to the next timer. One that is already overdue gives a negative distance,
        // which is raised to 0.
        m_truth.advance(std::max<qint64>(0, *due - m_truth.monotonicMs()));
    }
}

namespace {

// The flag is set only on success, so a follower whose connect failed stays out of the samples.
// The participant that owns the flag must outlive the task.
QCoro::Task<void> coordinatedConnect(SharedPlaybackCoordinator *coordinator,
                                     ShareSessionContextPtr context, bool *connected) {
    try {
        co_await coordinator->connect(std::move(context));
        *connected = true;
    } catch (const std::exception &) {
        // The coordinator reports it in its status; the scenario checks it.
    }
}

// A commit can fail while the host's link is cut. The error ends here, and the coordinator's later
// requests for an observation bring the player's state again.
QCoro::Task<void> coordinatedCommit(SharedPlaybackCoordinator *coordinator,
                                    std::optional<NativeApplyAck> ack, PlaybackSnapshot observed) {
    try {
        co_await coordinator->commitNativeObservation(std::move(ack), std::move(observed));
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> coordinatedSubmitCommand(SharedPlaybackCoordinator *coordinator,
                                           SharedPlaybackCommandType type,
                                           SharedPlaybackSubmitOptions options) {
    try {
        co_await coordinator->submitCommand(type, std::move(options));
    } catch (const std::exception &) {
    }
}

// Calls back only after a successful resume, so the host does not commit an observation for a
// session it has not regained.
QCoro::Task<void> coordinatedResumeHost(SharedPlaybackCoordinator *coordinator,
                                        std::function<void()> then) {
    try {
        co_await coordinator->resumeHost();
    } catch (const std::exception &) {
        co_return;
    }
    then();
}

} // namespace

// The first tick comes after one full interval. Each further one is scheduled after the tick has
// run, at the same distance in true time.
void CoordinatedSimulation::scheduleEvery(qint64 everyMs, std::function<void()> tick) {
    // Ticks only while kept in m_repeating: the end clears it before it runs
    // the clock out.
    auto again = std::make_shared<std::function<void()>>();
    // The function refers to itself weakly. A strong reference would keep it alive for ever, and
    // clearing m_repeating could not stop it.
    const std::weak_ptr<std::function<void()>> weak = again;
    *again = [this, everyMs, tick, weak]() {
        // Held for the length of the call, so the function is not destroyed while it is running.
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        tick();
        m_truth.schedule(everyMs, &m_timers, [weak]() {
            if (const auto next = weak.lock()) {
                (*next)();
            }
        });
    };
    m_truth.schedule(everyMs, &m_timers, [weak]() {
        if (const auto first = weak.lock()) {
            (*first)();
        }
    });
    m_repeating.push_back(again);
}

void CoordinatedSimulation::connect(Participant &who, const Json &context) {
    const ShareSessionContextPtr parsed = ShareSessionContext::fromJson(context);
    // The task is kept so that the connect goes on while the scenario moves the clock.
    m_tasks.push_back(coordinatedConnect(who.coordinator.get(), parsed, &who.connected));
}

// Creates the link and its session in the model, then starts the host's coordinator on that
// session. It also stores the short id that join needs, so it has to come first.
void CoordinatedSimulation::hostStarts() {
    const SimulatedNetwork::Answer link =
        m_network->call(QByteArrayLiteral("POST"), QStringLiteral("/api/share/links"), {},
                        QByteArray::fromStdString(Json{{"name", "Evening"}}.dump()));
    m_shortId = QString::fromStdString(coordinatedJson(link.body).value("shortId", std::string()));
    const SimulatedNetwork::Answer started = m_network->call(
        QByteArrayLiteral("POST"),
        QStringLiteral("/api/share/links/") + m_shortId + QStringLiteral("/sessions"), {},
        QByteArrayLiteral("{}"));
    const Json context = coordinatedJson(started.body);
    m_sessionId = QString::fromStdString(context.value("sessionId", std::string()));
    m_host->start(*m_network);
    // Connected to the signals before the session is entered, so that commands or requests
    // arriving during the connect are not overlooked.
    QObject::connect(m_host->coordinator.get(), &SharedPlaybackCoordinator::hostCommands, &m_timers,
                     [this](const PendingPlaybackCommand &command) { onHostCommand(command); });
    QObject::connect(m_host->coordinator.get(), &SharedPlaybackCoordinator::observationRequests,
                     &m_timers, [this]() { commitObservation(std::nullopt); });
    connect(*m_host, context);
    // The host plays once it is connected; its first commit carries the
    // queue.
    Participant *host = m_host.get();
    // Polls every 100 ms for the end of the connect. Once a track is set the condition no longer
    // holds, and further ticks do nothing.
    scheduleEvery(100, [this, host]() {
        if (host->connected && host->player.track.isEmpty()) {
            host->player.set(coordinatedTrack(m_trackIndex), true, 0, host->localMs());
            commitObservation(std::nullopt);
        }
    });
}

void CoordinatedSimulation::join(int follower) {
    Participant &who = *m_followers[std::size_t(follower)];
    const SimulatedNetwork::Answer joined = m_network->call(
        QByteArrayLiteral("POST"),
        QStringLiteral("/api/share/links/") + m_shortId + QStringLiteral("/join"), {},
        QByteArray::fromStdString(Json{{"localPlaybackMode", "PlayOnThisDevice"}}.dump()));
    // A refused join leaves the follower as it was, and joined() then shows whether it is in the
    // session.
    if (joined.status != 200) {
        return;
    }
    // The signal is connected together with the first start. Doing it at each join would align the
    // player several times for one state.
    if (!who.coordinator) {
        who.start(*m_network);
        Participant *follower = &who;
        QObject::connect(
            who.coordinator.get(), &SharedPlaybackCoordinator::states, &m_timers,
            [this, follower](const SharedPlaybackViewState &) { onFollowerState(*follower); });
    }
    connect(who, coordinatedJson(joined.body));
}

// Reports what the host's player is doing now. A command is passed along when the report is also
// the acknowledgement that it was applied.
void CoordinatedSimulation::commitObservation(std::optional<PendingPlaybackCommand> command) {
    if (!m_host->coordinator) {
        return;
    }
    SharedPlaybackCoordinator &coordinator = *m_host->coordinator;
    const ShareSessionContextPtr &context = coordinator.context();
    // Without a context, a snapshot to build on and a track there is nothing that could be
    // reported.
    if (!context || !coordinator.snapshot() || m_host->player.track.isEmpty()) {
        return;
    }
    const CoordinatedPlayer &player = m_host->player;
    // Starts from the session's snapshot, which keeps fields such as the queue revision, and then
    // overwrites what the player itself knows.
    PlaybackSnapshot observed = coordinator.snapshot()->copyWith();
    observed.sessionId = context->sessionId;
    observed.generation = context->generation;
    observed.currentTrackInstanceId = player.track;
    observed.playerState = player.playing ? QStringLiteral("play") : QStringLiteral("pause");
    // Position and server time are read at the same simulated moment and belong together. Given
    // 12,000 ms at time S, a follower at S + 300 aims for 12,300.
    observed.positionMs = player.positionAt(m_host->localMs());
    observed.positionAtServerTimeMs = coordinator.clock().serverNowMs();
    observed.playbackRate = 1.0;
    // The copied snapshot may name an earlier command. Left in place, it would credit this report
    // to that command.
    observed.sourceCommandId.reset();
    // The player reports its queue when it has a new one (here: once, when
    // it starts); the session keeps the one it has otherwise.
    observed.queue.reset();
    if (!coordinator.snapshot()->queue || coordinator.snapshot()->queue->empty()) {
        std::vector<SharedQueueItem> queue;
        for (int k = 0; k < 50; ++k) {
            SharedQueueItem item;
            item.trackInstanceId = coordinatedTrack(k);
            item.catalogId = QString::number(1000 + k);
            queue.push_back(item);
        }
        observed.queue = std::move(queue);
    }
    // The acknowledgement repeats the values of the observation, so the two cannot disagree. The
    // ready count equals the length of the queue built above.
    std::optional<NativeApplyAck> ack;
    if (command) {
        observed.sourceCommandId = command->commandId;
        NativeApplyAck applied;
        applied.commandId = command->commandId;
        applied.generation = context->generation;
        applied.queueRevision = observed.queueRevision;
        applied.actualTrackInstanceId = player.track;
        applied.playerState = observed.playerState;
        applied.positionMs = observed.positionMs;
        applied.readyQueueCount = 50;
        ack = applied;
    }
    m_tasks.push_back(coordinatedCommit(&coordinator, std::move(ack), std::move(observed)));
}

// Applies the command to the player at once and commits the result. A host that takes time to load
// a track is not simulated.
void CoordinatedSimulation::onHostCommand(const PendingPlaybackCommand &command) {
    CoordinatedPlayer &player = m_host->player;
    const qint64 local = m_host->localMs();
    // A command without a type is treated as play.
    switch (command.command.type.value_or(SharedPlaybackCommandType::play)) {
    // Keeps the track and whether it is playing. A payload without a position seeks to the start.
    case SharedPlaybackCommandType::seek:
        player.set(player.track, player.playing,
                   command.command.payload.value("positionMs", qint64(0)), local);
        break;
    case SharedPlaybackCommandType::pause:
        // The position is worked out before the player is changed, while it still counts as
        // playing, so the pause holds the point that was reached.
        player.set(player.track, false, player.positionAt(local), local);
        break;
    case SharedPlaybackCommandType::play:
        player.set(player.track, true, player.positionAt(local), local);
        break;
    case SharedPlaybackCommandType::forward:
        ++m_trackIndex;
        player.set(coordinatedTrack(m_trackIndex), true, 0, local);
        break;
    // Other types leave the player alone but are still acknowledged below.
    default:
        break;
    }
    // Comes before the commit, so the followers are out of the samples before word of the change
    // can reach them.
    markChange();
    commitObservation(command);
}

void CoordinatedSimulation::onFollowerState(Participant &follower) {
    align(follower);
}

// Works out where the session should be now and moves the player only if it is too far off. Runs
// both on each state signal and at regular intervals.
void CoordinatedSimulation::align(Participant &follower) {
    if (!follower.coordinator) {
        return;
    }
    SharedPlaybackCoordinator &coordinator = *follower.coordinator;
    const PlaybackSnapshotPtr snapshot = coordinator.snapshot();
    if (!snapshot || !snapshot->currentTrackInstanceId) {
        return;
    }
    const bool playing = snapshot->playerState == QLatin1String("play");
    qint64 target = snapshot->positionMs;
    if (playing) {
        // Uses the follower's own estimate of server time, so an error in that estimate shows up
        // in the measured distance from the host.
        target += coordinator.clock().serverNowMs() - snapshot->positionAtServerTimeMs;
    }
    target = std::clamp<qint64>(target, 0, kTrackMs);
    const QString track = *snapshot->currentTrackInstanceId;
    const qint64 local = follower.localMs();
    CoordinatedPlayer &player = follower.player;
    // Small differences are left alone, as correcting each one would make the player jump all the
    // time. The measured error can therefore stay near the tolerance without anything being wrong.
    if (player.track != track || player.playing != playing ||
        std::abs(player.positionAt(local) - target) > m_config.alignToleranceMs) {
        player.set(track, playing, target, local);
    }
    const std::pair<qint64, qint64> at{snapshot->generation, snapshot->revision};
    // Align runs many times for one revision, so a command's latency is taken only when the
    // revision is new to this follower.
    if (follower.followed != at) {
        follower.followed = at;
        if (snapshot->sourceCommandId) {
            // Known only for commands sent by followerSeeks. Sent at 5,000 and followed at 5,180
            // gives 180 ms, and each follower that sees the revision adds a figure of its own.
            const auto sent = m_commandSent.find(*snapshot->sourceCommandId);
            if (sent != m_commandSent.end()) {
                m_latencies.push_back(m_truth.monotonicMs() - sent->second);
            }
        }
    }
}

// Moves the host on by itself, without a command, so the report names no source command and adds
// no latency figure.
void CoordinatedSimulation::hostSkips() {
    ++m_trackIndex;
    m_host->player.set(coordinatedTrack(m_trackIndex), true, 0, m_host->localMs());
    markChange();
    commitObservation(std::nullopt);
}

// Does not touch the follower's own player. It moves when the snapshot made from the host's commit
// comes back, as it does for the other followers.
void CoordinatedSimulation::followerSeeks(int follower, qint64 positionMs) {
    Participant &who = *m_followers[std::size_t(follower)];
    if (!who.coordinator) {
        return;
    }
    SharedPlaybackSubmitOptions options;
    options.payload = Json{{"positionMs", positionMs}};
    // The time is noted when the coordinator creates the command, so the latency includes the
    // request's way to the server.
    options.onCommandCreated = [this](const QString &id) {
        m_commandSent[id] = m_truth.monotonicMs();
    };
    m_tasks.push_back(coordinatedSubmitCommand(
        who.coordinator.get(), SharedPlaybackCommandType::seek, std::move(options)));
}

// Cuts the link but leaves the player running, so the host and the session drift apart until the
// link is back.
void CoordinatedSimulation::hostDrops() {
    m_host->endpoint.cut = true;
    m_host->endpoint.cutSinceMs = m_truth.monotonicMs();
}

void CoordinatedSimulation::hostLinkBack() {
    // Must come before markChange, which would otherwise take the host for still cut and leave the
    // followers out of the samples without end.
    m_host->endpoint.cut = false;
    // What the host changed meanwhile goes out with its next observation,
    // at most one retry (2 s) away.
    markChange(2'000);
}

// Restores the link and asks for the host's role again. The player's state is committed only when
// that has succeeded, with the context the coordinator then holds.
void CoordinatedSimulation::hostResumes() {
    m_host->endpoint.cut = false;
    m_tasks.push_back(coordinatedResumeHost(m_host->coordinator.get(), [this]() {
        markChange();
        commitObservation(std::nullopt);
    }));
}

void CoordinatedSimulation::setPartitioned(int follower, bool cut) {
    Participant &who = *m_followers[std::size_t(follower)];
    // Setting the same state again must not move the start of the cut, from which the link counts
    // its silence.
    if (who.endpoint.cut == cut) {
        return;
    }
    who.endpoint.cut = cut;
    who.endpoint.cutSinceMs = m_truth.monotonicMs();
    // After the link is back the follower gets time to reconnect and catch up before it is
    // measured again.
    if (!cut) {
        who.settleUntilMs = m_truth.monotonicMs() + m_config.settleMs;
    }
}

// Advances in steps of at most a second and ends exactly on time: 2,500 ms become 1,000, 1,000 and
// 500.
void CoordinatedSimulation::runFor(qint64 ms) {
    const qint64 end = m_truth.monotonicMs() + ms;
    while (m_truth.monotonicMs() < end) {
        m_truth.advance(std::min<qint64>(1'000, end - m_truth.monotonicMs()));
    }
}

// Leaves all followers out of the samples for the settling time. While the host is cut the limit
// is the largest number there is, and hostLinkBack or hostResumes replaces it with a real time.
void CoordinatedSimulation::markChange(qint64 extraMs) {
    // A change the host cannot send yet is out of the figures until it can.
    const qint64 until = m_host->endpoint.cut ? std::numeric_limits<qint64>::max()
                                              : m_truth.monotonicMs() + m_config.settleMs + extraMs;
    for (const auto &follower : m_followers) {
        follower->settleUntilMs = until;
    }
}

// Compares both players at the same true moment, each read on its own clock. Another track or play
// state counts as a full track length, which no difference between two positions can exceed.
qint64 CoordinatedSimulation::errorNow(int follower) const {
    const Participant &who = *m_followers[std::size_t(follower)];
    const CoordinatedPlayer &host = m_host->player;
    const CoordinatedPlayer &mine = who.player;
    if (host.track != mine.track || host.playing != mine.playing) {
        return kTrackMs;
    }
    return std::abs(host.positionAt(m_host->localMs()) - mine.positionAt(who.localMs()));
}

void CoordinatedSimulation::sample() {
    const qint64 now = m_truth.monotonicMs();
    for (std::size_t k = 0; k < m_followers.size(); ++k) {
        const Participant &who = *m_followers[k];
        // Leaves out followers that are not connected, are cut off or are still settling, so the
        // figures describe steady playback and not the way there.
        if (!who.connected || !who.coordinator || !who.coordinator->snapshot() ||
            who.endpoint.cut || now < who.settleUntilMs) {
            continue;
        }
        m_steady.push_back(errorNow(int(k)));
    }
}

// Needs both the finished connect and a snapshot, since a follower has nothing to follow without
// one.
bool CoordinatedSimulation::joined(int follower) const {
    const Participant &who = *m_followers[std::size_t(follower)];
    return who.connected && who.coordinator && who.coordinator->snapshot() != nullptr;
}

// Gives 0 while the follower has not started or has no snapshot yet.
qint64 CoordinatedSimulation::generationOf(int follower) const {
    const Participant &who = *m_followers[std::size_t(follower)];
    if (!who.coordinator) {
        return 0;
    }
    const PlaybackSnapshotPtr &snapshot = who.coordinator->snapshot();
    return snapshot ? snapshot->generation : 0;
}

qint64 CoordinatedSimulation::hostPositionMs() const {
    return m_host->player.positionAt(m_host->localMs());
}

QString CoordinatedSimulation::hostTrack() const {
    return m_host->player.track;
}

QString CoordinatedSimulation::trackOf(int follower) const {
    return m_followers[std::size_t(follower)]->player.track;
}

// The follower must have joined successfully at least once, because its coordinator is created
// there.
SharedPlaybackCoordinator &CoordinatedSimulation::coordinatorOf(int follower) {
    return *m_followers[std::size_t(follower)]->coordinator;
}

// Valid only after hostStarts, which creates the host's coordinator.
SharedPlaybackCoordinator &CoordinatedSimulation::hostCoordinator() {
    return *m_host->coordinator;
}

} // namespace lirva::app::shared_playback::simulation
