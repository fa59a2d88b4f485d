#pragma once

#include "app/base/foreground/foreground_returns.h"

#include <QtDBus/QDBusConnection>
#include <QtNetwork/QNetworkInformation>

#include <memory>
#include <optional>

namespace lirva::utils {
class Clock;
class Logger;
} // namespace lirva::utils

namespace lirva::app::base::foreground {

// The returns to the foreground of a Linux desktop, from three sources:
// - logind's PrepareForSleep(false) on the system bus: the system resumed
//   from sleep (the monotonic clock stands still while asleep, so the
//   inactivity rule alone would miss most sleeps);
// - the network's reachability going from down (disconnected, local or
//   site only) to online;
// - the window becoming active after at least 60 s of not being active, on
//   the injected clock.
// Activating the window sooner is no return: a user clicking back and forth
// between windows must not restart shared sessions.
class LinuxForegroundReturns final : public ForegroundReturns {
    Q_OBJECT
public:
    static constexpr qint64 kLongInactivityMs = 60'000;
    static constexpr auto kLogindService = "org.freedesktop.login1";
    static constexpr auto kLogindPath = "/org/freedesktop/login1";
    static constexpr auto kLogindInterface = "org.freedesktop.login1.Manager";

    // Follows logind on `systemBus`; the application state and the network
    // come in through the two calls below.
    LinuxForegroundReturns(utils::Clock &clock, utils::Logger &logger, QDBusConnection systemBus,
                           QObject *parent = nullptr);
    ~LinuxForegroundReturns() override;

    // The running app's sources: the system bus, the application's state
    // changes and Qt's network information (when a backend loads; without
    // one the network rule is simply off).
    [[nodiscard]] static std::unique_ptr<LinuxForegroundReturns>
    forApplication(utils::Clock &clock, utils::Logger &logger);

    void applicationStateChanged(Qt::ApplicationState state);
    void reachabilityChanged(QNetworkInformation::Reachability reachability);
    // Whether the logind subscription was made (false without a system bus).
    [[nodiscard]] bool followsSleep() const { return followsSleep_; }

private slots:
    void prepareForSleep(bool starting);

private:
    void followNetworkInformation();

    utils::Clock &clock_;
    utils::Logger &logger_;
    QDBusConnection bus_;
    bool followsSleep_ = false;
    // Since when the window has not been active; none while it is.
    std::optional<qint64> inactiveSinceMs_;
    std::optional<QNetworkInformation::Reachability> reachability_;
};

} // namespace lirva::app::base::foreground
