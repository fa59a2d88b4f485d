/*
 * Exercises where AppPref gets the device id and the feed address, and how it carries older
 * storage forward. Each start() builds a new container and AppPref over the same preferences,
 * which imitates restarting the app. With a host, the id comes from an identity read over a method
 * channel and a legacy token cache may be cleaned up afterwards; without one, AppPref works from
 * local preferences. The fakes record what was asked of them, and the tests check those records
 * along with the results.
 */
#include "app/base/config/app_pref.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "cache/drift_manager.h"

#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

namespace lirva::app::base::config {
namespace {

using toolkit::Value;

class FakeLegacyCache final : public LegacyAccountCache {
public:
    // Kept outside the cache object because AppPref receives ownership of the cache and may
    // destroy it before the test looks at the outcome.
    struct Log {
        std::optional<QString> token;
        bool deleted = false;
        bool closed = false;
        bool failDelete = false;
    };
    explicit FakeLegacyCache(Log *log) : m_log(log) {}
    QCoro::Task<std::optional<QString>> readTokenAsync() override {
        // A copy: the task's promise moves from what it is given.
        std::optional<QString> token = m_log->token;
        co_return token;
    }
    QCoro::Task<void> deleteTokenAsync() override {
        // Thrown before anything changes, so a failed deletion leaves both the token and the
        // deleted flag as they were.
        if (m_log->failDelete) {
            throw std::runtime_error("disk full");
        }
        m_log->token.reset();
        m_log->deleted = true;
        co_return;
    }
    void close() override { m_log->closed = true; }

private:
    // Not owned; it points at the fixture's record, which must outlive the cache.
    Log *m_log;
};

// The host's end of "/identity" with an identity store in memory.
class FakeHost {
public:
    // Two messengers are joined inside the process: calls sent on app arrive at the handler on
    // host. The handler captures this, so a FakeHost must stay at one address while it is in use.
    FakeHost()
        : channel(host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity)) {
        toolkit::BinaryMessenger::connectPeers(host, app);
        channel.setMethodCallHandler([this](const toolkit::MethodCall &call,
                                            std::shared_ptr<toolkit::MethodResponder> responder) {
            calls.push_back(call.method);
            if (call.method == QStringLiteral("read")) {
                // The identity starts out null, which tells the caller that nothing is stored yet
                // and that "initialize" must follow.
                responder->success(identity);
            } else if (call.method == QStringLiteral("initialize")) {
                initializeArguments = call.arguments;
                // An offered device id is kept; a null or absent one is replaced by "host-made".
                // The token is stored just as it was sent.
                identity = Value{{"deviceId", call.arguments.value("deviceId", Value()).is_null()
                                                  ? Value("host-made")
                                                  : call.arguments["deviceId"]},
                                 {"token", call.arguments["token"]}};
                responder->success(identity);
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
    Value identity;
    Value initializeArguments;
    std::vector<QString> calls;
};

class AppPrefTest : public ::testing::Test {
protected:
    // Without a host, sharedIdentity stays unset and AppPref has no shared identity. With one, the
    // lambda keeps the bare pointer, so the host must outlive the AppPref.
    AppPrefDependencies dependencies(FakeHost *host = nullptr) {
        AppPrefDependencies deps;
        deps.openPreferences = [this]() { return preferences(); };
        if (host != nullptr) {
            deps.sharedIdentity = [host]() {
                return std::make_shared<IdentityChannelSharedIdentity>(host->app, host->scheduler);
            };
        }
        deps.openLegacyAccountCache = [this]() {
            return std::make_unique<FakeLegacyCache>(&legacy);
        };
        deps.defaultFeedUrl = QStringLiteral("https://site.example/appcast.xml");
        return deps;
    }
    std::shared_ptr<AppPref> start(di::Environment environment, FakeHost *host = nullptr) {
        // The container is gone when this returns; the returned shared pointer alone keeps the
        // AppPref alive for the caller.
        di::ServiceContainer container;
        AppPref::initDependencies(container, environment,
                                  utils::LoggerDi::logger(QStringLiteral("main")),
                                  dependencies(host));
        return AppPref::instance(container);
    }

    // One store per test, as one process has one.
    std::shared_ptr<BasePreferences> preferences() {
        if (!m_preferences) {
            // Opened on first use, so a test can put an old ini file in place beforehand.
            m_preferences = openBasePreferences(dir.path(), m_scheduler);
        }
        return m_preferences;
    }
    // A base_pref.ini as earlier versions wrote it.
    void writeLegacyIni(const QString &key, const QString &value) {
        QSettings ini(dir.filePath(QStringLiteral("base_pref.ini")), QSettings::IniFormat);
        ini.setValue(key, value);
        // Forces the value onto the disk now instead of at a time QSettings chooses.
        ini.sync();
    }
    // The store is closed while the temporary directory still exists, since that directory is
    // removed when the fixture is destroyed.
    void TearDown() override {
        if (m_preferences) {
            test::runTask(m_preferences->manager().close());
        }
    }

    QTemporaryDir dir;
    FakeLegacyCache::Log legacy;

private:
    // Declared before the store that uses it, so it is destroyed after it.
    utils::VirtualScheduler m_scheduler;
    std::shared_ptr<BasePreferences> m_preferences;
};

TEST_F(AppPrefTest, TestIntegrationStoresOneUuidAcrossStarts) {
    const QString first = test::runTask(start(di::Environment::testIntegration)->udidAsync());
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
    // A second start must return the same id, which shows that it was stored and not just
    // generated.
    EXPECT_EQ(test::runTask(start(di::Environment::testIntegration)->udidAsync()), first);
    EXPECT_FALSE(start(di::Environment::test)->hasSharedIdentity());
}

TEST_F(AppPrefTest, SharedIdentityHandsTheLegacyPairOverOnceAndDropsTheLegacyToken) {
    FakeHost host;
    writeLegacyIni(QStringLiteral("udid"), QStringLiteral("old-device"));
    legacy.token = QStringLiteral("old-token");

    EXPECT_EQ(test::runTask(start(di::Environment::release, &host)->udidAsync()),
              QStringLiteral("old-device"));
    // Both legacy values travel in one call: the id from the ini file and the token from the
    // cache.
    EXPECT_EQ(host.initializeArguments,
              (Value{{"deviceId", "old-device"}, {"token", "old-token"}}));
    EXPECT_TRUE(legacy.deleted);
    EXPECT_TRUE(legacy.closed);

    // Clears the record, token included, so the second start finds nothing left to hand over.
    legacy = {};
    EXPECT_EQ(test::runTask(start(di::Environment::release, &host)->udidAsync()),
              QStringLiteral("old-device"));
    // Three calls over two starts: the first reads null and initializes, the second reads the
    // stored identity and stops there.
    EXPECT_EQ(host.calls,
              (std::vector<QString>{QStringLiteral("read"), QStringLiteral("initialize"),
                                    QStringLiteral("read")}));
}

TEST_F(AppPrefTest, LegacyTokenStaysUntilTheHostHoldsIt) {
    struct HeldCase {
        const char *name;
        Value hostToken; // what the host's "initialize" answers as "token"
        bool deleted;
    };
    const HeldCase cases[] = {
        {"hostKeepsNoToken", Value(), false},
        {"hostHoldsAnotherToken", Value("other"), false},
        {"hostHoldsThisToken", Value("old-token"), true},
    };
    for (const HeldCase &c : cases) {
        // The three cases share one test, so the trace names the one that failed.
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.channel.setMethodCallHandler(
            [&c](const toolkit::MethodCall &call,
                 std::shared_ptr<toolkit::MethodResponder> responder) {
                if (call.method == QStringLiteral("read")) {
                    // Null from "read" forces "initialize", whose answer then decides the fate of
                    // the legacy token.
                    responder->success(Value());
                } else {
                    responder->success(Value{{"deviceId", "dev"}, {"token", c.hostToken}});
                }
            });
        // The cases share the fixture's record, so it is reset before each of them.
        legacy = {};
        legacy.token = QStringLiteral("old-token");
        EXPECT_EQ(test::runTask(start(di::Environment::release, &host)->udidAsync()),
                  QStringLiteral("dev"));
        // The legacy copy may go only when the host answers with the very same token. With null or
        // "other" it is kept, because deleting it would lose the only copy.
        EXPECT_EQ(legacy.deleted, c.deleted);
        EXPECT_EQ(legacy.token.has_value(), !c.deleted);
        // The cache is closed in every case, whether or not its token was deleted.
        EXPECT_TRUE(legacy.closed);
    }
}

TEST_F(AppPrefTest, CleanupFailureIsOnlyLogged) {
    FakeHost host;
    // The host already holds an identity, so "read" alone settles the id. A failing deletion must
    // not cost the start that id, nor keep the cache from being closed.
    host.identity = Value{{"deviceId", "kept"}, {"token", nullptr}};
    legacy.failDelete = true;
    EXPECT_EQ(test::runTask(start(di::Environment::stage, &host)->udidAsync()),
              QStringLiteral("kept"));
    EXPECT_TRUE(legacy.closed);
}

struct IdentityCase {
    const char *name;
    Value answer;
};

// AppPrefTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class UnusableIdentity
    : public AppPrefTest
    , public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(UnusableIdentity, FailsStartUpAndClosesTheCache) {
    FakeHost host;
    host.channel.setMethodCallHandler(
        [answer = GetParam().answer](const toolkit::MethodCall &,
                                     std::shared_ptr<toolkit::MethodResponder> responder) {
            // The same answer goes to every method, so an unusable value meets both "read" and
            // "initialize".
            responder->success(answer);
        });
    EXPECT_THROW(test::runTask(start(di::Environment::release, &host)->udidAsync()),
                 SharedIdentityFormatError);
    // The cache must be closed on the error path too, and its token must not be deleted without a
    // usable identity.
    EXPECT_TRUE(legacy.closed);
    EXPECT_FALSE(legacy.deleted);
}

// Null is acceptable from "read" but not from "initialize", so that row fails at the second call.
// An id of spaces counts as no id, and a number is not converted to text.
INSTANTIATE_TEST_SUITE_P(Answers, UnusableIdentity,
                         ::testing::Values(IdentityCase{"blank", Value{{"deviceId", "   "}}},
                                           IdentityCase{"number", Value{{"deviceId", 7}}},
                                           IdentityCase{"not_a_map", Value("device")},
                                           IdentityCase{"nothing_after_initialize", Value()}),
                         [](const ::testing::TestParamInfo<IdentityCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(AppPrefTest, HostWithoutIdentityStoreFailsStartUp) {
    FakeHost host;
    host.channel.clearMethodCallHandler();
    // With no handler on the channel the error reaches the caller; the start does not fall back to
    // a locally made id.
    EXPECT_THROW(test::runTask(start(di::Environment::release, &host)->udidAsync()),
                 toolkit::MissingPluginException);
}

TEST_F(AppPrefTest, FeedUrlFallsBackToTheDefault) {
    const auto pref = start(di::Environment::test);
    EXPECT_EQ(test::runTask(pref->getFeedURLAsync()),
              QStringLiteral("https://site.example/appcast.xml"));
    // Asked again, the default is still there.
    EXPECT_EQ(test::runTask(pref->getFeedURLAsync()),
              QStringLiteral("https://site.example/appcast.xml"));
    // Written to the store that pref already uses, so the new address must show without another
    // start.
    test::runTask(preferences()->putTextAsync(QStringLiteral("feedURL"),
                                              QStringLiteral("https://feed.example/a.xml")));
    EXPECT_EQ(test::runTask(pref->getFeedURLAsync()), QStringLiteral("https://feed.example/a.xml"));
}

TEST_F(AppPrefTest, UnwritablePreferencesStillGiveADeviceId) {
    AppPrefDependencies deps = dependencies();
    utils::VirtualScheduler scheduler;
    // Linux does not let a directory be created under /proc, so nothing can be stored there.
    // Opening such a store must still return an object to work with.
    const std::shared_ptr<BasePreferences> forbidden =
        openBasePreferences(QStringLiteral("/proc/forbidden"), scheduler);
    deps.openPreferences = [forbidden]() { return forbidden; };
    di::ServiceContainer container;
    AppPref::initDependencies(container, di::Environment::test,
                              utils::LoggerDi::logger(QStringLiteral("main")), deps);
    const QString udid = test::runTask(AppPref::instance(container)->udidAsync());
    // An unreadable text parses to a null UUID, so this shows that a well-formed id was given.
    EXPECT_FALSE(QUuid::fromString(udid).isNull());
    // This store replaced the fixture's own, so TearDown() does not know of it and the test closes
    // it itself.
    test::runTask(forbidden->manager().close());
}

TEST_F(AppPrefTest, ValuesOfTheOldIniFileMoveInOnceAndKeepTheirText) {
    writeLegacyIni(QStringLiteral("udid"), QStringLiteral("device-7"));
    writeLegacyIni(QStringLiteral("feedURL"), QStringLiteral("https://feed.example/old.xml"));
    const auto pref = start(di::Environment::testIntegration);
    // The old id is kept as it stands although "device-7" is not a UUID; a new one is not made in
    // its place.
    EXPECT_EQ(test::runTask(pref->udidAsync()), QStringLiteral("device-7"));
    EXPECT_EQ(test::runTask(pref->getFeedURLAsync()),
              QStringLiteral("https://feed.example/old.xml"));
    // The old file is renamed once its values have moved, so a later start does not find it under
    // the old name and import it again.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("base_pref.ini"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("base_pref.ini.migrated"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("basePref.sqlite"))));
}

} // namespace
} // namespace lirva::app::base::config
