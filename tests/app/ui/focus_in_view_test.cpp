// What the keyboard moves to is scrolled into view, also where the Tab
// comes into a page's scroll area from outside it (the now-playing page's
// queue under its share button) and where the arrows move a list's row.
#include "app/ui/focus_rings.h"

#include <QtCore/QStringListModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

// A window 300 high: a button above a scroll area 200 high whose content
// holds a 600 px gap and then what the test puts there.
class FocusInViewTest : public ::testing::Test {
protected:
    FocusInViewTest() {
        (void)FocusRings::shown();
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        outside = new QPushButton(QStringLiteral("Share"));
        outside->setFixedHeight(100);
        column->addWidget(outside);
        area = new QScrollArea();
        area->setFixedHeight(200);
        area->setWidgetResizable(true);
        // As a page's: the Tab goes to what it holds, not to the area.
        area->setFocusPolicy(Qt::NoFocus);
        column->addWidget(area);
        content = new QWidget();
        contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        auto *gap = new QWidget();
        gap->setFixedHeight(600);
        contentColumn->addWidget(gap);
    }

    void show() {
        area->setWidget(content);
        window.resize(300, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Whether `rect` of `widget` lies whole in the area's viewport.
    bool shown(const QWidget *widget, QRect rect) const {
        return area->viewport()->rect().contains(
            QRect(widget->mapTo(area->viewport(), rect.topLeft()), rect.size()));
    }

    QWidget window;
    QPushButton *outside = nullptr;
    QScrollArea *area = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *contentColumn = nullptr;
};

TEST_F(FocusInViewTest, TabIntoAScrollAreaFromOutsideScrollsTheControlIntoView) {
    auto *inside = new QPushButton(QStringLiteral("Queue"));
    contentColumn->addWidget(inside);
    show();
    outside->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(shown(inside, inside->rect()));
    QTest::keyClick(outside, Qt::Key_Tab);
    ASSERT_TRUE(inside->hasFocus());
    EXPECT_TRUE(shown(inside, inside->rect()));
}

TEST_F(FocusInViewTest, TheArrowsBringAListsCurrentRowIntoView) {
    QStringList rows;
    for (int i = 0; i < 30; ++i) {
        rows << QStringLiteral("Song %1").arg(i);
    }
    QStringListModel model(rows);
    auto *list = new QListView();
    list->setModel(&model);
    // A list as tall as its rows: the page scrolls, not the list.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFixedHeight(30 * list->sizeHintForRow(0) + 2 * list->frameWidth());
    contentColumn->addWidget(list);
    show();
    outside->setFocus(Qt::TabFocusReason);
    QTest::keyClick(outside, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    list->setCurrentIndex(model.index(0));
    QCoreApplication::processEvents();
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(list->currentIndex().row(), 12);
    EXPECT_TRUE(shown(list->viewport(), list->visualRect(list->currentIndex())));
}

} // namespace
} // namespace lirva::app::ui
