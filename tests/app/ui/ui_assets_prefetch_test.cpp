// A picture decoded ahead on its own thread is the picture a decode on the
// spot gives, and a decode of it while that thread is still at work waits for
// that one instead of failing or giving a picture of another size, also while
// every thread of the shared pool is busy.
#include "app/ui/ui_assets.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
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
        // At once: the decode ahead is still running or just ended.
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

TEST(UiAssetsPrefetch, AWaitForADecodeAheadEndsWhileTheSharedPoolIsBusy) {
    // Every thread of the shared pool held until the decode below returns: a
    // decode ahead queued behind them would never start, and its wait never end.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore started;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool->start([&started, &release]() {
            started.release();
            release.acquire();
        });
    }
    started.acquire(threads);
    const QString mark = QString::fromLatin1(UiAssets::kSplashMark);
    UiAssets::prefetchAt(mark, QSize(150, 150));
    const QImage image = UiAssets::decodeAt(mark, QSize(150, 150));
    release.release(threads);
    pool->waitForDone();
    EXPECT_EQ(image.size(), QSize(150, 150));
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
