/*
 * Drives a Play and Shuffle pair the way a user does and checks which presses get through and how
 * the pair lays itself out. The parameterised test sets a song count, clicks both buttons once and
 * compares two counters with the row's expected values. The other tests put the pair in a window,
 * since the window's height decides between words and bare glyphs while the pair's own size stays
 * fixed.
 */
#include "app/components/modern_action_button.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::components::play_buttons {
namespace {

// One row: the song count given to the pair, then how often each callback must have run after one
// click on each button.
struct PairCase {
    const char *name;
    // No value means the list is not known yet, which is not the same as 0: Play stays enabled for
    // the first and is disabled for the second.
    std::optional<int> count;
    int plays;
    int shuffles;
    // A button that would do nothing shows as disabled.
    bool playEnabled;
    bool shuffleEnabled;
};

class PlayActionPairTest : public testing::TestWithParam<PairCase> {};

TEST_P(PlayActionPairTest, EachPressStartsOnlyWhatTheListAllows) {
    const auto &c = GetParam();
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    int plays = 0;
    int shuffles = 0;
    PlayActionButtons pair({theme, scheduler}, {.play = [&plays]() { ++plays; },
                                                .shuffle = [&shuffles]() { ++shuffles; }});
    pair.setSongCount(c.count);
    pair.resize(400, 44);
    pair.show();
    EXPECT_EQ(pair.playButton()->isEnabled(), c.playEnabled);
    EXPECT_EQ(pair.shuffleButton()->isEnabled(), c.shuffleEnabled);
    // Both buttons are clicked even when disabled, so an expected 0 proves that the press was
    // swallowed and not merely left out.
    QTest::mouseClick(pair.playButton(), Qt::LeftButton);
    QTest::mouseClick(pair.shuffleButton(), Qt::LeftButton);
    EXPECT_EQ(plays, c.plays);
    EXPECT_EQ(shuffles, c.shuffles);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayActionPairTest,
                         testing::Values(PairCase{"songs", 12, 1, 1, true, true},
                                         // Play still starts a list not known yet.
                                         PairCase{"listNotKnown", std::nullopt, 1, 0, true, false},
                                         PairCase{"emptyList", 0, 0, 0, false, false}),
                         [](const testing::TestParamInfo<PairCase> &info) {
                             return info.param.name;
                         });

TEST(PlayActionButtonsTest, ShuffleComesFirstAndBothAreEquallyWide) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    QWidget window;
    window.resize(800, 900);
    // The window owns the pair through the parent argument. It is declared after the theme and the
    // scheduler, so it goes first and the pair never outlives what it was built with.
    auto *pair = new PlayActionButtons({theme, scheduler}, {}, &window);
    pair->setGeometry(0, 0, 400, 44);
    window.show();
    EXPECT_LT(pair->shuffleButton()->x(), pair->playButton()->x());
    EXPECT_EQ(pair->shuffleButton()->width(), pair->playButton()->width());
    EXPECT_EQ(pair->shuffleButton()->label(), QStringLiteral("Shuffle"));
    EXPECT_EQ(pair->playButton()->label(), QStringLiteral("Play"));
    EXPECT_TRUE(pair->showsLabels());
}

TEST(PlayActionButtonsTest, ASmallScreenShowsOnlyTheGlyphs) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    QWidget window;
    // At most 667 high is a small device.
    window.resize(800, 667);
    auto *pair = new PlayActionButtons({theme, scheduler}, {}, &window);
    pair->setGeometry(0, 0, 400, 44);
    window.show();
    EXPECT_FALSE(pair->showsLabels());
    const auto *label =
        pair->playButton()->findChild<QLabel *>(QStringLiteral("modern_action_button_label"));
    ASSERT_NE(label, nullptr);
    // Asked relative to the pair, so the answer is about the label being hidden inside it and not
    // about the window being on screen.
    EXPECT_FALSE(label->isVisibleTo(pair));
    // Taller only: the pair keeps its size and still shows its words.
    window.resize(800, 668);
    QApplication::processEvents();
    EXPECT_TRUE(pair->showsLabels());
}

} // namespace
} // namespace lirva::app::components::play_buttons
