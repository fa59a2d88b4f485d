#pragma once

class QWidget;

namespace lirva::app::ui {

// The app's window on screen: the active one, else the first shown
// top-level window (a link that arrives while another program has the
// focus); none while no window is shown.
[[nodiscard]] QWidget *appWindowOnScreen();

} // namespace lirva::app::ui
