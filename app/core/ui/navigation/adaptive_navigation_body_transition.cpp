/*
 * Turns a single progress value from 0 to 1 into the content's opacity and horizontal offset.
 * Progress begins at 1, so the page stands settled until play is called, and both animation steps
 * and resizes apply the current state through step.
 */
#include "app/core/ui/navigation/adaptive_navigation_body_transition.h"

#include "app/core/theme/navigation_styles.h"

#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmath>

namespace lirva::app::core::ui::navigation {

namespace kit = theme::kit;

AdaptiveNavigationBodyTransition::AdaptiveNavigationBodyTransition(UiContext ui, QWidget *content,
                                                                   QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , progress_(
          ui.scheduler, this, [this] { step(); }, 1) {
    setObjectName(QStringLiteral("adaptive_navigation_body_slide"));
    content_->setParent(this);
    fade_ = new QGraphicsOpacityEffect(content_);
    fade_->setObjectName(QStringLiteral("adaptive_navigation_body_fade"));
    fade_->setOpacity(1);
    // Off while settled: an effect renders the page through a pixmap.
    fade_->setEnabled(false);
    content_->setGraphicsEffect(fade_);
}

// With the fraction at 0.018, a width of 1000 starts 18 pixels to the right and is 9 pixels away
// at progress 0.5.
double AdaptiveNavigationBodyTransition::slideOffset() const {
    return (1 - progress_.value()) * kit::scaffold.slideFraction * width();
}

void AdaptiveNavigationBodyTransition::play() {
    // The rewind is needed: from a settled 1, animateTo(1) would return at once.
    progress_.jumpTo(0);
    progress_.animateTo(1, kit::scaffold.forwardMs, QEasingCurve::OutCubic);
    step();
}

void AdaptiveNavigationBodyTransition::step() {
    // The content owns the effect, so once the content is gone fade_ must not be touched either.
    if (content_.isNull()) {
        return;
    }
    const double t = progress_.value();
    fade_->setEnabled(t < 1);
    fade_->setOpacity(t);
    content_->setGeometry(static_cast<int>(std::lround(slideOffset())), 0, width(), height());
}

void AdaptiveNavigationBodyTransition::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    step();
}

} // namespace lirva::app::core::ui::navigation
