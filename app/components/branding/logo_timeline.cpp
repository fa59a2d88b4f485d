/*
 * Maps a controller value t to drawing numbers without keeping state between calls. The loader's
 * frame cuts t into overlapping windows, eases each and blends the results into opacities and
 * scales. Sizes depend on width alone.
 */
#include "app/components/branding/logo_timeline.h"

#include <QtCore/QEasingCurve>

#include <cmath>

namespace lirva::app::components::branding {

qreal LogoTimeline::interval(qreal t, qreal a, qreal b) {
    return qBound<qreal>(0, (t - a) / (b - a), 1);
}

LogoLoaderFrame LogoTimeline::loaderFrame(qreal t, bool animate) {
    static const QEasingCurve outCubic(QEasingCurve::OutCubic);
    static const QEasingCurve inCubic(QEasingCurve::InCubic);
    LogoLoaderFrame frame;
    const qreal r = outCubic.valueForProgress(interval(t, 0.46, 0.92));
    frame.newLogoReveal = r;
    frame.newLogoScale = 0.96 + 0.04 * r;
    frame.whiskersSwing = animate && t >= 0.72;
    // The fade overlaps the squeeze: at t = 0.5 the old mark is 0.02 wide, 0.84 high and about
    // 0.04 opaque.
    const qreal f = outCubic.valueForProgress(interval(t, 0.42, 0.54));
    const qreal s = inCubic.valueForProgress(interval(t, 0.12, 0.5));
    frame.oldMarkOpacity = 1 - f;
    frame.oldMarkScaleX = 1 - 0.98 * s;
    frame.oldMarkScaleY = 1 - 0.16 * s;
    return frame;
}

qreal LogoTimeline::leftWhiskerAngle(qreal t) {
    return 0.032 * std::sin(2 * M_PI * t);
}

qreal LogoTimeline::rightWhiskerAngle(qreal t) {
    return -0.032 * std::sin(2 * M_PI * t);
}

qreal LogoTimeline::loaderMarkSize(qreal width) {
    return qMin<qreal>(0.52 * width, 190);
}

qreal LogoTimeline::loaderHeight(qreal width) {
    // The mark sets the height until its cap of 190; at width 1200 the word-mark's 191 wins.
    return qMax(loaderMarkSize(width), width / kLogoAspectRatio);
}

} // namespace lirva::app::components::branding
