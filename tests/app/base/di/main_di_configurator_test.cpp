/*
 * Tests the start-up registration with fake delegates in a real ServiceContainer, then the
 * registry that lists delegates in a fixed order. FakeSource hands the configurator FakeDelegates
 * whose singletons are ready at once, ready late, failing or dependent on another, and their steps
 * go into the Journal with the virtual time. A test starts a task through track, moves the
 * journal's scheduler on by hand and compares the entries, so order and timing are both exact. The
 * registry tests need neither configurator nor container.
 */
#include "app/base/di/feature_delegate_registry.h"
#include "app/base/di/main_di_configurator.h"

#include "tests/app/base/di/task_tracker.h"
#include "tests/support/recording_logger.h"
#include "utils/base_exception.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::base::di {
namespace {

using testing::track;

// What the fake delegates did, with the virtual time of each step.
struct Journal {
    // Time moves only when a test calls advance, so a delay of 1000 ms costs no real waiting and
    // ends at an exact moment.
    utils::VirtualScheduler scheduler;
    std::vector<QString> entries;
    // Appends the text with the current virtual time, as in "Slow serviceBase@0". The expected
    // lists compare these strings whole, so a changed format breaks them all.
    void note(const QString &what) {
        entries.push_back(what + QLatin1Char('@') + QString::number(scheduler.monotonicMs()));
    }
};

// An empty type for each number, so that each mode registers a different service type and
// Dependent can name the type made by Slow as its dependency.
template <int N>
struct Marker {};

// A service-base delegate whose asynchronous singleton takes `delayMs`, or
// fails, or depends on the singleton of another delegate.
class FakeDelegate
    : public CriticalDIDelegate
    , public ServiceBaseDIDelegate
    , public ScreenBaseDIDelegate
    , public ScreenUserDIDelegate
    , public ContextDIDelegate {
public:
    enum class Mode {
        quick,
        slow,
        failing,
        dependent
    };

    // The journal is borrowed and must outlive the delegate as well as the singletons it
    // registers.
    FakeDelegate(Journal *journal, QString name, Mode mode)
        : m_journal(journal), m_name(std::move(name)), m_mode(mode) {}

    [[nodiscard]] QString delegateName() const override { return m_name; }
    void registerCritical(ServiceContainer &container) override {
        registerIn(container, QStringLiteral("critical"));
    }
    void registerServiceBaseScope(ServiceContainer &container, Environment) override {
        registerIn(container, QStringLiteral("serviceBase"));
    }
    void registerScreenBaseScope(ServiceContainer &container) override {
        registerIn(container, QStringLiteral("screenBase"));
    }
    // Registers nothing and notes the container's current scope instead, which shows that the user
    // scope was already pushed when the delegate was called.
    void registerScreenUserScope(ServiceContainer &container, Environment) override {
        m_journal->note(m_name + QStringLiteral(" screenUser scope=") +
                        container.currentScopeName());
    }
    void build(const ScreenInfo &) override {
        m_journal->note(m_name + QStringLiteral(" context"));
    }

private:
    // Notes the call before registering, so the entry's time is that of the registration and not
    // of the singleton becoming ready. The instance name joins delegate and scope, as in
    // "Slow.serviceBase", which keeps the same marker type apart when it is registered for several
    // scopes in one container.
    void registerIn(ServiceContainer &container, const QString &scope) {
        m_journal->note(m_name + QLatin1Char(' ') + scope);
        // Copied into locals so that the factories below capture no pointer to the delegate, which
        // may then be gone by the time they run.
        Journal *journal = m_journal;
        const QString name = m_name + QLatin1Char('.') + scope;
        switch (m_mode) {
        case Mode::quick:
            container.registerSingleton(std::make_shared<Marker<0>>(), name);
            break;
        case Mode::slow:
            // The lambda only calls a static coroutine and passes its captures by value. The
            // coroutine keeps its own copies of the parameters across a wait, whereas captures of
            // a coroutine lambda would end with the lambda.
            container.registerSingletonAsync<Marker<1>>(
                [journal, name]() { return slow(journal, name); }, {}, name);
            break;
        case Mode::failing:
            container.registerSingletonAsync<Marker<2>>([journal]() { return failing(journal); },
                                                        {}, name);
            break;
        case Mode::dependent:
            // The dependency is looked up by type and name, so this mode needs a delegate called
            // exactly "Slow" in slow mode, registered for the same scope.
            container.registerSingletonAsync<Marker<3>>(
                [journal, name]() { return dependent(journal, name); },
                {ServiceKey::of<Marker<1>>(QStringLiteral("Slow.") + scope)}, name);
            break;
        }
    }
    static QCoro::Task<std::shared_ptr<Marker<1>>> slow(Journal *journal, QString name) {
        co_await journal->scheduler.sleepAsync(1000);
        journal->note(name + QStringLiteral(" ready"));
        co_return std::make_shared<Marker<1>>();
    }
    // Throws after a wait, so the error arrives through the singleton's task at 10 ms and not out
    // of the registration call.
    static QCoro::Task<std::shared_ptr<Marker<2>>> failing(Journal *journal) {
        co_await journal->scheduler.sleepAsync(10);
        throw std::runtime_error("delegate failed");
    }
    // Has no wait of its own: the time of its "starts" entry is the moment the container ran the
    // factory, which must not come before Slow is ready.
    static QCoro::Task<std::shared_ptr<Marker<3>>> dependent(Journal *journal, QString name) {
        journal->note(name + QStringLiteral(" starts"));
        co_return std::make_shared<Marker<3>>();
    }

    Journal *m_journal;
    QString m_name;
    Mode m_mode;
};

class FakeSource final : public DelegateSource {
public:
    FakeSource(Journal *journal, std::vector<std::pair<QString, FakeDelegate::Mode>> delegates)
        : m_journal(journal), m_delegates(std::move(delegates)) {}

    // Builds new delegates at each call, in the order of the table. Whatever has to last between
    // calls is therefore kept in the shared journal and not in the delegates.
    template <typename Hook>
    std::vector<std::shared_ptr<Hook>> make() const {
        std::vector<std::shared_ptr<Hook>> list;
        for (const auto &[name, mode] : m_delegates) {
            list.push_back(std::make_shared<FakeDelegate>(m_journal, name, mode));
        }
        return list;
    }
    std::vector<std::shared_ptr<CriticalDIDelegate>> criticalDelegates() const override {
        return make<CriticalDIDelegate>();
    }
    std::vector<std::shared_ptr<ServiceBaseDIDelegate>> serviceBaseDelegates() const override {
        return make<ServiceBaseDIDelegate>();
    }
    std::vector<std::shared_ptr<ScreenBaseDIDelegate>> screenBaseDelegates() const override {
        return make<ScreenBaseDIDelegate>();
    }
    // FakeDelegate does not implement this hook. The empty list also serves as a case: the user
    // scope must still count its services as configured.
    std::vector<std::shared_ptr<ServiceUserDIDelegate>> serviceUserDelegates() const override {
        return {};
    }
    std::vector<std::shared_ptr<ScreenUserDIDelegate>> screenUserDelegates() const override {
        return make<ScreenUserDIDelegate>();
    }
    std::vector<std::shared_ptr<ContextDIDelegate>> contextDelegates() const override {
        return make<ContextDIDelegate>();
    }

private:
    Journal *m_journal;
    std::vector<std::pair<QString, FakeDelegate::Mode>> m_delegates;
};

using Mode = FakeDelegate::Mode;

class ConfiguratorTest : public ::testing::Test {
protected:
    // Each call gives another configurator on the same container and journal, which lets a test
    // start a second one against what the first has registered.
    std::shared_ptr<MainDIConfiguratorX> make(std::vector<std::pair<QString, Mode>> delegates) {
        return std::make_shared<MainDIConfiguratorX>(
            container, Environment::release, utils::LoggerDi::logger("main"),
            std::make_shared<FakeSource>(&journal, std::move(delegates)));
    }

    // Declared before the container and so destroyed after it, because the factories registered
    // there hold a pointer to the journal.
    Journal journal;
    ServiceContainer container;
};

TEST_F(ConfiguratorTest, ServiceBaseDelegatesRunInOrderEachAfterThePreviousIsReady) {
    const auto configurator = make({{QStringLiteral("Slow"), Mode::slow},
                                    {QStringLiteral("Dependent"), Mode::dependent},
                                    {QStringLiteral("Quick"), Mode::quick}});
    // The task runs inside this call up to its first wait, so the first delegate has registered by
    // the time track returns.
    const auto done = track(configurator->configureServiceBaseDependencies());
    // One millisecond short of Slow's 1000, so the scope must still be waiting; the next single
    // step completes it.
    journal.scheduler.advance(999);
    EXPECT_FALSE(done->done);
    journal.scheduler.advance(1);
    ASSERT_TRUE(done->done);
    EXPECT_FALSE(done->error);
    // Quick depends on nothing and is still registered only at 1000, because this scope waits for
    // each delegate's singletons before it calls the next delegate.
    EXPECT_EQ(journal.entries, (std::vector<QString>{
                                   QStringLiteral("Slow serviceBase@0"),
                                   QStringLiteral("Slow.serviceBase ready@1000"),
                                   QStringLiteral("Dependent serviceBase@1000"),
                                   QStringLiteral("Dependent.serviceBase starts@1000"),
                                   QStringLiteral("Quick serviceBase@1000"),
                               }));
    EXPECT_TRUE(configurator->isServiceBaseConfigured());
}

TEST_F(ConfiguratorTest, ScreenBaseDelegatesRegisterTogetherThenWaitOnce) {
    const auto configurator =
        make({{QStringLiteral("Slow"), Mode::slow}, {QStringLiteral("Quick"), Mode::quick}});
    const auto done = track(configurator->configureScreenBaseDependencies());
    // Both entries are at 0 although Slow needs 1000 ms: here the wait comes once, after all the
    // registrations, unlike in the service-base scope.
    EXPECT_EQ(journal.entries, (std::vector<QString>{QStringLiteral("Slow screenBase@0"),
                                                     QStringLiteral("Quick screenBase@0")}));
    EXPECT_FALSE(done->done);
    journal.scheduler.advance(1000);
    EXPECT_TRUE(done->done);
    EXPECT_TRUE(configurator->isScreenBaseConfigured());
}

TEST_F(ConfiguratorTest, FailingDelegateFailsTheScopeAndStopsTheLaterOnes) {
    const auto configurator =
        make({{QStringLiteral("Failing"), Mode::failing}, {QStringLiteral("Quick"), Mode::quick}});
    const auto done = track(configurator->configureBaseScopeDependencies());
    journal.scheduler.advance(10);
    ASSERT_TRUE(done->done);
    ASSERT_TRUE(done->error);
    EXPECT_THROW(std::rethrow_exception(done->error), std::runtime_error);
    // Neither Quick nor any screenBase entry appears: the failure ends the service-base scope at
    // its first delegate, and the screen-base scope that would follow is not started.
    EXPECT_EQ(journal.entries, (std::vector<QString>{QStringLiteral("Failing serviceBase@0")}));
    EXPECT_FALSE(configurator->isServiceBaseConfigured());
    EXPECT_FALSE(configurator->isScreenBaseConfigured());
}

TEST_F(ConfiguratorTest, CriticalScopeStartsEverythingTogetherAndRegistersTheConfiguratorOnce) {
    const auto configurator = make(
        {{QStringLiteral("Slow"), Mode::slow}, {QStringLiteral("Dependent"), Mode::dependent}});
    // Before initCritical the container holds no configurator, and the lookup throws instead of
    // returning null.
    EXPECT_THROW((void)MainDIConfigurator::instance(container),
                 utils::MainDIConfiguratorNotRegisteredException);
    std::shared_ptr<MainDIConfigurator> registered;
    // The temporary lambda is gone after this statement while its coroutine still waits, so it
    // takes the configurator and the output pointer as parameters, which the coroutine copies, and
    // captures nothing. The variable behind the pointer has to outlive the task.
    const auto done = track([](std::shared_ptr<MainDIConfigurator> c,
                               std::shared_ptr<MainDIConfigurator> *out) -> QCoro::Task<void> {
        *out = co_await MainDIConfigurator::initCritical(c);
    }(configurator, &registered));
    // Dependent is registered at 0, before Slow is ready; only its factory has to wait.
    EXPECT_EQ(journal.entries, (std::vector<QString>{QStringLiteral("Slow critical@0"),
                                                     QStringLiteral("Dependent critical@0")}));
    journal.scheduler.advance(1000);
    ASSERT_TRUE(done->done);
    EXPECT_EQ(registered, configurator);
    EXPECT_EQ(MainDIConfigurator::instance(container), configurator);

    // A second configurator on the same container must finish at once without running its
    // delegates. The then() drops the result, as this test has no use for it.
    const auto again =
        track(MainDIConfigurator::initCritical(make({{QStringLiteral("Quick"), Mode::quick}}))
                  .then([](std::shared_ptr<MainDIConfigurator>) {}));
    EXPECT_TRUE(again->done);
    // Two registrations, "Slow.critical ready" and "Dependent.critical starts" make four; an entry
    // from Quick would be a fifth.
    EXPECT_EQ(journal.entries.size(), 4U);
}

// Every start writes these lines: they name what is registered, at info
// level, and no word of them reads like a failure.
TEST_F(ConfiguratorTest, TheStartUpLinesNameEachRegistrationWithoutSoundingLikeAFailure) {
    lirva::test::RecordingLogger logger(QStringLiteral("main"));
    const auto configurator = std::make_shared<MainDIConfiguratorX>(
        container, Environment::release, logger,
        std::make_shared<FakeSource>(&journal, std::vector<std::pair<QString, Mode>>{
                                                   {QStringLiteral("Quick"), Mode::quick}}));
    const auto done = track(MainDIConfigurator::initCritical(configurator)
                                .then([](std::shared_ptr<MainDIConfigurator>) {}));
    journal.scheduler.advance(1000);
    ASSERT_TRUE(done->done);
    EXPECT_EQ(logger.count(QStringLiteral("Register start-up services: Quick")), 1);
    for (const auto &record : logger.records) {
        EXPECT_EQ(record.call, utils::LogCall::info) << record.message.toStdString();
        // The scope is called critical in the code, but that word in a start-up line would read
        // like an error, so the lines have to use another one.
        EXPECT_FALSE(record.message.contains(QStringLiteral("critical"), Qt::CaseInsensitive))
            << record.message.toStdString();
    }
}

TEST_F(ConfiguratorTest, UserScopeWaitsForBothBaseScopesAndIsPushedOnce) {
    const auto configurator = make({{QStringLiteral("Quick"), Mode::quick}});
    // Called too early, before either base scope is configured: it must do nothing, and the
    // container keeps its single initial scope.
    track(configurator->configureUserScopeDependencies());
    EXPECT_FALSE(configurator->isUserScopePushed());
    EXPECT_EQ(container.scopeCount(), 1U);

    // Quick's singletons are ready at once, so these tasks finish without moving the clock. The
    // second user-scope call must not push again, which is why the count below is 2 and not 3.
    track(configurator->configureBaseScopeDependencies());
    track(configurator->configureUserScopeDependencies());
    track(configurator->configureUserScopeDependencies());
    EXPECT_TRUE(configurator->isUserScopePushed());
    EXPECT_TRUE(configurator->isServiceUserConfigured());
    EXPECT_TRUE(configurator->isScreenUserConfigured());
    EXPECT_EQ(container.scopeCount(), 2U);
    EXPECT_EQ(journal.entries.back(), QStringLiteral("Quick screenUser scope=userScope@0"));

    // Base scopes never run again once the user scope is there.
    const std::size_t before = journal.entries.size();
    track(configurator->configureBaseScopeDependencies());
    EXPECT_EQ(journal.entries.size(), before);
}

TEST_F(ConfiguratorTest, ContextDelegatesRunOnlyWhenTheScreenChanges) {
    const auto configurator = make({{QStringLiteral("RelativeSizeDi"), Mode::quick},
                                    {QStringLiteral("ThemeDi"), Mode::quick}});
    configurator->buildContextDependencies(ScreenInfo{375, 812, 2.0});
    // The same screen again adds nothing, while the next call changes the width from 375 to 400
    // and runs both delegates again. Three calls thus give four entries, two for each different
    // screen.
    configurator->buildContextDependencies(ScreenInfo{375, 812, 2.0});
    configurator->buildContextDependencies(ScreenInfo{400, 812, 2.0});
    EXPECT_EQ(journal.entries, (std::vector<QString>{QStringLiteral("RelativeSizeDi context@0"),
                                                     QStringLiteral("ThemeDi context@0"),
                                                     QStringLiteral("RelativeSizeDi context@0"),
                                                     QStringLiteral("ThemeDi context@0")}));
}

TEST(MainDIConfiguratorX, InstanceBeforeRegistrationNamesTheMissingStep) {
    ServiceContainer container;
    try {
        (void)MainDIConfiguratorX::instance(container);
        // Without this line the test would pass when nothing is thrown, since the check of the
        // text stands in the handler.
        FAIL() << "no exception";
    } catch (const utils::MainDIConfiguratorNotRegisteredException &error) {
        EXPECT_EQ(error.underlinedErrorText(),
                  QStringLiteral(
                      "DIConfigurator is not registered. Use MainDIConfigurator.initCritical"));
    }
}

// Registry: the fixed orders decide, not the order features are added in.
class RegistryDelegate
    : public ServiceBaseDIDelegate
    , public ScreenBaseDIDelegate
    , public ScreenUserDIDelegate {
public:
    // The hooks of this class stay empty because the registry tests look only at names, order and
    // identity.
    explicit RegistryDelegate(QString name) : m_name(std::move(name)) {}
    [[nodiscard]] QString delegateName() const override { return m_name; }
    void registerServiceBaseScope(ServiceContainer &, Environment) override {}
    void registerScreenBaseScope(ServiceContainer &) override {}
    void registerScreenUserScope(ServiceContainer &, Environment) override {}

private:
    QString m_name;
};

// Claims the name AlbumDi but implements the service-base hook alone, while kOrder also puts that
// name in the screen-base and screen-user lists.
class ServiceOnly : public ServiceBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AlbumDi"); }
    void registerServiceBaseScope(ServiceContainer &, Environment) override {}
};

// An order as the composition root gives it: AuthDi first, SearchDi last,
// and AlbumDi in both base scopes and the user's.
constexpr DelegateOrderEntry kOrder[] = {
    {"AuthDi", DelegateHook::serviceBase | DelegateHook::screenBase},
    {"AlbumDi", DelegateHook::serviceBase | DelegateHook::screenBase | DelegateHook::screenUser},
    {"SearchDi", DelegateHook::serviceBase | DelegateHook::screenBase},
};

TEST(FeatureDelegateRegistry, ListsFollowTheGivenOrderWithFreshObjects) {
    FeatureDelegateRegistry registry(kOrder);
    // Added in an order that differs from kOrder, so the checks below can't pass by following the
    // order of the calls.
    for (const char *name : {"SearchDi", "AuthDi", "AlbumDi"}) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because the registry calls the factory later, when the
        // loop's variable no longer exists.
        registry.add(n, [n]() { return std::make_shared<RegistryDelegate>(n); });
    }
    const auto first = registry.serviceBaseDelegates();
    ASSERT_EQ(first.size(), 3U);
    EXPECT_EQ(first[0]->delegateName(), QStringLiteral("AuthDi"));
    EXPECT_EQ(first[1]->delegateName(), QStringLiteral("AlbumDi"));
    EXPECT_EQ(first[2]->delegateName(), QStringLiteral("SearchDi"));
    // The first object is still held, so a different address proves that a second call built a new
    // delegate.
    EXPECT_NE(registry.serviceBaseDelegates()[0], first[0]);
    EXPECT_EQ(registry.screenBaseDelegates().size(), 3U);
    // Only AlbumDi takes part in the user's screens.
    ASSERT_EQ(registry.screenUserDelegates().size(), 1U);
    EXPECT_EQ(registry.screenUserDelegates()[0]->delegateName(), QStringLiteral("AlbumDi"));
    // No entry of kOrder carries the critical hook, so the list is empty and the call is not an
    // error.
    EXPECT_TRUE(registry.criticalDelegates().empty());
    EXPECT_EQ(registry.order(DelegateHook::screenUser), QStringList{QStringLiteral("AlbumDi")});
}

TEST(FeatureDelegateRegistry, RefusesUnknownNamesAndMissingHooks) {
    FeatureDelegateRegistry registry(kOrder);
    EXPECT_THROW(
        registry.add(QStringLiteral("NopeDi"),
                     []() { return std::make_shared<RegistryDelegate>(QStringLiteral("NopeDi")); }),
        DelegateRegistrationError);
    // AlbumDi is also in the screen-base and screen-user lists.
    EXPECT_THROW(registry.add<ServiceOnly>(), DelegateRegistrationError);
    // A refused delegate must leave no trace, otherwise its name would count as registered without
    // the hooks that the order promises.
    EXPECT_FALSE(registry.contains(QStringLiteral("AlbumDi")));
    // A registry without an order takes nothing.
    FeatureDelegateRegistry empty;
    // AuthDi is a valid name under kOrder, so the refusal here comes from the missing order and
    // not from the name.
    EXPECT_THROW(
        empty.add(QStringLiteral("AuthDi"),
                  []() { return std::make_shared<RegistryDelegate>(QStringLiteral("AuthDi")); }),
        DelegateRegistrationError);
}

} // namespace
} // namespace lirva::app::base::di
