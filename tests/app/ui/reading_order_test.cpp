// Tab's order as a reader meets the controls: by the layouts, not by when
// the controls were made.
#include "app/ui/reading_order.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

class ReadingOrderTest : public ::testing::Test {
protected:
    QPushButton *control(const QString &name, QWidget *parent) {
        auto *made = new QPushButton(name, parent);
        made->setObjectName(name);
        made->setFocusPolicy(Qt::StrongFocus);
        return made;
    }

    static QStringList names(const std::vector<QWidget *> &order) {
        QStringList out;
        for (const QWidget *widget : order) {
            out << widget->objectName();
        }
        return out;
    }

    QWidget window;
};

TEST_F(ReadingOrderTest, AGridReadsRowByRowWhateverOrderItsControlsWereMadeIn) {
    auto *column = new QVBoxLayout(&window);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    // Made last row first, right before left.
    QPushButton *d = control(QStringLiteral("d"), &window);
    QPushButton *c = control(QStringLiteral("c"), &window);
    QPushButton *b = control(QStringLiteral("b"), &window);
    QPushButton *a = control(QStringLiteral("a"), &window);
    // And placed in the grid out of order too.
    grid->addWidget(d, 1, 1);
    grid->addWidget(b, 0, 1);
    grid->addWidget(c, 1, 0);
    grid->addWidget(a, 0, 0);
    // Inside a scroll area, as a page's shelf is.
    auto *area = new QScrollArea(&window);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    auto *shelf = new QWidget;
    auto *row = new QHBoxLayout(shelf);
    QPushButton *f = control(QStringLiteral("f"), shelf);
    QPushButton *e = control(QStringLiteral("e"), shelf);
    row->addWidget(e);
    row->addWidget(f);
    // A row laid out against the reading direction reads from its far end.
    auto *reversed = new QBoxLayout(QBoxLayout::RightToLeft);
    QPushButton *h = control(QStringLiteral("h"), shelf);
    QPushButton *g = control(QStringLiteral("g"), shelf);
    reversed->addWidget(h);
    reversed->addWidget(g);
    row->addLayout(reversed);
    area->setWidget(shelf);
    column->addWidget(area);
    window.show();
    EXPECT_EQ(names(ReadingOrder::controls(&window)),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                           QStringLiteral("g"), QStringLiteral("h")}));
}

TEST_F(ReadingOrderTest, OnlyWhatTabStopsAtAndTheRegionsInTheirOrder) {
    // Regions placed by hand, made content first and side bar last.
    auto *content = new QWidget(&window);
    auto *contentRow = new QHBoxLayout(content);
    QPushButton *hidden = control(QStringLiteral("hidden"), content);
    QPushButton *disabled = control(QStringLiteral("disabled"), content);
    QPushButton *clickOnly = control(QStringLiteral("clickOnly"), content);
    QPushButton *page = control(QStringLiteral("page"), content);
    for (QWidget *w : std::initializer_list<QWidget *>{hidden, disabled, clickOnly, page}) {
        contentRow->addWidget(w);
    }
    hidden->hide();
    disabled->setEnabled(false);
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    auto *side = new QWidget(&window);
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->addWidget(control(QStringLiteral("entry"), side));
    auto *bar = new QWidget(&window);
    control(QStringLiteral("player"), bar)->move(4, 4);
    window.show();
    EXPECT_EQ(
        names(ReadingOrder::controls(&window)),
        (QStringList{QStringLiteral("page"), QStringLiteral("entry"), QStringLiteral("player")}));
    EXPECT_EQ(
        names(ReadingOrder::controls(&window, {side, content})),
        (QStringList{QStringLiteral("entry"), QStringLiteral("page"), QStringLiteral("player")}));
    // A hidden window holds nothing Tab reaches.
    window.hide();
    EXPECT_TRUE(ReadingOrder::controls(&window).empty());
}

TEST_F(ReadingOrderTest, TabAndShiftTabStepAroundTheEnds) {
    auto *row = new QHBoxLayout(&window);
    QPushButton *first = control(QStringLiteral("first"), &window);
    QPushButton *middle = control(QStringLiteral("middle"), &window);
    QPushButton *last = control(QStringLiteral("last"), &window);
    for (QWidget *w : std::initializer_list<QWidget *>{first, middle, last}) {
        row->addWidget(w);
    }
    // A control's own inner part (a field's editor) stands for the control.
    auto *inner = new QWidget(middle);
    auto *elsewhere = new QWidget;
    window.show();
    const std::vector<QWidget *> order = ReadingOrder::controls(&window);
    struct Case {
        const char *name;
        const QWidget *from;
        bool next;
        const QWidget *expected;
    };
    for (const Case c :
         {Case{"forward", first, true, middle}, Case{"back", middle, false, first},
          Case{"past the end", last, true, first}, Case{"before the start", first, false, last},
          Case{"from inside a control", inner, true, last},
          Case{"from outside", elsewhere, true, nullptr}}) {
        EXPECT_EQ(ReadingOrder::step(order, c.from, c.next), c.expected) << c.name;
    }
    EXPECT_EQ(ReadingOrder::step({}, first, true), nullptr);
    delete elsewhere;
}

// A page that orders its own controls hands the keyboard on at its ends to
// what follows it in the window's reading order, not to what the focus
// chain holds next (the album page's last control went back to the side
// bar, and the mini player was never reached).
TEST_F(ReadingOrderTest, APartThatOrdersItselfHandsTheKeyboardOnPastItsEnds) {
    auto *column = new QVBoxLayout(&window);
    QPushButton *before = control(QStringLiteral("before"), &window);
    auto *part = new QWidget(&window);
    auto *inner = new QHBoxLayout(part);
    QPushButton *second = control(QStringLiteral("second"), part);
    QPushButton *first = control(QStringLiteral("first"), part);
    inner->addWidget(first);
    inner->addWidget(second);
    QPushButton *after = control(QStringLiteral("after"), &window);
    column->addWidget(before);
    column->addWidget(part);
    column->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    const std::vector<QWidget *> order = ReadingOrder::controls(&window);
    EXPECT_EQ(ReadingOrder::stepPast(order, part, true), after);
    EXPECT_EQ(ReadingOrder::stepPast(order, part, false), before);
    EXPECT_EQ(ReadingOrder::stepPast(order, &window, true), nullptr);
    // Only a root that is kept in reading order moves the keyboard.
    EXPECT_FALSE(ReadingOrder::moveOn(part, true, true));
    ReadingOrder::keep(&window);
    ASSERT_TRUE(ReadingOrder::moveOn(part, true, true));
    EXPECT_EQ(QApplication::focusWidget(), after);
    ASSERT_TRUE(ReadingOrder::moveOn(part, false, true));
    EXPECT_EQ(QApplication::focusWidget(), before);
    ASSERT_TRUE(ReadingOrder::moveOn(first, true));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(ReadingOrder::moveOn(nullptr, true));
}

} // namespace
} // namespace lirva::app::ui
