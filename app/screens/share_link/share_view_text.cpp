/*
 * Two small helpers that set the alignment and the text colour of a label the caller owns.
 */
#include "app/screens/share_link/share_view_text.h"

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::share_link {

void alignToLeadingEdge(QLabel *label, Qt::LayoutDirection direction) {
    label->setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignVCenter);
}

void setTextColor(QLabel *label, const QColor &color) {
    // Works on a copy of the palette, so the other roles keep their colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace lirva::app::screens::share_link
