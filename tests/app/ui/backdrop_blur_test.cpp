#include "app/ui/backdrop_blur.h"
#include "app/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

TEST(BlurImageTest, SoftensAnEdgeAndKeepsFlatAreasAndColour) {
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(0, 0, 100, 20), QColor(255, 0, 0));
    blurImage(image, 8);
    // Far from the edge nothing changes; at the edge the two sides meet.
    EXPECT_EQ(image.pixelColor(5, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(195, 10), QColor(Qt::white));
    const QColor middle = image.pixelColor(100, 10);
    EXPECT_EQ(middle.red(), 255);
    EXPECT_NEAR(middle.green(), 128, 20);
    EXPECT_EQ(middle.green(), middle.blue());
    // The blur reaches about three deviations: a few pixels in, still a mix.
    EXPECT_GT(image.pixelColor(92, 10).green(), 10);
    EXPECT_LT(image.pixelColor(108, 10).green(), 245);
}

TEST(BlurImageTest, AlphaBlurStillBlursOnlyTheAlpha) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(10, 10, 20, 20), QColor(255, 255, 255));
    blurAlpha(image, 6);
    const QRgb centre = image.pixel(20, 20);
    EXPECT_EQ(qRed(centre), 0);
    EXPECT_GT(qAlpha(centre), 200);
    EXPECT_GT(qAlpha(image.pixel(9, 20)), 0);
}

// A view that counts its paints, behind a panel that blurs it.
class BackdropBlurTestBehind final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }

public:
    QColor colour = Qt::blue;
};

TEST(BackdropBlurTest, GrabsOnceAndAgainOnlyAfterWhatLiesBehindChanged) {
    QWidget window;
    window.resize(300, 200);
    auto *behind = new BackdropBlurTestBehind;
    behind->setParent(&window);
    behind->setGeometry(window.rect());
    auto *panel = new QWidget(&window);
    panel->setGeometry(0, 0, 120, 200);
    window.show();
    BackdropBlur blur(behind, 40);
    QPixmap target(120, 200);
    for (int frame = 0; frame < 3; ++frame) {
        QPainter painter(&target);
        blur.paint(painter, *panel, panel->rect());
    }
    EXPECT_EQ(blur.grabCount(), 1);
    EXPECT_EQ(target.toImage().pixelColor(60, 100), QColor(Qt::blue));
    behind->colour = Qt::green;
    behind->resize(301, 200);
    {
        QPainter painter(&target);
        blur.paint(painter, *panel, panel->rect());
    }
    EXPECT_EQ(blur.grabCount(), 2);
    EXPECT_EQ(target.toImage().pixelColor(60, 100).green(), 255);
}

} // namespace
} // namespace lirva::app::ui
