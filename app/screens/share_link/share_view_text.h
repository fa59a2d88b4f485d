#pragma once

#include <QtCore/Qt>

class QColor;
class QLabel;

namespace lirva::app::screens::share_link {

// Puts a label's text at the leading edge: an English or Russian text is
// left to right itself, so in a right-to-left layout it goes to the right
// edge by hand.
void alignToLeadingEdge(QLabel *label, Qt::LayoutDirection direction);
// Draws a label's text in `color`.
void setTextColor(QLabel *label, const QColor &color);

} // namespace lirva::app::screens::share_link
