// A painted shadow names its cached picture, so that the one view that draws
// it can let it go; the next paint of it makes it again.
#include "app/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

QString paintedShadowKey(const BoxShadow &shadow, QImage &target) {
    QPainter painter(&target);
    QString key;
    paintBoxShadow(painter, QRectF(20, 20, 80, 30), 15, shadow, &key);
    return key;
}

TEST(BoxShadowCacheKey, NamesTheCachedPictureUntilItIsRemoved) {
    QImage target(160, 100, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const BoxShadow shadow{.color = QColor(200, 40, 120, 90), .offset = {}, .blur = 12};
    const QString key = paintedShadowKey(shadow, target);
    ASSERT_FALSE(key.isEmpty());
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    // 80 x 30 and 12 on each side, at a ratio of 1, less the 22 columns
    // along its long sides that repeat the one kept (see
    // box_shadow_pieces_test.cpp).
    EXPECT_EQ(cached.size(), QSize(82, 54));
    // Another colour is another picture.
    const BoxShadow violet{.color = QColor(110, 60, 220, 90), .offset = {}, .blur = 12};
    EXPECT_NE(paintedShadowKey(violet, target), key);
    QPixmapCache::remove(key);
    EXPECT_FALSE(QPixmapCache::find(key, &cached));
    EXPECT_EQ(paintedShadowKey(shadow, target), key);
    EXPECT_TRUE(QPixmapCache::find(key, &cached));
}

TEST(BoxShadowCacheKey, AnInvisibleShadowPaintsNothingAndNamesNothing) {
    QImage target(160, 100, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    EXPECT_TRUE(paintedShadowKey({.color = QColor(0, 0, 0, 0), .offset = {}, .blur = 12}, target)
                    .isEmpty());
}

} // namespace
} // namespace lirva::app::ui
