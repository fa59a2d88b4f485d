#include "app/components/onboarding/busy_indicator.h"

#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QPainter>

namespace lirva::app::components::onboarding {

namespace kit = ui::theme::kit;

BusyIndicator::BusyIndicator(ui::UiContext ui, QWidget *parent)
    : QWidget(parent), ui_(ui), clock_(ui::AnimationClock::forScheduler(ui.scheduler)) {
    setFixedSize(kit::busyIndicator.size, kit::busyIndicator.size);
    setAccessibleName(QString());
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

BusyIndicator::~BusyIndicator() {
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
    if (turning_) {
        frames_ = connect(clock_.get(), &ui::AnimationClock::tick, this, [this](qint64 nowMs) {
            spin_ = static_cast<int>(static_cast<double>(nowMs) * kit::busyIndicator.degreesPerMs) %
                    360;
            update();
        });
        clock_->acquire();
    } else {
        disconnect(frames_);
        clock_->release();
    }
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
    p.drawArc(box, -spin_ * 16, kit::busyIndicator.sweep * 16 / 3);
}

} // namespace lirva::app::components::onboarding
