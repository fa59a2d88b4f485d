#include "app/services/common/play_control_service.h"

namespace lirva::app::services::common {

PlayControlService::PlayControlService(utils::Scheduler &scheduler, Actions actions)
    : scheduler_(scheduler), actions_(std::move(actions)) {}

void PlayControlService::open() {
    if (actions_.openRoute) {
        actions_.openRoute();
    }
    // Not awaited: the page shows at once and catches up with the player.
    scheduler_.schedule(kRefreshDelayMs, &context_, [refresh = actions_.refreshNative]() {
        if (refresh) {
            refresh();
        }
    });
}

} // namespace lirva::app::services::common
