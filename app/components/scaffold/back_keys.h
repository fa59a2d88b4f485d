#pragma once

class QKeyEvent;
class QWidget;

namespace lirva::app::components::scaffold {

// Whether a key press asks to go back, as on a desktop browser: Esc,
// Alt+Left, Backspace, the keyboard's Back key and the platform's own Back
// sequence. Backspace belongs to a text field while one has the keyboard
// (`focus`), so there it is not a step back.
[[nodiscard]] bool isBackKey(const QKeyEvent &event, const QWidget *focus);

} // namespace lirva::app::components::scaffold
