/*
 * Decides which top-level page fits an authorisation state and moves the home router there.
 * resolveInitialRouteAsync waits for the first state with data or an error and routes it, while
 * subscribe follows later states through onState. Both remember the state in m_lastRouted, so
 * states that leave the signed-in flag as it was do not move the user.
 */
#include "app/auth/sign_in/auth_navigate.h"

#include "app/auth/sign_in/auth_bloc.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

namespace lirva::app::auth::sign_in {

namespace {

namespace nav = base::navigation;

// Has three values: no data differs from signed out, so going from none to false routes again.
std::optional<bool> authNavigateFlag(const AuthState &state) {
    return state.data() ? std::optional<bool>(state.data()->isAuthenticated) : std::nullopt;
}

bool authNavigateHas(const AuthState &state) {
    return state.data().has_value() || state.error() != nullptr;
}

} // namespace

AuthNavigate::AuthNavigate(AuthBloc &bloc, std::shared_ptr<nav::NavlvRouterDelegate> home,
                           utils::Scheduler &scheduler, AuthNavigateHooks hooks, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
    , m_home(std::move(home))
    , m_scheduler(scheduler)
    , m_hooks(std::move(hooks)) {}

AuthNavigate::~AuthNavigate() = default;

QUrl AuthNavigate::locationOf(const AuthState &state) {
    if (!state.data()) {
        return nav::IntroNavigate::getUri();
    }
    const bool introSeen = m_hooks.introSeen && m_hooks.introSeen();
    if (!state.data()->isAuthenticated) {
        return introSeen ? nav::LoginNavigate::getUri() : nav::IntroNavigate::getUri();
    }
    const bool testConfig = m_hooks.configTestEnvironment && m_hooks.configTestEnvironment();
    if (!introSeen && !testConfig) {
        return nav::IntroNavigate::getUri();
    }
    // Computing the location has this side effect, so locationOf is meant for a state about to be
    // routed. The hook runs even when the router is already at home.
    if (m_hooks.enterHome) {
        m_hooks.enterHome();
    }
    return nav::HomeNavigate::getUri();
}

void AuthNavigate::route(const AuthState &state) {
    if (!m_home->pages()) {
        (void)m_home->buildPage();
    }
    const QUrl location = locationOf(state);
    router::RouteState target;
    target.uri = location;
    // The target is made absolute first, so that it is compared in the router's own form;
    // replacing an equal location is avoided.
    if (m_home->currentConfiguration().uri != nav::NavlvRouterDelegate::absolute(target).uri) {
        m_home->replace(location);
    }
}

void AuthNavigate::subscribe() {
    if (m_subscribed) {
        return;
    }
    m_subscribed = true;
    m_bloc.listen(this, [this](const AuthState &state) { onState(state); });
}

void AuthNavigate::onState(const AuthState &state) {
    if (!m_lastRouted || authNavigateFlag(state) != authNavigateFlag(*m_lastRouted)) {
        route(state);
    }
    m_lastRouted = state;
}

QCoro::Task<void> AuthNavigate::resolveInitialRouteAsync() {
    QPointer<AuthNavigate> self(this);
    if (!authNavigateHas(m_bloc.state())) {
        utils::SharedCompletion<bool> first;
        const QMetaObject::Connection connection =
            m_bloc.listen(this, [first](const AuthState &state) {
                if (authNavigateHas(state)) {
                    // Copies share the one completion.
                    utils::SharedCompletion<bool> done = first;
                    done.complete(true);
                }
            });
        try {
            co_await first.waitAsync(&m_scheduler, kFirstStateTimeoutMs);
        } catch (const utils::TimeoutError &) {
            // Routed as it stands: without data that is the intro.
        }
        // This object may have been destroyed during the wait, so no member is touched before this
        // test.
        if (!self) {
            co_return;
        }
        QObject::disconnect(connection);
    }
    // Read again after the wait, because newer states may have arrived since the one that ended
    // it.
    const AuthState state = m_bloc.state();
    route(state);
    m_lastRouted = state;
}

} // namespace lirva::app::auth::sign_in
