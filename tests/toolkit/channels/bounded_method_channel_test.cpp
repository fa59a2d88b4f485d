// A bounded call against a host end that holds its calls: it fails with the
// channel error "channel_timeout" exactly when its limit has passed on the
// virtual clock, and an answer in time cancels the limit.
#include "toolkit/channels/bounded_method_channel.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/call_limits.h"
#include "toolkit/channels/identity_methods.h"
#include "toolkit/channels/music_methods.h"
#include "toolkit/channels/volume_methods.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace lirva::toolkit::channels {
namespace {

// What became of one call. `done` is set last, so once it is true either `value` or `error` is
// filled in.
struct BoundedOutcome {
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;
};

// Turns a task's result or exception into plain data a test can inspect, so nothing is thrown out
// of the spawned coroutine. The outcome is held by shared pointer because test and coroutine both
// use it, and either may finish with it first.
QCoro::Task<void> boundedKeep(QCoro::Task<Value> task, std::shared_ptr<BoundedOutcome> outcome) {
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// The host end of "/music": answers with what the test says, or holds the
// call until the test lets it go.
struct BoundedHarness {
    BoundedHarness() {
        BinaryMessenger::connectPeers(hostEnd, appEnd);
        host.setMethodCallHandler(
            [this](const MethodCall &call, std::shared_ptr<MethodResponder> responder) {
                // Recorded before the call is held, failed or answered, so an empty `calls` means
                // that nothing reached the host.
                calls.push_back(call.method);
                if (hold) {
                    held.push_back(std::move(responder));
                } else if (errorCode) {
                    responder->error(*errorCode, QStringLiteral("scripted"));
                } else {
                    responder->success(Value("answer"));
                }
            });
    }
    // Calls still held are answered with an error, so that no coroutine is left waiting on them.
    // runPending then lets the waiting code finish while the channels and messengers still exist,
    // as members are destroyed only after this body. The handler goes last; it captures `this`. A
    // responder the test has already answered is passed over.
    ~BoundedHarness() {
        for (const auto &responder : held) {
            if (!responder->isAnswered()) {
                responder->error(QStringLiteral("test_ended"));
            }
        }
        scheduler.runPending();
        host.clearMethodCallHandler();
    }

    // Sends `method` and runs what is due without moving the clock. On return a held call is
    // already in `held`, and the whole limit is still ahead.
    std::shared_ptr<BoundedOutcome> start(const QString &method) {
        auto outcome = std::make_shared<BoundedOutcome>();
        utils::spawn(boundedKeep(channel.invoke(method, Value::object()), outcome));
        scheduler.runPending();
        return outcome;
    }

    // The order of the members matters: the channels are built from the messengers and the
    // scheduler, so these come first and are destroyed after them.
    utils::VirtualScheduler scheduler;
    BinaryMessenger hostEnd;
    BinaryMessenger appEnd;
    MethodChannel host{hostEnd, ChannelPrefix::channelName(channel_suffix::kMusic)};
    // Takes the bare suffix, where the plain MethodChannel above is given the full name; both must
    // come to the same channel for the ends to meet.
    BoundedMethodChannel channel{appEnd, channel_suffix::kMusic, scheduler};
    bool hold = false;
    std::optional<QString> errorCode;
    std::vector<std::shared_ptr<MethodResponder>> held;
    std::vector<QString> calls;
};

// The limit for "play" is 19,000 ms. After 18,999 the call must still be open, and the one
// millisecond more that completes the limit must end it.
TEST(BoundedMethodChannel, AnUnansweredCallFailsWhenItsLimitHasPassed) {
    BoundedHarness h;
    h.hold = true;
    const auto outcome = h.start(QStringLiteral("play"));
    ASSERT_EQ(h.held.size(), 1U);
    h.scheduler.advance(18'999);
    EXPECT_FALSE(outcome->done);
    h.scheduler.advance(1);
    ASSERT_TRUE(outcome->done);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const ChannelTimeoutError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("channel_timeout"));
        EXPECT_EQ(error.limitMs(), 19'000);
        EXPECT_EQ(error.error().details.at("method"), "play");
        // The details carry the full channel name, not the suffix the channel was built with.
        EXPECT_EQ(error.error().details.at("channel"), "app.lirva/music");
    }
    // The host's late answer finds nobody waiting and changes nothing.
    h.held.front()->success(Value("late"));
    // Gives the late answer its chance to be delivered; without this turn the check below could
    // pass merely because nothing had run yet.
    h.scheduler.runPending();
    EXPECT_FALSE(outcome->value.has_value());
}

TEST(BoundedMethodChannel, AnAnswerInTimeCancelsTheLimit) {
    BoundedHarness h;
    const auto outcome = h.start(QStringLiteral("currentAudioQuality"));
    h.scheduler.runPending();
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(outcome->value, Value("answer"));
    // Nothing may remain scheduled: a limit that was merely ignored after the answer would still
    // be counted here.
    EXPECT_EQ(h.scheduler.pendingCount(), 0U);
}

TEST(BoundedMethodChannel, HostErrorsPassUnchanged) {
    BoundedHarness h;
    h.errorCode = QStringLiteral("play_failed");
    const auto outcome = h.start(QStringLiteral("play"));
    h.scheduler.runPending();
    ASSERT_TRUE(outcome->done);
    try {
        // The time-out has its own handler ahead of the general one, so a host error reported as a
        // time-out fails the test and is not examined as an ordinary PlatformException.
        std::rethrow_exception(outcome->error);
    } catch (const ChannelTimeoutError &) {
        FAIL() << "a host error is no time-out";
    } catch (const PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("play_failed"));
    }
}

TEST(BoundedMethodChannel, AMethodWithoutALimitIsRefusedBeforeAnythingIsSent) {
    BoundedHarness h;
    // "getSongIds" is a declared music method, but it has no limit. The exception must come out of
    // the invoke call itself: the returned task is never awaited, so an error stored inside it
    // would go unseen.
    EXPECT_THROW((void)h.channel.invoke(QStringLiteral("getSongIds")), std::logic_error);
    h.scheduler.runPending();
    EXPECT_TRUE(h.calls.empty());
}

// Checks the table in both directions: each entry must belong to a declared method, and each
// method of the volume and identity channels must have an entry. Music is left out of the second
// half because some of its methods, such as "getSongIds", have no limit.
TEST(CallLimits, EveryEntryNamesADeclaredMethodOfItsChannelOnce) {
    std::set<std::string> seen;
    for (const CallLimit &limit : callLimits()) {
        SCOPED_TRACE(std::string(limit.channelSuffix) + " " + limit.method);
        EXPECT_GT(limit.limitMs, 0);
        // The key joins suffix and method, so two channels may share a method name but one channel
        // may not list it twice.
        EXPECT_TRUE(seen.insert(std::string(limit.channelSuffix) + limit.method).second);
        const auto declared = [&limit](const auto &names) {
            for (const char *name : names) {
                // Compares the text, as equal names need not share an address.
                if (std::strcmp(name, limit.method) == 0) {
                    return true;
                }
            }
            return false;
        };
        if (std::strcmp(limit.channelSuffix, channel_suffix::kMusic) == 0) {
            EXPECT_TRUE(declared(music::allMethods()));
        } else if (std::strcmp(limit.channelSuffix, channel_suffix::kVolume) == 0) {
            EXPECT_TRUE(declared(volume::allMethods()));
        } else {
            // Whatever is neither music nor volume must be identity; an entry for a further
            // channel fails here until it gets a branch.
            EXPECT_STREQ(limit.channelSuffix, channel_suffix::kIdentity);
            EXPECT_TRUE(declared(identity::allMethods()));
        }
    }
    // Every "/volume" and "/identity" method is the app's to call.
    for (const char *name : volume::allMethods()) {
        EXPECT_TRUE(callLimitMs(channel_suffix::kVolume, QString::fromLatin1(name))) << name;
    }
    for (const char *name : identity::allMethods()) {
        EXPECT_TRUE(callLimitMs(channel_suffix::kIdentity, QString::fromLatin1(name))) << name;
    }
}

} // namespace
} // namespace lirva::toolkit::channels
