/*
 * Checks the page shown for a route that leads nowhere: its wording, its log entry, its two ways
 * home and the frame settings it hands to the window around it. Each behaviour test builds a fresh
 * bed, whose page gets a callback that counts trips home; the Home button and the bar's back arrow
 * both end in that counter. The bar is not part of the page: the tests take its builder from the
 * page's frame and build it into a host widget. The last test stacks bar and page in one host and
 * saves pictures.
 */
#include "app/components/icon_buttons.h"
#include "app/components/lirva_icon.h"
#include "app/components/modern_action_button.h"
#include "app/screens/unknown/unknown_page.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "tests/utils/log_capture.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::unknown {
namespace {

// The page is declared last because members are built in declaration order: its constructor takes
// the theme, the scheduler and the route, and its callback writes to the counter. The log capture
// also comes before it, so that a line logged during construction is caught.
struct UnknownPageBed {
    UnknownPageBed()
        : page(
              ui::UiContext{theme, scheduler}, [this] { ++homes; }, route) {}

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    test::LogCapture logs;
    QString route = QStringLiteral("/recent?tabIndex=0");
    int homes = 0;
    UnknownPage page;
};

TEST(UnknownPageTest, SaysInWordsThatThePageIsNotHereAndLogsTheRoute) {
    UnknownPageBed bed;
    EXPECT_EQ(bed.page.title(), QStringLiteral("Page not found"));
    QStringList shown;
    for (const QLabel *label : bed.page.findChildren<QLabel *>()) {
        shown << label->text();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("There’s nothing here")));
    EXPECT_TRUE(shown.contains(
        QStringLiteral("This page may have moved, or it isn’t part of this version yet.")));
    // The route holds the word "recent", so finding it in a label would mean that the raw route
    // reached the user. The route belongs in the log only, which is checked next.
    for (const QString &text : shown) {
        EXPECT_FALSE(text.contains(QStringLiteral("recent"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("404"))) << text.toStdString();
    }
    const auto entries = bed.logs.entriesOf(QStringLiteral("UnknownPage"));
    // Exactly one entry, with nothing shown or clicked yet. The assertion stops the test here,
    // since the next line indexes the first entry.
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].record.message,
              QStringLiteral("No page for the route /recent?tabIndex=0"));
}

TEST(UnknownPageTest, TheHomeButtonLeadsHome) {
    UnknownPageBed bed;
    bed.page.resize(800, 600);
    bed.page.show();
    auto *home =
        bed.page.findChild<components::ModernActionButton *>(QStringLiteral("unknown_page_home"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->label(), QStringLiteral("Home"));
    EXPECT_EQ(home->accessibleName(), QStringLiteral("Home"));
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(bed.homes, 1);
}

TEST(UnknownPageTest, ItsFrameHasItsOwnBarNoMiniPlayerAndNoInset) {
    UnknownPageBed bed;
    const ui::PageFrame *frame = ui::PageFrame::of(&bed.page);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->showPlayControl);
    EXPECT_FALSE(frame->insetExpandedContent);
    EXPECT_TRUE(frame->showAppBar);
    ASSERT_TRUE(frame->customAppBarBuilder);
    // The direction is set on the host alone; the bar has to take it over from its parent, which
    // the mirrored arrow further down proves.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget host;
        host.setLayoutDirection(direction);
        QWidget *bar = frame->customAppBarBuilder(false, {}, &host);
        ASSERT_NE(bar, nullptr);
        host.resize(800, 72);
        bar->resize(800, 72);
        host.show();
        auto *title = bar->findChild<QLabel *>(QStringLiteral("unknown_page_title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Page not found"));
        auto *back =
            bar->findChild<components::BackIconButton *>(QStringLiteral("unknown_page_back"));
        ASSERT_NE(back, nullptr);
        // The arrow points to the leading edge: the back glyph, drawn
        // mirrored right to left.
        EXPECT_EQ(back->glyphView()->glyph(), components::Glyph::back);
        EXPECT_EQ(back->glyphView()->drawsMirrored(), direction == Qt::RightToLeft);
        // One click in each of the two directions, so the counter that starts at 0 ends at 2.
        QTest::mouseClick(back, Qt::LeftButton);
    }
    // The arrow leads home too; it does not pop the route afterwards.
    EXPECT_EQ(bed.homes, 2);
}

// The page with its own bar above it, as the frame shows it: light and dark,
// narrow and wide, both directions; saved under screenshots/unknown/.
TEST(UnknownPageTest, Screenshots) {
    test::LogCapture logs;
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {599, 1024}) {
                QWidget host;
                host.setLayoutDirection(direction);
                host.setAutoFillBackground(true);
                QPalette palette = host.palette();
                // Read again in every round, so the background follows the brightness set in the
                // outer loop.
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                host.setPalette(palette);
                auto *column = new QVBoxLayout(&host);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(0);
                // Created without a parent; adding it to the host's layout makes the host its
                // owner, so it goes away with the host at the end of the round. It must exist
                // before the bar, because the bar's builder comes from its frame.
                auto *page = new UnknownPage(
                    ui, [] {}, QStringLiteral("/error?exception_key=x"));
                const ui::PageFrame *frame = ui::PageFrame::of(page);
                column->addWidget(frame->customAppBarBuilder(false, {}, &host));
                // The stretch of 1 gives the page the height that the bar leaves of the 640.
                column->addWidget(page, 1);
                host.resize(width, 640);
                host.show();
                // The dark picture, right to left, at width 599 is named "unknown/dark_rtl_599";
                // each of the eight rounds gets its own name.
                const QString name =
                    QStringLiteral("unknown/%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"),
                             direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"))
                        .arg(width);
                EXPECT_FALSE(test::saveScreenshot(host, name).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::unknown
