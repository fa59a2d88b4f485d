/*
 * Checks how calls for stored secrets are answered when they come from the app as method-channel
 * messages. The table drives the static handle(), which turns one call on a store into either a
 * value or an error with a code. The last test joins two messengers and sends calls through a
 * handler object, which passes its work to a dispatcher before the answer travels back.
 */
#include "host/secure_storage/secure_storage_channel_handler.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"
#include "toolkit/secure_storage_channel.h"

#include <QtCore/QTimer>

#include <gtest/gtest.h>

namespace lirva::host::secure_storage {
namespace {

using toolkit::Value;

// A case expects either a value or an error. A null errorCode means that `value` is compared;
// otherwise the code is compared and `value` is ignored.
struct SecureStorageCase {
    const char *name;
    const char *method;
    Value arguments;
    // The answer's value, or the error code.
    Value value;
    const char *errorCode;
};

class SecureStorageHandleTest : public ::testing::TestWithParam<SecureStorageCase> {};

TEST_P(SecureStorageHandleTest, AnswersEachCall) {
    const SecureStorageCase &c = GetParam();
    MemorySecretItems items;
    // Each case gets its own store with this one secret, so the delete case cannot take it away
    // from the read case.
    items.write(QStringLiteral("music.userToken"), "kept");
    const toolkit::MethodResult result = SecureStorageChannelHandler::handle(
        items, toolkit::MethodCall{QString::fromLatin1(c.method), c.arguments});
    // The asserts on the alternative come before std::get, which would throw if the result held
    // the other one.
    if (c.errorCode != nullptr) {
        ASSERT_TRUE(std::holds_alternative<toolkit::MethodError>(result));
        EXPECT_EQ(std::get<toolkit::MethodError>(result).code, QString::fromLatin1(c.errorCode));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<Value>(result));
    EXPECT_EQ(std::get<Value>(result), c.value);
}

// A missing key is an answer of null, not an error, and writes and deletes also answer null. The
// oversized value has 16 * 1024 + 1 = 16,385 characters, one more than 16 KiB. The case names
// become test names, so they must be unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    SecureStorage, SecureStorageHandleTest,
    ::testing::Values(
        SecureStorageCase{"readKept", "read", Value{{"key", "music.userToken"}}, Value("kept"),
                          nullptr},
        SecureStorageCase{"readMissing", "read", Value{{"key", "music.other"}}, Value(nullptr),
                          nullptr},
        SecureStorageCase{"write", "write", Value{{"key", "music.new"}, {"value", "v"}},
                          Value(nullptr), nullptr},
        SecureStorageCase{"delete", "delete", Value{{"key", "music.userToken"}}, Value(nullptr),
                          nullptr},
        // Keys are the app's own short names: never a path.
        SecureStorageCase{"keyWithAPath", "read", Value{{"key", "../identity"}}, Value(),
                          "secure_storage_failed"},
        SecureStorageCase{"noKey", "read", Value::object(), Value(), "secure_storage_failed"},
        SecureStorageCase{"valueNotText", "write", Value{{"key", "k"}, {"value", 5}}, Value(),
                          "secure_storage_failed"},
        SecureStorageCase{"valueTooLarge", "write",
                          Value{{"key", "k"}, {"value", std::string(16 * 1024 + 1, 'x')}}, Value(),
                          "secure_storage_failed"}),
    [](const ::testing::TestParamInfo<SecureStorageCase> &info) { return info.param.name; });

TEST(SecureStorageHandle, AStoreThatCannotKeepSecretsSaysSo) {
    MemorySecretItems items;
    items.setUnavailable(true);
    const toolkit::MethodResult result = SecureStorageChannelHandler::handle(
        items, toolkit::MethodCall{QStringLiteral("write"), Value{{"key", "k"}, {"value", "v"}}});
    ASSERT_TRUE(std::holds_alternative<toolkit::MethodError>(result));
    EXPECT_EQ(std::get<toolkit::MethodError>(result).code,
              QString::fromLatin1(toolkit::secure_storage::kUnavailableCode));
    // The refused write leaves nothing behind.
    EXPECT_EQ(items.size(), 0U);
}

TEST(SecureStorageChannel, AnswersOverTheChannelOnTheMainThread) {
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    auto items = std::make_shared<MemorySecretItems>();
    int dispatched = 0;
    // Declared after the messengers, the items and the counter it refers to, so it is destroyed
    // before them.
    SecureStorageChannelHandler handler(
        items,
        [&dispatched](std::function<void()> work) {
            ++dispatched;
            // A zero timer queues the work for the event loop instead of running it inside the
            // call, so the answer arrives later, as it would in the host.
            QTimer::singleShot(0, std::move(work));
        },
        hostEnd);
    const toolkit::MethodChannel channel(appEnd,
                                         QString::fromLatin1(toolkit::secure_storage::kChannel));
    (void)test::runTask(channel.invokeMethodAsync(QStringLiteral("write"),
                                                  Value{{"key", "a"}, {"value", "secret"}}));
    // Starts after the write has been answered, so it must find the new secret.
    const Value read =
        test::runTask(channel.invokeMethodAsync(QStringLiteral("read"), Value{{"key", "a"}}));
    EXPECT_EQ(read, Value("secret"));
    // One dispatch for the write and one for the read; a call handled without the dispatcher would
    // leave the count short.
    EXPECT_EQ(dispatched, 2);
}

} // namespace
} // namespace lirva::host::secure_storage
