/*
 * Paints a seek track with a thumb and optional time labels, and reports mouse and keyboard moves
 * as signals. The owner feeds it through setValues(), where no values means loading. Mouse events
 * go through dragTo() and keys through stepTo(); both draw the new position at once and emit it,
 * leaving the owner to act on it and send fresh values. drawn_ and scale_ hold what is painted,
 * while dragStep_ and dragValue_ carry a user's move over the next update.
 */
#include "app/components/song_slider/song_slider_track.h"

#include "app/ui/focus_rings.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <algorithm>

namespace lirva::app::components::song_slider {

namespace {

// Below this window width the track is the narrow one.
constexpr int kNarrowWindowBelow = 441;
// Pixels added to the font height when room for the time labels is reserved.
constexpr int kLabelGap = 2;

} // namespace

SongSliderTrack::SongSliderTrack(ui::UiContext ui, SongSliderLook look, QWidget *parent)
    : QWidget(parent), ui_(ui), look_(look) {
    setObjectName(QStringLiteral("song_slider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Keyboard focus only: a click seeks without moving the focus.
    setFocusPolicy(Qt::TabFocus);
    ui::installKitAccessibility();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

// A move by the user wins over the next update, once. After a drag to 90, an update with position
// 42 still draws 90, and the one after it, with 43, draws 43. Raising a negative duration to 0
// keeps the clamp's bounds in order.
void SongSliderTrack::setValues(std::optional<SongSliderValues> values) {
    const bool wasLoading = !values_;
    values_ = std::move(values);
    if (values_) {
        double position = dragStep_ ? dragValue_ : values_->position;
        dragStep_ = false;
        scale_ = std::max(0.0, values_->duration);
        drawn_ = std::clamp(position, 0.0, scale_);
    } else {
        drawn_ = 0;
        scale_ = 100;
    }
    // Runs on each update, so an owner that wants the track disabled while it has values must call
    // setEnabled(false) afterwards.
    setEnabled(values_.has_value());
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
    }
    if (wasLoading != !values_) {
        updateGeometry();
    }
    update();
}

QString SongSliderTrack::startText() const {
    return values_ ? values_->start : QStringLiteral("0:00");
}

QString SongSliderTrack::endText() const {
    return values_ ? values_->end : QStringLiteral("0:00");
}

// Measures the top-level window, not this widget; a width of exactly 441 counts as wide.
bool SongSliderTrack::narrowWindow() const {
    return window()->width() < kNarrowWindowBelow;
}

int SongSliderTrack::trackHeight() const {
    if (!values_) {
        return look_.compact ? 3 : (narrowWindow() ? 2 : 3);
    }
    return look_.compact ? 3 : (narrowWindow() ? 6 : 8);
}

int SongSliderTrack::thumbRadius() const {
    if (!values_) {
        return look_.compact ? 5 : (narrowWindow() ? 4 : 8);
    }
    return look_.compact ? 6 : (narrowWindow() ? 10 : 12);
}

int SongSliderTrack::labelHeight() const {
    if (!look_.showTimes) {
        return 0;
    }
    const auto &theme = ui_.theme.theme();
    return QFontMetrics(theme.font(theme.text.labelSmall)).height() + kLabelGap;
}

QSize SongSliderTrack::sizeHint() const {
    // The largest thumb of the look, so the height never changes with data.
    const int thumb = look_.compact ? 6 : 12;
    // Leaves 2 px above and below the thumb: 28 px for the full look and 16 px for the compact
    // one, plus the labels.
    return {200, 2 * thumb + 4 + labelHeight()};
}

QSize SongSliderTrack::minimumSizeHint() const {
    return {48, sizeHint().height()};
}

// Insets by the look's largest thumb, even when a smaller one is drawn, so the track's ends and
// centre stay put. A full look 200 px wide in a wide window, with values, gives x 12, y 10, width
// 176, height 8.
QRectF SongSliderTrack::trackRect() const {
    const int thumb = look_.compact ? 6 : 12;
    const double centre = thumb + 2;
    const double h = trackHeight();
    // The thumb's radius of room at both ends.
    return {double(thumb), centre - h / 2, std::max(0.0, double(width() - 2 * thumb)), h};
}

void SongSliderTrack::paintEvent(QPaintEvent *) {
    const auto &theme = ui_.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = trackRect();
    const double radius = track.height() / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (!values_) {
        // The loading look: the whole track in the highlight tone, no thumb.
        painter.setBrush(ui::theme::faded(theme.colors.onSurface, 0.12));
        painter.drawRoundedRect(track, radius, radius);
    } else {
        painter.setBrush(ui::theme::faded(theme.colors.onSurface, 0.06));
        painter.drawRoundedRect(track, radius, radius);
        const double share = scale_ > 0 ? drawn_ / scale_ : 0.0;
        QRectF done = track;
        done.setWidth(track.width() * share);
        // Anchors the fill at the right, so its moving end, where the thumb sits, is the left one.
        // At 50 of 200 on a track from 12 to 188 the fill is 44 px wide: the thumb is at 56, or at
        // 144 mirrored.
        if (rtl) {
            done.moveRight(track.right());
        }
        painter.setBrush(theme.colors.primary);
        painter.drawRoundedRect(done, radius, radius);
        const double x = rtl ? done.left() : done.right();
        const double r = thumbRadius();
        painter.drawEllipse(QPointF(x, track.center().y()), r, r);
        if (ui::FocusRings::shownOn(this)) {
            // The keyboard's place: a ring hugging the thumb, inside the
            // room the thumb is given, and, as the ring is close to the
            // thumb's own tone, a ring of the thumb's content colour inside.
            const double ring = ui::theme::kit::surface.focusRingWidth;
            const QPointF centre(x, track.center().y());
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(theme.focusRing, ring));
            // The pen straddles its path, so half a width further out makes the ring start at the
            // thumb's edge. The inner ring lies 1.5 widths inside, which leaves one width of thumb
            // colour between the two.
            painter.drawEllipse(centre, r + ring / 2, r + ring / 2);
            const auto &kit = ui::theme::UiKitColors::of(theme.brightness);
            const double inner = std::max(0.0, r - ring * 1.5);
            painter.setPen(
                QPen(ui::theme::contentOn(theme.colors.primary, kit.ink, kit.white), ring));
            painter.drawEllipse(centre, inner, inner);
            painter.setPen(Qt::NoPen);
        }
    }
    if (!look_.showTimes) {
        return;
    }
    painter.setFont(theme.font(theme.text.labelSmall));
    painter.setPen(values_ ? theme.hint : ui::theme::faded(theme.colors.onSurface, 0.4));
    const int thumb = look_.compact ? 6 : 12;
    const QRect labels(thumb, 2 * thumb + 4, width() - 2 * thumb, labelHeight());
    // The clocks read left to right in any language ("-2:50", not "2:50-");
    // only their places mirror.
    QTextOption start(Qt::AlignAbsolute | Qt::AlignVCenter |
                      (rtl ? Qt::AlignRight : Qt::AlignLeft));
    start.setTextDirection(Qt::LeftToRight);
    // The side is already chosen from rtl; AlignAbsolute keeps Qt from mirroring it a second time.
    QTextOption end(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight));
    end.setTextDirection(Qt::LeftToRight);
    painter.drawText(QRectF(labels), startText(), start);
    painter.drawText(QRectF(labels), endText(), end);
}

// Maps a widget x to a value, the reverse of the painting: x 56 on a 176 px track with scale 200
// gives 50, or 150 mirrored. The clamp covers a pointer past either end. The state is set before
// the signal because a listener may call setValues() from it, which uses up dragStep_.
void SongSliderTrack::dragTo(double x) {
    const QRectF track = trackRect();
    double share = track.width() > 0 ? (x - track.left()) / track.width() : 0.0;
    if (layoutDirection() == Qt::RightToLeft) {
        share = 1.0 - share;
    }
    const double value = std::clamp(share * scale_, 0.0, scale_);
    dragValue_ = value;
    dragStep_ = true;
    drawn_ = value;
    update();
    emit dragged(value);
}

QString SongSliderTrack::accessibleValue() const {
    if (values_ && !values_->spoken.isEmpty()) {
        return values_->spoken;
    }
    // The clock as the labels show it, also where the labels are hidden.
    return startText() + QStringLiteral(" / ") + endText();
}

// Counts from the drawn position, so quick key presses add up before the owner has answered.
void SongSliderTrack::step(double seconds) {
    stepTo(drawn_ + seconds);
}

// Emits a whole gesture, so listeners need no separate path for the keyboard.
void SongSliderTrack::stepTo(double seconds) {
    if (!values_) {
        return;
    }
    const double value = std::clamp(seconds, 0.0, scale_);
    dragValue_ = value;
    dragStep_ = true;
    drawn_ = value;
    update();
    emit dragStarted();
    emit dragged(value);
    emit dragFinished();
}

// Up, Down and Home work on the value and don't mirror. Unhandled keys go to QWidget, which lets
// them travel on to the parent.
void SongSliderTrack::keyPressEvent(QKeyEvent *event) {
    if (!values_) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows follow the track, which runs from the right in a
    // right-to-left window.
    const double forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        step(forward * look_.step);
        break;
    case Qt::Key_Left:
        step(-forward * look_.step);
        break;
    case Qt::Key_Up:
        step(look_.step);
        break;
    case Qt::Key_Down:
        step(-look_.step);
        break;
    case Qt::Key_Home:
        stepTo(0);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SongSliderTrack::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void SongSliderTrack::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

void SongSliderTrack::mousePressEvent(QMouseEvent *event) {
    if (!values_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    emit dragStarted();
    // Applies the press position at once, so a click without movement already seeks.
    dragTo(event->position().x());
}

void SongSliderTrack::mouseMoveEvent(QMouseEvent *event) {
    if (!pressed_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so x may lie
    // outside.
    dragTo(event->position().x());
}

void SongSliderTrack::mouseReleaseEvent(QMouseEvent *event) {
    if (!pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    // Carries no value: a listener has to keep the last one from dragged, as the release position
    // itself is not read.
    emit dragFinished();
}

} // namespace lirva::app::components::song_slider
