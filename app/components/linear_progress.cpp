/*
 * Draws a progress bar that shows either a known fraction or a segment running to and fro.
 * setValue() and setIndeterminate() pick the mode, and updateTicket() then switches the animation
 * ticket on or off. The segment's place is not stored: sweepSpan() works it out from the clock's
 * time whenever it is asked, and paintEvent() turns that span into pixels.
 */
#include "app/components/linear_progress.h"

#include "app/ui/animation_clock.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace lirva::app::components {

LinearProgress::LinearProgress(ui::UiContext ui, const LinearProgressStyle &st, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , st_(st)
    , clock_(ui::AnimationClock::forScheduler(ui.scheduler))
    , ticket_(new ui::AnimationTicket(this, clock_.get())) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(st_.height);
    setAccessibleName(QStringLiteral("progress"));
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    connect(&ui::MotionSettings::shared(), &ui::MotionSettings::changed, this,
            [this] { updateTicket(); });
}

LinearProgress::~LinearProgress() {
    // The ticket lets go of the clock before the clock may go.
    delete ticket_;
}

void LinearProgress::setValue(double fraction) {
    // std::clamp can't sort out NaN, so non-finite input is caught first and counts as 0; infinity
    // too gives an empty bar, not a full one.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // An unchanged value still has to go through during an indeterminate run, because it ends that
    // run.
    if (clamped == value_ && !indeterminate_) {
        return;
    }
    value_ = clamped;
    indeterminate_ = false;
    setAccessibleDescription(QStringLiteral("%1%").arg(qRound(value_ * 100)));
    updateTicket();
    update();
}

void LinearProgress::setIndeterminate(bool indeterminate) {
    if (indeterminate == indeterminate_) {
        return;
    }
    indeterminate_ = indeterminate;
    setAccessibleDescription(indeterminate_ ? QString()
                                            : QStringLiteral("%1%").arg(qRound(value_ * 100)));
    updateTicket();
    update();
}

void LinearProgress::updateTicket() {
    // The ticket is active just while a moving segment can be seen, so a hidden or still bar asks
    // for no frames.
    ticket_->setActive(indeterminate_ && isVisible() &&
                       !ui::MotionSettings::shared().reduceMotion());
}

void LinearProgress::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateTicket();
}

void LinearProgress::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateTicket();
}

std::pair<double, double> LinearProgress::sweepSpan() const {
    if (!indeterminate_) {
        return {0, 0};
    }
    if (ui::MotionSettings::shared().reduceMotion()) {
        return {0, 1};
    }
    // The segment runs to the trailing edge and back, whole at every moment.
    const qint64 period = std::max(1, st_.sweepMs);
    const double phase = double(clock_->nowMs() % period) / double(period);
    // Travel rises from 0 to 1 in the first half of the period and falls back in the second. With
    // 1400 ms and a share of 0.3, 350 ms gives phase 0.25, travel 0.5 and the span 0.35 to 0.65;
    // 700 ms gives 0.7 to 1.
    const double travel = phase < 0.5 ? 2 * phase : 2 - 2 * phase;
    const double share = std::clamp(st_.sweepShare, 0.05, 1.0);
    const double start = travel * (1 - share);
    return {start, start + share};
}

QSize LinearProgress::sizeHint() const {
    return {st_.height * 30, st_.height};
}

void LinearProgress::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &k = ui::theme::UiKitColors::of(t.brightness);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, ui::theme::faded(t.colors.outlineVariant, st_.trackOpacity));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double from = 0;
    double width = 0;
    if (indeterminate_) {
        const auto [start, end] = sweepSpan();
        if (end <= start) {
            return;
        }
        from = track.width() * start;
        width = track.width() * (end - start);
        if (ui::MotionSettings::shared().reduceMotion()) {
            // Set after the track is painted, so it dims the fill alone.
            p.setOpacity(st_.stillOpacity);
        }
    } else {
        if (value_ <= 0) {
            return;
        }
        // At least a round dot, so a started download shows at once.
        width = std::max(track.height(), track.width() * value_);
    }
    // from counts from the leading edge. On a track 200 wide, from 20 and width 50 start at x 20
    // left to right, and at 200 - 20 - 50 = 130 right to left.
    const QRectF fill(rtl ? track.right() - from - width : track.left() + from, track.top(), width,
                      track.height());
    // The gradient spans the fill, not the track, so even a short fill shows both end colours.
    QLinearGradient gradient(rtl ? fill.topRight() : fill.topLeft(),
                             rtl ? fill.topLeft() : fill.topRight());
    gradient.setColorAt(0, k.brand);
    gradient.setColorAt(1, k.accentViolet);
    QPainterPath fillPath;
    fillPath.addRoundedRect(fill, radius, radius);
    p.fillPath(fillPath, gradient);
}

} // namespace lirva::app::components
