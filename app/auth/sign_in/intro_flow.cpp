/*
 * Drives the introduction pages and decides, from the AuthBloc's states and the sign-in result,
 * whether to show the connect page, go to the login screen or leave through the route callback.
 * State changes after construction pass through update(), which emits only on a real difference.
 * completeAsync() first settles a pending sign-in check and may then hand over to connectAsync(),
 * which runs the interactive sign-in. Both recheck a QPointer after waiting, because the flow can
 * be destroyed meanwhile.
 */
#include "app/auth/sign_in/intro_flow.h"

#include "app/auth/sign_in/auth_bloc.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::auth::sign_in {

namespace {

const QString kIntroCodeNoSubscription = QStringLiteral("7");

// Any other code, or none, does not call for the connect page, even though the user is signed out.
bool introNeedsConnect(const AuthViewModel &data) {
    return !data.isAuthenticated && data.appleMusicErrorCode == kIntroCodeNoSubscription;
}

} // namespace

IntroFlow::IntroFlow(AuthBloc &bloc, IntroFlowDeps deps, QObject *parent)
    : QObject(parent), m_bloc(bloc), m_deps(std::move(deps)) {
    // The check may have answered before this object existed, so its present state seeds the
    // fields; no changed signal is emitted for that.
    const AuthState &current = m_bloc.state();
    m_state.authResolved = current.data().has_value();
    m_state.showConnectPage = current.data() && introNeedsConnect(*current.data());
    m_bloc.listen(this, [this](const AuthState &state) { onAuthState(state); });
}

IntroFlow::~IntroFlow() = default;

void IntroFlow::update(const IntroFlowState &state) {
    if (state == m_state) {
        return;
    }
    // Assigned before the signal, so that slots reading the state see the new one.
    m_state = state;
    emit changed();
}

void IntroFlow::setPageIndex(int index) {
    IntroFlowState next = m_state;
    // Out-of-range indexes are pulled to the nearest page: with four pages, 9 becomes 3 and -2
    // becomes 0. The clamp needs pageCount() to be at least 1.
    next.pageIndex = std::clamp(index, 0, pageCount() - 1);
    update(next);
}

void IntroFlow::onAuthState(const AuthState &state) {
    // A state without data carries no answer yet, so the earlier decision stands.
    if (!state.data()) {
        return;
    }
    const bool needsConnect = introNeedsConnect(*state.data());
    if (needsConnect || m_state.pageIndex < kFeaturePages) {
        IntroFlowState next = m_state;
        next.authResolved = true;
        next.showConnectPage = needsConnect;
        // When the connect page is needed, the busy flag is left to the coroutine that set it, so
        // a running attempt is not unlocked by a state arriving halfway.
        if (!needsConnect) {
            next.isConnecting = false;
        }
        update(next);
        return;
    }
    // The connect page is on screen and the account no longer needs it.
    finish();
}

void IntroFlow::openLogin() {
    m_deps.setIntroSeen();
    m_bloc.add(std::make_shared<AuthIntroEvent>());
}

void IntroFlow::finish() {
    m_deps.setIntroSeen();
    // Routes by the bloc's state at this moment, not by one saved when the sign-in or the check
    // began.
    m_deps.route(m_bloc.state());
}

void IntroFlow::skip() {
    openLogin();
}

void IntroFlow::complete() {
    utils::spawn(completeAsync());
}

void IntroFlow::connectService() {
    utils::spawn(connectAsync());
}

QCoro::Task<void> IntroFlow::completeAsync() {
    QPointer<IntroFlow> self(this);
    if (m_state.showConnectPage) {
        co_await connectAsync();
        co_return;
    }
    if (!m_state.authResolved) {
        IntroFlowState busy = m_state;
        busy.isConnecting = true;
        update(busy);
        utils::SharedCompletion<AuthState> first;
        // States without data are skipped, so the wait ends with a real answer. The captured
        // completion is const inside the lambda, hence the copy, which shares the same result.
        const QMetaObject::Connection waiting =
            m_bloc.listen(this, [first](const AuthState &state) {
                if (state.data()) {
                    utils::SharedCompletion<AuthState> done = first;
                    done.complete(state);
                }
            });
        std::optional<AuthState> answered;
        try {
            answered = co_await first.waitAsync(m_deps.scheduler, kCheckWaitMs);
        } catch (const utils::TimeoutError &) {
        }
        if (!self) {
            co_return;
        }
        // The listener is needed for this one wait only; without this, each later state would call
        // complete() again.
        QObject::disconnect(waiting);
        if (!answered) {
            // The check has not answered: the login screen decides by what
            // the state says by then.
            openLogin();
            co_return;
        }
        // Dereferencing is sound because the listener passes on only states that have data. The
        // flow stops after revealing the connect page, and sign-in waits for another press.
        if (introNeedsConnect(*answered->data())) {
            IntroFlowState next = m_state;
            next.isConnecting = false;
            next.authResolved = true;
            next.showConnectPage = true;
            update(next);
            co_return;
        }
    }
    // Read afresh, since the bloc may have moved on during the wait. No data or a signed-in user
    // ends the introduction; a signed-out user goes on to the interactive sign-in.
    const AuthState &current = m_bloc.state();
    if (!current.data() || current.data()->isAuthenticated) {
        finish();
        co_return;
    }
    co_await connectAsync();
}

QCoro::Task<void> IntroFlow::connectAsync() {
    QPointer<IntroFlow> self(this);
    // A second press while one runs starts nothing.
    if (m_state.isConnecting) {
        co_return;
    }
    IntroFlowState connecting = m_state;
    connecting.isConnecting = true;
    update(connecting);
    m_deps.setIntroSeen();
    bool signedIn = false;
    try {
        // The local copy keeps the callable, and whatever it captured, alive in this frame if the
        // flow is destroyed while the sign-in runs.
        const std::function<QCoro::Task<bool>()> authenticate = m_deps.authenticate;
        signedIn = co_await authenticate();
    } catch (const std::exception &) {
        signedIn = false;
    }
    if (!self) {
        co_return;
    }
    if (signedIn) {
        finish();
        co_return;
    }
    // A thrown failure and a plain false both arrive here, so the host's code tells them apart:
    // "7" keeps the user on the connect page, anything else leads to the login screen.
    if (m_deps.lastErrorCode() == kIntroCodeNoSubscription) {
        IntroFlowState next = m_state;
        next.isConnecting = false;
        next.showConnectPage = true;
        update(next);
        co_return;
    }
    openLogin();
}

} // namespace lirva::app::auth::sign_in
