/*
 * Tests how artwork travels from an address to a decoded square image, through a memory cache, a
 * disk cache and a loopback server. The fixture wires these together on a virtual clock, and the
 * number of requests the server has seen tells whether a load was answered from a cache or the
 * network. A second loader over the same folder with empty memory forces the disk path. Further
 * tests cover the edge arithmetic, the decoder, the eviction order on disk and a view that retries
 * after a failure.
 */
#include "app/components/images/image_cache_manager.h"
#include "app/components/images/image_decode.h"
#include "app/components/images/image_loader.h"
#include "app/components/images/music_image.h"
#include "app/services/network/https/http_client.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/components/images/image_test_server.h"
#include "tests/support/run_task.h"
#include "utils/image_cache.h"
#include "utils/virtual_scheduler.h"
#include "utils/x_string.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace lirva::app::components::images {
namespace {

using lirva::test::runTask;
using test::ImageTestServer;

constexpr qint64 kImageLoaderDayMs = 24LL * 60 * 60 * 1000;

// A loader on a fresh disk cache and memory cache, against the loopback
// artwork server.
class ImageLoaderFixture : public ::testing::Test {
protected:
    // Relies on the declaration order of the fields below: the client needs the scheduler, the
    // disk cache needs the folder and scheduler, and the loader needs the client and both caches.
    // Destruction runs in reverse, so the loader goes before what it was given.
    ImageLoaderFixture()
        : client(scheduler), disk(folder.path(), scheduler), loader(client, disk, memory) {}

    // A second loader over the same disk folder but an empty memory cache:
    // what the next start of the app sees.
    struct Restarted {
        // Must stay declared before the loader, which is constructed with it. The client and clock
        // are the fixture's, so requests still reach the same server and file ages carry on.
        utils::ImageCache memory;
        ImageCacheManager disk;
        ImageLoader loader;
        Restarted(ImageLoaderFixture &f)
            : disk(f.folder.path(), f.scheduler), loader(f.client, disk, memory) {}
    };

    // One edge fills both the width and the height of the template, so the edge passed to the
    // loader should be the same number.
    QString url(const QString &name, int edge) const {
        return utils::XString::imageUrl(server.urlTemplate(name), edge);
    }

    ImageTestServer server;
    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    services::network::HttpClient client;
    utils::ImageCache memory;
    ImageCacheManager disk;
    ImageLoader loader;
};

struct ImageEdgeCase {
    const char *name;
    qreal width;
    qreal ratio;
    int drawn;
    // The fraction is dropped before the ratio is applied, then again after it. A width of 120.7
    // at ratio 2 gives 120 and then 240, not 241; 99.9 at 1.5 gives 99, then 148.5, then 148.
    int pixels;
};

class ImageEdgeTest : public ::testing::TestWithParam<ImageEdgeCase> {};

TEST_P(ImageEdgeTest, RequestsAndDrawsWholePixels) {
    const ImageEdgeCase &c = GetParam();
    EXPECT_EQ(MusicImage::drawnEdge(c.width), c.drawn);
    EXPECT_EQ(MusicImage::pixelEdge(c.width, c.ratio), c.pixels);
    EXPECT_EQ(
        MusicImage::requestUrl(QStringLiteral("https://a.example/{w}x{h}bb.jpg"), c.width, c.ratio),
        QStringLiteral("https://a.example/%1x%1bb.jpg").arg(c.pixels));
}

INSTANTIATE_TEST_SUITE_P(Edges, ImageEdgeTest,
                         ::testing::Values(ImageEdgeCase{"retina_120", 120, 2, 120, 240},
                                           ImageEdgeCase{"fraction_dropped", 120.7, 1, 120, 120},
                                           ImageEdgeCase{"fraction_retina", 120.7, 2, 120, 240},
                                           ImageEdgeCase{"ratio_one_and_half", 99.9, 1.5, 99, 148},
                                           ImageEdgeCase{"zero", 0, 2, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ImageEdgeRules, TemplateWithoutPlaceholdersIsRequestedUnchanged) {
    const QString plain = QStringLiteral("https://a.example/cover.jpg");
    EXPECT_EQ(MusicImage::requestUrl(plain, 120, 2), plain);
}

TEST(ImageDecodeRules, CoversTheSquareAndRefusesWhatIsNoPicture) {
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");

    // The source is 300 by 100. Fitting it inside the edge would give about 64 by 21, so a full 64
    // by 64 result shows that the square is covered.
    const QImage decoded = decodeImageAtEdge(png, 64);
    EXPECT_EQ(decoded.size(), QSize(64, 64));
    // A PNG cut to a third, a body that is text and an edge of zero each give a null image rather
    // than an exception.
    EXPECT_TRUE(decodeImageAtEdge(png.left(png.size() / 3), 64).isNull());
    EXPECT_TRUE(decodeImageAtEdge(QByteArray("<html>oops</html>"), 64).isNull());
    EXPECT_TRUE(decodeImageAtEdge(png, 0).isNull());
}

TEST_F(ImageLoaderFixture, DecodesAtThePixelEdgeTheUrlAsksFor) {
    const QImage image = runTask(loader.loadAsync(url(QStringLiteral("a"), 240), 240));
    EXPECT_EQ(image.size(), QSize(240, 240));
    // An assertion that stops the test, because the lines after it index the first element.
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].width, 240);
    EXPECT_EQ(server.seen()[0].height, 240);
    EXPECT_EQ(disk.fileCount(), 1);
    // The file is named after a hash of the address, never its text.
    const QStringList files = QDir(disk.storeDirectory()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].size(), 64 + 4);
    EXPECT_FALSE(files[0].contains(QStringLiteral("art")));
}

TEST_F(ImageLoaderFixture, SecondLoadComesFromMemoryAndAfterRestartFromDisk) {
    const QString address = url(QStringLiteral("b"), 120);
    (void)runTask(loader.loadAsync(address, 120));
    (void)runTask(loader.loadAsync(address, 120));
    EXPECT_EQ(server.seen().size(), 1u);

    Restarted next(*this);
    const QImage fromDisk = runTask(next.loader.loadAsync(address, 120));
    EXPECT_EQ(fromDisk.size(), QSize(120, 120));
    // The server's count spans both loaders, so still 1 means that neither the memory hit nor the
    // restart caused a request. The fetch counter below belongs to the new loader alone.
    EXPECT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(next.loader.networkFetches(), 0);
}

TEST_F(ImageLoaderFixture, AFileIsFetchedAgainAfterSeventeenDays) {
    const QString address = url(QStringLiteral("c"), 100);
    (void)runTask(loader.loadAsync(address, 100));

    // One millisecond short of the limit the file is still served; at exactly 17 days it is
    // fetched again.
    scheduler.advance(17 * kImageLoaderDayMs - 1);
    {
        // A fresh loader is needed because the first one still holds the image in memory and would
        // not consult the disk. This read also shows that using a file does not extend its life,
        // since it expires one millisecond later.
        Restarted next(*this);
        (void)runTask(next.loader.loadAsync(address, 100));
        EXPECT_EQ(server.seen().size(), 1u);
    }
    scheduler.advance(1);
    Restarted later(*this);
    (void)runTask(later.loader.loadAsync(address, 100));
    EXPECT_EQ(server.seen().size(), 2u);
}

TEST_F(ImageLoaderFixture, AFailureIsNeverCachedAndTheNextRequestTriesAgain) {
    const QString address = url(QStringLiteral("d"), 80);
    // Two kinds of failure in turn: an error status, then a garbage reply. Both must throw and
    // leave both caches empty, so the third load reaches the server and brings the count to 3.
    server.failNext(500);
    EXPECT_THROW((void)runTask(loader.loadAsync(address, 80)), ImageLoadError);
    server.garbageNext();
    EXPECT_THROW((void)runTask(loader.loadAsync(address, 80)), ImageLoadError);
    EXPECT_EQ(disk.fileCount(), 0);
    EXPECT_EQ(memory.count(), 0);

    const QImage image = runTask(loader.loadAsync(address, 80));
    EXPECT_EQ(image.size(), QSize(80, 80));
    EXPECT_EQ(server.seen().size(), 3u);
}

TEST_F(ImageLoaderFixture, ATruncatedCacheFileIsDroppedAndFetchedAgain) {
    const QString address = url(QStringLiteral("e"), 64);
    (void)runTask(loader.loadAsync(address, 64));
    // Cutting the file to 20 bytes leaves it present and recent in the cache but impossible to
    // decode. The restarted loader has nothing in memory, so it must meet the damaged file and ask
    // the server a second time.
    QFile file(disk.filePathFor(address));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(20));
    file.close();

    Restarted next(*this);
    const QImage image = runTask(next.loader.loadAsync(address, 64));
    EXPECT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(server.seen().size(), 2u);
}

TEST(ImageCacheManagerRules, KeepsFiveHundredFilesDroppingTheLeastRecentlyUsed) {
    QTemporaryDir folder;
    utils::VirtualScheduler clock;
    ImageCacheManager cache(folder.path(), clock);
    // The file is written before it is recorded, and the clock moves on a second after each one so
    // that no two share a time of last use. An ASSERT in here returns only from the lambda, not
    // from the test.
    const auto store = [&](int index) {
        const QString address = QStringLiteral("https://a.example/%1").arg(index);
        QDir().mkpath(cache.storeDirectory());
        QFile file(cache.filePathFor(address));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        cache.recordStored(address);
        clock.advance(1000);
    };
    for (int i = 0; i < 500; ++i) {
        store(i);
    }
    EXPECT_EQ(cache.fileCount(), 500);
    // Using the oldest makes the second-oldest the next to go.
    ASSERT_TRUE(cache.freshFile(QStringLiteral("https://a.example/0")).has_value());
    // File 501 exceeds the limit. File 0 was just looked up, which counts as a use, so file 1 is
    // now the oldest and is dropped. Only about 500 seconds have passed, so age cannot be why it
    // is missing.
    store(500);
    EXPECT_EQ(cache.fileCount(), 500);
    EXPECT_EQ(QDir(cache.storeDirectory()).entryList(QDir::Files).size(), 500);
    EXPECT_TRUE(cache.freshFile(QStringLiteral("https://a.example/0")).has_value());
    EXPECT_FALSE(cache.freshFile(QStringLiteral("https://a.example/1")).has_value());
    EXPECT_TRUE(cache.freshFile(QStringLiteral("https://a.example/2")).has_value());
}

// The view: a failed image shows the placeholder and is tried again the next
// time it is shown.
TEST_F(ImageLoaderFixture, AViewRetriesAFailedImageWhenShownAgain) {
    ui::theme::CustomTheme theme;
    MusicImage view(theme);
    view.setLoader(&loader);
    view.setDevicePixelRatioOverride(2);
    view.setImageWidth(50.6);
    view.setUrlTemplate(server.urlTemplate(QStringLiteral("f")));
    // Set before the view is shown, so that its first request is the one that fails.
    server.failNext(503);

    QSignalSpy phases(&view, &MusicImage::phaseChanged);
    view.show();
    // The view may have failed before the wait began, in which case no further signal comes and
    // the wait times out; the phase check accepts that. The loop below then waits out a signal
    // that only announced loading.
    ASSERT_TRUE(phases.wait(5000) || view.phase() == MusicImage::Phase::failed);
    while (view.phase() == MusicImage::Phase::loading) {
        ASSERT_TRUE(phases.wait(5000));
    }
    EXPECT_EQ(view.phase(), MusicImage::Phase::failed);

    view.hide();
    view.show();
    while (view.phase() != MusicImage::Phase::loaded) {
        ASSERT_TRUE(phases.wait(5000));
    }
    // The width 50.6 drops to 50, and the overridden ratio of 2 makes 100 pixels. Two requests in
    // all means that showing the view again caused exactly one retry.
    EXPECT_EQ(view.image().size(), QSize(100, 100));
    ASSERT_EQ(server.seen().size(), 2u);
    EXPECT_EQ(server.seen()[1].width, 100);
}

} // namespace
} // namespace lirva::app::components::images
