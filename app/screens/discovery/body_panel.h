#pragma once

class QStackedWidget;
class QWidget;

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::screens::discovery {

// Shows `panel` (an empty, error or sign-in panel) as the page of `body`,
// centred and as tall as its wrapped text needs, in place of `shown` (the
// panel shown before, or none), which goes once the event loop is back.
// Returns the view that now stands for the panel, named as the panel is.
QWidget *showBodyPanel(const ui::theme::CustomTheme &theme, QStackedWidget &body, QWidget *shown,
                       QWidget *panel);

} // namespace lirva::app::screens::discovery
