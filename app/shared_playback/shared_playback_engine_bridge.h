#pragma once

#include "app/services/common/shared_playback_engine.h"

#include <memory>

namespace lirva::app::shared_playback {

class SharedPlaybackCoordinator;
// Inside the bridge the base's name shadows the engine's.
using SharedPlaybackEngine = SharedPlaybackCoordinator;

// The coordinator as playback sees it: its session, snapshot, transport and
// status in playback's own types, one viewStateChanged per view state, and
// commands sent to the backend in the current session.
class SharedPlaybackEngineBridge final : public services::common::SharedPlaybackCoordinator {
    Q_OBJECT
public:
    explicit SharedPlaybackEngineBridge(std::shared_ptr<SharedPlaybackEngine> coordinator,
                                        QObject *parent = nullptr);

    [[nodiscard]] std::optional<services::common::ShareSessionContext>
    sessionContext() const override;
    [[nodiscard]] std::optional<services::common::PlaybackSnapshot> snapshot() const override;
    [[nodiscard]] bool isRealtimeSubscribed() const override;
    [[nodiscard]] services::common::SharedRealtimeConnectionState
    realtimeConnectionState() const override;
    [[nodiscard]] services::common::SharedPlaybackUiStatus uiStatus() const override;
    [[nodiscard]] bool hasPendingCommand() const override;
    // Fails with StateError-like std::logic_error without a session, and with
    // SharedPlaybackHttpException when the backend refuses.
    QCoro::Task<void> submitCommand(services::common::SharedPlaybackCommandType command,
                                    std::optional<QString> expectedTrackInstanceId,
                                    std::optional<QString> targetTrackInstanceId) override;

private:
    std::shared_ptr<SharedPlaybackEngine> m_coordinator;
};

} // namespace lirva::app::shared_playback
