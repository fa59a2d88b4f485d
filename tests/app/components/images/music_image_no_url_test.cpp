// Without a URL a tile shows the splash mark tinted like its artwork, cut to
// its rounded corners: the same picture whether it was made once and kept or
// drawn through a rounded clip at every paint, and the same for every tile
// that shares its size, tint and corners.
#include "app/components/images/music_image.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/ui_assets.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lirva::app::components::images {
namespace {

QImage noUrlShot(MusicImage &image) {
    QImage shot(image.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    image.render(&shot, {}, {}, QWidget::DrawChildren);
    return shot;
}

// The picture as a paint through the rounded clip draws it.
QImage noUrlThroughAClip(int edge, qreal radius, const QColor &tint) {
    QImage mark =
        ui::UiAssets::decodeAt(QString::fromLatin1(ui::UiAssets::kSplashMark), QSize(edge, edge))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tinting(&mark);
        tinting.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinting.fillRect(mark.rect(), tint);
    }
    QImage shot(edge, edge, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, edge, edge), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, edge, edge), mark);
    return shot;
}

int noUrlLargestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

MusicImage *noUrlTile(const ui::theme::CustomTheme &theme, QWidget *parent, const QColor &tint) {
    auto *image = new MusicImage(theme, parent);
    apple::Artwork artwork;
    artwork.bgColor = tint;
    image->setArtwork(artwork);
    image->setCornerRadius(12);
    image->setImageWidth(120);
    return image;
}

TEST(MusicImageNoUrlTest, TheRoundedTintedMarkIsThePictureARoundedClipDrew) {
    ui::theme::CustomTheme theme;
    QWidget host;
    const QColor tint(0xFF, 0x4D, 0x8D);
    MusicImage *image = noUrlTile(theme, &host, tint);
    ASSERT_EQ(image->size(), QSize(120, 120));
    const QImage shot = noUrlShot(*image);
    // The anti-aliased corners may differ by a step of rounding.
    EXPECT_LE(noUrlLargestDifference(shot, noUrlThroughAClip(120, 12, tint)), 2);
    // A second paint, and a tile of the same look beside it.
    EXPECT_EQ(noUrlShot(*image), shot);
    EXPECT_EQ(noUrlShot(*noUrlTile(theme, &host, tint)), shot);
}

TEST(MusicImageNoUrlTest, AnotherTintOrCornerIsAnotherPicture) {
    ui::theme::CustomTheme theme;
    QWidget host;
    MusicImage *image = noUrlTile(theme, &host, QColor(0xFF, 0x4D, 0x8D));
    const QImage first = noUrlShot(*image);
    apple::Artwork blue;
    blue.bgColor = QColor(0x5B, 0x7C, 0xFF);
    image->setArtwork(blue);
    const QImage tinted = noUrlShot(*image);
    EXPECT_NE(tinted, first);
    EXPECT_LE(noUrlLargestDifference(tinted, noUrlThroughAClip(120, 12, *blue.bgColor)), 2);
    image->setCornerRadius(0);
    const QImage square = noUrlShot(*image);
    EXPECT_LE(noUrlLargestDifference(square, noUrlThroughAClip(120, 0, *blue.bgColor)), 2);
}

} // namespace
} // namespace lirva::app::components::images
