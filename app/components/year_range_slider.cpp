/*
 * Lets the user pick a range of years with two thumbs on one track, by mouse or keyboard. One
 * thumb is active at a time, held in endActive_: a press, Tab or incoming focus chooses it, and
 * moveThumb() then changes that end. Mouse and arrow keys both go through moveThumb(), which keeps
 * the range in order and reports it through onChanged_. xOf() and valueAt() translate between
 * years and pixels and mirror the track for right-to-left layouts, so painting and hit testing
 * must both use them.
 */
#include "app/components/year_range_slider.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles_e.h"

#include <QtGui/QAccessible>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace lirva::app::components {

namespace {

namespace kit = ui::theme::kit;

QString yearText(double value) {
    return QString::number(static_cast<int>(std::lround(value)));
}

} // namespace

// The span is at least one year wide, because xOf() divides by it: 2020 to 2020 becomes a track of
// 2020 to 2021, with both thumbs still starting at 2020.
YearRangeSlider::YearRangeSlider(ui::UiContext ui, int minimum, int maximum,
                                 std::function<void(double, double)> onChanged, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , minimum_(minimum)
    , maximum_(std::max(maximum, minimum + 1))
    , onChanged_(std::move(onChanged))
    , start_(minimum)
    , end_(maximum) {
    ui::installKitAccessibility();
    setObjectName(QStringLiteral("year_range_slider"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kit::yearRangeSlider.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

// Takes the values as they are, so the caller keeps them ordered and inside the span. It does not
// call onChanged_, so an owner can set values from its own handler without a loop.
void YearRangeSlider::setValues(double start, double end) {
    start_ = start;
    end_ = end;
    update();
}

void YearRangeSlider::setThumbNames(QString start, QString end) {
    startName_ = std::move(start);
    endName_ = std::move(end);
    describeActiveThumb();
}

// Does not repaint; the callers see to that, as the focus halo follows the active thumb.
void YearRangeSlider::setEndActive(bool endActive) {
    if (endActive == endActive_) {
        return;
    }
    endActive_ = endActive;
    describeActiveThumb();
}

void YearRangeSlider::describeActiveThumb() {
    const QString &name = endActive_ ? endName_ : startName_;
    if (name == accessibleDescription()) {
        return;
    }
    // The new name is set before the focus event goes out, so a reader that answers the event
    // finds the right thumb's name.
    setAccessibleDescription(name);
    // The keyboard stays on the slider as Tab goes to its other thumb: a
    // reader hears of it as of a new stop.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

QSize YearRangeSlider::sizeHint() const {
    return {kit::yearRangeSlider.preferredWidth, kit::yearRangeSlider.height};
}

QString YearRangeSlider::accessibleValue() const {
    return yearText(start_) + QStringLiteral(" – ") + yearText(end_);
}

// Maps a year to a pixel, with an inset at both ends so that the outermost thumbs fit. With a
// width of 220, an inset of 10 and the years 2000 to 2020, 2005 lies at 10 + 0.25 * 200 = 60, or
// at 160 from right to left. The span stays at least 1 even in a tiny widget, as valueAt() divides
// by it.
qreal YearRangeSlider::xOf(double value) const {
    const qreal inset = kit::yearRangeSlider.thumbHit;
    const qreal span = std::max<qreal>(width() - 2 * inset, 1);
    const qreal fraction = (value - minimum_) / static_cast<double>(maximum_ - minimum_);
    const qreal offset = inset + fraction * span;
    return isRightToLeft() ? width() - offset : offset;
}

// The inverse of xOf(), rounded to a whole year and held within the span. On the same track x = 63
// gives 2000 + 0.265 * 20 = 2005.3, so 2005; a point in the inset gives the year at that end.
double YearRangeSlider::valueAt(qreal x) const {
    const qreal inset = kit::yearRangeSlider.thumbHit;
    const qreal span = std::max<qreal>(width() - 2 * inset, 1);
    const qreal along = isRightToLeft() ? width() - x : x;
    const double fraction = std::clamp((along - inset) / span, 0.0, 1.0);
    return std::round(minimum_ + fraction * (maximum_ - minimum_));
}

QPointF YearRangeSlider::thumbCentre(bool endThumb) const {
    return {xOf(endThumb ? end_ : start_), height() - kit::yearRangeSlider.thumbHit - 0.5};
}

void YearRangeSlider::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    const ui::theme::AppTheme &t = ui_.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal y = thumbCentre(false).y();
    const qreal left = xOf(minimum_);
    const qreal right = xOf(maximum_);
    const qreal half = kit::yearRangeSlider.trackHeight / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::theme::faded(t.colors.primary, kit::yearRangeSlider.trackOpacity));
    // From right to left the minimum lies on the right, so the corners are sorted to keep the
    // rectangle's width positive.
    painter.drawRoundedRect(
        QRectF(QPointF(std::min(left, right), y - half), QPointF(std::max(left, right), y + half)),
        half, half);
    const qreal a = xOf(start_);
    const qreal b = xOf(end_);
    painter.setBrush(t.colors.primary);
    painter.drawRect(QRectF(QPointF(std::min(a, b), y - half), QPointF(std::max(a, b), y + half)));
    for (const bool endThumb : {false, true}) {
        const QPointF centre = thumbCentre(endThumb);
        // The halo is painted before its thumb and so lies behind it.
        if (hasFocus() && endThumb == endActive_) {
            painter.setBrush(ui::theme::faded(t.colors.primary, kit::yearRangeSlider.focusOpacity));
            painter.drawEllipse(centre,
                                kit::yearRangeSlider.thumbRadius * kit::yearRangeSlider.focusScale,
                                kit::yearRangeSlider.thumbRadius * kit::yearRangeSlider.focusScale);
        }
        painter.setBrush(t.colors.primary);
        painter.drawEllipse(centre, kit::yearRangeSlider.thumbRadius,
                            kit::yearRangeSlider.thumbRadius);
    }
    if (dragging_ || hasFocus()) {
        // The value labels of the thumbs, in whole years.
        painter.setFont(t.font(t.text.labelSmall));
        painter.setPen(t.colors.onSurface);
        const QFontMetricsF metrics(painter.font());
        const QString labels[2] = {yearText(start_), yearText(end_)};
        qreal lefts[2];
        qreal widths[2];
        for (int i = 0; i < 2; ++i) {
            widths[i] = metrics.horizontalAdvance(labels[i]);
            lefts[i] = thumbCentre(i == 1).x() - widths[i] / 2;
        }
        // Close thumbs: the labels move apart around their middle.
        const int first = lefts[0] <= lefts[1] ? 0 : 1;
        const int second = 1 - first;
        const qreal gap = kit::yearRangeSlider.labelGap;
        // Labels 30 wide with a gap of 4 that start at 100 and 110 overlap by 100 + 30 + 4 - 110 =
        // 24. Each moves by 12, to 88 and 122, which leaves exactly the gap.
        const qreal overlap = lefts[first] + widths[first] + gap - lefts[second];
        if (overlap > 0) {
            lefts[first] -= overlap / 2;
            lefts[second] += overlap / 2;
        }
        // Keeps the labels inside the widget without letting them meet; the order matters, as each
        // line builds on the one before. In a width of 200, lefts of 150 and 184 with labels 30
        // wide and a gap of 4 become 136 and 170: the right edge stops the second, which then
        // pushes the first back.
        lefts[first] = std::max(lefts[first], 0.0);
        lefts[second] = std::max(lefts[second], lefts[first] + widths[first] + gap);
        lefts[second] = std::min(lefts[second], width() - widths[second]);
        lefts[first] = std::min(lefts[first], lefts[second] - widths[first] - gap);
        // Text is drawn from its baseline, so the descent is taken off too and the gap is measured
        // from the bottom of the letters.
        const qreal baseline = thumbCentre(false).y() - kit::yearRangeSlider.thumbRadius -
                               kit::yearRangeSlider.labelGap - metrics.descent();
        for (int i = 0; i < 2; ++i) {
            painter.drawText(QPointF(lefts[i], baseline), labels[i]);
        }
    }
}

void YearRangeSlider::moveThumb(double value) {
    // A key held at either end stays there: the slider never reports a year
    // outside its own span.
    value = std::clamp(value, static_cast<double>(minimum_), static_cast<double>(maximum_));
    // The active thumb stops at the other one and never passes it: with 2005 to 2010 set, dragging
    // the start to 2015 leaves it at 2010. The callback gets both ends, even when the value did
    // not change.
    if (endActive_) {
        end_ = std::max(value, start_);
    } else {
        start_ = std::min(value, end_);
    }
    update();
    if (onChanged_) {
        onChanged_(start_, end_);
    }
}

void YearRangeSlider::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const qreal x = event->position().x();
    const qreal toStart = std::abs(x - xOf(start_));
    const qreal toEnd = std::abs(x - xOf(end_));
    // On one spot the end thumb goes up to the right, the start one down.
    if (toStart == toEnd) {
        // Comparing years instead of pixels makes this hold from right to left as well. A press
        // exactly midway between two separate thumbs also comes here and takes the end thumb, as
        // its year lies above the start.
        setEndActive(valueAt(x) > start_);
    } else {
        setEndActive(toEnd < toStart);
    }
    // The thumb chosen here stays active for the whole drag, since moves do not choose again.
    dragging_ = true;
    moveThumb(valueAt(x));
}

void YearRangeSlider::mouseMoveEvent(QMouseEvent *event) {
    if (dragging_) {
        moveThumb(valueAt(event->position().x()));
    }
}

void YearRangeSlider::mouseReleaseEvent(QMouseEvent *event) {
    Q_UNUSED(event);
    dragging_ = false;
    // The value labels go away with the drag, unless the focus keeps them.
    update();
}

void YearRangeSlider::step(int years) {
    moveThumb((endActive_ ? end_ : start_) + years);
}

bool YearRangeSlider::focusNextPrevChild(bool next) {
    // Tab goes from the start thumb to the end one before it leaves the
    // slider, Shift+Tab back: both ends can be set from the keyboard. Qt
    // hands Tab to this function, never to keyPressEvent.
    if (next != endActive_) {
        // The flags differ in two cases: Tab on the start thumb and Shift+Tab on the end one.
        // Returning true keeps the focus here. When they are equal, the thumb is the last in that
        // direction and the base class moves the focus on.
        setEndActive(next);
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void YearRangeSlider::focusInEvent(QFocusEvent *event) {
    // Coming back with Shift+Tab lands on the end thumb, with Tab on the start.
    if (event->reason() == Qt::TabFocusReason) {
        setEndActive(false);
    } else if (event->reason() == Qt::BacktabFocusReason) {
        setEndActive(true);
    }
    // The base class repaints, which puts the halo on the thumb chosen above. Focus from a click
    // keeps the active thumb until the press picks one.
    QWidget::focusInEvent(event);
}

void YearRangeSlider::keyPressEvent(QKeyEvent *event) {
    // Left and Right follow the screen, so from right to left the Right key lowers the year. Up
    // and Down follow the value in both directions.
    const int forward = isRightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        step(-forward);
        return;
    case Qt::Key_Right:
        step(forward);
        return;
    case Qt::Key_Down:
        step(-1);
        return;
    case Qt::Key_Up:
        step(1);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::components
