#pragma once

class QWidget;

namespace lirva::app::ui {

// Whether the keyboard's focus ring shows, for the whole program: from a
// key press on, until the next press of a mouse button. A click leaves the
// keyboard's focus where it is but hides its ring; the next key shows it
// again, on whatever has the focus then. While it follows the input, what
// the keyboard moves to (and a list's current row) is scrolled into view in
// the scroll areas that hold it.
struct FocusRings {
    // Whether rings show now. The first call starts following the input.
    [[nodiscard]] static bool shown();
    // Whether `widget` draws its ring now: it has the keyboard and rings show.
    [[nodiscard]] static bool shownOn(const QWidget *widget);
};

} // namespace lirva::app::ui
