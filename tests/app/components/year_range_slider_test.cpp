/*
 * Drives a two-thumb year slider with keys, focus changes and the mouse, and checks the years it
 * holds, the years it reports and what it tells assistive tools. A table of key sequences covers
 * stepping, mirroring and the limits; separate tests cover how Tab passes through the two thumbs
 * and how a drag picks its thumb. Widget widths are chosen so that one pixel equals one year,
 * which lets positions be worked out by hand.
 */
#include "app/components/year_range_slider.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lirva::app::components {
namespace {

struct KeyCase {
    const char *name;
    bool rightToLeft;
    // The end thumb is taken by a click on it first.
    bool endThumb;
    // Pressed in this order, after the optional click; start and end below are the values expected
    // once the last key is done.
    std::vector<Qt::Key> keys;
    double start;
    double end;
};

void PrintTo(const KeyCase &c, std::ostream *out) {
    *out << c.name;
}

class YearRangeSliderKeysTest : public ::testing::TestWithParam<KeyCase> {
protected:
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    // Has to stay below theme and scheduler: members are initialised in the order they are
    // declared, and this one is built from both.
    ui::UiContext ui{theme, scheduler};
};

// From 1990-2004: the arrows step the thumb last touched by a year, Left
// and Right along the reading direction; Tab takes the end thumb, Shift+Tab
// the start one.
TEST_P(YearRangeSliderKeysTest, KeysStepTheActiveThumbByAYear) {
    const KeyCase &c = GetParam();
    // Collects each pair given to the slider's callback. It is declared before the slider, so the
    // reference captured by the callback stays valid for the slider's whole life.
    std::vector<std::pair<double, double>> reported;
    YearRangeSlider slider(ui, 1800, 2027, [&reported](double start, double end) {
        reported.emplace_back(start, end);
    });
    slider.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    slider.setValues(1990, 2004);
    // 251 wide: the track runs from 12 to 239, one year a pixel.
    slider.resize(251, 36);
    if (c.endThumb) {
        // Taken from the slider and not computed, so it also holds when the layout is mirrored.
        // Left to right, 2004 lies at 12 + 204 = 216. The click may only choose the thumb: if it
        // moved the value, the years expected after the keys would be off.
        const QPoint end = slider.thumbCentre(true).toPoint();
        QTest::mouseClick(&slider, Qt::LeftButton, {}, end);
        ASSERT_EQ(slider.end(), 2004);
    }
    for (const Qt::Key key : c.keys) {
        QTest::keyClick(&slider, key);
    }
    EXPECT_EQ(slider.start(), c.start);
    EXPECT_EQ(slider.end(), c.end);
    // Stops the test before back() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), std::make_pair(c.start, c.end));
}

// The limit rows press more keys than there is room for: thirty steps up from 2004 would give 2034
// but end at 2027, and twenty steps right from 1990 would give 2010 but end at the other thumb,
// 2004. In the mirrored rows Left adds a year and Right takes one away.
INSTANTIATE_TEST_SUITE_P(
    Keys, YearRangeSliderKeysTest,
    ::testing::Values(
        KeyCase{"right_moves_the_start_later", false, false, {Qt::Key_Right}, 1991, 2004},
        KeyCase{"up_moves_the_start_later", false, false, {Qt::Key_Up, Qt::Key_Up}, 1992, 2004},
        KeyCase{"down_moves_the_end_earlier", false, true, {Qt::Key_Down}, 1990, 2003},
        KeyCase{"right_moves_the_end_later", false, true, {Qt::Key_Right}, 1990, 2005},
        KeyCase{"right_to_left_mirrors_the_arrows", true, false, {Qt::Key_Left}, 1991, 2004},
        KeyCase{"right_to_left_end_thumb", true, true, {Qt::Key_Right}, 1990, 2003},
        KeyCase{"tab_takes_the_end_thumb", false, false, {Qt::Key_Tab, Qt::Key_Down}, 1990, 2003},
        KeyCase{"backtab_gives_the_start_back",
                false,
                true,
                {Qt::Key_Backtab, Qt::Key_Down},
                1989,
                2004},
        // Neither thumb leaves the span.
        KeyCase{"the_end_stops_at_the_last_year", false, true, std::vector<Qt::Key>(30, Qt::Key_Up),
                1990, 2027},
        // The start never passes the end.
        KeyCase{"the_start_stops_at_the_end", false, false, std::vector<Qt::Key>(20, Qt::Key_Right),
                2004, 2004}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// Tab moves within the slider once, then on to the next control; Shift+Tab
// from the next control comes back to the end thumb.
TEST(YearRangeSliderFocusTest, TabVisitsBothThumbsThenLeaves) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *slider = new YearRangeSlider(ui, 1800, 2027, {}, &window);
    auto *next = new QLineEdit(&window);
    column->addWidget(slider);
    column->addWidget(next);
    window.show();
    // A widget has keyboard focus only while its window is the active one, so the window is made
    // active before the focus checks.
    QApplication::setActiveWindow(&window);
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider->hasFocus());
    QTest::keyClick(slider, Qt::Key_Tab);
    EXPECT_TRUE(slider->hasFocus());
    // The end already stands at the last year, so Up changes nothing; the Down after it gives 2026
    // and shows that Tab moved on to the end thumb.
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(slider->end(), 2027);
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(slider->end(), 2026);
    QTest::keyClick(slider, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Backtab);
    ASSERT_TRUE(slider->hasFocus());
    // Coming back from the next control must land on the end thumb: 2026 becomes 2025 and the
    // start is still 1800.
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(slider->end(), 2025);
    EXPECT_EQ(slider->start(), 1800);
}

// Both thumbs are stops of Tab on one slider: its description says which
// thumb the keys move, and a slider without thumb names describes nothing.
TEST(YearRangeSliderFocusTest, ADescriptionNamesTheThumbTheKeysMove) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *slider = new YearRangeSlider(ui, 1800, 2027, {}, &window);
    auto *plain = new YearRangeSlider(ui, 1800, 2027, {}, &window);
    auto *next = new QLineEdit(&window);
    column->addWidget(slider);
    column->addWidget(plain);
    column->addWidget(next);
    slider->setThumbNames(QStringLiteral("From year"), QStringLiteral("To year"));
    // Takes the unnamed slider out of the Tab chain, so that Shift+Tab from the line edit goes
    // straight back to the named one.
    plain->setFocusPolicy(Qt::NoFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    // Fetched once and read again after each key, so the description has to follow the active
    // thumb and not be fixed when the interface is made.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(read, nullptr);
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("From year"));
    QTest::keyClick(slider, Qt::Key_Tab);
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("To year"));
    QTest::keyClick(slider, Qt::Key_Backtab);
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("From year"));
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Backtab);
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("To year"));
    EXPECT_TRUE(
        QAccessible::queryAccessibleInterface(plain)->text(QAccessible::Description).isEmpty());
}

TEST(YearRangeSliderTest, DraggingTheNearerThumbMovesItToWholeYears) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    double lastStart = 0;
    double lastEnd = 0;
    YearRangeSlider slider(ui, 1800, 2000, [&](double start, double end) {
        lastStart = start;
        lastEnd = end;
    });
    // 224 wide: the track runs from 12 to 212, one year a pixel.
    slider.resize(224, 36);
    slider.show();
    EXPECT_EQ(slider.thumbCentre(false).x(), 12);
    EXPECT_EQ(slider.thumbCentre(true).x(), 212);
    const int y = static_cast<int>(slider.thumbCentre(false).y());
    // At 180 the press is 32 pixels from the end thumb at 212 and 168 from the start thumb at 12,
    // so the end thumb is taken.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(180, y));
    EXPECT_TRUE(slider.isDragging());
    // 162 - 12 = 150 pixels along the track, which is 150 years after 1800: the end becomes 1950.
    QTest::mouseMove(&slider, QPoint(162, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(162, y));
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(lastStart, 1800);
    EXPECT_EQ(lastEnd, 1950);
    EXPECT_EQ(slider.accessibleValue(), QStringLiteral("1800 – 1950"));
    // An increase through the accessible interface goes to the thumb last dragged, by one year.
    slider.accessibleIncrease();
    EXPECT_EQ(slider.end(), 1951);
}

} // namespace
} // namespace lirva::app::components
