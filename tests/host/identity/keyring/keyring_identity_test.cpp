// The identity store against a real Secret Service: a throw-away
// gnome-keyring on a private session bus. The outer test starts
// `dbus-run-session` around this same program; the inner tests (run only
// there) start the keyring daemon, unlocked with a password on its standard
// input, and talk to it as the host does.
#include "host/identity/identity_store.h"
#include "host/identity/system_keychain.h"
#include "host/platform/music_token_vault.h"
#include "host/secure_storage/secret_items.h"
#include "host/secure_storage/secure_storage_channel_handler.h"

#include "tests/support/child_test_environment.h"
#include "tests/support/run_task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace lirva::host::identity {
namespace {

using toolkit::MethodCall;
using toolkit::MethodResult;
using toolkit::Value;

// Only the presence of this variable counts. The outer test sets it to "1", but no code reads the
// value.
constexpr auto kKeyringChildVariable = "LIRVA_KEYRING_SESSION";

// Tells the two runs of the program apart. The outer test, the daemon environment and the
// KeyringInside fixture all branch on it. It is true even for a variable set to an empty text.
bool keyringInsideSession() {
    return qEnvironmentVariableIsSet(kKeyringChildVariable);
}

TEST(KeyringSession, IdentityRulesHoldAgainstARealKeyring) {
    // Without this skip, a full run with the variable set would start a session inside the
    // session.
    if (keyringInsideSession()) {
        GTEST_SKIP() << "this is the session itself";
    }
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    // A missing tool fails the test instead of skipping it, so a machine without the keyring
    // cannot pass unnoticed.
    ASSERT_FALSE(runSession.isEmpty()) << "dbus-run-session is missing: run scripts/bootstrap";
    ASSERT_FALSE(keyring.isEmpty()) << "gnome-keyring-daemon is missing: run scripts/bootstrap";

    // Declared before the process, so it is destroyed after it: the folder is still there while
    // the session runs or is being killed.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = ::lirva::test::childTestEnvironment();
    environment.insert(QString::fromLatin1(kKeyringChildVariable), QStringLiteral("1"));
    // The keyring files and the daemon's control socket stay in the temporary folder.
    for (const char *variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        environment.insert(QString::fromLatin1(variable), home.path());
    }
    // An inherited address would point at the user's own bus. dbus-run-session gives its child the
    // address of the private one.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess session;
    session.setProcessEnvironment(environment);
    // Standard error joins standard output, so the text printed with each failed check below holds
    // both.
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(runSession, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("--gtest_filter=KeyringInside.*:*/KeyringFaults.*")});
    ASSERT_TRUE(session.waitForStarted(30'000));
    // A generous bound against a hung daemon; nothing depends on the time.
    const bool finished = session.waitForFinished(240'000);
    // Read before the check on finished, so a session that hangs still shows how far it came.
    const QByteArray output = session.readAll();
    ASSERT_TRUE(finished) << output.constData();
    // Checked apart from the exit code, which means nothing after a crash.
    EXPECT_EQ(session.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(session.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.constData();
    // googletest also exits with 0 when tests were skipped. An inner test that skipped itself
    // would mean the variable did not arrive, and nothing was tested.
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.constData();
}

// The keyring daemon of the session: one for the whole program, since the
// secret-service client keeps its connection to the first daemon it meets.
class KeyringDaemonEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test and does nothing in the outer run. A failure is not reported
    // here: SetUp just returns, and the fixture's own check for the service fails each test with a
    // message.
    void SetUp() override {
        if (!keyringInsideSession()) {
            return;
        }
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // In the foreground the daemon stays a direct child of this QProcess, so TearDown can stop
        // it. With --unlock it takes the password from its standard input.
        m_daemon->start(QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!m_daemon->waitForStarted(30'000)) {
            return;
        }
        // An empty password leaves the new keyring locked.
        m_daemon->write("throw-away-password\n");
        // The end of the input tells the daemon that the password is complete.
        m_daemon->closeWriteChannel();
        // Started is not yet ready: the tests can talk to the daemon once its name is on the bus.
        // The connection is tested first because interface() needs a connected bus. The result is
        // dropped, since the fixture asks again.
        static_cast<void>(test::pumpUntil([]() {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            return bus.isConnected() &&
                   bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        }));
    }
    // Asks the daemon to end, and kills it if it is still there after 10 s. The second wait lets
    // the process end before the QProcess is destroyed. In the outer run the pointer is null and
    // nothing happens.
    void TearDown() override {
        if (m_daemon) {
            m_daemon->terminate();
            if (!m_daemon->waitForFinished(10'000)) {
                m_daemon->kill();
                m_daemon->waitForFinished(10'000);
            }
            m_daemon.reset();
        }
    }

private:
    std::unique_ptr<QProcess> m_daemon;
};

// Registers the environment during static initialisation, before main() runs the tests. googletest
// owns the object and deletes it, so it must not be deleted here; the variable exists just to make
// the call.
[[maybe_unused]] const auto *const g_keyringDaemon =
    ::testing::AddGlobalTestEnvironment(new KeyringDaemonEnvironment);

class KeyringInside : public ::testing::Test {
protected:
    // Outside the session the tests skip, so a plain run of the program stays green. Inside it a
    // missing daemon is a failure. Either way the test body does not run.
    void SetUp() override {
        if (!keyringInsideSession()) {
            GTEST_SKIP() << "runs inside the keyring session only";
        }
        ASSERT_TRUE(secretServiceOnSessionBus()) << "the keyring daemon did not come up";
    }

    // A service of its own per test, so no test sees another's item.
    static QString freshService() {
        return QStringLiteral("org.lirva.test.") +
               QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".identity");
    }
    // Sends a call by method name and argument map through handleCall(). Without arguments the
    // call carries null, as "read" does here.
    static MethodResult call(IdentityStore &store, const char *method, Value arguments = nullptr) {
        return store.handleCall(MethodCall{QString::fromLatin1(method), std::move(arguments)});
    }
};

TEST_F(KeyringInside, RecordSurvivesTheNextLaunchWithItsToken) {
    const QString service = freshService();
    {
        // The scope ends this store before the next one is built, so what the second store reads
        // can only come from the keyring.
        IdentityStore store(std::make_shared<SecretServiceKeychain>(service));
        // An absent item is not a damaged one: the answer is null and no record is made up.
        EXPECT_EQ(call(store, "read"), MethodResult(Value()));
        // The id is trimmed before it is stored: " dev\n" becomes "dev".
        EXPECT_EQ(
            call(store, "initialize", Value::object({{"deviceId", " dev\n"}, {"token", "t1"}})),
            MethodResult(Value::object({{"deviceId", "dev"}, {"token", "t1"}})));
        EXPECT_EQ(call(store, "setToken", Value::object({{"token", "t2"}})), MethodResult(Value()));
    }
    IdentityStore next(std::make_shared<SecretServiceKeychain>(service));
    // The token is "t2", not "t1", so setToken replaced the stored record and kept its device id.
    EXPECT_EQ(call(next, "read"),
              MethodResult(Value::object({{"deviceId", "dev"}, {"token", "t2"}})));
    // A null token clears the token alone; the device id outlives it.
    EXPECT_EQ(call(next, "setToken", Value::object({{"token", nullptr}})), MethodResult(Value()));
    EXPECT_EQ(call(next, "read"),
              MethodResult(Value::object({{"deviceId", "dev"}, {"token", nullptr}})));
}

struct KeyringFaultCase {
    const char *name;
    QByteArray stored;         // the raw item before the app starts
    const char *deviceIdAfter; // empty: a new UUID
};

// Takes the session check and the helpers from KeyringInside and adds the parameter.
class KeyringFaults
    : public KeyringInside
    , public ::testing::WithParamInterface<KeyringFaultCase> {};

TEST_P(KeyringFaults, UnreadableItemIsReplacedAndStaysTheSame) {
    const KeyringFaultCase &c = GetParam();
    const QString service = freshService();
    SecretServiceKeychain raw(service);
    try {
        // The service is fresh, so update() has to create the item here. It reports failure by an
        // exception, which is caught to show the status.
        raw.update(c.stored);
    } catch (const IdentityError &error) {
        FAIL() << "could not store the item: " << error.status();
    }

    IdentityStore store(std::make_shared<SecretServiceKeychain>(service));
    // The first read does the repair: it writes a usable record in place of the damaged item and
    // returns it.
    const MethodResult first = call(store, "read");
    ASSERT_TRUE(std::holds_alternative<Value>(first));
    const Value map = std::get<Value>(first);
    ASSERT_TRUE(map.is_object());
    // The token is given up even where it could be parsed. The item with version 9 keeps its id
    // "old" but loses its token "t".
    EXPECT_TRUE(map["token"].is_null());
    const QString deviceId = toolkit::toQString(map["deviceId"].get<std::string>());
    if (*c.deviceIdAfter != '\0') {
        EXPECT_EQ(deviceId, QString::fromLatin1(c.deviceIdAfter));
    } else {
        // A text that is no UUID has no known version, so this also fails for a malformed id.
        EXPECT_EQ(QUuid::fromString(deviceId).version(), QUuid::Random);
    }
    // The next launch reads the replacement, not a new one.
    IdentityStore next(std::make_shared<SecretServiceKeychain>(service));
    // A new id made at each read would differ here, since it is random.
    EXPECT_EQ(call(next, "read"), first);
}

// The id survives if the item is a JSON object with a usable id, whatever its version. Text that
// is not JSON and an empty id both lead to a new UUID.
INSTANTIATE_TEST_SUITE_P(
    Items, KeyringFaults,
    ::testing::Values(KeyringFaultCase{"notJson", QByteArray("not json"), ""},
                      KeyringFaultCase{"unknownVersion",
                                       QByteArray(R"({"version":9,"deviceId":"old","token":"t"})"),
                                       "old"},
                      KeyringFaultCase{"emptyDeviceId",
                                       QByteArray(R"({"version":1,"deviceId":"","token":"t"})"),
                                       ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeyringInside, FileRecordOfAnEarlierSessionKeepsItsDeviceId) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("identity.json"));
    {
        // A session without a secret store wrote the device id to the file.
        IdentityStore bare(std::make_shared<DeviceFileKeychain>(path));
        static_cast<void>(bare.initialize(QStringLiteral("file-dev"), std::nullopt));
    }
    const QString service = freshService();
    // The secret store comes first and the file second. Both use the places from above: an unused
    // service, and the file that already holds "file-dev".
    IdentityStore store(
        std::make_shared<ResilientKeychain>(std::make_unique<SecretServiceKeychain>(service),
                                            std::make_unique<DeviceFileKeychain>(path)));
    // The id on file wins over the one the caller offers, so "other" is discarded.
    EXPECT_EQ(call(store, "initialize", Value::object({{"deviceId", "other"}})),
              MethodResult(Value::object({{"deviceId", "file-dev"}, {"token", nullptr}})));
    EXPECT_EQ(call(store, "setToken", Value::object({{"token", "tok"}})), MethodResult(Value()));
    // The keyring now holds the same device id, with the token.
    IdentityStore keyringOnly(std::make_shared<SecretServiceKeychain>(service));
    // Read without the file, to prove that the record was copied into the keyring.
    EXPECT_EQ(call(keyringOnly, "read"),
              MethodResult(Value::object({{"deviceId", "file-dev"}, {"token", "tok"}})));
}

// The host's music-service token in the keyring: an older settings file's
// token moves in, the next run finds it, and the app's sign-out (a delete
// on the secret-storage channel) leaves none.
TEST_F(KeyringInside, MusicTokenMovesInStaysAcrossRunsAndGoesOnSignOut) {
    const QString application =
        QStringLiteral("org.lirva.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QTemporaryDir dir;
    const platform::MusicUserSettingsFile file(dir.filePath(QStringLiteral("music-service.json")));
    ASSERT_TRUE(file.write(
        platform::MusicUserSettings{QStringLiteral("keyring-token-8c1d"), QStringLiteral("gb")}));
    // Each call builds new objects over the same application name, so a second run shares nothing
    // with the first but the keyring.
    const auto runItems = [&application]() {
        return std::make_shared<secure_storage::RunMemorySecretItems>(
            std::make_shared<secure_storage::SecretServiceItems>(application),
            std::vector<QString>{QStringLiteral("musicUserToken")});
    };
    {
        platform::MusicTokenVault vault(file);
        // Attaching moves the token: it goes into the keyring and leaves the settings file.
        vault.attach(runItems(), {});
        EXPECT_EQ(vault.read(), QStringLiteral("keyring-token-8c1d"));
        EXPECT_TRUE(vault.remembers());
    }
    QFile written(file.path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Searches the raw bytes instead of the parsed settings, so a token left under another key
    // would be found too.
    EXPECT_FALSE(written.readAll().contains("keyring-token-8c1d"));
    // Taking the token out must not lose the other settings in the file.
    EXPECT_EQ(file.read().settings.storefront, QStringLiteral("gb"));
    secure_storage::SecretServiceItems raw(application);
    EXPECT_EQ(raw.read(QStringLiteral("musicUserToken")), QByteArray("keyring-token-8c1d"));

    platform::MusicTokenVault next(file);
    // Kept in a variable because the vault and the channel handler below have to work on the same
    // object, as the delete must reach the vault.
    const auto items = runItems();
    next.attach(items, {});
    EXPECT_EQ(next.read(), QStringLiteral("keyring-token-8c1d"));
    const MethodResult deleted = secure_storage::SecureStorageChannelHandler::handle(
        *items, MethodCall{QStringLiteral("delete"), Value::object({{"key", "musicUserToken"}})});
    EXPECT_EQ(deleted, MethodResult(Value()));
    // The vault forgets the token at once, without being attached again.
    EXPECT_EQ(next.read(), std::nullopt);
    EXPECT_EQ(raw.read(QStringLiteral("musicUserToken")), std::nullopt);
}

} // namespace
} // namespace lirva::host::identity
