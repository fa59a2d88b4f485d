/*
 * Checks which of two stores the identity record is read from and written to, and how a record
 * that cannot be used is replaced. ResilientFixture puts two memory stores under one
 * ResilientKeychain and lets a test switch the secret service off midway through its exists flag.
 * Each call goes through a new IdentityStore, so what lasts between calls lives in the keychain
 * and the stores below it. The tests set up data or a failure first, then call, then look into the
 * stores directly. The rule they keep is that the file takes over when the secret service is
 * absent, not when it fails.
 */
#include "host/identity/identity_store.h"
#include "host/identity/memory_keychain.h"
#include "host/identity/system_keychain.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

namespace lirva::host::identity {
namespace {

using toolkit::MethodCall;
using toolkit::MethodError;
using toolkit::MethodResult;
using toolkit::Value;

// A MemoryKeychain that can be shared between the resilient keychain (which
// owns its stores) and the test (which looks inside them).
class ResilientSharedKeychain final : public IdentityKeychain {
public:
    explicit ResilientSharedKeychain(std::shared_ptr<MemoryKeychain> inner, bool keepsToken)
        : m_inner(std::move(inner)), m_keepsToken(keepsToken) {}
    std::optional<QByteArray> read() override { return m_inner->read(); }
    bool add(const QByteArray &data) override { return m_inner->add(data); }
    void update(const QByteArray &data) override { m_inner->update(data); }
    // The one thing that sets the two stores apart here: true for the secret store, false for the
    // file.
    [[nodiscard]] bool keepsToken() const override { return m_keepsToken; }

private:
    std::shared_ptr<MemoryKeychain> m_inner;
    bool m_keepsToken;
};

struct ResilientFixture {
    explicit ResilientFixture(bool secretServiceExists) : exists(secretServiceExists) {
        // Built in the body, when both stores already exist through their member initialisers. The
        // lambda holds this and reads exists anew at each call, so the fixture must not be copied
        // or moved.
        keychain = std::make_shared<ResilientKeychain>(
            std::make_unique<ResilientSharedKeychain>(secretStore, true),
            std::make_unique<ResilientSharedKeychain>(file, false), [this]() { return exists; });
    }
    MethodResult call(const char *method, Value arguments = nullptr) {
        IdentityStore store(keychain);
        return store.handleCall(MethodCall{QString::fromLatin1(method), std::move(arguments)});
    }

    bool exists;
    std::shared_ptr<MemoryKeychain> secretStore = std::make_shared<MemoryKeychain>();
    std::shared_ptr<MemoryKeychain> file = std::make_shared<MemoryKeychain>();
    std::shared_ptr<ResilientKeychain> keychain;
};

// Compared byte for byte with what the store wrote, so the order of the keys and the lack of
// spaces matter.
const QByteArray kResilientRecord = R"({"version":1,"deviceId":"dev","token":"tok"})";
const QByteArray kResilientFileRecord = R"({"version":1,"deviceId":"file-dev"})";

// The code and the message are the same for every status; only the details tell failures apart.
MethodError keychainError(qint32 status) {
    return {QStringLiteral("identity_keychain"),
            QStringLiteral("Shared identity Keychain operation failed"), Value(status)};
}

TEST(ResilientKeychain, TimeOutIsReportedAndAskedAgainWithoutTouchingTheFile) {
    ResilientFixture f(true);
    f.secretStore->failWithStatus(-1); // the store did not answer in time
    EXPECT_EQ(f.call("initialize", Value::object({{"deviceId", "dev"}, {"token", "tok"}})),
              MethodResult(keychainError(-1)));
    // Had the file taken the record, the device could end up with an id there that the secret
    // store does not know.
    EXPECT_FALSE(f.file->data().has_value());

    f.secretStore->failWithStatus(std::nullopt); // the user unlocked it
    EXPECT_EQ(f.call("initialize", Value::object({{"deviceId", "dev"}, {"token", "tok"}})),
              MethodResult(Value::object({{"deviceId", "dev"}, {"token", "tok"}})));
    EXPECT_EQ(f.secretStore->data(), kResilientRecord);
    EXPECT_FALSE(f.file->data().has_value());
}

TEST(ResilientKeychain, OtherFailureOfAnExistingStoreNeverFallsBack) {
    ResilientFixture f(true);
    f.secretStore->failWithStatus(7); // QtKeychain's OtherError
    // Asked twice, because a keychain that remembered the first failure could turn to the file on
    // the second call.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.call("read"), MethodResult(keychainError(7)));
    }
    EXPECT_FALSE(f.file->data().has_value());
}

TEST(ResilientKeychain, WithoutSecretServiceTheFileKeepsTheIdAndNoToken) {
    ResilientFixture f(false);
    // The answer shows a null token although one was given, so the caller learns that it was not
    // kept.
    EXPECT_EQ(f.call("initialize", Value::object({{"deviceId", "dev"}, {"token", "tok"}})),
              MethodResult(Value::object({{"deviceId", "dev"}, {"token", nullptr}})));
    EXPECT_FALSE(f.secretStore->data().has_value());
    // Setting a token fails with -2 where it cannot be kept. Clearing it succeeds, as there is
    // nothing to lose.
    EXPECT_EQ(f.call("setToken", Value::object({{"token", "tok"}})),
              MethodResult(keychainError(-2)));
    EXPECT_EQ(f.call("setToken", Value::object({{"token", nullptr}})), MethodResult(Value()));
}

TEST(ResilientKeychain, RecordOfTheFileIsReadFirstAndCopiedIntoTheSecretStore) {
    ResilientFixture f(true);
    f.file->setData(kResilientFileRecord);
    // initialize() finds the file's record: the device id stays the same.
    EXPECT_EQ(f.call("initialize", Value::object({{"deviceId", "other"}})),
              MethodResult(Value::object({{"deviceId", "file-dev"}, {"token", nullptr}})));
    // The same bytes as in the file: the record is copied as it stands, before any token is added.
    EXPECT_EQ(f.secretStore->data(), kResilientFileRecord);
    EXPECT_EQ(f.call("setToken", Value::object({{"token", "tok"}})), MethodResult(Value()));
    EXPECT_EQ(f.call("read"),
              MethodResult(Value::object({{"deviceId", "file-dev"}, {"token", "tok"}})));
    // Once the bus has no secret store again, the file still gives that id.
    f.exists = false;
    // Copying left the file's record in place, so the id is still there. The token "tok" went to
    // the secret store alone and is null here.
    EXPECT_EQ(f.call("read"),
              MethodResult(Value::object({{"deviceId", "file-dev"}, {"token", nullptr}})));
}

TEST(ResilientKeychain, SecretStoreRecordWinsOverTheFile) {
    ResilientFixture f(true);
    f.secretStore->setData(kResilientRecord);
    f.file->setData(kResilientFileRecord);
    EXPECT_EQ(f.call("read"), MethodResult(Value::object({{"deviceId", "dev"}, {"token", "tok"}})));
    // Neither the offered id "x" nor the missing token changes an existing record.
    EXPECT_EQ(f.call("initialize", Value::object({{"deviceId", "x"}})),
              MethodResult(Value::object({{"deviceId", "dev"}, {"token", "tok"}})));
}

struct UnreadableCase {
    const char *name;
    QByteArray stored;
    std::optional<const char *> keptDeviceId; // none: a new UUID
};

class UnreadableRecord : public ::testing::TestWithParam<UnreadableCase> {};

// Global because Qt's message handler is a plain function and cannot capture the test's state.
QStringList g_unreadableLog;

void unreadableLogHandler(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_unreadableLog << message;
}

TEST_P(UnreadableRecord, IsReplacedOnceAndLoggedOnceWithoutTheToken) {
    const UnreadableCase &c = GetParam();
    auto keychain = std::make_shared<MemoryKeychain>();
    keychain->setData(c.stored);
    IdentityStore store(keychain);
    // The cases share the list, so messages of an earlier case have to go first.
    g_unreadableLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&unreadableLogHandler);
    const std::optional<Identity> first = store.read();
    const std::optional<Identity> second = store.read();
    // Put back before the first ASSERT, which leaves the test when it fails and would leave the
    // handler installed.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(first.has_value());
    // Equal ids show that the second read found the replacement instead of making another.
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->token.has_value());
    EXPECT_EQ(first->version, 1);
    if (c.keptDeviceId) {
        EXPECT_EQ(first->deviceId, QString::fromLatin1(*c.keptDeviceId));
    } else {
        EXPECT_EQ(QUuid::fromString(first->deviceId).version(), QUuid::Random);
        EXPECT_EQ(first->deviceId, first->deviceId.toLower());
    }
    // What was returned is also what was stored, so the next launch gets the same identity.
    EXPECT_EQ(Identity::fromJson(*keychain->data()), *first);
    // Two reads, one message: the second read has nothing to repair. It is an ASSERT because
    // first() below needs an element.
    ASSERT_EQ(g_unreadableLog.size(), 1);
    EXPECT_FALSE(g_unreadableLog.first().contains(QStringLiteral("secret-tok")));
}

// The first text is cut off, so even its visible id "d" is lost. " " is blank after trimming and
// gives a new UUID, while " dev " gives "dev". "[]" is valid JSON but no object. An empty item
// counts as damaged, not as absent.
INSTANTIATE_TEST_SUITE_P(
    Records, UnreadableRecord,
    ::testing::Values(
        UnreadableCase{"notJson",
                       QByteArray("{\"version\":1,\"deviceId\":\"d\",\"token\":\"secret-tok"),
                       std::nullopt},
        UnreadableCase{"blankDeviceId",
                       QByteArray(R"({"version":1,"deviceId":" ","token":"secret-tok"})"),
                       std::nullopt},
        UnreadableCase{"missingVersion", QByteArray(R"({"deviceId":"dev","token":"secret-tok"})"),
                       "dev"},
        UnreadableCase{"unknownVersionKeepsPaddedIdTrimmed",
                       QByteArray(R"({"version":3,"deviceId":" dev ","token":"secret-tok"})"),
                       "dev"},
        UnreadableCase{"array", QByteArray("[]"), std::nullopt},
        UnreadableCase{"empty", QByteArray(), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeviceFileKeychain, TokenIsNeverClaimed) {
    QTemporaryDir dir;
    IdentityStore store(std::make_shared<DeviceFileKeychain>(dir.filePath("identity.json")));
    // The id is kept and the token "t" is dropped without an error; setToken with the same token
    // fails.
    EXPECT_EQ(store.handleCall(MethodCall{QStringLiteral("initialize"),
                                          Value::object({{"deviceId", "d"}, {"token", "t"}})}),
              MethodResult(Value::object({{"deviceId", "d"}, {"token", nullptr}})));
    EXPECT_EQ(
        store.handleCall(MethodCall{QStringLiteral("setToken"), Value::object({{"token", "t"}})}),
        MethodResult(keychainError(-2)));
}

} // namespace
} // namespace lirva::host::identity
