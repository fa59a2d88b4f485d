/*
 * Exercises the service container on a virtual clock: lookup by type and instance name, scopes,
 * lazy and factory services, asynchronous creation with dependencies, and teardown. The coroutine
 * helpers sleep on a VirtualScheduler, so a creation ends when the test advances the clock and no
 * real time passes. Results are read back from a log of names, from build counters, or from the
 * TaskOutcome that track() fills in. In the asynchronous tests the order matters: register first,
 * then start the wait, then advance the clock.
 */
#include "app/base/di/service_container.h"

#include "tests/app/base/di/task_tracker.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace lirva::app::base::di {
namespace {

using testing::track;

// The value tells one instance from another, so a test can see which registration or which build
// answered a request.
struct Service {
    explicit Service(int v = 0) : value(v) {}
    int value;
};
struct Other {
    int value = 0;
};

// The scheduler and the log are plain pointers kept across the sleep, so both must outlive the
// task. The name is taken by value, which gives the coroutine frame its own copy.
QCoro::Task<std::shared_ptr<Service>> makeAfter(utils::VirtualScheduler *scheduler, qint64 delayMs,
                                                int value, std::vector<QString> *log,
                                                QString name) {
    // Written before the first suspension. A QCoro task starts running when it is called, so this
    // entry marks the moment the container ran the factory.
    log->push_back(name + QStringLiteral(" start"));
    co_await scheduler->sleepAsync(delayMs);
    log->push_back(name + QStringLiteral(" end"));
    co_return std::make_shared<Service>(value);
}

// Sleeps first, so that the error arrives on a later clock step, when the test has finished
// registering and is already waiting. The task keeps the exception and rethrows it to whoever
// awaits it.
QCoro::Task<std::shared_ptr<Other>> failAfter(utils::VirtualScheduler *scheduler, qint64 delayMs) {
    co_await scheduler->sleepAsync(delayMs);
    throw std::runtime_error("creation failed");
}

// Writes its name to the log when it is destroyed.
struct Departing {
    Departing(QString n, std::shared_ptr<std::vector<QString>> l)
        : name(std::move(n)), log(std::move(l)) {}
    ~Departing() { log->push_back(name); }
    // A copy would write the same name again on its own destruction and spoil the order checks.
    Departing(const Departing &) = delete;
    Departing &operator=(const Departing &) = delete;
    QString name;
    // Shared, so the vector stays alive as long as a service that still has to write to it.
    std::shared_ptr<std::vector<QString>> log;
};

// The name and the log are parameters by value, so they live in the frame during the sleep and can
// be moved into the service afterwards.
QCoro::Task<std::shared_ptr<Departing>> departingAfter(utils::VirtualScheduler *scheduler,
                                                       qint64 delayMs, QString name,
                                                       std::shared_ptr<std::vector<QString>> log) {
    co_await scheduler->sleepAsync(delayMs);
    co_return std::make_shared<Departing>(std::move(name), std::move(log));
}

// Teardown goes by when each service came into being, not by when it was
// registered: a lazy singleton asked for late and an asynchronous one that
// finished last go first.
TEST(ServiceContainer, TearDownDestroysTheNewestServiceFirst) {
    // Declared before the container and therefore destroyed after it; the asynchronous factory
    // refers to it.
    utils::VirtualScheduler scheduler;
    auto log = std::make_shared<std::vector<QString>>();
    ServiceContainer container;
    container.registerSingleton(std::make_shared<Departing>(QStringLiteral("ready"), log));
    container.registerLazySingleton<Departing>(
        [log]() { return std::make_shared<Departing>(QStringLiteral("lazy"), log); },
        QStringLiteral("lazy"));
    container.registerSingletonAsync<Departing>(
        [&scheduler, log]() {
            return departingAfter(&scheduler, 100, QStringLiteral("async"), log);
        },
        {}, QStringLiteral("async"));
    container.pushNewScope(QStringLiteral("user"));
    container.registerSingleton(std::make_shared<Departing>(QStringLiteral("user scope"), log),
                                QStringLiteral("user"));
    (void)container.get<Departing>(QStringLiteral("lazy"));
    // Completes the creation that sleeps 100 ms. The services have now come into being as ready,
    // user scope, lazy, async, while they were registered as ready, lazy, async, user scope.
    scheduler.advance(100);
    ASSERT_TRUE(container.isReady(ServiceKey::of<Departing>(QStringLiteral("async"))));
    // Nothing may be destroyed before the teardown, or the list below would not show the teardown
    // order alone.
    ASSERT_TRUE(log->empty());

    container.tearDown();

    // The order of creation reversed. "lazy" belongs to the base scope and still goes before "user
    // scope", so the age of a service decides and not the scope it is in.
    EXPECT_EQ(*log, (std::vector<QString>{QStringLiteral("async"), QStringLiteral("lazy"),
                                          QStringLiteral("user scope"), QStringLiteral("ready")}));
    // After a teardown the container is empty but usable: the registrations are gone, one scope is
    // left, and a new service can be registered and fetched.
    EXPECT_FALSE(container.isRegistered<Departing>());
    EXPECT_EQ(container.scopeCount(), 1u);
    container.registerSingleton(std::make_shared<Service>(4));
    EXPECT_EQ(container.get<Service>()->value, 4);
}

TEST(ServiceContainer, AServiceHeldOutsideOutlivesTheTeardown) {
    auto log = std::make_shared<std::vector<QString>>();
    ServiceContainer container;
    container.registerSingleton(std::make_shared<Departing>(QStringLiteral("first"), log));
    container.registerSingleton(std::make_shared<Departing>(QStringLiteral("held"), log),
                                QStringLiteral("held"));
    // A second owner beside the container. The teardown gives up the container's reference, but
    // the object lives until this one goes too.
    std::shared_ptr<Departing> held = container.get<Departing>(QStringLiteral("held"));
    container.tearDown();
    // "held" is the newer service, yet it is missing here because its destructor has not run.
    EXPECT_EQ(*log, std::vector<QString>{QStringLiteral("first")});
    held.reset();
    EXPECT_EQ(*log, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("held")}));
}

// Ends the process with status 3 if it is ever destroyed.
struct ExitWitness {
    // Has to be spelled out: declaring the copy constructor, even as deleted, removes the implicit
    // default constructor that make_shared needs.
    ExitWitness() = default;
    ExitWitness(const ExitWitness &) = delete;
    ExitWitness &operator=(const ExitWitness &) = delete;
    // _Exit ends the process on the spot without running further exit handlers, so status 3
    // replaces the 0 that was passed to std::exit.
    ~ExitWitness() { std::_Exit(3); }
};

// The process-wide container is never destroyed by the exit handlers, which
// run after the application object and the scheduler are gone.
TEST(ServiceContainerDeathTest, TheProcessWideContainerIsNotDestroyedAtExit) {
    // The block runs in a child process, so neither the exit nor the service left in the
    // process-wide container reaches the other tests.
    EXPECT_EXIT(
        {
            ServiceContainer::instance().registerSingleton(std::make_shared<ExitWitness>());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ServiceContainer, KeepsSingletonsByTypeAndInstanceName) {
    ServiceContainer container;
    container.registerSingleton(std::make_shared<Service>(1));
    container.registerSingleton(std::make_shared<Service>(2), QStringLiteral("home_name"));
    EXPECT_EQ(container.get<Service>()->value, 1);
    EXPECT_EQ(container.get<Service>(QStringLiteral("home_name"))->value, 2);
    EXPECT_TRUE(container.isRegistered<Service>(QStringLiteral("home_name")));
    EXPECT_FALSE(container.isRegistered<Other>());
    EXPECT_THROW((void)container.get<Other>(), ServiceNotRegistered);
    // The key is the type together with the name. The unnamed Service is already taken, so a
    // second one is refused even though it is a different object.
    EXPECT_THROW(container.registerSingleton(std::make_shared<Service>(3)),
                 ServiceAlreadyRegistered);
}

TEST(ServiceContainer, LazySingletonIsBuiltOnceOnFirstRequestAndFactoryEveryTime) {
    ServiceContainer container;
    int lazyBuilds = 0;
    int factoryBuilds = 0;
    // The counter becomes the value of the service, so a second build would give an object with
    // value 2.
    container.registerLazySingleton<Service>(
        [&lazyBuilds]() { return std::make_shared<Service>(++lazyBuilds); });
    container.registerFactory<Other>([&factoryBuilds]() {
        ++factoryBuilds;
        return std::make_shared<Other>();
    });
    EXPECT_EQ(lazyBuilds, 0);
    EXPECT_FALSE(container.isBuilt<Service>());
    const auto first = container.get<Service>();
    EXPECT_TRUE(container.isBuilt<Service>());
    // Compares the pointers, so this means the same object and not merely an equal one.
    EXPECT_EQ(container.get<Service>(), first);
    EXPECT_EQ(lazyBuilds, 1);
    // Both results are alive during the comparison, so two separate objects cannot happen to share
    // an address.
    EXPECT_NE(container.get<Other>(), container.get<Other>());
    EXPECT_EQ(factoryBuilds, 2);
    // A factory keeps nothing, and an unknown service was never made.
    EXPECT_FALSE(container.isBuilt<Other>());
    // Asking about a type that was never registered answers false; get() throws in that case.
    EXPECT_FALSE(container.isBuilt<int>());
}

TEST(ServiceContainer, PushedScopeTakesPrecedenceAndKeepsTheBaseOnes) {
    ServiceContainer container;
    container.registerSingleton(std::make_shared<Service>(1));
    container.registerSingleton(std::make_shared<Other>());
    container.pushNewScope(QStringLiteral("user"));
    // The same key as in the base scope. Within one scope this would throw
    // ServiceAlreadyRegistered; in a pushed scope it hides the older entry.
    container.registerSingleton(std::make_shared<Service>(2));
    EXPECT_EQ(container.scopeCount(), 2U);
    EXPECT_EQ(container.get<Service>()->value, 2);
    EXPECT_TRUE(container.isRegistered<Other>());
}

TEST(ServiceContainer, AsyncSingletonStartsOnlyOnceItsDependenciesAreReady) {
    utils::VirtualScheduler scheduler;
    ServiceContainer container;
    std::vector<QString> log;
    // Has no dependencies, so its creation starts during the registration itself, which the first
    // log check confirms.
    container.registerSingletonAsync<Service>(
        [&]() { return makeAfter(&scheduler, 300, 1, &log, QStringLiteral("pool")); });
    container.registerSingletonAsync<Other>(
        [&]() -> QCoro::Task<std::shared_ptr<Other>> {
            // The log is passed as a parameter, because a parameter is copied into the coroutine
            // frame while a capture would stay in this temporary closure.
            return [](std::vector<QString> *l) -> QCoro::Task<std::shared_ptr<Other>> {
                l->push_back(QStringLiteral("settings start"));
                co_return std::make_shared<Other>();
            }(&log);
        },
        {ServiceKey::of<Service>()});
    // The second factory has not been called yet: its dependency still has 300 ms to sleep.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("pool start")}));
    EXPECT_THROW((void)container.get<Service>(), ServiceNotReady);
    const auto ready = track(container.allReady());
    // One millisecond short of the 300 ms, to show that the wait does not end early.
    scheduler.advance(299);
    EXPECT_FALSE(ready->done);
    // This one step ends the pool, starts and ends the settings, and completes allReady().
    scheduler.advance(1);
    EXPECT_TRUE(ready->done);
    EXPECT_FALSE(ready->error);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("pool start"), QStringLiteral("pool end"),
                                         QStringLiteral("settings start")}));
    EXPECT_EQ(container.get<Service>()->value, 1);
    EXPECT_TRUE(container.isReady(ServiceKey::of<Other>()));
}

TEST(ServiceContainer, AllReadyFailsWhenOneCreationFailsAfterTheOthersSettle) {
    utils::VirtualScheduler scheduler;
    ServiceContainer container;
    std::vector<QString> log;
    container.registerSingletonAsync<Other>([&]() { return failAfter(&scheduler, 100); });
    container.registerSingletonAsync<Service>(
        [&]() { return makeAfter(&scheduler, 500, 1, &log, QStringLiteral("slow")); });
    const auto ready = track(container.allReady());
    // The failure has happened by now, but the slow creation runs until 500 ms and allReady()
    // waits for it before it reports the error.
    scheduler.advance(100);
    EXPECT_FALSE(ready->done);
    scheduler.advance(400);
    ASSERT_TRUE(ready->done);
    // Must stop the test when there is no error, since rethrowing a null exception_ptr is
    // undefined behaviour.
    ASSERT_TRUE(ready->error);
    EXPECT_THROW(std::rethrow_exception(ready->error), std::runtime_error);
    // A service whose creation failed is reported as not ready; the original error is not thrown
    // from get().
    EXPECT_THROW((void)container.get<Other>(), ServiceNotReady);
}

TEST(ServiceContainer, FailedDependencyFailsTheDependent) {
    utils::VirtualScheduler scheduler;
    ServiceContainer container;
    bool started = false;
    container.registerSingletonAsync<Other>([&]() { return failAfter(&scheduler, 10); });
    container.registerSingletonAsync<Service>(
        [&started]() -> QCoro::Task<std::shared_ptr<Service>> {
            // Set by the factory itself, outside the inner coroutine, so it shows whether the
            // factory was called at all.
            started = true;
            return []() -> QCoro::Task<std::shared_ptr<Service>> {
                co_return std::make_shared<Service>();
            }();
        },
        {ServiceKey::of<Other>()});
    // The container comes in as a parameter: the closure is a temporary that is gone by the time
    // the task resumes, so a capture would dangle.
    const auto service = track([](ServiceContainer *c) -> QCoro::Task<void> {
        (void)co_await c->getAsync<Service>();
    }(&container));
    // The dependency fails at 10 ms. The waiter then ends with an error although the factory of
    // its own service was not run.
    scheduler.advance(10);
    EXPECT_FALSE(started);
    ASSERT_TRUE(service->done);
    EXPECT_TRUE(service->error);
}

TEST(ServiceContainer, DependencyMustBeRegisteredFirst) {
    ServiceContainer container;
    EXPECT_THROW(container.registerSingletonAsync<Service>(
                     []() -> QCoro::Task<std::shared_ptr<Service>> {
                         return []() -> QCoro::Task<std::shared_ptr<Service>> {
                             co_return std::shared_ptr<Service>{};
                         }();
                     },
                     {ServiceKey::of<Other>()}),
                 ServiceNotRegistered);
    // The refused registration leaves no entry behind.
    EXPECT_FALSE(container.isRegistered<Service>());
}

TEST(ServiceContainer, AllReadyHonoursItsTimeLimit) {
    utils::VirtualScheduler scheduler;
    ServiceContainer container;
    std::vector<QString> log;
    container.registerSingletonAsync<Service>(
        [&]() { return makeAfter(&scheduler, 5000, 1, &log, QStringLiteral("slow")); });
    // The limit of 1000 ms runs out long before the creation ends at 5000 ms.
    const auto ready = track(container.allReady(&scheduler, 1000));
    scheduler.advance(1000);
    ASSERT_TRUE(ready->done);
    EXPECT_THROW(std::rethrow_exception(ready->error), utils::TimeoutError);
    // The creation goes on after the wait gave up; let it finish so that no
    // suspended coroutine outlives the test.
    scheduler.advance(4000);
    // 1000 + 4000 ms reach the end of the creation. The log already holds "slow start", so back()
    // has an entry to read.
    EXPECT_EQ(log.back(), QStringLiteral("slow end"));
}

} // namespace
} // namespace lirva::app::base::di
