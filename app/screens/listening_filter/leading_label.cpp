/*
 * Keeps a plain-text label at the layout's leading edge by choosing its alignment again whenever
 * the layout direction changes.
 */
#include "app/screens/listening_filter/leading_label.h"

#include <QtCore/QEvent>

namespace lirva::app::screens::listening_filter {

LeadingLabel::LeadingLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    applyDirection();
}

void LeadingLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyDirection();
    }
}

void LeadingLabel::applyDirection() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute stops Qt from mirroring the side chosen here a second time in a right-to-left
    // layout.
    setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

} // namespace lirva::app::screens::listening_filter
