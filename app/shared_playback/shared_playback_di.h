#pragma once

#include <memory>

namespace lirva::app::core::di {
class ServiceContainer;
}

namespace lirva::app::shared_playback {

class SharedPlaybackCoordinator;

// The one shared playback coordinator of the process: made lazily at first
// use over the registered share-link REST client, the backend's realtime
// tokens and the realtime host of the product backend's configuration, and
// kept until the app quits. Playback reaches it through its own interface
// (services::common::SharedPlaybackCoordinator), the engine's bridge.
class SharedPlaybackDi {
public:
    static void registerCoordinator(core::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<SharedPlaybackCoordinator>
    coordinator(const core::di::ServiceContainer &container);
};

} // namespace lirva::app::shared_playback
