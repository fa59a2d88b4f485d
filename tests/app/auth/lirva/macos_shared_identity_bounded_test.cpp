// The account token's reads and writes against a host that never answers:
// each fails with the channel error "channel_timeout", which the repository
// passes on like any other host failure, once its limit has passed.
#include "app/auth/lirva/macos_shared_identity.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_call.h"
#include "toolkit/method_channel.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::auth::lirva {
namespace {

// One call that the host leaves unanswered. The host must see it under the name in method, and
// limitMs is the exact moment it has to fail: one millisecond earlier it must still be open.
struct TokenBoundedCase {
    const char *name;
    const char *method;
    qint64 limitMs;
    std::function<QCoro::Task<void>(MacosSharedIdentity *)> call;
};

// Drops the token so that reads and writes share one Task<void> signature; a failure still leaves
// through the co_await.
QCoro::Task<void> tokenRead(MacosSharedIdentity *identity) {
    (void)co_await identity->readToken();
}

QCoro::Task<void> tokenWrite(MacosSharedIdentity *identity) {
    co_await identity->writeToken(QStringLiteral("account-token"));
}

// Owned jointly by the test and the spawned coroutine, so it lives until the later of the two lets
// go.
struct TokenOutcome {
    bool done = false;
    std::exception_ptr error;
};

// Turns a failure into data, because the test body cannot catch what a spawned task throws. Both
// parameters are taken by value and so live in the coroutine's frame while it is suspended. done
// is set after the catch, so it marks the end of a failed call too, with error already in place.
QCoro::Task<void> tokenKeep(QCoro::Task<void> task, std::shared_ptr<TokenOutcome> outcome) {
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

class MacosSharedIdentityBounded : public ::testing::TestWithParam<TokenBoundedCase> {};

TEST_P(MacosSharedIdentityBounded, AnUnansweredCallFailsAtItsLimit) {
    const TokenBoundedCase &c = GetParam();
    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    toolkit::MethodChannel host(
        hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    std::vector<std::shared_ptr<toolkit::MethodResponder>> held;
    QStringList calls;
    host.setMethodCallHandler(
        [&](const toolkit::MethodCall &call, std::shared_ptr<toolkit::MethodResponder> responder) {
            calls << call.method;
            // Kept without an answer, so that only the time limit can end the call.
            held.push_back(std::move(responder));
        });
    MacosSharedIdentity identity(appEnd, scheduler);

    auto outcome = std::make_shared<TokenOutcome>();
    utils::spawn(tokenKeep(c.call(&identity), outcome));
    scheduler.runPending();
    EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.method)});
    // For the read this stops at 19'999 ms, and the next step of 1 ms reaches 20'000 ms.
    scheduler.advance(c.limitMs - 1);
    EXPECT_FALSE(outcome->done);
    scheduler.advance(1);
    ASSERT_TRUE(outcome->done);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const toolkit::PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("channel_timeout"));
    }
    for (const auto &responder : held) {
        responder->error(QStringLiteral("test_ended"));
    }
    scheduler.runPending();
    // The handler refers to calls and held, which are destroyed before host, so it is removed
    // first.
    host.clearMethodCallHandler();
}

INSTANTIATE_TEST_SUITE_P(Calls, MacosSharedIdentityBounded,
                         ::testing::Values(TokenBoundedCase{"read", "read", 20'000, &tokenRead},
                                           TokenBoundedCase{"setToken", "setToken", 35'000,
                                                            &tokenWrite}),
                         [](const ::testing::TestParamInfo<TokenBoundedCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace lirva::app::auth::lirva
