#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery/gallery_window.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDir>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

namespace lirva::app::components::gallery {
namespace {

QDir galleryShotDir() {
    QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::current().absoluteFilePath(QStringLiteral("test-output"));
    }
    QDir dir(root);
    dir.mkpath(QStringLiteral("screenshots/gallery"));
    return dir;
}

// The view rendered into a pixmap of `ratio` device pixels per pixel.
QPixmap galleryShot(QWidget &view, int ratio) {
    QPixmap pixmap(view.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    view.render(&pixmap);
    return pixmap;
}

QString galleryThemeName(ui::theme::Brightness brightness) {
    return brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                     : QStringLiteral("light");
}

// Every shot is in the app's typeface: without Inter installed the pages
// would be pictured in a fallback face, so the test stops instead.
void expectAppTypeface(const QWidget &view) {
    ASSERT_TRUE(test::appTypefaceInstalled()) << "Inter is not installed: run scripts/bootstrap";
    EXPECT_EQ(QFontInfo(view.font()).family(), QStringLiteral("Inter"));
}

// Renders every page in both themes at the four widths and two device pixel
// ratios, and saves each as a PNG to look at.
TEST(GalleryScreenshotTest, RendersEveryPageInBothThemesAtEveryWidthAndRatio) {
    const QDir dir = galleryShotDir();
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        for (std::size_t page = 0; page < galleryPages().size(); ++page) {
            for (const int width : {599, 600, 1023, 1024}) {
                GalleryPageView view(ui, static_cast<int>(page));
                expectAppTypeface(view);
                view.resize(width, std::max(view.sizeHint().height(), 400));
                view.show();
                // Entry animations run to their end on the virtual clock.
                scheduler.advance(1000);
                for (const int ratio : {1, 2}) {
                    const QPixmap pixmap = galleryShot(view, ratio);
                    const QString name =
                        QStringLiteral("screenshots/gallery/%1_%2_%3_x%4.png")
                            .arg(galleryPages()[page].name, galleryThemeName(brightness))
                            .arg(width)
                            .arg(ratio);
                    ASSERT_TRUE(::lirva::test::savePng(pixmap, dir.absoluteFilePath(name)))
                        << name.toStdString();
                    ASSERT_EQ(pixmap.width(), width * ratio);
                    ++saved;
                }
            }
        }
    }
    EXPECT_EQ(saved, static_cast<int>(galleryPages().size()) * 2 * 4 * 2);
}

// The pages whose rows read in a direction, built right to left with
// Arabic samples, as the app shows them to its Arabic readers.
TEST(GalleryScreenshotTest, RendersTheDirectionalPagesRightToLeft) {
    const QDir dir = galleryShotDir();
    const QStringList mirrored = {QStringLiteral("surfaces"), QStringLiteral("inputs"),
                                  QStringLiteral("tabs"),     QStringLiteral("panels"),
                                  QStringLiteral("settings"), QStringLiteral("cards"),
                                  QStringLiteral("grid")};
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        for (std::size_t page = 0; page < galleryPages().size(); ++page) {
            if (!mirrored.contains(galleryPages()[page].name)) {
                continue;
            }
            for (const int width : {600, 1024}) {
                GalleryPageView view(ui, static_cast<int>(page), Qt::RightToLeft);
                expectAppTypeface(view);
                view.resize(width, std::max(view.sizeHint().height(), 400));
                view.show();
                scheduler.advance(1000);
                for (const int ratio : {1, 2}) {
                    const QPixmap pixmap = galleryShot(view, ratio);
                    const QString name =
                        QStringLiteral("screenshots/gallery/%1_rtl_%2_%3_x%4.png")
                            .arg(galleryPages()[page].name, galleryThemeName(brightness))
                            .arg(width)
                            .arg(ratio);
                    ASSERT_TRUE(::lirva::test::savePng(pixmap, dir.absoluteFilePath(name)))
                        << name.toStdString();
                    ++saved;
                }
            }
        }
    }
    EXPECT_EQ(saved, 7 * 2 * 2 * 2);
}

} // namespace
} // namespace lirva::app::components::gallery
