#pragma once

#include "host/remote/media_key_event.h"

#include <functional>
#include <optional>

namespace lirva::host::remote {

// Gives each media-key event to the handler; a handler answering none
// consumes the event (nobody else acts on it).
using MediaKeyHandler = std::function<std::optional<MediaKeyEvent>(const MediaKeyEvent &)>;

// Where media-key events come from while capture runs.
class RemoteMediaKeyMonitor {
public:
    virtual ~RemoteMediaKeyMonitor() = default;
    [[nodiscard]] virtual bool isRunning() const = 0;
    // Stops any earlier run; true when events now flow to `handler`.
    virtual bool start(MediaKeyHandler handler) = 0;
    virtual void stop() = 0;
    // The app's state was replaced; a monitor that publishes part of it
    // tells its listeners.
    virtual void stateChanged() {}
};

} // namespace lirva::host::remote
