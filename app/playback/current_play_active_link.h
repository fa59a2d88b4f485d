#pragma once

#include "app/services/common/playback_link.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::services::common {
class AudioService;
}

namespace lirva::app::playback {

class CurrentPlayBloc;

// What the playback services see of current play: every player event, sync
// and remote seek goes to the bloc that playback commands go to
// (`CurrentPlayDi::bloc`, the selected device's bloc), and every question is
// asked of that bloc too, so a device switch needs no rewiring. Installed on
// the audio service when the current-play registrations are made; takes
// itself off again when it goes.
class CurrentPlayActiveLink final : public services::common::PlaybackLink {
public:
    CurrentPlayActiveLink(base::di::ServiceContainer &container,
                          std::shared_ptr<services::common::AudioService> audio);
    ~CurrentPlayActiveLink() override;
    CurrentPlayActiveLink(const CurrentPlayActiveLink &) = delete;
    CurrentPlayActiveLink &operator=(const CurrentPlayActiveLink &) = delete;

    [[nodiscard]] bool isBlocRegistered() const override;
    void addSyncNative(const services::common::NowPlayingItem &item,
                       std::optional<services::common::NativePositionReport> report) override;
    void addPlayerState(services::common::PlayerStateType state, int commandGeneration) override;
    void addRemotePlaybackPosition(double seconds) override;
    [[nodiscard]] int activeNativeTransportCommands() const override;
    [[nodiscard]] bool isPlaybackCommandRunning() const override;
    [[nodiscard]] int playbackCommandGeneration() const override;
    [[nodiscard]] QCoro::Task<toolkit::Value>
    runNativeTransportCommandAsync(TransportAction action) override;
    [[nodiscard]] std::vector<apple::SongPtr> queueSongs() const override;
    [[nodiscard]] std::optional<QString> queueSourceId() const override;
    [[nodiscard]] std::optional<services::common::PlayerStateType> playerState() const override;
    [[nodiscard]] services::common::PlaybackPositionSample positionSample() const override;
    [[nodiscard]] bool hasSharedSession() const override;
    [[nodiscard]] bool isRemoteControlMode() const override;
    [[nodiscard]] QCoro::Task<bool> requestListeningControllerSeek(double seconds) override;

private:
    [[nodiscard]] std::shared_ptr<CurrentPlayBloc> bloc() const;

    base::di::ServiceContainer &container_;
    std::weak_ptr<services::common::AudioService> audio_;
};

} // namespace lirva::app::playback
