/*
 * Tests a pill that shows a genre and whether it is included. A table of cases feeds one
 * parameterised test, which builds the pill from a case's inputs, compares what it reports with
 * the expected state, then activates it in four ways and counts the callbacks. A separate test
 * follows the text colour through an override, a theme change and the return to the theme's own
 * colour.
 */
#include "app/components/genre_pill.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace lirva::app::components {
namespace {

struct PillCase {
    // Also the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    bool enabled;
    bool primary;
    bool hasTap;
    // What the pill says and does.
    bool included;
    const char *spoken;
    bool takesTap;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes.
void PrintTo(const PillCase &c, std::ostream *out) {
    *out << c.name;
}

class GenrePillTest : public ::testing::TestWithParam<PillCase> {
protected:
    // Members are built in declaration order, so the theme and scheduler must stay above the
    // context made from them.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
};

TEST_P(GenrePillTest, SaysItsStateAndTakesATapOnlyWhenItMayChange) {
    const PillCase &c = GetParam();
    int taps = 0;
    // Left empty when the case has no tap, which is how the pill is told that nothing can change.
    std::function<void()> onTap;
    if (c.hasTap) {
        onTap = [&taps] { ++taps; };
    }
    GenrePill pill(ui, QStringLiteral("Rock"), c.enabled, onTap, c.primary);
    pill.resize(pill.sizeHint());
    pill.show();
    EXPECT_EQ(pill.isIncluded(), c.included);
    EXPECT_EQ(pill.accessibleText(), QString::fromUtf8(c.spoken));
    EXPECT_EQ(pill.accessiblePressable(), c.takesTap);
    EXPECT_EQ(pill.focusPolicy(), c.takesTap ? Qt::StrongFocus : Qt::NoFocus);
    EXPECT_GE(pill.sizeHint().height(), 30);

    // One mouse click, two keys and one accessible press: four taps if the pill accepts them. The
    // primary pill has a callback too, yet must leave the count at 0.
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
    QTest::keyClick(&pill, Qt::Key_Space);
    QTest::keyClick(&pill, Qt::Key_Return);
    pill.accessiblePress();
    EXPECT_EQ(taps, c.takesTap ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, GenrePillTest,
    ::testing::Values(PillCase{"primary", true, true, true, true, "Rock, Always included", false},
                      PillCase{"included", true, false, true, true, "Rock, Included", true},
                      PillCase{"excluded", false, false, true, false, "Rock, Excluded", true},
                      PillCase{"included_without_a_tap", true, false, false, true, "Rock, Included",
                               false}),
    [](const ::testing::TestParamInfo<PillCase> &info) { return std::string(info.param.name); });

TEST(GenrePillColourTest, AColourOverArtworkWinsUntilItIsTakenBack) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    GenrePill pill(ui, QStringLiteral("Pop"), true, {}, false);
    const QColor own = pill.textColor();
    EXPECT_EQ(own, theme.theme().colors.onSurface);
    pill.setTextColor(QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(pill.textColor(), QColor(0xFF, 0xFF, 0xFF));
    // A theme change keeps the colour asked for.
    theme.setBrightness(ui::theme::Brightness::dark);
    EXPECT_EQ(pill.textColor(), QColor(0xFF, 0xFF, 0xFF));
    // The theme is dark by now, so the expected colour is read from it again rather than compared
    // with the earlier light value.
    pill.setTextColor(std::nullopt);
    EXPECT_EQ(pill.textColor(), theme.theme().colors.onSurface);
}

} // namespace
} // namespace lirva::app::components
