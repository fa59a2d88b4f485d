/*
 * Lays an overlay over the host widget that dims it except for a rounded hole around the target,
 * and draws a text bubble below that hole. Both rectangles are worked out from the target's
 * present position at each paint, while an event filter on the host keeps the overlay at its size.
 * Mouse presses, keys and the assistive press action all lead to finish(), which hands the focus
 * back, hides the overlay, runs the callback and schedules deletion.
 */
#include "app/components/scaffold/navigation_tour.h"

#include "app/l10n/custom_localization.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;

// The host must not be null, as its size is read at once, and it becomes the owner. Texts are
// fetched here once and kept for painting, measuring and the accessible name.
NavigationTour::NavigationTour(ui::UiContext ui, QWidget *target, QWidget *host,
                               std::function<void()> onDone)
    : QWidget(host), ui_(ui), target_(target), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("navigation_tour"));
    ui::installKitAccessibility();
    const l10n::CustomLocalization texts;
    title_ = texts.home_help_nav();
    description_ = texts.home_help_nav_desc();
    setAccessibleName(title_);
    setAccessibleDescription(description_);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    show();
    raise();
    // Comes after show() so that the visible overlay takes the keyboard and the next key reaches
    // the tour.
    setFocus(Qt::PopupFocusReason);
}

// The target's rectangle in host coordinates, which are also the overlay's since it starts at the
// host's origin. mapTo() requires the host to be an ancestor of the target. A destroyed target
// gives a null rectangle.
QRect NavigationTour::holeRect() const {
    if (target_.isNull()) {
        return {};
    }
    return QRect(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
}

QRect NavigationTour::bubbleRect() const {
    const QRect hole = holeRect();
    const auto &s = kit::appBar;
    // Narrow hosts shrink the bubble to leave the padding on both sides: with a bubble width of
    // 280 and padding 16, a host 300 wide gives 268.
    const int w = std::min(s.tourBubbleWidth, width() - 2 * s.tourPadding);
    const QFontMetrics titleMetrics(ui_.theme.theme().font(ui_.theme.text().titleMedium));
    const QFontMetrics bodyMetrics(ui_.theme.theme().font(ui_.theme.text().bodyMedium));
    const int h =
        s.tourPadding * 2 + titleMetrics.height() + s.tourLineGap +
        bodyMetrics
            .boundingRect(QRect(0, 0, w - 2 * s.tourPadding, 1000), Qt::TextWordWrap, description_)
            .height();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Lines up with the target's leading side, then moves inwards if the far edge would come too
    // close: in a 400-wide host, a 280-wide bubble with padding 16 for a target at x = 200 starts
    // at 104.
    const int x = rtl ? std::max(s.tourPadding, hole.right() - w)
                      : std::min(hole.left(), width() - w - s.tourPadding);
    // QRect::bottom() is the last row inside, hence the 1: a target at y = 10 with height 40 ends
    // at 49, and padding 16 puts the bubble at 66.
    return QRect(x, hole.bottom() + 1 + s.tourPadding, w, h);
}

void NavigationTour::finish() {
    // Deletion is deferred, so a second call can still arrive; the hidden state marks the tour as
    // already ended.
    if (isHidden()) {
        return;
    }
    // The keyboard stays where the tour pointed, not on whatever follows
    // the gone overlay in the focus chain.
    if (hasFocus() && !target_.isNull() && target_->isVisible()) {
        target_->setFocus(Qt::OtherFocusReason);
    }
    hide();
    if (onDone_) {
        // Taken out and cleared before the call, so the member is empty whatever the callback
        // does.
        const auto done = std::move(onDone_);
        onDone_ = nullptr;
        done();
    }
    // Not a plain delete: this runs inside the widget's own event handlers, which still have to
    // return.
    deleteLater();
}

void NavigationTour::paintEvent(QPaintEvent *) {
    const auto &s = kit::appBar;
    const auto &t = ui_.theme.theme();
    const auto &colors = ui::theme::UiKitColors::of(t.brightness);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.addRect(QRectF(rect()));
    QPainterPath hole;
    hole.addRoundedRect(QRectF(holeRect()), s.tourTargetRadius, s.tourTargetRadius);
    // The hole is cut from the path rather than painted over, so the target shows through
    // undimmed.
    painter.fillPath(dim.subtracted(hole), ui::theme::faded(colors.black, s.tourOverlayOpacity));
    const QRect bubble = bubbleRect();
    QPainterPath bubblePath;
    bubblePath.addRoundedRect(QRectF(bubble), s.tourTargetRadius, s.tourTargetRadius);
    painter.fillPath(bubblePath, colors.accentBlue);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The side is already chosen for the layout direction; AlignAbsolute stops Qt from mirroring
    // it a second time.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The same padding as in bubbleRect(), so the text wraps at the width its height was measured
    // for. Change both together.
    const QRect inner =
        bubble.adjusted(s.tourPadding, s.tourPadding, -s.tourPadding, -s.tourPadding);
    // The colour that reads on the blue (the ink: the theme's colour on
    // its accent is white in the light theme, 3.7:1 on this blue).
    painter.setPen(ui::theme::contentOn(colors.accentBlue, colors.ink, colors.white));
    // A copy, so the bold weight stays out of the shared theme.
    ui::theme::TextStyle titleStyle = t.text.titleMedium;
    titleStyle.weight = QFont::Bold;
    const QFont titleFont = t.font(titleStyle);
    painter.setFont(titleFont);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), titleHeight),
                     start | Qt::AlignVCenter, title_);
    painter.setFont(t.font(t.text.bodyMedium));
    painter.drawText(QRect(inner.left(), inner.top() + titleHeight + s.tourLineGap, inner.width(),
                           inner.height() - titleHeight - s.tourLineGap),
                     start | Qt::AlignTop | Qt::TextWordWrap, description_);
}

// The hole is only painted: a press inside it ends the tour as well and does not reach the target.
void NavigationTour::mousePressEvent(QMouseEvent *) {
    finish();
}

void NavigationTour::keyPressEvent(QKeyEvent *) {
    finish();
}

bool NavigationTour::event(QEvent *event) {
    // Tab and Shift+Tab move the focus before a key press reaches
    // keyPressEvent: they would leave the tour up over a dimmed window the
    // keyboard then works in. They end it as any other key does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            finish();
            // Reported as handled, so QWidget::event() doesn't move the focus on after finish()
            // has placed it.
            return true;
        }
    }
    return QWidget::event(event);
}

bool NavigationTour::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The overlay is in no layout and has to follow the host by hand. The event is only
        // observed, and the host still handles it.
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lirva::app::components::scaffold
