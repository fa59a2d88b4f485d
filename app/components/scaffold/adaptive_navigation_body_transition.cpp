#include "app/components/scaffold/adaptive_navigation_body_transition.h"

#include "app/ui/theme/navigation_styles.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmath>
#include <functional>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;

namespace {

// Paints the picture of the page that leaves, at the opacity and offset the
// transition gives; clicks go through to the page below.
class LeavingPageLayer final : public QWidget {
public:
    LeavingPageLayer(const QPixmap &picture, std::function<double()> opacity,
                     std::function<double()> offset, QWidget *parent)
        : QWidget(parent)
        , picture_(picture)
        , opacity_(std::move(opacity))
        , offset_(std::move(offset)) {
        setObjectName(QStringLiteral("adaptive_navigation_body_leaving"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setOpacity(opacity_());
        painter.drawPixmap(QPointF(offset_(), 0), picture_);
    }

private:
    const QPixmap &picture_;
    std::function<double()> opacity_;
    std::function<double()> offset_;
};

} // namespace

AdaptiveNavigationBodyTransition::AdaptiveNavigationBodyTransition(ui::UiContext ui,
                                                                   QWidget *content,
                                                                   QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , progress_(
          ui.scheduler, this, [this] { step(); }, 1)
    , leaving_(
          ui.scheduler, this, [this] { stepLeaving(); }, 0) {
    setObjectName(QStringLiteral("adaptive_navigation_body_slide"));
    content_->setParent(this);
    fade_ = new QGraphicsOpacityEffect(content_);
    fade_->setObjectName(QStringLiteral("adaptive_navigation_body_fade"));
    fade_->setOpacity(1);
    // Off while settled: an effect renders the page through a pixmap.
    fade_->setEnabled(false);
    content_->setGraphicsEffect(fade_);
    leavingLayer_ = new LeavingPageLayer(
        leavingPicture_, [this] { return leaving_.value(); }, [this] { return leavingOffset(); },
        this);
    leavingLayer_->hide();
}

double AdaptiveNavigationBodyTransition::slideOffset() const {
    return (1 - progress_.value()) * kit::scaffold.slideFraction * width();
}

double AdaptiveNavigationBodyTransition::leavingOffset() const {
    return (1 - leaving_.value()) * kit::scaffold.slideFraction * width();
}

void AdaptiveNavigationBodyTransition::play() {
    leaving_.jumpTo(0);
    stepLeaving();
    progress_.jumpTo(0);
    progress_.animateTo(1, kit::scaffold.forwardMs, QEasingCurve::OutCubic);
    step();
}

void AdaptiveNavigationBodyTransition::playReverse(const QPixmap &leaving) {
    // The page below stands in full at once: only the leaving page moves.
    progress_.jumpTo(1);
    step();
    if (leaving.isNull()) {
        leaving_.jumpTo(0);
        stepLeaving();
        return;
    }
    leavingPicture_ = leaving;
    // The route's value runs linearly from 1 to 0 through its ease-in cubic
    // curve, t³; run from 1 to 0 here, that is the ease-out cubic of the
    // elapsed fraction.
    leaving_.jumpTo(1);
    leaving_.animateTo(0, kit::scaffold.reverseMs, QEasingCurve::OutCubic);
    stepLeaving();
}

void AdaptiveNavigationBodyTransition::step() {
    if (content_.isNull()) {
        return;
    }
    const double t = progress_.value();
    fade_->setEnabled(t < 1);
    fade_->setOpacity(t);
    content_->setGeometry(static_cast<int>(std::lround(slideOffset())), 0, width(), height());
}

void AdaptiveNavigationBodyTransition::stepLeaving() {
    const bool shown = leaving_.value() > 0;
    if (!shown) {
        leavingPicture_ = QPixmap();
    }
    leavingLayer_->setVisible(shown);
    if (shown) {
        leavingLayer_->setGeometry(rect());
        leavingLayer_->raise();
        leavingLayer_->update();
    }
}

void AdaptiveNavigationBodyTransition::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    step();
    stepLeaving();
}

} // namespace lirva::app::components::scaffold
