#include "app/screens/share_link/shared_listening_page.h"
#include "app/screens/share_link/shared_listening_section_bar.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
namespace shared_listening_bar_screenshots_test {

// The bar alone at a compact and a wide width, and the page of a narrow
// window with the bar above its screen.
TEST(SharedListeningBarScreenshots, CompactAndWideInBothThemesAndDirections) {
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const QString suffix =
                QStringLiteral("%1_%2")
                    .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                   : QStringLiteral("light"))
                    .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                      : QStringLiteral("ltr"));
            const QLocale locale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                              : QStringLiteral("en_US"));
            for (const int width : {420, 559, 560, 760}) {
                QWidget page;
                page.setLayoutDirection(direction);
                page.setLocale(locale);
                page.setAutoFillBackground(true);
                QPalette palette = page.palette();
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                page.setPalette(palette);
                auto *column = new QVBoxLayout(&page);
                column->setContentsMargins(0, 12, 0, 12);
                column->addWidget(new SharedListeningSectionBar(
                    ui, SharedListeningSection::friends, [](SharedListeningSection) {}, &page));
                page.resize(width, 66);
                page.show();
                for (int i = 0; i < 3; ++i) {
                    scheduler.advance(100);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QCoreApplication::processEvents();
                }
                // The shot shows the bar at rest, not a keyboard focus ring.
                if (QWidget *focused = QApplication::focusWidget()) {
                    focused->clearFocus();
                    scheduler.advance(400);
                    QCoreApplication::processEvents();
                }
                ASSERT_FALSE(
                    test::saveScreenshot(
                        page, QStringLiteral("shared_listening_bar/bar_%1_").arg(width) + suffix)
                        .isEmpty());
                ++saved;
            }
            SharedListeningPage page(ui, SharedListeningSection::devices,
                                     std::make_unique<QLabel>(QStringLiteral("screen")),
                                     [](SharedListeningSection) {});
            page.setLayoutDirection(direction);
            page.setLocale(locale);
            page.setAutoFillBackground(true);
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
            page.setPalette(palette);
            page.resize(599, 200);
            page.show();
            if (QWidget *focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
            for (int i = 0; i < 3; ++i) {
                scheduler.advance(100);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            }
            ASSERT_FALSE(test::saveScreenshot(
                             page, QStringLiteral("shared_listening_bar/page_599_") + suffix)
                             .isEmpty());
            ++saved;
        }
    }
    EXPECT_EQ(saved, 4 * 5);
}

} // namespace shared_listening_bar_screenshots_test
} // namespace lirva::app::screens::share_link
