#pragma once

// What the owner-device registration and the device switches share: the
// activation of a device session and the mapping of its context.
#include "app/share_link/share_link_state.h"
#include "app/shared_playback/shared_playback_api.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::app::playback {
class CurrentPlayBloc;
}

namespace lirva::app::share_link {

class ShareLinkBloc;

struct OwnerDeviceActivation {
    // Already running: the coordinator's connection, then for a host the
    // first publication. Whoever awaits it gets its failure.
    QCoro::Task<void> ready;
    // The local player was playing and was paused for remote-only mode.
    bool restoreLocalPlayback = false;
};

// Pauses `currentPlayBloc`'s player for remote-only mode (this bloc's
// current one when none), binds the device's current-play bloc, attaches
// the session to the manager and starts the coordinator's connection.
[[nodiscard]] QCoro::Task<OwnerDeviceActivation>
beginOwnerDeviceSessionActivation(ShareLinkBloc *bloc,
                                  shared_playback::SharedPlaybackDeviceSession session,
                                  std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc);

// "Couldn’t update your devices. Please try again."
[[nodiscard]] QString ownerDeviceErrorMessage(const ShareLinkBloc &bloc);
// The registry's selected device, else its primary device.
[[nodiscard]] std::optional<QString> registrySelection(const ShareLinkBloc &bloc);

} // namespace lirva::app::share_link
