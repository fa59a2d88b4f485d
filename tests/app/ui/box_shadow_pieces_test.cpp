// A shadow drawn from its cached pieces lands on the same pixels, to the
// byte, as the whole blurred shape drawn in one: at any size, radius, blur,
// spread and offset, at pixel ratios 1, 1.5 and 2, with or without a clip,
// under a painter that moves or scales the picture, and one that turns it.
#include "app/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPicture>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtGui/QRegion>

#include <gtest/gtest.h>

#include <cmath>

namespace lirva::app::ui {
namespace {

// The shadow as one picture: the rounded shape grown by the spread, blurred
// and tinted, drawn whole where it lies.
void paintWholeShadow(QPainter &painter, const QRectF &rect, double radius,
                      const BoxShadow &shadow) {
    const QRectF shape =
        rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    const qreal dpr = devicePixelScale(painter);
    // Room on each side for the blur, in whole logical pixels and rounded up so that it is not
    // less than the blur itself: 12.5 gives 13.
    const int margin = static_cast<int>(std::ceil(shadow.blur));
    // Rounded up so that a fractional shape still fits. fractionalEdges is 250.4 by 120.7 with a
    // spread of 2.5: 255.4 by 125.7 becomes 256 by 126, then 282 by 152 with a margin of 13 on
    // both sides.
    const QSize logical(static_cast<int>(std::ceil(shape.width())) + 2 * margin,
                        static_cast<int>(std::ceil(shape.height())) + 2 * margin);
    // A negative spread larger than the radius would make the sum negative; such a shape gets
    // square corners instead.
    const double r = std::max(0.0, radius + shadow.spread);
    QImage mask(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before blurAlpha changes the mask and before the tint
        // painter opens on it, as an image takes one painter at a time.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        QPainterPath path;
        // The shape starts exactly at the margin, whatever the fraction in its position. That
        // fraction comes in at drawPixmap, so the mask does not depend on where the shadow lies.
        path.addRoundedRect(QRectF(margin, margin, shape.width(), shape.height()), r, r);
        p.fillPath(path, Qt::black);
    }
    // The blur is given in mask pixels, not logical ones: 12.5 at a ratio of 1.5 is 18.75 and
    // rounds to 19.
    blurAlpha(mask, static_cast<int>(std::round(shadow.blur * dpr)));
    QPainter tint(&mask);
    // SourceIn multiplies the tint by the blurred alpha, so the black of the fill vanishes, and
    // half coverage under an ink alpha of 70 leaves about 35.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(mask.rect(), shadow.color);
    tint.end();
    QPixmap pixmap = QPixmap::fromImage(mask);
    // With the ratio set, a mask 423 pixels wide at 1.5 draws 282 units wide; without it the
    // shadow would come out enlarged by the ratio.
    pixmap.setDevicePixelRatio(dpr);
    // Taking the margin off puts the shape, not the mask's corner, in its place: for the panel, 40
    // + 0 - 28 = 12 across and 30 + 8 - 28 = 10 down.
    painter.drawPixmap(shape.topLeft() + shadow.offset - QPointF(margin, margin), pixmap);
}

enum class Clip {
    none,
    rect,
    region
};

// One shadow and the painter state it is drawn under; the defaults at the end leave the painter's
// transform as it is.
struct Case {
    const char *name;
    QRectF rect;
    double radius;
    BoxShadow shadow;
    qreal dpr;
    Clip clip;
    qreal turn = 0;
    QPointF shift = {};
    qreal stretch = 1;
};

QImage painted(const Case &c, bool whole) {
    QImage target(QSize(420, 260) * c.dpr, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(c.dpr);
    target.fill(QColor(250, 248, 240));
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip is set before the transform, so it stays put while the shadow moves, scales or
    // turns beneath it.
    if (c.clip == Clip::rect) {
        painter.setClipRect(QRectF(30.5, 12, 300, 170));
    } else if (c.clip == Clip::region) {
        // The two overlapping rectangles join into three bands (y 10 to 60, 60 to 180 and 180 to
        // 210), so this clip is not a single rectangle.
        painter.setClipRegion(QRegion(20, 10, 200, 200) + QRegion(150, 60, 250, 120));
    }
    // The shift comes before the stretch and is not itself stretched: in scaledByThePainter, x =
    // 20 lands at 0.25 + 2 × 20 = 40.25.
    painter.translate(c.shift);
    painter.scale(c.stretch, c.stretch);
    if (c.turn != 0) {
        // Turns about (210, 130), the middle of the 420 by 260 picture, and not about its top left
        // corner.
        painter.translate(210, 130);
        painter.rotate(c.turn);
        painter.translate(-210, -130);
    }
    if (whole) {
        paintWholeShadow(painter, c.rect, c.radius, c.shadow);
    } else {
        paintBoxShadow(painter, c.rect, c.radius, c.shadow);
    }
    return target;
}

class BoxShadowPieces : public ::testing::TestWithParam<Case> {};

TEST_P(BoxShadowPieces, LandOnTheWholeShadowsPixels) {
    const Case &c = GetParam();
    // The cache is shared by the whole process; anything an earlier case left there could make the
    // first round draw from it instead of filling it.
    QPixmapCache::clear();
    const QImage expected = painted(c, true);
    // Drawn twice: once as the cache is filled, once from it.
    for (int round = 0; round < 2; ++round) {
        const QImage actual = painted(c, false);
        // Fatal, because the loops below index both images by the size of the first.
        ASSERT_EQ(actual.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
            const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                differing += a[x] != e[x] ? 1 : 0;
            }
        }
        // Not fatal, so the second round still runs and shows whether filling the cache or drawing
        // from it is at fault.
        EXPECT_EQ(differing, 0) << "round " << round;
    }
}

// Translucent, so pieces that overlapped would darken the same pixel twice and be counted, which
// an opaque ink would hide.
const QColor kInk(20, 10, 40, 70);

// A painter that records (a picture, a printer) keeps one whole picture,
// which lands as the whole shadow does when played back.
TEST(BoxShadowPieces, ARecordingPainterKeepsTheWholePicture) {
    QPixmapCache::clear();
    const QRectF rect(40, 30, 300, 160);
    const BoxShadow shadow{.color = kInk, .offset = {0, 8}, .blur = 28, .spread = 0};
    QPicture picture;
    QString key;
    {
        // The recording is complete once its painter ends, so the scope closes before the picture
        // is played.
        QPainter recording(&picture);
        paintBoxShadow(recording, rect, 24, shadow, &key);
    }
    EXPECT_TRUE(key.endsWith(QStringLiteral(":whole"))) << key.toStdString();
    QImage played(420, 260, QImage::Format_ARGB32_Premultiplied);
    played.fill(QColor(250, 248, 240));
    // Copied after the fill, so both images start from the same background; painting on one
    // detaches it from the other.
    QImage expected = played;
    {
        QPainter painter(&played);
        picture.play(&painter);
    }
    {
        QPainter painter(&expected);
        paintWholeShadow(painter, rect, 24, shadow);
    }
    EXPECT_EQ(played, expected);
}

// Case names become part of the test names, so they must be unique and made of letters, digits or
// underscores. In knob and wideAndFlat the radius is half the height, which leaves no straight
// side edge, and knob, 24 by 24, is a full circle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BoxShadowPieces,
    ::testing::Values(Case{"panel",
                           QRectF(40, 30, 300, 160),
                           24,
                           {.color = kInk, .offset = {0, 8}, .blur = 28, .spread = 0},
                           1,
                           Clip::none},
                      Case{"panelAtTwo",
                           QRectF(40, 30, 300, 160),
                           24,
                           {.color = kInk, .offset = {0, 8}, .blur = 28, .spread = 0},
                           2,
                           Clip::none},
                      Case{"panelAtOneAndAHalf",
                           QRectF(40, 30, 300, 160),
                           24,
                           {.color = kInk, .offset = {0, 8}, .blur = 28, .spread = 0},
                           1.5,
                           Clip::none},
                      Case{"fractionalEdges",
                           QRectF(40.3, 30.6, 250.4, 120.7),
                           18.5,
                           {.color = kInk, .offset = {0.5, 3.25}, .blur = 12.5, .spread = 2.5},
                           1,
                           Clip::rect},
                      Case{"fractionalAtOneAndAHalf",
                           QRectF(40.3, 30.6, 250.4, 120.7),
                           18.5,
                           {.color = kInk, .offset = {0.5, 3.25}, .blur = 12.5, .spread = 2.5},
                           1.5,
                           Clip::region},
                      Case{"fractionalUnderManyRects",
                           QRectF(40.3, 30.6, 250.4, 120.7),
                           18.5,
                           {.color = kInk, .offset = {0.5, 3.25}, .blur = 12.5, .spread = 2.5},
                           1,
                           Clip::region},
                      Case{"pastTheTopLeftAtHalves",
                           QRectF(-10.5, -7.5, 200, 90),
                           16,
                           {.color = kInk, .offset = {0, 4}, .blur = 20, .spread = 0},
                           1,
                           Clip::rect},
                      Case{"pastTheTopLeftAtHalvesUnderManyRects",
                           QRectF(-10.5, -7.5, 200, 90),
                           16,
                           {.color = kInk, .offset = {0, 4}, .blur = 20, .spread = 0},
                           1,
                           Clip::region},
                      Case{"pastTheTopLeftAtOneAndAHalf",
                           QRectF(-10.5, -7.5, 200, 90),
                           16,
                           {.color = kInk, .offset = {0, 4}, .blur = 20, .spread = 0},
                           1.5,
                           Clip::none},
                      Case{"wideAndFlat",
                           QRectF(20, 100, 380, 24),
                           12,
                           {.color = kInk, .offset = {0, 2}, .blur = 6, .spread = 0},
                           2,
                           Clip::region},
                      Case{"knob",
                           QRectF(100, 100, 24, 24),
                           12,
                           {.color = kInk, .offset = {0, 1}, .blur = 3, .spread = 0},
                           1,
                           Clip::none},
                      Case{"noRadiusNoBlur",
                           QRectF(60, 40, 200, 100),
                           0,
                           {.color = kInk, .offset = {4, 4}, .blur = 0, .spread = 1},
                           1,
                           Clip::rect},
                      Case{"turned",
                           QRectF(40, 30, 300, 160),
                           24,
                           {.color = kInk, .offset = {0, 8}, .blur = 28, .spread = 0},
                           1,
                           Clip::none,
                           7},
                      Case{"movedByFractions",
                           QRectF(40, 30, 300, 160),
                           24,
                           {.color = kInk, .offset = {0, 8}, .blur = 28, .spread = 0},
                           1,
                           Clip::region,
                           0,
                           QPointF(0.3, -0.6)},
                      Case{"scaledByThePainter",
                           QRectF(20, 15, 150, 80),
                           12,
                           {.color = kInk, .offset = {0, 4}, .blur = 14, .spread = 0},
                           1,
                           Clip::rect,
                           0,
                           QPointF(0.25, 0.5),
                           2}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::ui
