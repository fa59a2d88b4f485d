// Any bytes are read as the shared playback engine reads what the network
// sends it: a realtime session message with its payload, a snapshot
// download and an error body. Each gives a value or one of the decoders'
// own errors (a format error, or a type error for a member of the wrong
// kind); anything else, or an error text that is empty, is a fault.
//
// Beyond not failing, two properties hold:
// - every generation, revision and queue revision a decoder gives has a
//   next one ("revision + 1" never overflows), and every position, server
//   time, rate and duration is a finite number within 2^53 - 1 (moving a
//   position on by the elapsed time never overflows);
// - the same bytes reaching a host's coordinator twice on its channel hand
//   each command id to the host's player at most once.
#include "api/client/api_exception.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_realtime_event.h"
#include "app/shared_playback/shared_playback_realtime_link.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/logger.h"
#include "utils/random_source.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace shared_session_messages_fuzz {

namespace sp = lirva::app::shared_playback;
namespace rt = lirva::app::services::network::realtime;

// A number the engine counts on ("+ 1") or subtracts: one past the
// decoders' limit is a fault of the decoders.
void requireCountable(qint64 value) {
    if (value > sp::decode::kServerNumberLimit || value < -sp::decode::kServerNumberLimit) {
        std::abort();
    }
}

// A rate scales the elapsed time: it is a finite number in the same range.
void requireCountable(double value) {
    if (!std::isfinite(value) || std::fabs(value) > double(sp::decode::kServerNumberLimit)) {
        std::abort();
    }
}

void requireCountable(const sp::PlaybackSnapshot &snapshot) {
    requireCountable(snapshot.generation);
    requireCountable(snapshot.revision);
    requireCountable(snapshot.queueRevision);
    requireCountable(snapshot.positionMs);
    requireCountable(snapshot.positionAtServerTimeMs);
    requireCountable(snapshot.playbackRate);
    if (snapshot.queue) {
        for (const sp::SharedQueueItem &item : *snapshot.queue) {
            requireCountable(item.durationMs.value_or(0));
        }
    }
}

void requireCountable(const sp::PlaybackCommand &command) {
    requireCountable(command.generation);
    requireCountable(command.baseRevision);
    requireCountable(command.queueRevision);
}

void readEvent(const QByteArray &bytes) {
    QString why;
    const std::optional<sp::SharedPlaybackRealtimeEvent> event =
        sp::SharedPlaybackRealtimeEvent::tryDecode(bytes, &why);
    if (!event) {
        if (why.isEmpty()) {
            std::abort();
        }
        return;
    }
    requireCountable(event->generation);
    requireCountable(event->revision);
    try {
        if (event->payload.is_object()) {
            const sp::PlaybackSnapshot snapshot = sp::PlaybackSnapshot::fromJson(event->payload);
            requireCountable(snapshot);
            if (const auto ops = event->payload.find("queueOps"); ops != event->payload.end()) {
                if (const std::optional<sp::SharedQueueOps> read =
                        sp::SharedQueueOps::fromJson(*ops)) {
                    requireCountable(read->baseQueueRevision);
                    requireCountable(read->queueRevision);
                }
            }
            (void)snapshot.toJson();
            (void)event->isStaleAgainst(snapshot);
            (void)event->requiresQueueSnapshot(&snapshot);
            (void)event->requiresQueueSnapshot(nullptr);
            const sp::PendingPlaybackCommand command =
                sp::PendingPlaybackCommand::fromJson(event->payload);
            requireCountable(command.command);
            (void)command.command.toJson();
            requireCountable(sp::ShareSessionContext::fromJson(event->payload)->generation);
        } else if (event->payload.is_array()) {
            for (const sp::Json &entry : event->payload) {
                if (entry.is_object()) {
                    (void)sp::ShareCommandStatus::fromJson(entry);
                }
            }
        }
    } catch (const sp::SharedPlaybackTypeError &) {
    }
}

void readSnapshot(const QByteArray &bytes) {
    try {
        const sp::ShareSnapshotResponse response = sp::decodeShareSnapshotResponse(bytes);
        if (!response.snapshot) {
            std::abort();
        }
        requireCountable(*response.snapshot);
        (void)response.snapshot->toJson();
    } catch (const sp::SharedPlaybackFormatError &) {
    } catch (const sp::SharedPlaybackTypeError &) {
    }
}

class QuietLogger final : public lirva::utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("fuzz"); }
    void log(const lirva::utils::LogRecord &) override {}
    void setLogLevel(lirva::utils::LogLevel) override {}
};

class FixedRandom final : public lirva::utils::RandomSource {
public:
    double nextUnit() override { return 0.0; }
};

// The backend of a session that plays track "t1" of two at revision 1; the
// host's own requests (clock, heartbeat, lease) are answered at once.
class StillBackend final : public sp::SharedPlaybackBackend {
public:
    [[nodiscard]] QCoro::Task<sp::ShareClockSample> clock() const override {
        co_return sp::ShareClockSample{0, 0};
    }
    [[nodiscard]] QCoro::Task<void> leave(QString, QString) const override { co_return; }
    [[nodiscard]] QCoro::Task<void> close(QString) const override { co_return; }
    [[nodiscard]] QCoro::Task<std::optional<lirva::api::models::ShareSessionPresenceDto>>
    heartbeat(sp::ShareSessionContextPtr) const override {
        co_return std::nullopt;
    }
    [[nodiscard]] QCoro::Task<void> renewHostLease(sp::ShareSessionContextPtr) const override {
        co_return;
    }
    [[nodiscard]] QCoro::Task<sp::ShareSessionContextPtr> resumeHost(QString,
                                                                     QString) const override {
        throw std::runtime_error("no resume in this replay");
    }
    [[nodiscard]] QCoro::Task<sp::SubmitPlaybackCommandResult>
    submitCommand(QString, sp::PlaybackCommand) const override {
        throw std::runtime_error("no commands from the host in this replay");
    }
    [[nodiscard]] QCoro::Task<sp::PlaybackSnapshot>
    commitHostObservation(QString, HostObservation) const override {
        throw std::runtime_error("no observations in this replay");
    }
    [[nodiscard]] QCoro::Task<sp::Json> volumeRequest(QString, QString, QString,
                                                      std::optional<sp::Json>) const override {
        co_return sp::Json::object();
    }
    [[nodiscard]] QCoro::Task<sp::ShareSnapshotResponse>
    getSnapshot(QString, std::optional<qint64>, std::optional<qint64>,
                sp::SharedPlaybackTransfer *) const override {
        sp::ShareSnapshotResponse response = sp::ShareSnapshotResponse::fromJson(sp::Json::parse(
            R"({"status": "Active", "snapshot": {"sessionId": "s", "generation": 1,
                "revision": 1, "queueRevision": 1, "currentTrackInstanceId": "t1",
                "playerState": "play", "queue": [{"trackInstanceId": "t0", "catalogId": "0"},
                {"trackInstanceId": "t1", "catalogId": "1"}]}})"));
        co_return response;
    }
    [[nodiscard]] QCoro::Task<sp::SharedQueuePage>
    getQueuePage(QString, qint64, qint64, qint64, sp::SharedPlaybackTransfer *) const override {
        throw std::runtime_error("no queue pages in this replay");
    }
};

// A channel in this process: it connects and subscribes when asked, and
// carries what the replay publishes.
class LoopbackLink final : public sp::SharedPlaybackRealtimeLink {
public:
    [[nodiscard]] rt::RealtimeClientState state() const override { return m_state; }
    void connectToServer() override {
        m_state = rt::RealtimeClientState::Connected;
        emit connected(rt::RealtimeConnectedEvent{});
        if (!m_channel.isEmpty()) {
            rt::RealtimeSubscribedEvent subscribedEvent;
            subscribedEvent.channel = m_channel;
            emit subscribed(subscribedEvent);
        }
    }
    void disconnectFromServer() override { m_state = rt::RealtimeClientState::Disconnected; }
    void subscribe(const QString &channel, rt::RealtimeSubscriptionOptions) override {
        m_channel = channel;
    }
    void unsubscribe() override { m_channel.clear(); }

    void deliver(const QByteArray &data) {
        rt::RealtimePublicationEvent event;
        event.channel = m_channel;
        event.data = data;
        emit publication(event);
    }

private:
    rt::RealtimeClientState m_state = rt::RealtimeClientState::Disconnected;
    QString m_channel;
};

QCoro::Task<void> connectQuietly(sp::SharedPlaybackCoordinator *coordinator,
                                 sp::ShareSessionContextPtr context, bool *done) {
    try {
        co_await coordinator->connect(std::move(context));
    } catch (const std::exception &) {
    }
    *done = true;
}

void deliverTwiceToTheHost(const QByteArray &bytes) {
    lirva::utils::VirtualScheduler scheduler;
    QuietLogger logger;
    FixedRandom random;
    LoopbackLink *link = nullptr;
    sp::SharedPlaybackCoordinatorDeps deps;
    deps.api = std::make_shared<StillBackend>();
    deps.realtimeToken = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("token");
    };
    deps.realtimeLink = [&link](rt::RealtimeClientOptions) {
        auto made = std::make_unique<LoopbackLink>();
        link = made.get();
        return std::unique_ptr<sp::SharedPlaybackRealtimeLink>(std::move(made));
    };
    deps.scheduler = &scheduler;
    deps.random = &random;
    deps.logger = &logger;
    auto coordinator = std::make_unique<sp::SharedPlaybackCoordinator>(std::move(deps));
    std::map<QString, int> handed;
    QObject::connect(coordinator.get(), &sp::SharedPlaybackCoordinator::hostCommands,
                     coordinator.get(), [&handed](const sp::PendingPlaybackCommand &command) {
                         if (++handed[command.commandId] > 1) {
                             std::abort();
                         }
                     });
    const sp::ShareSessionContextPtr context = sp::ShareSessionContext::fromJson(sp::Json::parse(
        R"({"protocolVersion": 1, "sessionId": "s", "generation": 1, "connectionId": "c",
            "channel": "share:s", "subscriptionToken": "sub", "role": "Owner",
            "hostLeaseId": "lease", "capabilities": {"isHost": true, "canControl": true}})"));
    bool connected = false;
    QCoro::Task<void> connecting = connectQuietly(coordinator.get(), context, &connected);
    for (int turn = 0; turn < 4 && !connected; ++turn) {
        scheduler.runPending();
    }
    // The replay means nothing unless the host is in its session.
    if (!connected || link == nullptr || !coordinator->snapshot()) {
        std::abort();
    }
    for (int copy = 0; copy < 2 && link != nullptr; ++copy) {
        link->deliver(bytes);
        scheduler.runPending();
    }
    coordinator.reset();
    scheduler.runPending();
    // The coordinator lets its link go on a later turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void readErrorBody(const QString &text) {
    const sp::SharedPlaybackHttpException error = sp::SharedPlaybackHttpException::fromApiException(
        lirva::api::client::ApiException(409, text));
    if (error.detail.isEmpty() || error.toString().isEmpty()) {
        std::abort();
    }
}

} // namespace shared_session_messages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = lirva::fuzz::toBytes(data, size);
    try {
        lirva::fuzz::ensureCoreApplication();
        shared_session_messages_fuzz::readEvent(bytes);
        shared_session_messages_fuzz::deliverTwiceToTheHost(bytes);
        shared_session_messages_fuzz::readSnapshot(bytes);
        shared_session_messages_fuzz::readErrorBody(lirva::fuzz::toText(data, size));
    } catch (...) {
        std::abort();
    }
    return 0;
}
