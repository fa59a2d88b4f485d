/*
 * Translates the shared playback engine's state and commands into the types playback works with.
 * The constructor turns the engine's `states` signal into a bare `viewStateChanged`, and listeners
 * then call the getters, which read the engine afresh and hold no copy of their own. Values go out
 * as copies, so a caller never holds the engine's own context or snapshot. Commands go the other
 * way: `submitCommand` maps the type, packs the track ids into options and awaits the engine.
 */
#include "app/shared_playback/shared_playback_engine_bridge.h"

#include "app/services/network/realtime/realtime_events.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"

#include <QtCore/QUuid>

#include <stdexcept>

namespace lirva::app::shared_playback {

namespace common = services::common;

SharedPlaybackEngineBridge::SharedPlaybackEngineBridge(
    std::shared_ptr<SharedPlaybackEngine> coordinator, QObject *parent)
    : common::SharedPlaybackCoordinator(parent), m_coordinator(std::move(coordinator)) {
    // The state the signal carries is dropped, so listeners must ask the getters for what they
    // need. Passing `this` as the context object ends the connection when the bridge is destroyed.
    QObject::connect(m_coordinator.get(), &SharedPlaybackEngine::states, this,
                     [this](const SharedPlaybackViewState &) { emit viewStateChanged(); });
}

std::optional<common::ShareSessionContext> SharedPlaybackEngineBridge::sessionContext() const {
    const ShareSessionContextPtr &context = m_coordinator->context();
    if (!context) {
        return std::nullopt;
    }
    common::ShareSessionContext mapped;
    mapped.sessionId = context->sessionId;
    mapped.connectionId = context->connectionId;
    mapped.generation = context->generation;
    mapped.capabilities = {context->capabilities.isHost, context->capabilities.canControl};
    // Two modes only: whatever is not `remoteOnly` counts as `local`.
    mapped.localPlaybackMode = context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly
                                   ? common::SharedLocalPlaybackMode::remoteOnly
                                   : common::SharedLocalPlaybackMode::local;
    return mapped;
}

std::optional<common::PlaybackSnapshot> SharedPlaybackEngineBridge::snapshot() const {
    const PlaybackSnapshotPtr &snapshot = m_coordinator->snapshot();
    if (!snapshot) {
        return std::nullopt;
    }
    common::PlaybackSnapshot mapped;
    mapped.generation = snapshot->generation;
    mapped.revision = snapshot->revision;
    mapped.queueRevision = snapshot->queueRevision;
    // Playback's field has no "absent" here: a snapshot without a current track gives an empty id.
    mapped.currentTrackInstanceId = snapshot->currentTrackInstanceId.value_or(QString());
    mapped.playerState = snapshot->playerState;
    // An absent queue stays absent and an empty one becomes an empty list, so a caller can still
    // tell "not sent" from "nothing queued".
    if (snapshot->queue) {
        std::vector<common::SharedQueueItem> queue;
        queue.reserve(snapshot->queue->size());
        for (const SharedQueueItem &item : *snapshot->queue) {
            queue.push_back({item.trackInstanceId, item.name, item.artistName});
        }
        mapped.queue = std::move(queue);
    }
    return mapped;
}

bool SharedPlaybackEngineBridge::isRealtimeSubscribed() const {
    return m_coordinator->isSubscribed();
}

common::SharedRealtimeConnectionState SharedPlaybackEngineBridge::realtimeConnectionState() const {
    using State = services::network::realtime::RealtimeClientState;
    // Before the engine has any connection state, it is reported as disconnected.
    switch (m_coordinator->connectionState().value_or(State::Disconnected)) {
    case State::Connecting:
        return common::SharedRealtimeConnectionState::connecting;
    case State::Connected:
        return common::SharedRealtimeConnectionState::connected;
    case State::Disconnected:
        break;
    }
    return common::SharedRealtimeConnectionState::disconnected;
}

common::SharedPlaybackUiStatus SharedPlaybackEngineBridge::uiStatus() const {
    switch (m_coordinator->status()) {
    case SharedPlaybackUiStatus::idle:
        return common::SharedPlaybackUiStatus::idle;
    case SharedPlaybackUiStatus::hostUnavailable:
        return common::SharedPlaybackUiStatus::hostUnavailable;
    // Every status but idle and hostUnavailable collapses into active, so a status added to the
    // engine shows up as active unless it gets a case here.
    default:
        break;
    }
    return common::SharedPlaybackUiStatus::active;
}

bool SharedPlaybackEngineBridge::hasPendingCommand() const {
    return m_coordinator->hasPendingCommand();
}

QCoro::Task<void>
SharedPlaybackEngineBridge::submitCommand(common::SharedPlaybackCommandType command,
                                          std::optional<QString> expectedTrackInstanceId,
                                          std::optional<QString> targetTrackInstanceId) {
    // Checked before anything is sent. As this is a coroutine, the error reaches the caller when
    // it awaits the task, not at the call itself.
    const ShareSessionContextPtr context = m_coordinator->context();
    if (!context) {
        throw std::logic_error("No active shared playback session");
    }
    SharedPlaybackCommandType type = SharedPlaybackCommandType::play;
    switch (command) {
    case common::SharedPlaybackCommandType::play:
        type = SharedPlaybackCommandType::play;
        break;
    case common::SharedPlaybackCommandType::pause:
        type = SharedPlaybackCommandType::pause;
        break;
    case common::SharedPlaybackCommandType::selectTrack:
        type = SharedPlaybackCommandType::selectTrack;
        break;
    case common::SharedPlaybackCommandType::forward:
        type = SharedPlaybackCommandType::forward;
        break;
    }
    // Through the engine, so the command is tracked until a snapshot or a
    // status settles it, and an uncertain outcome is never a failure.
    SharedPlaybackSubmitOptions options;
    // Both ids go on as given, absent or not, whatever the command type; nothing here checks that
    // selectTrack has a target.
    options.expectedTrackInstanceId = std::move(expectedTrackInstanceId);
    options.targetTrackInstanceId = std::move(targetTrackInstanceId);
    // The coroutine's own hold on the engine: the bridge, and `m_coordinator` with it, may be
    // destroyed while the command is awaited.
    const std::shared_ptr<SharedPlaybackEngine> coordinator = m_coordinator;
    co_await coordinator->submitCommand(type, std::move(options));
}

} // namespace lirva::app::shared_playback
