/*
 * Passes calls from the audio side to the bloc that `CurrentPlayDi::bloc` gives at that moment.
 * The bloc is looked up anew for each forwarded call and not kept, so two calls in a row may reach
 * different blocs. The forwarding methods use the result unchecked, so a bloc must be registered
 * before they are called; `isBlocRegistered` is the question to ask first. A controller's seek is
 * the exception: it goes through the manager, with a copy of the bloc's model.
 */
#include "app/playback/current_play_active_link.h"

#include "app/base/di/service_container.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"

namespace lirva::app::playback {

using services::common::PlayerStateType;

// Hands the service a raw `this`, which the destructor has to take back. The link holds the
// service weakly and so does not keep it alive; the container is held by reference and must
// outlive the link. Without a service nothing is installed.
CurrentPlayActiveLink::CurrentPlayActiveLink(base::di::ServiceContainer &container,
                                             std::shared_ptr<services::common::AudioService> audio)
    : container_(container), audio_(audio) {
    if (audio) {
        audio->setPlaybackLink(this);
    }
}

// A service that is already gone holds no pointer to clear, so a failed lock needs no further
// work.
CurrentPlayActiveLink::~CurrentPlayActiveLink() {
    if (const auto audio = audio_.lock()) {
        audio->setPlaybackLink(nullptr);
    }
}

std::shared_ptr<CurrentPlayBloc> CurrentPlayActiveLink::bloc() const {
    return CurrentPlayDi::bloc(container_);
}

// The order matters: `&&` stops at an unregistered bloc, so `bloc()` is not asked for one that
// cannot be made. A registered bloc that is closing also answers false.
bool CurrentPlayActiveLink::isBlocRegistered() const {
    // The bloc is made on first use: registered is enough, as for the
    // screens that read it.
    return container_.isRegistered<CurrentPlayBloc>() && bloc()->isBlocRegistered();
}

void CurrentPlayActiveLink::addSyncNative(
    const services::common::NowPlayingItem &item,
    std::optional<services::common::NativePositionReport> report) {
    bloc()->addSyncNative(item, report);
}

void CurrentPlayActiveLink::addPlayerState(PlayerStateType state, int commandGeneration) {
    bloc()->addPlayerState(state, commandGeneration);
}

void CurrentPlayActiveLink::addRemotePlaybackPosition(double seconds) {
    bloc()->addRemotePlaybackPosition(seconds);
}

int CurrentPlayActiveLink::activeNativeTransportCommands() const {
    return bloc()->activeNativeTransportCommands();
}

bool CurrentPlayActiveLink::isPlaybackCommandRunning() const {
    return bloc()->isPlaybackCommandRunning();
}

int CurrentPlayActiveLink::playbackCommandGeneration() const {
    return bloc()->playbackCommandGeneration();
}

QCoro::Task<toolkit::Value>
CurrentPlayActiveLink::runNativeTransportCommandAsync(TransportAction action) {
    // The bloc is held until the command ends, whichever device is selected
    // meanwhile.
    const std::shared_ptr<CurrentPlayBloc> target = bloc();
    toolkit::Value answer = co_await target->runNativeTransportCommandAsync(std::move(action));
    co_return answer;
}

std::vector<apple::SongPtr> CurrentPlayActiveLink::queueSongs() const {
    return bloc()->queueSongs();
}

std::optional<QString> CurrentPlayActiveLink::queueSourceId() const {
    return bloc()->queueSourceId();
}

std::optional<PlayerStateType> CurrentPlayActiveLink::playerState() const {
    return bloc()->playerState();
}

services::common::PlaybackPositionSample CurrentPlayActiveLink::positionSample() const {
    return bloc()->positionSample();
}

bool CurrentPlayActiveLink::hasSharedSession() const {
    return bloc()->hasSharedSession();
}

bool CurrentPlayActiveLink::isRemoteControlMode() const {
    return bloc()->isRemoteControlMode();
}

// Asks for a seek without moving the bloc's own position: a seek to 42.5 sends the current model
// with only `playbackPosition` changed to 42.5. The result is the manager's answer.
QCoro::Task<bool> CurrentPlayActiveLink::requestListeningControllerSeek(double seconds) {
    const std::shared_ptr<CurrentPlayBloc> target = bloc();
    // A copy, so the edit below does not reach the bloc's state. Without data it stays empty and
    // is sent that way.
    std::optional<CurrentPlayViewModel> model = target->state().data();
    if (model) {
        model->playbackPosition = seconds;
    }
    // Held in a local so that the manager lives until the awaited request ends.
    const std::shared_ptr<CurrentPlayManager> manager = CurrentPlayDi::manager(container_);
    const bool taken = co_await manager->requestListeningControllerIntent(std::move(model));
    co_return taken;
}

} // namespace lirva::app::playback
