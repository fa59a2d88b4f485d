// The kit's thumb lies inside a list's viewport, over the rows' trailing
// edge: what it does not take is still no press on the row under it.
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

struct OverlayPressFixture {
    theme::CustomTheme theme;
    QListWidget list;
    OverlayScrollBar *bar = nullptr;

    OverlayPressFixture() {
        for (int row = 0; row < 200; ++row) {
            list.addItem(QStringLiteral("Row %1").arg(row));
        }
        list.setFrameShape(QFrame::NoFrame);
        bar = OverlayScrollBar::install(theme, &list);
        list.resize(300, 400);
        list.show();
        QApplication::processEvents();
        list.setCurrentRow(-1);
    }
    [[nodiscard]] QPoint thumbCentre() const { return bar->thumbRect().center().toPoint(); }
};

TEST(OverlayScrollBarPressTest, ARightPressOverTheThumbIsNoPressOnTheRowUnderIt) {
    OverlayPressFixture f;
    ASSERT_EQ(f.bar->parentWidget(), f.list.viewport());
    QTest::mousePress(f.bar, Qt::RightButton, {}, f.thumbCentre());
    QTest::mouseRelease(f.bar, Qt::RightButton, {}, f.thumbCentre());
    EXPECT_EQ(f.list.currentRow(), -1);
    EXPECT_EQ(f.list.verticalScrollBar()->value(), 0);
}

TEST(OverlayScrollBarPressTest, ALeftPressBelowTheThumbPagesAndTheThumbFollowsToTheEdge) {
    OverlayPressFixture f;
    const QPoint below(f.thumbCentre().x(), 390);
    QTest::mousePress(f.bar, Qt::LeftButton, {}, below);
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, below);
    QApplication::processEvents();
    EXPECT_GT(f.list.verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.list.currentRow(), -1);
    // The list moved its viewport's pixels, and the bar with them; it is
    // back at the trailing edge.
    EXPECT_EQ(f.bar->geometry(), QRect(294, 0, 6, 400));
}

} // namespace
} // namespace lirva::app::ui
