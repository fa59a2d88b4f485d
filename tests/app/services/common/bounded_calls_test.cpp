// Every call the playback services make on "/music" and "/volume", against a
// host end that never answers: each fails with the channel error
// "channel_timeout" exactly when its own limit has passed on the virtual
// clock, and what the service counts while the call runs is put back.
#include "tests/app/services/common/audio_service_harness.h"

#include "app/services/common/output_volume.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/call_limits.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace lirva::app::services::common::audio_tests {
namespace {

using toolkit::Value;

// Brings calls with different answer types to the one type the table holds. Only the value is
// dropped: an exception still passes through the co_await, and the test depends on that.
template <typename T>
QCoro::Task<void> boundedDropValue(QCoro::Task<T> task) {
    (void)co_await std::move(task);
}

// The services on the app end; "/music" held by the scriptable peer,
// "/volume" by a host end that keeps every call unanswered.
struct BoundedRig {
    // The handler captures this, so a rig has to stay where it was built; tests hand it on by
    // pointer.
    BoundedRig() {
        volumeHost.setMethodCallHandler(
            [this](const toolkit::MethodCall &call,
                   std::shared_ptr<toolkit::MethodResponder> responder) {
                volumeCalls << call.method;
                // Holding the responder keeps the call open, so the only thing that can end it on
                // the app's side is its own limit.
                heldVolume.push_back(std::move(responder));
            });
        h.service->setOutputVolume(&volume);
    }
    // The held calls are answered before the ends go, so none is left open. The handler is removed
    // here too, because it writes to members that are about to be destroyed.
    ~BoundedRig() {
        for (const auto &responder : heldVolume) {
            responder->error(QStringLiteral("test_ended"));
        }
        volumeHost.clearMethodCallHandler();
    }

    // Declared first because the members below are built from its ends and its scheduler, and
    // members are initialised in the order of declaration.
    AudioServiceHarness h;
    toolkit::MethodChannel volumeHost{h.hostEnd, QStringLiteral("app.lirva/volume")};
    OutputVolume volume{h.appEnd, h.scheduler};
    std::vector<std::shared_ptr<toolkit::MethodResponder>> heldVolume;
    QStringList volumeCalls;
};

struct BoundedCallCase {
    // Names the test and must be unique, which the method cannot be: "addPlay" and "get" each
    // belong to two rows.
    const char *name;
    const char *channel;
    // The name as sent on the channel, which can differ from the service's own: openApp sends
    // "openapp", and setFullVolume begins with a volume "get".
    const char *method;
    // The exact moment of failure on the virtual clock. One millisecond less has to leave the call
    // waiting.
    qint64 limitMs;
    // Receives the rig when the test runs, since the table is built before any rig exists.
    std::function<QCoro::Task<void>(BoundedRig *)> call;
};

const std::vector<BoundedCallCase> &boundedCallCases() {
    using Rig = BoundedRig;
    // One table feeds both the parameterised test and the coverage check further down, so a new
    // channel limit needs a row here before that check passes again.
    static const std::vector<BoundedCallCase> cases{
        {"play", "/music", "play", 19'000,
         [](Rig *r) { return boundedDropValue(r->h.service->playAsync(audioIds(2))); }},
        {"addPlayBatch", "/music", "addPlay", 60'000,
         [](Rig *r) { return boundedDropValue(r->h.service->addPlayBatchAsync(audioIds(3))); }},
        {"addPlayOne", "/music", "addPlay", 60'000,
         [](Rig *r) { return r->h.service->addPlayAsync(QStringLiteral("x1")); }},
        {"cancelPlaybackOperation", "/music", "cancelPlaybackOperation", 10'000,
         [](Rig *r) { return r->h.service->cancelPlaybackOperation(QStringLiteral("op-1")); }},
        {"pause", "/music", "pause", 5'000, [](Rig *r) { return r->h.service->pauseAsync(); }},
        {"stop", "/music", "stop", 5'000, [](Rig *r) { return r->h.service->stopAsync(); }},
        {"resume", "/music", "resume", 15'000, [](Rig *r) { return r->h.service->resumeAsync(); }},
        {"forward", "/music", "forward", 10'000,
         [](Rig *r) { return r->h.service->forwardAsync(); }},
        {"previous", "/music", "previous", 5'000,
         [](Rig *r) { return r->h.service->previousAsync(); }},
        {"seekTo", "/music", "seekTo", 5'000,
         [](Rig *r) { return r->h.service->seekToAsync(42.0); }},
        {"goTo", "/music", "goTo", 5'000, [](Rig *r) { return r->h.service->goToAsync(2); }},
        {"setRepeat", "/music", "setRepeat", 5'000,
         [](Rig *r) { return r->h.service->setRepeat(RepeatState::one); }},
        {"getRepeatMode", "/music", "getRepeatMode", 9'000,
         [](Rig *r) { return boundedDropValue(r->h.service->getRepeatMode()); }},
        {"currentPlayerState", "/music", "currentPlayerState", 5'000,
         [](Rig *r) { return boundedDropValue(r->h.service->currentPlayerStateAsync(true)); }},
        {"currentPlaybackPosition", "/music", "currentPlaybackPosition", 5'000,
         [](Rig *r) { return boundedDropValue(r->h.service->currentPlaybackPositionAsync()); }},
        {"currentTrackDuration", "/music", "currentTrackDuration", 5'000,
         [](Rig *r) { return boundedDropValue(r->h.service->currentTrackDurationAsync()); }},
        {"nowPlaying", "/music", "nowPlayingInfo", 5'000,
         [](Rig *r) { return boundedDropValue(r->h.service->nowPlayingAsync()); }},
        {"currentAudioQuality", "/music", "currentAudioQuality", 3'000,
         [](Rig *r) { return boundedDropValue(r->h.service->currentAudioQualityAsync()); }},
        {"playStation", "/music", "playStation", 30'000,
         [](Rig *r) {
             return boundedDropValue(r->h.service->playStationAsync(
                 QStringLiteral("ra.1"), true, QStringLiteral("us"), std::nullopt));
         }},
        {"openAppleMusic", "/music", "openAppleMusic", 10'000,
         [](Rig *r) { return boundedDropValue(r->h.service->openAppleMusicAsync()); }},
        {"checkApp", "/music", "checkApp", 5'000,
         [](Rig *r) { return r->h.service->checkApp(QStringLiteral("music://")); }},
        {"openApp", "/music", "openapp", 10'000,
         [](Rig *r) { return r->h.service->openApp(QStringLiteral("music://")); }},
        {"volumeRefresh", "/volume", "get", 5'000,
         [](Rig *r) { return boundedDropValue(r->volume.refresh()); }},
        {"volumeSet", "/volume", "set", 5'000,
         [](Rig *r) {
             return boundedDropValue(r->volume.set(QStringLiteral("out-1"), 0.5, std::nullopt));
         }},
        {"setFullVolume", "/volume", "get", 5'000,
         [](Rig *r) { return r->h.service->setVolumeAsync(); }},
        // The sign-in's token calls bound themselves, at 10 s each.
        {"fetchUserToken", "/music", "fetchUserToken", 10'000,
         [](Rig *r) {
             return boundedDropValue(
                 r->h.service->fetchUserTokenAsync(QStringLiteral("developer-1"), true));
         }},
        {"fetchUserTokenSilently", "/music", "fetchUserTokenSilently", 10'000,
         [](Rig *r) {
             return boundedDropValue(
                 r->h.service->fetchUserTokenSilentlyAsync(QStringLiteral("developer-1")));
         }},
        {"tryGetUserToken", "/music", "tryGetUserToken", 10'000,
         [](Rig *r) { return boundedDropValue(r->h.service->tryGetUserTokenAsync()); }},
        {"getLoginRes", "/music", "getLoginRes", 10'000,
         [](Rig *r) { return boundedDropValue(r->h.service->getLoginResAsync()); }},
        {"showAppleMusicSubscription", "/music", "showAppleMusicSubscription", 10'000,
         [](Rig *r) { return r->h.service->showAppleMusicSubscriptionAsync(); }},
    };
    return cases;
}

// Shared between the test and the spawned task. If done is set and error is empty, the call
// succeeded; if done is not set, it is still waiting.
struct BoundedOutcome {
    bool done = false;
    std::exception_ptr error;
};

// Catches whatever the call throws, so that the exception reaches the test and not the code that
// spawned the task. The outcome is held by shared pointer, so it stays valid for as long as either
// side needs it.
QCoro::Task<void> boundedKeep(QCoro::Task<void> task, std::shared_ptr<BoundedOutcome> outcome) {
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set last, on success and failure alike, so that a test that sees done can rely on error
    // being final.
    outcome->done = true;
}

class BoundedCalls : public ::testing::TestWithParam<BoundedCallCase> {};

TEST_P(BoundedCalls, AnUnansweredCallFailsWithTheChannelErrorAtItsLimit) {
    const BoundedCallCase &c = GetParam();
    BoundedRig rig;
    const QString method = QString::fromLatin1(c.method);
    // Matters for the "/music" rows only. The "/volume" rows reach the rig's own host end, which
    // answers nothing anyway.
    rig.h.peer.answerNever(method);
    auto outcome = std::make_shared<BoundedOutcome>();
    utils::spawn(boundedKeep(c.call(&rig), outcome));
    // Lets the spawned task start and send its call without moving the clock, so that the limit is
    // counted from zero.
    rig.h.run(0);

    // For getRepeatMode, with its limit of 9'000, this stops at 8'999 ms, where the call must
    // still be waiting. The single millisecond after it must end the call.
    rig.h.run(c.limitMs - 1);
    EXPECT_FALSE(outcome->done) << "ended before its limit";
    rig.h.run(1);
    ASSERT_TRUE(outcome->done) << "still waiting at its limit";
    // Rethrowing an empty exception pointer is not allowed, so this has to be an assert and not an
    // expect.
    ASSERT_TRUE(outcome->error);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const toolkit::PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("channel_timeout"));
        // The error names the method as it was sent on the channel, so one limit can be told from
        // another.
        EXPECT_EQ(error.error().details.at("method"), c.method);
    } catch (const std::exception &error) {
        ADD_FAILURE() << "not the channel error: " << error.what();
    }
    // The two channels are recorded in different places, so the row's channel decides which record
    // to count.
    const int sent = std::string(c.channel) == "/music" ? rig.h.peer.count(method)
                                                        : rig.volumeCalls.count(method);
    // Exactly one call: a service that tried again after the limit would show up as 2.
    EXPECT_EQ(sent, 1);
    // Nothing the service counts stays counted after the failure.
    EXPECT_EQ(rig.h.link.transport, 0);
    // The updating flag may outlast the failure by a short settle, so half a second passes before
    // it is read.
    rig.h.run(500);
    EXPECT_FALSE(rig.h.service->isUpdatingPlay());
}

// The row's name becomes the end of the test's name, so a failure points straight at the call
// concerned.
INSTANTIATE_TEST_SUITE_P(EveryCall, BoundedCalls, ::testing::ValuesIn(boundedCallCases()),
                         [](const ::testing::TestParamInfo<BoundedCallCase> &info) {
                             return std::string(info.param.name);
                         });

// Compares the table with the limits the toolkit declares, in both directions: a limit without a
// row fails, and so does a row without a limit.
TEST(BoundedCallRules, TheTableCoversEveryLimitedMusicAndVolumeMethod) {
    std::set<std::string> covered;
    for (const BoundedCallCase &c : boundedCallCases()) {
        // Keys look like "/music addPlay". The batch and the single append share that key, and the
        // set keeps it once.
        covered.insert(std::string(c.channel) + " " + c.method);
    }
    // The token calls are not in the table: they bound themselves.
    std::set<std::string> limited{"/music fetchUserToken", "/music fetchUserTokenSilently",
                                  "/music tryGetUserToken", "/music getLoginRes",
                                  "/music showAppleMusicSubscription"};
    // Limits on the identity channel are left out, since the table holds calls on "/music" and
    // "/volume" only.
    for (const auto &limit : toolkit::channels::callLimits()) {
        const std::string channel(limit.channelSuffix);
        // No operation sends "init_player" on this platform.
        if (channel != toolkit::channel_suffix::kIdentity &&
            std::string(limit.method) != "init_player") {
            limited.insert(channel + " " + limit.method);
        }
    }
    EXPECT_EQ(covered, limited);
}

TEST(BoundedCallRules, AnUnansweredPlayStillOffersTheSubscriptionAt19s) {
    AudioServiceHarness h;
    h.peer.answerNever(QStringLiteral("play"));
    h.start(h.service->playAsync(audioIds(1)));
    // The limit of "play" and the watchdog fall on the same millisecond. Both must take effect:
    // the timeout is reported once as an error, and it must not stop the offer or count as a
    // response.
    h.run(19'000);
    EXPECT_EQ(h.offers, 1);
    ASSERT_EQ(h.errors->size(), 1);
    EXPECT_TRUE(h.errors->front().contains(QStringLiteral("channel_timeout")));
    EXPECT_FALSE(h.service->nativeAppResponded());
}

TEST(BoundedCallRules, AnAnswerJustBeforeTheLimitIsTaken) {
    AudioServiceHarness h;
    // The answer comes 10 ms before the limit of 9'000 ms.
    h.peer.answerAfter(QStringLiteral("getRepeatMode"), 8'990);
    h.peer.repeatMode = QStringLiteral("MPMusicRepeatModeOne");
    const auto mode = h.start(h.service->getRepeatMode());
    // Runs past both the call's limit and the 19 s of the watchdog, so a timeout still pending
    // after the answer would show up in errors.
    h.run(20'000);
    EXPECT_EQ(mode->value_or(RepeatState::none), RepeatState::one);
    EXPECT_TRUE(h.errors->isEmpty());
    EXPECT_EQ(h.offers, 0);
}

} // namespace
} // namespace lirva::app::services::common::audio_tests
