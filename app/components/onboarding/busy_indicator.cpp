/*
 * Turns busy marks on a shared animation clock and paints the standalone one. The indicator
 * acquires the clock when shown and releases it when hidden or destroyed; in between, each tick
 * stores a new angle and asks for a repaint.
 */
#include "app/components/onboarding/busy_indicator.h"

#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QPainter>

namespace lirva::app::components::onboarding {

namespace kit = ui::theme::kit;

// Each call with `on` must be matched by one without it, because the clock is acquired and
// released unconditionally here; callers filter out repeated states. `spin` is captured by
// reference and must outlive the connection.
void setBusySpin(QWidget &owner, ui::AnimationClock &clock, QMetaObject::Connection &frames,
                 int &spin, bool on) {
    if (on) {
        frames = QObject::connect(
            &clock, &ui::AnimationClock::tick, &owner, [&owner, &spin](qint64 nowMs) {
                // The angle comes from the clock's time, not from counting frames, so late frames
                // do not slow the turn. At a rate of 0.5 degrees per millisecond, 1000 ms would
                // give 500 % 360 = 140.
                spin =
                    static_cast<int>(static_cast<double>(nowMs) * kit::busyIndicator.degreesPerMs) %
                    360;
                owner.update();
            });
        clock.acquire();
    } else {
        QObject::disconnect(frames);
        clock.release();
    }
}

BusyIndicator::BusyIndicator(ui::UiContext ui, QWidget *parent)
    : QWidget(parent), ui_(ui), clock_(ui::AnimationClock::forScheduler(ui.scheduler)) {
    setFixedSize(kit::busyIndicator.size, kit::busyIndicator.size);
    setAccessibleName(QString());
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

BusyIndicator::~BusyIndicator() {
    // Gives the clock back if the widget is still turning, and does nothing if hideEvent() already
    // did.
    setTurning(false);
}

QSize BusyIndicator::sizeHint() const {
    return {kit::busyIndicator.size, kit::busyIndicator.size};
}

void BusyIndicator::setTurning(bool turning) {
    if (turning == turning_) {
        return;
    }
    turning_ = turning;
    setBusySpin(*this, *clock_, frames_, spin_, turning_);
}

void BusyIndicator::showEvent(QShowEvent *event) {
    setTurning(true);
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event) {
    setTurning(false);
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = kit::busyIndicator.stroke / 2;
    const QRectF box = QRectF(rect()).adjusted(s, s, -s, -s);
    const auto &theme = ui_.theme.theme();
    p.setPen(QPen(ui::theme::UiKitRolesD::idleDot(theme), kit::busyIndicator.stroke));
    p.drawEllipse(box);
    p.setPen(QPen(ui::theme::UiKitRolesD::brandText(theme), kit::busyIndicator.stroke,
                  Qt::SolidLine, Qt::RoundCap));
    // The arc covers a third of the kit's sweep, over the full ring drawn before it.
    p.drawArc(box, -spin_ * 16, kit::busyIndicator.sweep * 16 / 3);
}

} // namespace lirva::app::components::onboarding
