#include "app/apple/common/resource_values.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/lirva_icon.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lirva::app::components {
namespace {

// A plain square of one colour, as artwork or a page behind the samples.
class PixelRatioBackdrop final : public QWidget {
public:
    explicit PixelRatioBackdrop(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// The widget rendered into a pixmap of `ratio` device pixels a pixel, as the
// screenshot tests take their shots.
QImage pixelRatioShot(QWidget &widget, int ratio) {
    QPixmap pixmap(widget.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget.render(&pixmap);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

int pixelRatioDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The glyphs of a ratio-2 shot are drawn at that ratio: they are not the
// ratio-1 glyphs with every pixel doubled, whose stair-stepped edges are what
// a blurry or blocky picture is made of.
TEST(PixelRatioTest, GlyphsAtRatioTwoAreNotTheRatioOneShotDoubled) {
    ui::theme::CustomTheme theme;
    PixelRatioBackdrop page(theme.theme().scaffoldBackground);
    auto *row = new QHBoxLayout(&page);
    row->setContentsMargins(4, 4, 4, 4);
    for (const Glyph glyph : {Glyph::favorite, Glyph::search, Glyph::back, Glyph::radio,
                              Glyph::thumbDownFill, Glyph::followArtist}) {
        row->addWidget(new LirvaIcon(glyph, 24, theme.colors().onSurface));
    }
    page.resize(page.sizeHint());
    page.show();

    const QImage once = pixelRatioShot(page, 1);
    const QImage twice = pixelRatioShot(page, 2);
    const QImage doubled =
        once.scaled(once.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ASSERT_EQ(doubled.size(), twice.size());
    const QRgb paper = theme.theme().scaffoldBackground.rgb();
    int ink = 0;
    int different = 0;
    for (int y = 0; y < twice.height(); ++y) {
        for (int x = 0; x < twice.width(); ++x) {
            const QRgb fine = twice.pixel(x, y);
            if (pixelRatioDistance(fine, paper) > 16) {
                ++ink;
            }
            if (pixelRatioDistance(fine, doubled.pixel(x, y)) > 32) {
                ++different;
            }
        }
    }
    ASSERT_GT(ink, 1000) << "the glyphs were not drawn";
    // Every edge of a finely drawn glyph differs from the doubled one; at
    // least one ink pixel in ten is an edge pixel at this size.
    EXPECT_GT(different, ink / 10) << different << " of " << ink << " ink pixels differ";
}

// The soft shadow box behind text over artwork is the same picture at both
// ratios, only finer at 2: no dark box appears at ratio 2, and at neither
// ratio does the shadow stop at the text's own edges.
TEST(PixelRatioTest, ShadowBoxIsTheSamePictureAtBothRatios) {
    ui::theme::CustomTheme theme;
    const QColor artworkColour(0xA5, 0x6B, 0xFF);
    PixelRatioBackdrop panel(artworkColour);
    panel.setFixedSize(240, 150);
    auto *column = new QVBoxLayout(&panel);
    column->setContentsMargins(16, 16, 16, 16);
    apple::Artwork artwork;
    artwork.bgColor = artworkColour;
    auto *curator = cards::CuratorName::make(theme, QStringLiteral("Editors"), &artwork);
    column->addWidget(curator);
    column->addStretch(1);
    panel.show();
    panel.resize(240, 150);
    ASSERT_TRUE(curator->hasShadowBox());

    const QImage once = pixelRatioShot(panel, 1);
    const QImage twice = pixelRatioShot(panel, 2);
    // The ratio-2 shot averaged back to ratio 1, beside the ratio-1 shot,
    // away from the glyphs of the text (their edges differ by design).
    const QRect text = curator->geometry();
    double difference = 0;
    int counted = 0;
    for (int y = 0; y < once.height(); ++y) {
        for (int x = 0; x < once.width(); ++x) {
            if (text.adjusted(-2, -2, 2, 2).contains(x, y)) {
                continue;
            }
            int r = 0;
            int g = 0;
            int b = 0;
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb p = twice.pixel(2 * x + d.x(), 2 * y + d.y());
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            const QRgb coarse = once.pixel(x, y);
            difference += std::abs(r / 4.0 - qRed(coarse)) + std::abs(g / 4.0 - qGreen(coarse)) +
                          std::abs(b / 4.0 - qBlue(coarse));
            counted += 3;
        }
    }
    EXPECT_LT(difference / counted, 1.5) << "the ratio-2 shadow is another picture";
    // The shadow is there, darker under the text than far from it.
    const QRgb corner = once.pixel(once.width() - 2, once.height() - 2);
    const QRgb under = once.pixel(text.center().x(), text.bottom() + 4);
    EXPECT_LT(qGray(under), qGray(corner));
    // Across the text's left edge, just below it, the shade changes by no
    // more than a level or two: no box edge.
    for (const int ratio : {1, 2}) {
        const QImage &shot = ratio == 1 ? once : twice;
        const int y = (text.bottom() + 3) * ratio;
        const QRgb outside = shot.pixel((text.left() - 2) * ratio, y);
        const QRgb inside = shot.pixel((text.left() + 2) * ratio, y);
        EXPECT_LE(pixelRatioDistance(outside, inside), 3) << "at ratio " << ratio;
    }
}

} // namespace
} // namespace lirva::app::components
