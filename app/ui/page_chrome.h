#pragma once

#include <functional>

class QWidget;

namespace lirva::app::ui {

namespace theme {
class CustomTheme;
}

// Makes `page` paint the scaffold ground of `theme` (with `withText`, also
// its on-surface text colour) now and after every theme change, so the page
// reads right wherever it is shown.
void paintScaffoldGround(QWidget &page, const theme::CustomTheme &theme, bool withText = false);

// Ctrl+F, Cmd+F and the platform's Find keys call `focusSearch` while `page`
// is shown, each key once: two shortcuts of one key on one page cancel each
// other out as ambiguous. They work for the whole window, as the keyboard
// focus may still be on the navigation that opened the page.
void addFindShortcuts(QWidget &page, std::function<void()> focusSearch);

// Whether the window of `page` (the page itself while it has none) is at
// least `width` wide.
[[nodiscard]] bool windowAtLeast(const QWidget &page, int width);

} // namespace lirva::app::ui
