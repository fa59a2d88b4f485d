/*
 * Checks how the account token travels from the store through the repository and the shared
 * identity to the host, and back. A fake host at the other end of a connected messenger pair holds
 * one identity value, which the tests edit directly to choose the next answer. With a host, each
 * read of the token asks it again. If the host refuses a write with "identity_keychain", the
 * repository falls back to memory, while another error code reaches the caller. A repository built
 * with no identity uses the app's secure storage instead, and the store then keeps the first value
 * it read.
 */
#include "app/auth/lirva/auth_lirva_repository.h"
#include "app/auth/lirva/auth_lirva_store.h"
#include "app/auth/lirva/macos_shared_identity.h"
#include "tests/app/auth/auth_test_support.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/virtual_scheduler.h"

namespace lirva::app::auth::lirva {
namespace {

using base::config::SharedIdentityFormatError;
using toolkit::Value;

// The host's end of "/identity", keeping the identity in memory.
class IdentityFakeHost {
public:
    // The channel is built on host, so host has to be declared before it. The handler captures
    // this and reads the members at each call, which lets a test change identity or keepsTokens
    // between calls.
    IdentityFakeHost()
        : channel(host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity)) {
        toolkit::BinaryMessenger::connectPeers(host, app);
        channel.setMethodCallHandler([this](const toolkit::MethodCall &call,
                                            std::shared_ptr<toolkit::MethodResponder> responder) {
            calls.push_back(call.method);
            if (call.method == QStringLiteral("read")) {
                responder->success(identity);
            } else if (call.method == QStringLiteral("setToken")) {
                setTokenArguments.push_back(call.arguments);
                // Only a real token is refused. A null token, which is how a clear arrives, is
                // still accepted when keepsTokens is false.
                if (!keepsTokens && !call.arguments["token"].is_null()) {
                    responder->error(QStringLiteral("identity_keychain"),
                                     QStringLiteral("Shared identity Keychain operation failed"));
                    return;
                }
                // The next "read" returns this value, so a write can be seen by reading it back.
                identity["token"] = call.arguments["token"];
                responder->success();
            } else {
                responder->notImplemented();
            }
        });
    }

    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    toolkit::MethodChannel channel;
    // The calls' time limits; it never moves here.
    utils::VirtualScheduler scheduler;
    // A valid answer without a token: the device id is present, so a read gives no token and does
    // not fail.
    Value identity = Value{{"deviceId", "device-1"}, {"token", nullptr}};
    bool keepsTokens = true;
    std::vector<QString> calls;
    std::vector<Value> setTokenArguments;
};

// One answer of the host and what readToken must make of it. token is compared only when failure
// is empty; otherwise the exception's text must equal failure exactly.
struct IdentityReadCase {
    const char *name;
    Value identity;
    // Empty: no failure; the token is `token`.
    const char *failure;
    std::optional<QString> token;
};

class MacosSharedIdentityReadTest : public ::testing::TestWithParam<IdentityReadCase> {};

TEST_P(MacosSharedIdentityReadTest, TheHostsAnswerIsCheckedBeforeItsTokenIsUsed) {
    IdentityFakeHost host;
    host.identity = GetParam().identity;
    MacosSharedIdentity identity(host.app, host.scheduler);
    if (std::string(GetParam().failure).empty()) {
        EXPECT_EQ(test::runTask(identity.readToken()), GetParam().token);
        return;
    }
    try {
        (void)test::runTask(identity.readToken());
        FAIL() << "no failure";
    } catch (const SharedIdentityFormatError &error) {
        EXPECT_STREQ(error.what(), GetParam().failure);
    }
}

// A missing token counts the same as a null one, and both mean signed out. The device id is
// required even beside a good token: three spaces are as bad as no id, and a null answer gives the
// same message. The number 7 as a token is an error and is not turned into text.
INSTANTIATE_TEST_SUITE_P(
    Answers, MacosSharedIdentityReadTest,
    ::testing::Values(IdentityReadCase{"token", Value{{"deviceId", "d"}, {"token", "t"}}, "",
                                       QStringLiteral("t")},
                      IdentityReadCase{"null_token", Value{{"deviceId", "d"}, {"token", nullptr}},
                                       "", std::nullopt},
                      IdentityReadCase{"missing_token", Value{{"deviceId", "d"}}, "", std::nullopt},
                      IdentityReadCase{"blank_device", Value{{"deviceId", "   "}, {"token", "t"}},
                                       "Missing shared device identity", std::nullopt},
                      IdentityReadCase{"nothing", Value(), "Missing shared device identity",
                                       std::nullopt},
                      IdentityReadCase{"numeric_token", Value{{"deviceId", "d"}, {"token", 7}},
                                       "Invalid shared identity token", std::nullopt}),
    [](const ::testing::TestParamInfo<IdentityReadCase> &info) {
        return std::string(info.param.name);
    });

TEST(MacosSharedIdentityTokenTest, WithTheHostEveryReadAsksItAndNothingIsKeptInTheApp) {
    IdentityFakeHost host;
    auto identity = std::make_shared<MacosSharedIdentity>(host.app, host.scheduler);
    test_support::AuthRecordingLogger logger;
    auto storage = std::make_shared<MemorySecureStorage>();
    auto repository = std::make_shared<AuthLirvaRepository>(identity, storage, logger);
    AuthLirvaStore store(repository);

    test::runTask(store.setToken(QStringLiteral("account-token")));
    ASSERT_EQ(host.setTokenArguments.size(), 1U);
    // The whole value is compared, so the write must carry the token and no other field.
    EXPECT_EQ(host.setTokenArguments.front(), (Value{{"token", "account-token"}}));
    EXPECT_EQ(test::runTask(store.token()), QStringLiteral("account-token"));
    EXPECT_EQ(test::runTask(store.token()), QStringLiteral("account-token"));
    // Exactly two reads for two calls of token(): the write did not ask for a read, and the second
    // call was not served from a kept copy.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), QStringLiteral("read")), 2);
    // The app's own storage never saw it.
    EXPECT_FALSE(test::runTask(storage->readAsync(QStringLiteral("token"))).has_value());

    // Clearing is a "setToken" with a null token, so the host forgets it by the same method that
    // stored it.
    test::runTask(store.clearToken());
    EXPECT_TRUE(host.setTokenArguments.back()["token"].is_null());
    EXPECT_FALSE(test::runTask(store.token()).has_value());
}

// The refused write must not throw: the repository catches the host's "identity_keychain" error
// and holds the token itself. The host still answers reads with a null token, and the held one is
// returned in its place.
TEST(MacosSharedIdentityTokenTest, AHostWithoutSecretStoreLeavesTheTokenInMemoryForThisRunOnly) {
    IdentityFakeHost host;
    host.keepsTokens = false;
    auto identity = std::make_shared<MacosSharedIdentity>(host.app, host.scheduler);
    test_support::AuthRecordingLogger logger;
    auto repository = std::make_shared<AuthLirvaRepository>(
        identity, std::make_shared<MemorySecureStorage>(), logger);
    test::runTask(repository->setToken(QStringLiteral("account-token")));
    EXPECT_EQ(test::runTask(repository->getToken()), QStringLiteral("account-token"));
    // One write and one read have run by now, and together they log the fallback once. The message
    // must not contain the token itself.
    EXPECT_EQ(logger.count(QStringLiteral("kept in memory")), 1);
    EXPECT_FALSE(logger.all().contains(QStringLiteral("account-token")));
    // A host that answers with a token of its own wins again.
    host.identity["token"] = "host-token";
    EXPECT_EQ(test::runTask(repository->getToken()), QStringLiteral("host-token"));
}

TEST(MacosSharedIdentityTokenTest, OtherHostFailuresReachTheCallerUnchanged) {
    IdentityFakeHost host;
    // Replaces the handler set by the fake's constructor, so each call now fails. The code differs
    // from "identity_keychain", so the repository must not fall back to memory.
    host.channel.setMethodCallHandler(
        [](const toolkit::MethodCall &, std::shared_ptr<toolkit::MethodResponder> responder) {
            responder->error(QStringLiteral("identity_unavailable"),
                             QStringLiteral("Shared identity is missing or invalid"));
        });
    auto identity = std::make_shared<MacosSharedIdentity>(host.app, host.scheduler);
    test_support::AuthRecordingLogger logger;
    AuthLirvaRepository repository(identity, std::make_shared<MemorySecureStorage>(), logger);
    try {
        test::runTask(repository.setToken(QStringLiteral("t")));
        FAIL() << "no failure";
    } catch (const toolkit::PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("identity_unavailable"));
    }
}

// The null identity stands for a run without the host, where the repository reads and writes the
// secure storage under the key "token".
TEST(MacosSharedIdentityTokenTest, WithoutTheHostTheStoreKeepsOneReadOfItsStorage) {
    test_support::AuthRecordingLogger logger;
    auto storage = std::make_shared<MemorySecureStorage>();
    test::runTask(storage->writeAsync(QStringLiteral("token"), QStringLiteral("kept")));
    AuthLirvaStore store(std::make_shared<AuthLirvaRepository>(nullptr, storage, logger));
    EXPECT_EQ(test::runTask(store.token()), QStringLiteral("kept"));
    // Read once and kept: a change behind the store's back is not seen.
    test::runTask(storage->writeAsync(QStringLiteral("token"), QStringLiteral("changed")));
    EXPECT_EQ(test::runTask(store.token()), QStringLiteral("kept"));
    // A write through the store goes on to the storage and replaces the value "changed" there.
    test::runTask(store.setToken(QStringLiteral("new")));
    EXPECT_EQ(test::runTask(storage->readAsync(QStringLiteral("token"))), QStringLiteral("new"));
}

} // namespace
} // namespace lirva::app::auth::lirva
