#pragma once

#include <QtCore/QRectF>
#include <QtCore/QtGlobal>

namespace lirva::app::components::branding {

// The word-mark's width over its height.
inline constexpr qreal kLogoAspectRatio = 6.280645161290322;
// One run of the loader, and one back-and-forth of the whiskers.
inline constexpr qint64 kLogoDurationMs = 1400;

// The loader's picture at controller value t (0 to 1), as numbers a painter
// applies; kept apart from painting so the timeline can be checked.
struct LogoLoaderFrame {
    qreal newLogoReveal = 0; // r: clip half-width, opacity
    qreal newLogoScale = 0.96;
    bool whiskersSwing = false;
    qreal oldMarkOpacity = 1;
    qreal oldMarkScaleX = 1;
    qreal oldMarkScaleY = 1;
};

struct LogoTimeline {
    // (t − a) / (b − a) clamped to 0 through 1.
    [[nodiscard]] static qreal interval(qreal t, qreal a, qreal b);
    [[nodiscard]] static LogoLoaderFrame loaderFrame(qreal t, bool animate);
    // The whiskers' angles (radians) at controller value t.
    [[nodiscard]] static qreal leftWhiskerAngle(qreal t);
    [[nodiscard]] static qreal rightWhiskerAngle(qreal t);
    // The loader's old-mark edge and box height for a width.
    [[nodiscard]] static qreal loaderMarkSize(qreal width);
    [[nodiscard]] static qreal loaderHeight(qreal width);
    // The three layers' clips, in fractions of the logo box.
    [[nodiscard]] static QRectF leftWhiskersClip() {
        return QRectF(QPointF(0, 0), QPointF(0.18, 1));
    }
    [[nodiscard]] static QRectF rightWhiskersClip() {
        return QRectF(QPointF(0.9, 0), QPointF(1, 1));
    }
    [[nodiscard]] static QRectF bodyClip() { return QRectF(QPointF(0.17, 0), QPointF(0.91, 1)); }
};

} // namespace lirva::app::components::branding
