/*
 * Holds one process-wide settings object, created on first use.
 */
#include "app/core/ui/motion_settings.h"

namespace lirva::app::core::ui {

MotionSettings &MotionSettings::shared() {
    static MotionSettings settings;
    return settings;
}

} // namespace lirva::app::core::ui
