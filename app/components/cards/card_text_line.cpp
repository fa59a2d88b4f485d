#include "app/components/cards/card_text_line.h"

#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>

namespace lirva::app::components::cards {

CardTextLine::CardTextLine(const QString &text, const QFont &font, const QColor &color,
                           QWidget *parent)
    : QLabel(parent) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshAlignment();
    setTextColor(color);
    setFullText(text);
}

void CardTextLine::setFullText(const QString &text) {
    m_fullText = text;
    setAccessibleName(text);
    setToolTip({});
    refreshElision();
    updateGeometry();
}

void CardTextLine::setTextColor(const QColor &color) {
    ui::setTextColorInBothRoles(*this, color);
}

QSize CardTextLine::sizeHint() const {
    const QFontMetrics metrics(font());
    // A pixel of slack: advances are fractional and must not elide early.
    return {metrics.horizontalAdvance(m_fullText) + 1, metrics.height()};
}

QSize CardTextLine::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

void CardTextLine::refreshAlignment() {
    // QLabel aligns plain text by the text's own direction; a card line
    // starts at the layout's leading edge whatever language it is in.
    const Qt::Alignment start =
        layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(start | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void CardTextLine::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        refreshAlignment();
    }
}

void CardTextLine::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    refreshElision();
}

void CardTextLine::refreshElision() {
    const QFontMetrics metrics(font());
    const QString shown = metrics.elidedText(m_fullText, Qt::ElideRight, qMax(0, width()));
    if (shown != text()) {
        QLabel::setText(shown);
    }
    // A cut line shows the whole text on hover.
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

} // namespace lirva::app::components::cards
