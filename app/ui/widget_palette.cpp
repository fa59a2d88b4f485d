/*
 * Recolours a widget's text by editing a copy of its palette and setting that copy back, so the
 * other palette roles keep the colours they had.
 */
#include "app/ui/widget_palette.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

void setTextColor(QWidget &widget, const QColor &color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

void setTextColorInBothRoles(QWidget &widget, const QColor &color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

} // namespace lirva::app::ui
