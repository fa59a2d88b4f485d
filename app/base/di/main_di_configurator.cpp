/*
 * Runs the registration steps of the application in a fixed order: critical services, base
 * services, base screens, then user services and user screens inside a pushed scope. Each step
 * fetches new delegates, lets them register in the shared container, waits until the container is
 * ready and sets a flag that makes later calls return at once. The context step stands apart and
 * depends only on the screen. The steps are meant to be awaited one after another, because a flag
 * is set only when its step has finished.
 */
#include "app/base/di/main_di_configurator.h"

#include "utils/base_exception.h"
#include "utils/logger.h"

namespace lirva::app::base::di {

namespace {

const QString kTag = QStringLiteral("MainDIConfigurator");

} // namespace

// The container and the logger are kept as plain pointers, so both must outlive the configurator.
MainDIConfigurator::MainDIConfigurator(ServiceContainer &container, Environment environment,
                                       utils::Logger &logger,
                                       std::shared_ptr<const DelegateSource> delegates)
    : m_container(&container)
    , m_environment(environment)
    , m_logger(&logger)
    , m_delegates(std::move(delegates)) {}

QCoro::Task<std::shared_ptr<MainDIConfigurator>>
MainDIConfigurator::initCritical(std::shared_ptr<MainDIConfigurator> configurator) {
    ServiceContainer &container = configurator->container();
    // If a configurator is already registered, that one is returned and the one passed in
    // registers nothing.
    if (container.isRegistered<MainDIConfigurator>()) {
        co_return container.get<MainDIConfigurator>();
    }
    for (const auto &delegate : configurator->m_delegates->criticalDelegates()) {
        // The first scope's registrations, in plain words: a line that
        // named the scope "critical" read like a failure at every start.
        configurator->logger().i(
            QStringLiteral("Register start-up services: ") + delegate->delegateName(), kTag);
        delegate->registerCritical(container);
    }
    co_await container.allReady();
    configurator->logger().i(QStringLiteral("Register MainDIConfigurator."), kTag);
    // Registered only after the wait, so instance() throws until the critical services are ready.
    container.registerSingleton<MainDIConfigurator>(configurator);
    co_return configurator;
}

QCoro::Task<void> MainDIConfigurator::configureBaseScopeDependencies() {
    // Holds the object in the coroutine frame so that it survives the suspensions below. This
    // requires the configurator to be owned by a shared_ptr.
    const auto self = shared_from_this();
    // One finished base step is enough to skip both here; a caller that ran one of them directly
    // must run the other directly too.
    if (m_isUserScopePushed || m_isServiceBaseConfigured || m_isScreenBaseConfigured) {
        co_return;
    }
    co_await configureServiceBaseDependencies();
    co_await configureScreenBaseDependencies();
}

QCoro::Task<void> MainDIConfigurator::configureServiceBaseDependencies() {
    const auto self = shared_from_this();
    if (m_isServiceBaseConfigured || m_isUserScopePushed) {
        co_return;
    }
    // One delegate at a time: each may read what the previous ones made ready.
    for (const auto &delegate : m_delegates->serviceBaseDelegates()) {
        delegate->registerServiceBaseScope(*m_container, m_environment);
        co_await m_container->allReady();
    }
    co_await m_container->allReady();
    m_isServiceBaseConfigured = true;
}

QCoro::Task<void> MainDIConfigurator::configureScreenBaseDependencies() {
    const auto self = shared_from_this();
    if (m_isScreenBaseConfigured || m_isUserScopePushed) {
        co_return;
    }
    // Unlike the base services, all the screens register before a single wait, so none can count
    // on an earlier one's asynchronous services being ready.
    for (const auto &delegate : m_delegates->screenBaseDelegates()) {
        delegate->registerScreenBaseScope(*m_container);
    }
    co_await m_container->allReady();
    m_isScreenBaseConfigured = true;
}

QCoro::Task<void> MainDIConfigurator::configureUserScopeDependencies() {
    const auto self = shared_from_this();
    // Called before both base steps are done, this returns without an error and pushes no scope.
    if (m_isUserScopePushed || !m_isServiceBaseConfigured || !m_isScreenBaseConfigured) {
        co_return;
    }
    co_await configureServiceUserDependencies();
    co_await configureScreensUserDependencies();
}

QCoro::Task<void> MainDIConfigurator::configureServiceUserDependencies() {
    const auto self = shared_from_this();
    if (m_isServiceUserConfigured) {
        co_return;
    }
    // Whichever user step runs first pushes the scope, and the other registers into the same one.
    // From then on the base steps return at once.
    pushUserScopeOnce();
    for (const auto &delegate : m_delegates->serviceUserDelegates()) {
        delegate->registerServiceUserScope(*m_container, m_environment);
    }
    co_await m_container->allReady();
    m_isServiceUserConfigured = true;
}

QCoro::Task<void> MainDIConfigurator::configureScreensUserDependencies() {
    const auto self = shared_from_this();
    if (m_isScreenUserConfigured) {
        co_return;
    }
    pushUserScopeOnce();
    for (const auto &delegate : m_delegates->screenUserDelegates()) {
        delegate->registerScreenUserScope(*m_container, m_environment);
    }
    co_await m_container->allReady();
    m_isScreenUserConfigured = true;
}

void MainDIConfigurator::pushUserScopeOnce() {
    if (!m_isUserScopePushed) {
        m_container->pushNewScope(QStringLiteral("userScope"));
        m_isUserScopePushed = true;
    }
}

void MainDIConfigurator::buildContextDependencies(const ScreenInfo &screenInfo) {
    // The first call finds no stored screen and so builds. Later a change in the pixel ratio
    // alone, such as 1.0 to 2.0, is enough to build again.
    if (m_screenInfo && *m_screenInfo == screenInfo) {
        return;
    }
    for (const auto &delegate : m_delegates->contextDelegates()) {
        delegate->build(screenInfo);
    }
    // Stored after the loop, so if a delegate throws, the next call with the same screen tries
    // again.
    m_screenInfo = screenInfo;
}

std::shared_ptr<MainDIConfigurator>
MainDIConfigurator::instance(const ServiceContainer &container) {
    if (!container.isRegistered<MainDIConfigurator>()) {
        throw utils::MainDIConfiguratorNotRegisteredException();
    }
    return container.get<MainDIConfigurator>();
}

std::shared_ptr<MainDIConfiguratorX>
MainDIConfiguratorX::instance(const ServiceContainer &container) {
    // Looked up under its own type: initCritical registers only MainDIConfigurator, which does not
    // satisfy this check.
    if (!container.isRegistered<MainDIConfiguratorX>()) {
        throw utils::MainDIConfiguratorNotRegisteredException();
    }
    return container.get<MainDIConfiguratorX>();
}

} // namespace lirva::app::base::di
