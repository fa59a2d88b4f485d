#pragma once

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::shared_playback {

class SharedPlaybackCoordinator;
class SharedVolumeController;

// The one shared playback coordinator of the process: made lazily at first
// use over the registered share-link REST client, the backend's realtime
// tokens and the realtime host of the product backend's configuration, and
// kept until the app quits. Playback reaches it through its own interface
// (services::common::SharedPlaybackCoordinator), the engine's bridge, and
// the volume row through services::common::SharedVolumeController.
class SharedPlaybackDi {
public:
    static void registerCoordinator(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<SharedPlaybackCoordinator>
    coordinator(const base::di::ServiceContainer &container);
    // The session's volume sync, made and started with the coordinator;
    // none where the app has no player host to talk to.
    [[nodiscard]] static std::shared_ptr<SharedVolumeController>
    volume(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::shared_playback
