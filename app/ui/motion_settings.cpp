/*
 * Holds the one process-wide settings object, made on first use.
 */
#include "app/ui/motion_settings.h"

namespace lirva::app::ui {

MotionSettings &MotionSettings::shared() {
    static MotionSettings settings;
    return settings;
}

} // namespace lirva::app::ui
