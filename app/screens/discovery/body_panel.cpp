/*
 * Swaps the stacked body's page for a new view around the panel; the returned view is what the
 * next call passes as `shown`.
 */
#include "app/screens/discovery/body_panel.h"

#include "app/components/state_panels.h"

#include <QtWidgets/QStackedWidget>

namespace lirva::app::screens::discovery {

QWidget *showBodyPanel(const ui::theme::CustomTheme &theme, QStackedWidget &body, QWidget *shown,
                       QWidget *panel) {
    auto *view = new components::ModernStateView(theme, panel);
    view->setObjectName(panel->objectName());
    if (shown != nullptr) {
        body.removeWidget(shown);
        // Deferred, so a retry button in the old panel can finish its click.
        shown->deleteLater();
    }
    body.addWidget(view);
    body.setCurrentWidget(view);
    return view;
}

} // namespace lirva::app::screens::discovery
