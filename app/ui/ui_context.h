#pragma once

namespace lirva::utils {
class Scheduler;
}
namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::ui {

// What every kit component needs: the theme on screen and the clock its
// animations and timers run on (the virtual one in tests).
struct UiContext {
    const theme::CustomTheme &theme;
    utils::Scheduler &scheduler;
};

} // namespace lirva::app::ui
