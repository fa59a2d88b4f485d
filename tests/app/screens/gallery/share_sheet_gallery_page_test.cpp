/*
 * Builds the share sheet's gallery page on a bare widget, without the gallery's own view, and
 * checks how many cards and status icons it holds. Since no view does it here, the test itself
 * sets the direction, the background and the layout before it adds the page's content. It then
 * sizes the page, runs one second of virtual time and saves a picture if the app's typeface is
 * installed, for each mix of theme, width and direction.
 */
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/share_link/join_by_link_card.h"
#include "app/screens/share_link/mode_button.h"
#include "app/screens/share_link/quick_reconnect_card.h"
#include "app/screens/share_link/share_playback_button.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace lirva::app::screens::gallery {
// Named, not anonymous: the test files of this folder build as one unit.
namespace share_sheet_gallery_test {

// The share sheet's page holds every card in its states, in both themes,
// narrow and wide, left to right and right to left.
TEST(ShareSheetGalleryPageTest, ShowsEveryCardInItsStates) {
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // A fresh page for each pass; it is destroyed with its children before the theme
                // and the scheduler they use.
                QWidget page;
                page.setLayoutDirection(direction);
                // Makes Qt fill the page with its palette's Window colour, which is set to the
                // theme's scaffold background just below.
                page.setAutoFillBackground(true);
                QPalette palette = page.palette();
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                page.setPalette(palette);
                // The layout installs itself on the page, which then owns it. With it in place the
                // page's size hint comes from the layout, which the height below relies on.
                new QVBoxLayout(&page);
                addShareSheetGalleryPage(&page, ui);
                EXPECT_EQ(page.findChildren<share_link::JoinByLinkCard *>().size(), 2);
                EXPECT_EQ(page.findChildren<share_link::QuickReconnectCard *>().size(), 3);
                // The icon is a plain widget (no meta-object of its own).
                const QList<QWidget *> all = page.findChildren<QWidget *>();
                // A search by meta-object cannot tell this icon from other widgets, so each widget
                // is tested with dynamic_cast instead.
                EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                        [](QWidget *widget) {
                                            return dynamic_cast<share_link::ShareStatusIcon *>(
                                                       widget) != nullptr;
                                        }),
                          5);
                page.resize(width, 800);
                // Never lower than 800, and taller when the content asks for it.
                page.resize(width, std::max(800, page.sizeHint().height()));
                page.show();
                scheduler.advance(1000);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (!test::appTypefaceInstalled()) {
                    continue;
                }
                const QString name =
                    QStringLiteral("gallery/share_sheet_%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                        .arg(width)
                        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"));
                ASSERT_FALSE(test::saveScreenshot(page, name).isEmpty());
                ++saved;
            }
        }
    }
    // 2 themes × 2 widths × 2 directions; without the typeface nothing is saved.
    if (test::appTypefaceInstalled()) {
        EXPECT_EQ(saved, 8);
    }
}

} // namespace share_sheet_gallery_test
} // namespace lirva::app::screens::gallery
