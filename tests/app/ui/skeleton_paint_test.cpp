#include "app/ui/skeleton_base.h"
#include "app/ui/theme/app_theme.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

// The skeleton boxes of a list painted in one frame: rows one under another,
// at whole pixels, so later boxes may be copies of the first.
QImage paintedBoxes(qreal ratio, const std::vector<std::pair<QRectF, qint64>> &boxes) {
    QImage image(qRound(240 * ratio), qRound(64 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (const auto &[box, nowMs] : boxes) {
        paintSkeleton(painter, box, theme::AppTheme::light(), nowMs);
    }
    painter.end();
    return image;
}

QImage part(const QImage &image, const QRectF &box, qreal ratio) {
    return image.copy(QRectF(box.topLeft() * ratio, box.size() * ratio).toRect());
}

class SkeletonPaintTest : public ::testing::TestWithParam<qreal> {};

TEST_P(SkeletonPaintTest, BoxesOfOneFrameLookTheSameAndTheShimmerMovesBetweenFrames) {
    const qreal ratio = GetParam();
    const QRectF first(8, 8, 48, 48);
    const QRectF second(64, 8, 48, 48);
    const QRectF later(120, 8, 48, 48);
    const QRectF again(176, 8, 48, 48);
    // Half of the 2600 ms sweep apart: the band stands elsewhere.
    const QImage image = paintedBoxes(ratio, {{first, 0}, {second, 0}, {later, 1300}, {again, 0}});
    EXPECT_EQ(part(image, first, ratio), part(image, second, ratio));
    EXPECT_EQ(part(image, first, ratio), part(image, again, ratio));
    EXPECT_NE(part(image, first, ratio), part(image, later, ratio));
    // The same box painted alone, in a frame of its own.
    const QImage alone = paintedBoxes(ratio, {{later, 1300}});
    EXPECT_EQ(part(alone, later, ratio), part(image, later, ratio));
    // Rounded: the corner keeps what was under it, the middle is covered.
    const QImage box = part(image, first, ratio);
    EXPECT_EQ(box.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_NE(box.pixelColor(box.width() / 2, box.height() / 2), QColor(Qt::black));
}

TEST_P(SkeletonPaintTest, ABoxBetweenPixelsIsPaintedToo) {
    const qreal ratio = GetParam();
    const QRectF box(8.25, 8.5, 48, 48);
    const QImage image = paintedBoxes(ratio, {{box, 0}});
    EXPECT_NE(image.pixelColor(qRound(32 * ratio), qRound(32 * ratio)), QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(Ratios, SkeletonPaintTest, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace lirva::app::ui
