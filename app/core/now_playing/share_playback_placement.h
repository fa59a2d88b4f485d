#pragma once

#include "app/screens/now_playing/share_playback_button.h"

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::core::now_playing {

// The player's shared-listening button, wired to the share-link bloc of the
// signed-in user: a new invitation is created and copied ("New link"), a
// link is joined in the chosen mode, and "All invitations and history" opens
// the share-links page. Makes nothing (the player shows its disabled
// stand-in) while the bloc is not registered.
[[nodiscard]] screens::now_playing::SharePlaybackFactory
sharePlaybackFactory(base::di::ServiceContainer &container);

} // namespace lirva::app::core::now_playing
