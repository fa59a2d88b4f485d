#pragma once

#include <QtGui/QColor>

class QWidget;

namespace lirva::app::ui {

// Makes `widget` draw its text in `color` (its palette's WindowText role).
void setTextColor(QWidget &widget, const QColor &color);

} // namespace lirva::app::ui
