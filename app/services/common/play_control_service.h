#pragma once

#include "utils/scheduler.h"

#include <QtCore/QObject>

#include <functional>

namespace lirva::app::services::common {

// What every play action of the screens calls once playback started: the
// now-playing page comes up and, a moment later, re-reads what the host's
// player really plays. One per process (registered by the current-play
// registration, which knows the route and the bloc).
class PlayControlService {
public:
    static constexpr qint64 kRefreshDelayMs = 16;

    struct Actions {
        // Pushes the now-playing route on the home router.
        std::function<void()> openRoute;
        // Adds a native refresh to the bloc that receives commands.
        std::function<void()> refreshNative;
    };

    PlayControlService(utils::Scheduler &scheduler, Actions actions);

    void open();

private:
    utils::Scheduler &scheduler_;
    Actions actions_;
    // Context of the delayed refreshes: dropped with the service.
    QObject context_;
};

} // namespace lirva::app::services::common
