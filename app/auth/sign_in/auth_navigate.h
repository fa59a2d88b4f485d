#pragma once

#include "app/auth/sign_in/auth_view_model.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::navigation {
class NavlvRouterDelegate;
}

namespace lirva::app::auth::sign_in {

class AuthBloc;

// What the start routing reads and starts. Every member may be empty
// (tests); an empty one reads as false or does nothing.
struct AuthNavigateHooks {
    // The intro was seen (the setting "intro").
    std::function<bool()> introSeen;
    // The configuration file names the test environment.
    std::function<bool()> configTestEnvironment;
    // Home is the location: the player is initialised (not awaited) and the
    // saved queue restored. Runs every time home is computed.
    std::function<void()> enterHome;
};

// Turns the authorisation states into the top-level location of the home
// router: the intro, the login screen or home.
class AuthNavigate final : public QObject {
    Q_OBJECT
public:
    // The first state is waited for at most this long; the splash stays up
    // meanwhile, and afterwards the state there is is routed.
    static constexpr qint64 kFirstStateTimeoutMs = 120'000;

    AuthNavigate(AuthBloc &bloc, std::shared_ptr<base::navigation::NavlvRouterDelegate> home,
                 utils::Scheduler &scheduler, AuthNavigateHooks hooks, QObject *parent = nullptr);
    ~AuthNavigate() override;

    // "intro", "login" or "home" for `state`.
    [[nodiscard]] QUrl locationOf(const AuthState &state);
    // Moves the home router to the location of `state` when it is elsewhere.
    void route(const AuthState &state);
    // Routes each state whose signed-in flag differs from the last routed
    // one (and the first). A second call does nothing.
    void subscribe();
    // Waits for the first state with data or an error and routes it.
    [[nodiscard]] QCoro::Task<void> resolveInitialRouteAsync();

private:
    void onState(const AuthState &state);

    AuthBloc &m_bloc;
    std::shared_ptr<base::navigation::NavlvRouterDelegate> m_home;
    utils::Scheduler &m_scheduler;
    AuthNavigateHooks m_hooks;
    bool m_subscribed = false;
    std::optional<AuthState> m_lastRouted;
};

} // namespace lirva::app::auth::sign_in
