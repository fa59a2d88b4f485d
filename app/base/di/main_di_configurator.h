#pragma once

#include "app/base/di/delegate_source.h"
#include "app/base/di/environment.h"
#include "app/base/di/service_container.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::base::di {

// Calls the features' registration hooks scope by scope in the fixed order:
// critical, service-base, screen-base, then the user scope (pushed once).
// Every operation checks its progress flags first, so running one again
// does nothing; a failed scope leaves its flags false and its error reaches
// the caller unchanged.
class MainDIConfigurator : public std::enable_shared_from_this<MainDIConfigurator> {
public:
    MainDIConfigurator(ServiceContainer &container, Environment environment, utils::Logger &logger,
                       std::shared_ptr<const DelegateSource> delegates);
    virtual ~MainDIConfigurator() = default;
    MainDIConfigurator(const MainDIConfigurator &) = delete;
    MainDIConfigurator &operator=(const MainDIConfigurator &) = delete;

    // Runs the critical hooks, waits once for everything, then registers the
    // configurator as `MainDIConfigurator`. When one is registered already,
    // returns it and does nothing else.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<MainDIConfigurator>>
    initCritical(std::shared_ptr<MainDIConfigurator> configurator);

    [[nodiscard]] QCoro::Task<void> configureBaseScopeDependencies();
    [[nodiscard]] QCoro::Task<void> configureServiceBaseDependencies();
    [[nodiscard]] QCoro::Task<void> configureScreenBaseDependencies();
    [[nodiscard]] QCoro::Task<void> configureUserScopeDependencies();
    [[nodiscard]] QCoro::Task<void> configureServiceUserDependencies();
    [[nodiscard]] QCoro::Task<void> configureScreensUserDependencies();

    // The root view's screen-information callback: nothing happens while the
    // screen information is unchanged.
    void buildContextDependencies(const ScreenInfo &screenInfo);

    // The registered configurator; throws MainDIConfiguratorNotRegisteredException.
    [[nodiscard]] static std::shared_ptr<MainDIConfigurator>
    instance(const ServiceContainer &container = ServiceContainer::instance());

    [[nodiscard]] Environment environment() const { return m_environment; }
    [[nodiscard]] utils::Logger &logger() const { return *m_logger; }
    [[nodiscard]] ServiceContainer &container() const { return *m_container; }
    [[nodiscard]] const std::optional<ScreenInfo> &screenInfo() const { return m_screenInfo; }

    [[nodiscard]] bool isServiceBaseConfigured() const { return m_isServiceBaseConfigured; }
    [[nodiscard]] bool isServiceUserConfigured() const { return m_isServiceUserConfigured; }
    [[nodiscard]] bool isScreenBaseConfigured() const { return m_isScreenBaseConfigured; }
    [[nodiscard]] bool isScreenUserConfigured() const { return m_isScreenUserConfigured; }
    [[nodiscard]] bool isUserScopePushed() const { return m_isUserScopePushed; }

private:
    void pushUserScopeOnce();

    ServiceContainer *m_container;
    Environment m_environment;
    utils::Logger *m_logger;
    std::shared_ptr<const DelegateSource> m_delegates;
    std::optional<ScreenInfo> m_screenInfo;
    bool m_isServiceBaseConfigured = false;
    bool m_isServiceUserConfigured = false;
    bool m_isScreenBaseConfigured = false;
    bool m_isScreenUserConfigured = false;
    bool m_isUserScopePushed = false;
};

// The application's configurator: the device id read at start-up and the
// build's version, which request headers, sign-in and the settings read.
class MainDIConfiguratorX final : public MainDIConfigurator {
public:
    static constexpr auto kAppVersion = "7.1.3477+1142";
    static constexpr int kBuildNumber = 1142;

    using MainDIConfigurator::MainDIConfigurator;

    [[nodiscard]] const QString &udid() const { return m_udid; }
    void setUdid(QString udid) { m_udid = std::move(udid); }

    // The configurator start-up registered; throws
    // MainDIConfiguratorNotRegisteredException.
    [[nodiscard]] static std::shared_ptr<MainDIConfiguratorX>
    instance(const ServiceContainer &container = ServiceContainer::instance());

private:
    QString m_udid;
};

} // namespace lirva::app::base::di
