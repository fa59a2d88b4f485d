/*
 * Works out, from plain sizes, which layout a window gets, how tall its expanded header is, how
 * far that header has collapsed and how large its artwork may be. Results depend only on the
 * arguments and the constants in kResourceHeader.
 */
#include "app/components/resource_header/resource_header_rules.h"

#include "app/components/resource_header/resource_header_style.h"

#include <QtCore/QEasingCurve>

#include <algorithm>
#include <cmath>

namespace lirva::app::components::resource_header {

bool useWideResourceHeader(int windowWidth) {
    return windowWidth >= kResourceHeader.wideFrom;
}

int resourceHeaderHeight(int windowWidth, int windowHeight, int fallback) {
    if (!useWideResourceHeader(windowWidth)) {
        return fallback;
    }
    const double height = windowHeight * kResourceHeader.wideHeightFactor;
    // A height of 910 gives 345.8, floored to 345; 800 gives 304, raised to 320.
    return static_cast<int>(std::clamp(std::floor(height), double(kResourceHeader.wideMinHeight),
                                       double(kResourceHeader.wideMaxHeight)));
}

double resourceHeaderGlassProgress(double currentExtent, double minExtent) {
    // With a minimum of 56, an extent of 84 gives 1 - 28 / 56 = 0.5.
    return std::clamp(1.0 - (currentExtent - minExtent) / kResourceHeader.glassDistance, 0.0, 1.0);
}

double collapsedResourceTitleOpacity(double currentExtent, double minExtent, double maxExtent) {
    // Also keeps the division below from a zero range.
    if (maxExtent <= minExtent) {
        return 1.0;
    }
    const double expanded =
        std::clamp((currentExtent - minExtent) / (maxExtent - minExtent), 0.0, 1.0);
    // The standard ease-out: a cubic from (0, 0) through (0.58, 1).
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // The curve flattens towards 1, so the title stays faint as collapsing starts and gains most
    // near the end.
    return 1.0 - easeOut.valueForProgress(expanded);
}

int wideResourceArtworkEdge(int headerHeight, int topInset) {
    // With an inset of 70, a height of 320 leaves 228; 380 leaves 288, cut to 264.
    return std::clamp(headerHeight - topInset - kResourceHeader.bottom, 0,
                      kResourceHeader.maxArtworkEdge);
}

} // namespace lirva::app::components::resource_header
