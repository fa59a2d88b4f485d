/*
 * Draws a gallery page off screen and writes the pictures as PNG files, checking only that each
 * one saves, has the expected pixel width and that the full number was made; no picture is
 * compared with a reference. The page is looked up by name, then a new view is built for each
 * theme, direction and width. Each view is drawn twice per pixel ratio, before and after waiting
 * for its row delegate's artwork loads, with a virtual scheduler driving time.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery/gallery_window.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

namespace lirva::app::components::gallery {
namespace {

// Returns -1 when no page bears the name; the caller must check for that before using the result
// as an index.
int songListScreenshotPage() {
    for (std::size_t page = 0; page < galleryPages().size(); ++page) {
        if (galleryPages()[page].name == QStringLiteral("song_list")) {
            return static_cast<int>(page);
        }
    }
    return -1;
}

// The 10,000-row song list in both themes, at a narrow and a wide width,
// both reading directions and pixel ratios 1 and 2, saved under
// screenshots/song_list/ to look at; first once while its artwork loads.
TEST(SongListScreenshotTest, RendersTheListInBothThemesDirectionsWidthsAndRatios) {
    const int page = songListScreenshotPage();
    ASSERT_GE(page, 0);
    // Unset and empty are treated alike: both fall back to test-output under the working
    // directory.
    QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::current().absoluteFilePath(QStringLiteral("test-output"));
    }
    QDir dir(root);
    ASSERT_TRUE(dir.mkpath(QStringLiteral("screenshots/song_list")));
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        const QString themeName = brightness == ui::theme::Brightness::dark
                                      ? QStringLiteral("dark")
                                      : QStringLiteral("light");
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {599, 1024}) {
                GalleryPageView view(ui, page);
                view.setLayoutDirection(direction);
                // The width is forced, while the height follows the size hint but never drops
                // below 400.
                view.resize(width, std::max(view.sizeHint().height(), 400));
                view.show();
                // The open row's snap runs to its end on the virtual clock.
                scheduler.advance(1000);
                // Looked up again for each view, since the list and its delegate belong to a view
                // that ends with this pass of the loop.
                auto *list = view.findChild<song::SongListView *>(QStringLiteral("song_list_view"));
                ASSERT_NE(list, nullptr);
                song::SongRowDelegate *delegate = &list->rows();
                for (const int ratio : {1, 2}) {
                    const auto render = [&](const QString &name) {
                        // The pixmap is sized in device pixels, and its ratio maps the view's
                        // logical size onto all of it: width 599 at ratio 2 gives 1198 pixels. It
                        // must be filled before drawing, as a new QPixmap holds uninitialised
                        // data.
                        QPixmap pixmap(view.size() * ratio);
                        pixmap.setDevicePixelRatio(ratio);
                        pixmap.fill(Qt::transparent);
                        view.render(&pixmap);
                        const QString path = dir.absoluteFilePath(
                            QStringLiteral("screenshots/song_list/%1.png").arg(name));
                        EXPECT_TRUE(::lirva::test::savePng(pixmap, path)) << name.toStdString();
                        EXPECT_EQ(pixmap.width(), width * ratio);
                        ++saved;
                    };
                    // For example song_list_dark_rtl_599_x2, with _loading added for the first
                    // picture.
                    const QString name =
                        QStringLiteral("song_list_%1_%2_%3_x%4")
                            .arg(themeName, direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                         : QStringLiteral("ltr"))
                            .arg(width)
                            .arg(ratio);
                    // The first picture asks for the artwork of the rows in
                    // view at this ratio; it arrives decoded off the UI thread.
                    render(name + QStringLiteral("_loading"));
                    // Both counts must reach zero, because a queued load may still be waiting when
                    // none is running.
                    ASSERT_TRUE(test::pumpUntil(
                        [delegate] {
                            return delegate->artwork().loadsRunning() == 0 &&
                                   delegate->artwork().loadsQueued() == 0;
                        },
                        scheduler));
                    render(name);
                }
            }
        }
    }
    // Two themes, directions, widths, ratios and pictures each make 32 render calls.
    EXPECT_EQ(saved, 2 * 2 * 2 * 2 * 2);
}

} // namespace
} // namespace lirva::app::components::gallery
