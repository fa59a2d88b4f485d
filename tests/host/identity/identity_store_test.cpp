/*
 * Checks the store that keeps a device id and an optional token as one JSON record in a keychain,
 * and the channel handler through which the app reaches it. A table runs one call against a given
 * stored item and compares both the answer and the item left behind; separate tests cover
 * generated ids, failures and the keychain that writes to a file. The handler's tests join two
 * messengers within the process, so a call passes from the app's channel through the handler to
 * the store and its keychain, and the answer is awaited by pumping events.
 */
#include "host/identity/identity_channel_handler.h"
#include "host/identity/identity_store.h"
#include "host/identity/memory_keychain.h"
#include "host/identity/system_keychain.h"

#include "tests/support/run_task.h"
#include "toolkit/channels/identity_methods.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace lirva::host::identity {
namespace {

using toolkit::MethodCall;
using toolkit::MethodError;
using toolkit::MethodResult;
using toolkit::NotImplemented;
using toolkit::Value;

// One answer for several causes: arguments of the wrong shape, a token set before there is a
// record, and an exception out of the keychain. A keychain failure that carries a status has an
// error code of its own.
const MethodError kUnavailable{QStringLiteral("identity_unavailable"),
                               QStringLiteral("Shared identity is missing or invalid"), nullptr};

struct CallCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char *name;
    // Empty when the keychain holds no item at all, which is different from an item that cannot be
    // read.
    std::optional<QByteArray> stored; // the item before the call
    const char *method;
    Value arguments;
    MethodResult expected;
    // Compared byte for byte, so the rows also fix the member order and spacing of the records the
    // store writes.
    std::optional<QByteArray> storedAfter; // the item after the call
};

class IdentityCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(IdentityCalls, AnswerAndStoredItem) {
    const CallCase &c = GetParam();
    auto keychain = std::make_shared<MemoryKeychain>();
    // Put there directly and not through the store, which is how records that the store itself
    // would not write get in.
    keychain->setData(c.stored);
    IdentityStore store(keychain);
    EXPECT_EQ(store.handleCall(MethodCall{QString::fromLatin1(c.method), c.arguments}), c.expected);
    EXPECT_EQ(keychain->data(), c.storedAfter);
}

// Its member order and lack of blanks are those of the store's own output, because rows that
// expect a write compare against these bytes.
const QByteArray kValid = R"({"version":1,"deviceId":"dev","token":"tok"})";
// A record without a token has no such member; clearing the token must give exactly this and not a
// null member.
const QByteArray kValidNoToken = R"({"version":1,"deviceId":"dev"})";
// A version the store does not accept, with a device id it can still recover.
const QByteArray kVersion2 = R"({"version":2,"deviceId":"dev"})";
// Blanks in the id, another member order and an unknown member do not make a record unreadable,
// and reading must leave its bytes as they are.
const QByteArray kPadded = R"({"deviceId":"  dev \n","version":1,"extra":true})";

// A read or initialize answers with a map whose token is null when there is none, and a successful
// setToken answers null. A refused call leaves the item unchanged. In
// setTokenOnVersion2ReplacesItFirst the version 2 record is first replaced by one that keeps only
// the id "dev", and then "tok" is added, which gives exactly kValid.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentityCalls,
    ::testing::Values(
        CallCase{"readAbsent", std::nullopt, "read", nullptr, Value(nullptr), std::nullopt},
        CallCase{"readValid", kValid, "read", nullptr,
                 Value::object({{"deviceId", "dev"}, {"token", "tok"}}), kValid},
        CallCase{"readWithoutTokenGivesNull", kValidNoToken, "read", nullptr,
                 Value::object({{"deviceId", "dev"}, {"token", nullptr}}), kValidNoToken},
        CallCase{"readKeepsBlanksOfStoredId", kPadded, "read", nullptr,
                 Value::object({{"deviceId", "  dev \n"}, {"token", nullptr}}), kPadded},
        // An unreadable record is replaced, keeping a readable device id and
        // dropping the token (see UnreadableRecordIsReplaced for the others).
        CallCase{"readVersion2KeepsTheDeviceId", kVersion2, "read", nullptr,
                 Value::object({{"deviceId", "dev"}, {"token", nullptr}}), kValidNoToken},
        CallCase{"readWrongTokenKindKeepsTheDeviceId",
                 QByteArray(R"({"version":1,"deviceId":"dev","token":3})"), "read", nullptr,
                 Value::object({{"deviceId", "dev"}, {"token", nullptr}}), kValidNoToken},
        CallCase{"initializeTrimsAndKeepsToken", std::nullopt, "initialize",
                 Value::object({{"deviceId", "  dev\n"}, {"token", "tok"}}),
                 Value::object({{"deviceId", "dev"}, {"token", "tok"}}), kValid},
        CallCase{"initializeIgnoresArgumentsWhenStored", kValidNoToken, "initialize",
                 Value::object({{"deviceId", "other"}, {"token", "t2"}}),
                 Value::object({{"deviceId", "dev"}, {"token", nullptr}}), kValidNoToken},
        CallCase{"initializeNotAMap", std::nullopt, "initialize", Value::array(), kUnavailable,
                 std::nullopt},
        CallCase{"initializeReplacesUnreadableItemKeepingItsId", kVersion2, "initialize",
                 Value::object({{"deviceId", "x"}, {"token", "t"}}),
                 Value::object({{"deviceId", "dev"}, {"token", nullptr}}), kValidNoToken},
        CallCase{"setTokenNullClears", kValid, "setToken", Value::object({{"token", nullptr}}),
                 Value(nullptr), kValidNoToken},
        CallCase{"setTokenMissingMember", kValid, "setToken", Value::object(), kUnavailable,
                 kValid},
        CallCase{"setTokenWrongKind", kValid, "setToken", Value::object({{"token", 5}}),
                 kUnavailable, kValid},
        CallCase{"setTokenBeforeInitialize", std::nullopt, "setToken",
                 Value::object({{"token", "t"}}), kUnavailable, std::nullopt},
        CallCase{"setTokenOnVersion2ReplacesItFirst", kVersion2, "setToken",
                 Value::object({{"token", "tok"}}), Value(nullptr), kValid},
        CallCase{"unknownMethod", kValid, "delete", nullptr, NotImplemented{}, kValid}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IdentityStore, InitializeWithoutUsableIdMakesALowerCaseUuidAndDropsTheToken) {
    // Three ids that cannot be used: one missing, one that is empty after trimming, and one that
    // is a number.
    for (const Value &arguments :
         {Value::object({{"token", "t"}}), Value::object({{"deviceId", " \n"}, {"token", "t"}}),
          Value::object({{"deviceId", 7}})}) {
        // A new keychain for each round, because a record stored by the previous one would win
        // over the arguments.
        auto keychain = std::make_shared<MemoryKeychain>();
        IdentityStore store(keychain);
        const MethodResult result =
            store.handleCall(MethodCall{QStringLiteral("initialize"), arguments});
        const Value map = std::get<Value>(result);
        const QString id = toolkit::toQString(map["deviceId"].get<std::string>());
        // 32 hexadecimal digits and 4 hyphens; the braces that QUuid adds by default would make it
        // 38.
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(id, id.toLower());
        EXPECT_TRUE(map["token"].is_null());
    }
}

TEST(IdentityStore, KeychainFailureCarriesTheStatus) {
    auto keychain = std::make_shared<MemoryKeychain>();
    // The status set here has to come back unchanged as the last member of the error.
    keychain->failWithStatus(4);
    IdentityStore store(keychain);
    const MethodResult result = store.handleCall(MethodCall{QStringLiteral("read"), nullptr});
    EXPECT_EQ(result, MethodResult(MethodError{
                          QStringLiteral("identity_keychain"),
                          QStringLiteral("Shared identity Keychain operation failed"), Value(4)}));
}

TEST(DeviceFileKeychain, KeepsTheTokenOutOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("identity.json"));
    {
        // The block ends the first session: store and keychain are gone before the file is
        // examined, so what follows depends on the disk alone.
        auto keychain = std::make_shared<DeviceFileKeychain>(path);
        IdentityStore store(keychain);
        static_cast<void>(store.initialize(QStringLiteral("dev"), QStringLiteral("secret-token")));
        // It never claims a token it cannot keep past this session.
        EXPECT_FALSE(store.read()->token.has_value());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    // Searches the raw bytes, so the token would be found under any member name.
    EXPECT_FALSE(onDisk.contains("secret-token"));
    // The mask keeps only the read bits of group and others, and neither may be set.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // A new session keeps the device id.
    IdentityStore next(std::make_shared<DeviceFileKeychain>(path));
    EXPECT_EQ(next.read()->deviceId, QStringLiteral("dev"));
    EXPECT_FALSE(next.read()->token.has_value());
}

TEST(IdentityChannelHandler, AnswersInArrivalOrderOnTheMainThread) {
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    toolkit::BinaryMessenger::connectPeers(host, app);
    toolkit::MethodChannel hostChannel(host, QStringLiteral("identity"));
    IdentityChannelHandler handler(
        std::make_shared<IdentityStore>(std::make_shared<MemoryKeychain>()));
    handler.install(hostChannel);
    QStringList violations;
    QObject::connect(&host, &toolkit::BinaryMessenger::protocolViolation, &host,
                     [&](const QString &, const QString &what) { violations << what; });

    toolkit::MethodChannel appChannel(app, QStringLiteral("identity"));
    // The callbacks append to this list as they run, so it records the order in which the answers
    // arrive.
    QList<QString> order;
    appChannel.invokeMethod(QStringLiteral("initialize"), Value::object({{"deviceId", "d"}}),
                            [&](const MethodResult &) { order << "initialize"; });
    appChannel.invokeMethod(QStringLiteral("setToken"), Value::object({{"token", "t"}}),
                            [&](const MethodResult &r) {
                                // A refused setToken leaves "fail" in the list, so the comparison
                                // below shows it as well as a wrong order.
                                order << (std::holds_alternative<Value>(r) ? "setToken" : "fail");
                            });
    // Sent right after the other two without waiting for their answers. It can return the token
    // only if setToken ran before it, and setToken succeeds only once initialize has stored a
    // record.
    const Value read = test::runTask(appChannel.invokeMethodAsync(QStringLiteral("read")));
    ASSERT_TRUE(test::pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QList<QString>{"initialize", "setToken"}));
    EXPECT_EQ(read, Value::object({{"deviceId", "d"}, {"token", "t"}}));
    EXPECT_TRUE(violations.isEmpty());
}

// The names and maps come from the declarations the app's callers use too:
// every declared method is answered, none as not implemented.
TEST(IdentityStoreNames, AnswersEveryDeclaredMethodWithTheAppsArguments) {
    namespace declared = toolkit::channels::identity;
    // One store serves the whole loop, so the order of allMethods() matters: setToken is refused
    // while there is no record, and initialize therefore has to be listed before it.
    IdentityStore store(std::make_shared<MemoryKeychain>());
    for (const char *method : declared::allMethods()) {
        SCOPED_TRACE(method);
        Value arguments = nullptr;
        // Converting to std::string makes this a comparison of the text and not of pointers.
        if (std::string(method) == declared::kInitialize) {
            arguments =
                declared::InitializeArgs{QStringLiteral("legacy-device"), std::nullopt}.toMap();
        } else if (std::string(method) == declared::kSetToken) {
            arguments = declared::SetTokenArgs{QStringLiteral("t")}.toMap();
        }
        const MethodResult result =
            store.handleCall(MethodCall{QString::fromLatin1(method), arguments});
        // An error fails here just as a method that is not implemented does.
        EXPECT_TRUE(std::holds_alternative<Value>(result));
    }
    // Shows that the store reads the member names the declarations write: under another name the
    // device id would not be found and a generated one would stand here.
    EXPECT_EQ(store.read()->deviceId, QStringLiteral("legacy-device"));
    EXPECT_EQ(store.read()->token, QStringLiteral("t"));
}

// A keychain backend that fails with whatever `raise` throws.
class IdentityFailingKeychain final : public IdentityKeychain {
public:
    // `raise` is expected to throw. The return values below it only satisfy the signatures and are
    // reached if it returns normally.
    explicit IdentityFailingKeychain(std::function<void()> raise) : m_raise(std::move(raise)) {}
    std::optional<QByteArray> read() override {
        m_raise();
        return std::nullopt;
    }
    bool add(const QByteArray &) override {
        m_raise();
        return false;
    }
    void update(const QByteArray &) override { m_raise(); }

private:
    std::function<void()> m_raise;
};

// A type outside the std::exception family, as a platform library may throw.
struct IdentityFailureOddity {
    int code = 7;
};

struct IdentityFailureCase {
    const char *name;
    std::function<void()> raise;
};

class IdentityChannelFailures : public ::testing::TestWithParam<IdentityFailureCase> {};

TEST_P(IdentityChannelFailures, AnythingTheKeychainThrowsAnswersUnavailable) {
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    toolkit::BinaryMessenger::connectPeers(host, app);
    toolkit::MethodChannel hostChannel(host, QStringLiteral("identity"));
    IdentityChannelHandler handler(std::make_shared<IdentityStore>(
        std::make_shared<IdentityFailingKeychain>(GetParam().raise)));
    handler.install(hostChannel);

    toolkit::MethodChannel appChannel(app, QStringLiteral("identity"));
    std::vector<MethodResult> answers;
    // Two calls through one handler also show that it goes on answering after an exception.
    for (const char *method : {"read", "initialize"}) {
        appChannel.invokeMethod(QString::fromLatin1(method), Value::object({{"deviceId", "d"}}),
                                [&answers](const MethodResult &r) { answers.push_back(r); });
    }
    // A call whose exception was swallowed without an answer would fail this wait.
    ASSERT_TRUE(test::pumpUntil([&answers] { return answers.size() == 2; }));
    // The whole error is compared, so nothing of the thrown text may reach the app.
    EXPECT_EQ(answers, (std::vector<MethodResult>{kUnavailable, kUnavailable}));
}

// Only the first kind derives from std::exception. The integer and the custom type get past a
// handler that catches just that family, so these rows require one that catches any type.
INSTANTIATE_TEST_SUITE_P(
    Thrown, IdentityChannelFailures,
    ::testing::Values(IdentityFailureCase{"standardException",
                                          []() {
                                              throw std::runtime_error("secret service gone");
                                          }},
                      IdentityFailureCase{"integer", []() { throw 42; }},
                      IdentityFailureCase{"customType", []() { throw IdentityFailureOddity{}; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::host::identity
