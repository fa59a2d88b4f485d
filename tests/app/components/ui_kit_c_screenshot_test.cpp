/*
 * Renders chosen gallery pages to image files, one for each mix of theme, reading direction and
 * window width. Each pass over a brightness builds its own theme and virtual clock, and the views
 * made in that pass share both through one UiContext. A view is sized, shown and run through its
 * animations before it is saved, and a counter at the end proves that no page was passed over.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery/gallery_window.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace lirva::app::components::gallery {
namespace {

// The song card, swipe actions and play buttons in both themes and both
// reading directions, saved under screenshots/ui_kit_c/ to look at.
TEST(UiKitCScreenshotTest, SongCardSwipeAndPlayButtonsInBothThemesAndDirections) {
    const QStringList pages = {QStringLiteral("song_card"), QStringLiteral("swipe_actions"),
                               QStringLiteral("play_buttons")};
    QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::current().absoluteFilePath(QStringLiteral("test-output"));
    }
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("screenshots/ui_kit_c")));
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        for (std::size_t page = 0; page < galleryPages().size(); ++page) {
            // Pages are chosen by name but opened by index, so reordering the gallery changes
            // nothing here, while a renamed page is skipped and shows up as a low count.
            if (!pages.contains(galleryPages()[page].name)) {
                continue;
            }
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const int width : {600, 1024}) {
                    GalleryPageView view(ui, static_cast<int>(page), direction);
                    // The page's own hint sets the height, with 400 as the floor.
                    view.resize(width, std::max(view.sizeHint().height(), 400));
                    view.show();
                    // Snaps and morphs run to their end on the virtual clock.
                    scheduler.advance(1000);
                    const QString name =
                        QStringLiteral("ui_kit_c/%1_%2_%3_%4")
                            .arg(galleryPages()[page].name,
                                 brightness == ui::theme::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"),
                                 direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                              : QStringLiteral("ltr"))
                            .arg(width);
                    EXPECT_FALSE(test::saveScreenshot(view, name).isEmpty()) << name.toStdString();
                    ++saved;
                }
            }
        }
    }
    // Three pages, two themes, two directions and two widths make 24 images; one page missing from
    // the gallery would leave 16.
    EXPECT_EQ(saved, 3 * 2 * 2 * 2);
}

} // namespace
} // namespace lirva::app::components::gallery
