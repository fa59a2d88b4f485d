#include "app/components/images/image_all_recommendation.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace lirva::app::components::images {
namespace {

TEST(ImageAllRecommendationRules, AnAmberSquareOfWholePixelsWithRoundedCorners) {
    ImageAllRecommendation square(120.7);
    EXPECT_EQ(square.edge(), 120);
    EXPECT_EQ(square.size(), QSize(120, 120));
    QImage shot(240, 240, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(2);
    shot.fill(Qt::transparent);
    // Only what the square paints, not a window background behind it.
    square.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(shot.pixelColor(120, 120), QColor(0xFF, 0xC1, 0x07));
    // Clipped at a radius of 12: the very corner stays clear.
    EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(shot.pixelColor(239, 239).alpha(), 0);
    EXPECT_EQ(shot.pixelColor(24, 0), QColor(0xFF, 0xC1, 0x07));
}

} // namespace
} // namespace lirva::app::components::images
