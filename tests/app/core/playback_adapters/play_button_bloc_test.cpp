/*
 * Puts the play button and its controller over a real bloc, joined by the bloc's button source. A
 * toggle goes from the controller through the source to the bloc as a numbered playback request,
 * and the button holds a pending target until that request is answered. One test lets the bloc
 * handle the request, the other closes the bloc first.
 */
#include "app/components/play_buttons/play_button.h"
#include "app/core/playback_adapters/current_play_bloc_button_source.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using components::play_buttons::PlayButton;
using components::play_buttons::PlayButtonController;
using core::playback_adapters::CurrentPlayBlocButtonSource;
using harness::CurrentPlayBlocHarness;
using harness::harnessSongs;
using services::common::PlayerStateType;

// The play button over a real current-play bloc.
TEST(PlayButtonBlocTest, FollowsTheBlocAndSettlesOnceItsRequestIsHandled) {
    CurrentPlayBlocHarness harness;
    ui::theme::CustomTheme theme;
    const ui::UiContext ui{theme, harness.scheduler};
    CurrentPlayBlocButtonSource source(*harness.bloc);
    PlayButton button(ui, &source);
    harness.play(harnessSongs(2));
    ASSERT_TRUE(source.playerState().has_value());
    EXPECT_TRUE(button.isTappable());
    // The sequence number rises within toggle() itself, before the scheduler runs, so it is read
    // before the tap and compared right after it.
    const int sequence = harness.bloc->playbackRequestSequence();
    button.controller().toggle();
    EXPECT_EQ(harness.bloc->playbackRequestSequence(), sequence + 1);
    harness.run(0);
    EXPECT_EQ(harness.handled(QStringLiteral("RequestPlaybackCurrentPlayEvent")), 1);
    // Settled: the button shows what the bloc reports.
    EXPECT_FALSE(button.controller().pendingTarget().has_value());
    EXPECT_EQ(button.controller().shownState(), source.playerState().value());
    harness.expectInvariants();
}

TEST(PlayButtonBlocTest, AClosedBlocAnswersAtOnceAndTheButtonShowsItsState) {
    CurrentPlayBlocHarness harness;
    harness.play(harnessSongs(1));
    CurrentPlayBlocButtonSource source(*harness.bloc);
    PlayButtonController controller(&source);
    lirva::test::runTask(harness.bloc->closeAsync());
    // No run follows: the pending target must be gone by the time toggle() returns, since a closed
    // bloc handles no event that could clear it later.
    controller.toggle();
    EXPECT_FALSE(controller.pendingTarget().has_value());
    EXPECT_EQ(harness.handled(QStringLiteral("RequestPlaybackCurrentPlayEvent")), 0);
}

} // namespace
} // namespace lirva::app::playback
