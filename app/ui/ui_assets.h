#pragma once

#include <QtCore/QString>

class QPainter;
class QRectF;
class QColor;
class QImage;
class QSize;

namespace lirva::app::ui {

// The brand assets compiled into the app, under ":/assets/".
struct UiAssets {
    static constexpr const char *kFullLogo = ":/assets/svg/lirva_full_logo.svg";
    static constexpr const char *kBrandMark = ":/assets/svg/lirva_mark.svg";
    static constexpr const char *kSplashMark = ":/assets/icon_app/lirva_splash.png";
    static constexpr const char *kLoadingImage = ":/assets/icon_app/lirva_loading.png";

    // Registers the resources of this static library (once; safe to repeat).
    static void ensureLoaded();
    // A bitmap asset decoded at `pixelSize` (covering, centred); null when it
    // is missing or cannot be decoded.
    [[nodiscard]] static QImage decodeAt(const QString &path, const QSize &pixelSize);
    // Starts decoding `path` at `pixelSize` on a thread of its own, for a
    // decodeAt of the same size soon after (which then waits for it instead
    // of decoding again): a picture the first frame draws is decoded while
    // the frame's other work runs. Nothing when that size is decoded or on
    // its way already.
    static void prefetchAt(const QString &path, const QSize &pixelSize);
    // Drops the decoded `path` at `pixelSize` (one running on the pool is
    // not kept when it ends): for a size only one view draws, once it is
    // gone. A later decodeAt decodes it again.
    static void forget(const QString &path, const QSize &pixelSize);

private:
    [[nodiscard]] static QImage decodeAssetAt(const QString &path, const QSize &pixelSize);
};

// Paints the brand mark centred in `box` at 60 % of its shorter side in
// `color`: the stand-in for artwork that has none. The mark is the app's own
// SVG; the icon font's copy of it can replace this behind the same call.
void paintBrandMark(QPainter &painter, const QRectF &box, const QColor &color);

} // namespace lirva::app::ui
