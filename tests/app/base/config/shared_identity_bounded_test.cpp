// The device identity at start-up against a host that never answers one of
// its two calls: the run fails with the channel error "channel_timeout" when
// that call's limit has passed on the virtual clock, and is forgotten, so
// the next start-up asks again.
#include "app/base/config/shared_identity.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_call.h"
#include "toolkit/method_channel.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::base::config {
namespace {

using toolkit::Value;

struct IdentityBoundedCase {
    const char *name;
    // The call the host keeps unanswered; the one before it answers null.
    const char *heldMethod;
    qint64 limitMs;
};

class SharedIdentityBounded : public ::testing::TestWithParam<IdentityBoundedCase> {};

struct IdentityOutcome {
    bool done = false;
    std::exception_ptr error;
};

QCoro::Task<void> identityKeep(QCoro::Task<QString> task, std::shared_ptr<IdentityOutcome> out) {
    try {
        (void)co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

QCoro::Task<LegacyIdentity> identityNoLegacy() {
    co_return LegacyIdentity{};
}

TEST_P(SharedIdentityBounded, AnUnansweredCallFailsTheRunAtItsLimit) {
    const IdentityBoundedCase &c = GetParam();
    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    toolkit::MethodChannel host(
        hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    QStringList calls;
    std::vector<std::shared_ptr<toolkit::MethodResponder>> held;
    host.setMethodCallHandler(
        [&](const toolkit::MethodCall &call, std::shared_ptr<toolkit::MethodResponder> responder) {
            calls << call.method;
            if (call.method == QLatin1String(c.heldMethod)) {
                held.push_back(std::move(responder));
            } else {
                responder->success(nullptr);
            }
        });
    IdentityChannelSharedIdentity identity(appEnd, scheduler);

    auto outcome = std::make_shared<IdentityOutcome>();
    utils::spawn(identityKeep(identity.initializeAsync(&identityNoLegacy), outcome));
    // "read" and its answer, then "initialize": a few turns of the loop.
    for (int turn = 0; turn < 8; ++turn) {
        scheduler.runPending();
    }
    ASSERT_EQ(held.size(), 1U);
    scheduler.advance(c.limitMs - 1);
    EXPECT_FALSE(outcome->done);
    scheduler.advance(1);
    ASSERT_TRUE(outcome->done);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const toolkit::PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("channel_timeout"));
    }

    // Forgotten: the next run asks the host again.
    calls.clear();
    auto again = std::make_shared<IdentityOutcome>();
    utils::spawn(identityKeep(identity.initializeAsync(&identityNoLegacy), again));
    scheduler.runPending();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), QStringLiteral("read"));

    scheduler.advance(60'000);
    for (const auto &responder : held) {
        if (!responder->isAnswered()) {
            responder->error(QStringLiteral("test_ended"));
        }
    }
    scheduler.runPending();
    host.clearMethodCallHandler();
}

INSTANTIATE_TEST_SUITE_P(Calls, SharedIdentityBounded,
                         ::testing::Values(IdentityBoundedCase{"read", "read", 20'000},
                                           IdentityBoundedCase{"initialize", "initialize", 50'000}),
                         [](const ::testing::TestParamInfo<IdentityBoundedCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace lirva::app::base::config
