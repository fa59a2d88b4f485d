/*
 * Draws one line of text and moves it left in a loop when it is wider than the widget. The
 * position is not stored: paintEvent derives it from the time the ticket's clock has run since
 * m_startMs. Show and resize events both go through refreshRunning, which notes that start time
 * and turns the ticket on or off, while hiding turns it off directly.
 */
#include "app/components/cards/marquee.h"

#include "app/ui/animation_clock.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

MarqueeTestable::MarqueeTestable(const QString &text, const QFont &font, const QColor &color,
                                 QWidget *parent, ui::AnimationClock *clock)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_ticket(new ui::AnimationTicket(this, clock)) {
    setObjectName(QStringLiteral("marquee"));
    setAccessibleName(text);
    // The title reads left to right whatever the layout direction.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal MarqueeTestable::textWidth() const {
    return QFontMetricsF(m_font).horizontalAdvance(m_text);
}

// The comparison is strict, so text exactly as wide as the widget stands still, while 200.4 pixels
// of text in a width of 200 scrolls.
bool MarqueeTestable::isScrolling() const {
    return textWidth() > width();
}

qreal MarqueeTestable::cycleWidth() const {
    return textWidth() + UiKitRolesB::kMarqueeGap;
}

qreal MarqueeTestable::offset() const {
    if (!isScrolling() || !m_ticket->isActive()) {
        return 0;
    }
    // With a speed of 30 and a cycle of 240, 10000 ms gives 300 pixels travelled and an offset of
    // 60.
    const qint64 elapsed = m_ticket->clock().nowMs() - m_startMs;
    const qreal travelled = elapsed * UiKitRolesB::kMarqueeSpeed / 1000.0;
    return std::fmod(travelled, cycleWidth());
}

QSize MarqueeTestable::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    // Rounding up and adding a pixel keeps a widget of the hinted width from scrolling: 100.2
    // pixels of text ask for 102.
    return {qCeil(textWidth()) + 1, qCeil(metrics.height())};
}

QSize MarqueeTestable::minimumSizeHint() const {
    return {0, qCeil(QFontMetricsF(m_font).height())};
}

void MarqueeTestable::refreshRunning() {
    const bool run = isVisible() && isScrolling();
    // The start time is taken only on the change from rest to running. A resize in the middle of a
    // lap therefore keeps the text where it is, while hiding and showing begins again at 0.
    if (run && !m_ticket->isActive()) {
        m_startMs = m_ticket->clock().nowMs();
    }
    m_ticket->setActive(run);
}

void MarqueeTestable::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refreshRunning();
}

void MarqueeTestable::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_ticket->setActive(false);
}

void MarqueeTestable::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    refreshRunning();
}

void MarqueeTestable::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.setClipRect(rect());
    const qreal x = -offset();
    const QRectF line(x, 0, textWidth() + 1, height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    // When the offset reaches a full cycle, this second copy stands where the first one began, so
    // the wrap in offset() is not seen.
    if (isScrolling()) {
        // The next lap follows the gap, so the line never runs empty.
        painter.drawText(line.translated(cycleWidth(), 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_text);
    }
}

} // namespace lirva::app::components::cards
