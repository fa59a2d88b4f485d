#pragma once

#include <QtGui/QColor>

class QWidget;

namespace lirva::app::ui {

// Makes `widget` draw its text in `color` (its palette's WindowText role).
void setTextColor(QWidget &widget, const QColor &color);
// The same in both roles a label draws its text with: WindowText on its own
// ground, Text inside a view whose ground is the Base role (a grid, a list).
void setTextColorInBothRoles(QWidget &widget, const QColor &color);

} // namespace lirva::app::ui
