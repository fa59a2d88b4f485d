// The current-play bloc runs one handler at a time and holds itself across
// its "/music" calls. Against a host that never answers one of them, the
// handler fails at that call's limit and the event queued behind it runs:
// the bloc never waits for ever.
#include "tests/app/playback/current_play_playback_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace lirva::app::playback::harness {
namespace {

struct BlocBoundedCase {
    const char *name;
    const char *method;
    qint64 limitMs;
    // Whether the failure reaches the state as an error.
    bool errorState;
    // Sends the event whose handler makes the call.
    std::function<void(CurrentPlayPlaybackFixture &)> send;
    // The request queued behind it (one the host answers).
    PlayerStateType next = PlayerStateType::pause;
};

class CurrentPlayBoundedCalls : public ::testing::TestWithParam<BlocBoundedCase> {};

TEST_P(CurrentPlayBoundedCalls, AnUnansweredCallEndsItsHandlerAtTheLimitAndTheNextEventRuns) {
    const BlocBoundedCase &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    const QString method = QString::fromLatin1(c.method);
    f.peer.answerNever(method);
    c.send(f);
    ASSERT_EQ(f.peer.count(method), 1) << f.traceText().toStdString();
    // Queued behind the held handler.
    const auto next = f.bloc->requestPlayback(c.next);
    f.run(0);

    f.run(c.limitMs - 20);
    EXPECT_EQ(f.bloc->runningHandlers(), 1);
    EXPECT_FALSE(next.isCompleted());
    f.run(40);
    EXPECT_TRUE(next.isCompleted());
    const bool failureShown =
        std::any_of(f.transitions.begin(), f.transitions.end(),
                    [](const PlaybackTransition &transition) { return transition.hasError; });
    EXPECT_EQ(failureShown, c.errorState);
    f.run(2'000);
    f.expectInvariants();
}

const BlocBoundedCase kBlocBoundedCases[] = {
    {"play", "play", 19'000, true,
     [](CurrentPlayPlaybackFixture &f) {
         f.add(f.playEvent(harnessSongs(3, QStringLiteral("t"))));
     }},
    {"forward", "forward", 10'000, true,
     [](CurrentPlayPlaybackFixture &f) { f.add(std::make_shared<ForwardCurrentPlayEvent>()); }},
    {"previous", "previous", 5'000, true,
     [](CurrentPlayPlaybackFixture &f) { f.add(std::make_shared<PreviousCurrentPlayEvent>()); }},
    {"repeat", "getRepeatMode", 9'000, true,
     [](CurrentPlayPlaybackFixture &f) { f.add(std::make_shared<RepeatCurrentPlayEvent>()); }},
    {"station", "playStation", 30'000, true,
     [](CurrentPlayPlaybackFixture &f) {
         auto event = std::make_shared<PlayStationCurrentPlayEvent>();
         event->stationId = QStringLiteral("ra.1");
         event->storefront = QStringLiteral("us");
         f.add(event);
     }},
    {"pause", "pause", 5'000, true,
     [](CurrentPlayPlaybackFixture &f) {
         (void)f.bloc->requestPlayback(PlayerStateType::pause);
         f.run(0);
     },
     PlayerStateType::play},
};

INSTANTIATE_TEST_SUITE_P(Calls, CurrentPlayBoundedCalls, ::testing::ValuesIn(kBlocBoundedCases),
                         [](const ::testing::TestParamInfo<BlocBoundedCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace lirva::app::playback::harness
