// A picture decoded ahead on the shared pool is the picture a decode on the
// spot gives, and a decode of it while the pool is still at work waits for
// that one instead of failing or giving a picture of another size.
#include "app/ui/ui_assets.h"

#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

// The splash's mark (512 pixels square), read straight at `edge`.
QImage splashMarkReadAt(int edge) {
    UiAssets::ensureLoaded();
    QImageReader reader(QString::fromLatin1(UiAssets::kSplashMark));
    reader.setScaledSize(QSize(edge, edge));
    return reader.read();
}

TEST(UiAssetsPrefetch, APrefetchedSizeIsTheSizeADecodeOnTheSpotGives) {
    for (const int edge : {380, 208}) {
        const QImage expected = splashMarkReadAt(edge);
        ASSERT_FALSE(expected.isNull()) << edge;
        UiAssets::prefetchAt(QString::fromLatin1(UiAssets::kSplashMark), QSize(edge, edge));
        // At once: the decode on the pool is still running or just ended.
        const QImage image =
            UiAssets::decodeAt(QString::fromLatin1(UiAssets::kSplashMark), QSize(edge, edge));
        EXPECT_EQ(image.size(), QSize(edge, edge)) << edge;
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32))
            << edge;
        // A second prefetch of a decoded size changes nothing.
        UiAssets::prefetchAt(QString::fromLatin1(UiAssets::kSplashMark), QSize(edge, edge));
        EXPECT_EQ(UiAssets::decodeAt(QString::fromLatin1(UiAssets::kSplashMark), QSize(edge, edge)),
                  image)
            << edge;
    }
}

TEST(UiAssetsPrefetch, AMissingPictureGivesANullImageAfterAPrefetch) {
    const QString missing = QStringLiteral(":/assets/icon_app/no_such_picture.png");
    UiAssets::prefetchAt(missing, QSize(64, 64));
    EXPECT_TRUE(UiAssets::decodeAt(missing, QSize(64, 64)).isNull());
    // Nothing of the failed decode is kept: a later decode tries again.
    EXPECT_TRUE(UiAssets::decodeAt(missing, QSize(64, 64)).isNull());
}

TEST(UiAssetsForget, AForgottenSizeIsDecodedAgainAndOtherSizesStay) {
    const QString mark = QString::fromLatin1(UiAssets::kSplashMark);
    const QImage kept = UiAssets::decodeAt(mark, QSize(100, 100));
    const QImage first = UiAssets::decodeAt(mark, QSize(120, 120));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(UiAssets::decodeAt(mark, QSize(120, 120)).cacheKey(), first.cacheKey());
    UiAssets::forget(mark, QSize(120, 120));
    const QImage again = UiAssets::decodeAt(mark, QSize(120, 120));
    EXPECT_NE(again.cacheKey(), first.cacheKey());
    EXPECT_EQ(again, first);
    EXPECT_EQ(UiAssets::decodeAt(mark, QSize(100, 100)).cacheKey(), kept.cacheKey());
}

} // namespace
} // namespace lirva::app::ui
