#pragma once

#include "app/auth/sign_in/auth_view_model.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::auth::sign_in {

class AuthBloc;

// What the intro is shown with. Every member is required.
struct IntroFlowDeps {
    utils::Scheduler *scheduler = nullptr;
    // Marks the intro as seen (the setting "intro").
    std::function<void()> setIntroSeen;
    // The interactive sign-in: true when signed in; may throw.
    std::function<QCoro::Task<bool>()> authenticate;
    // The host's error code of the most recent failed sign-in attempt.
    std::function<std::optional<QString>()> lastErrorCode;
    // Moves the home router to the location of a state (home or login).
    std::function<void(const AuthState &state)> route;
};

// The intro's state: which page is on screen, whether the start-up check
// has answered, whether the sixth page (connect the music service, for an
// account without a subscription) is part of it, and whether a wait or a
// sign-in is running (the last button is disabled then).
struct IntroFlowState {
    bool isConnecting = false;
    bool authResolved = false;
    bool showConnectPage = false;
    int pageIndex = 0;

    friend bool operator==(const IntroFlowState &, const IntroFlowState &) = default;
};

// The intro's logic: five pages presenting the app and, when the music
// service said the account has no subscription (code "7"), a sixth that
// connects it. Leaving the intro in any way marks it as seen; then the start
// routing sends the user to login or home. Lives as long as the intro on
// screen; results that arrive after it is gone are dropped.
class IntroFlow final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFeaturePages = 5;
    // How long Done waits for the start-up check.
    static constexpr qint64 kCheckWaitMs = 5000;

    IntroFlow(AuthBloc &bloc, IntroFlowDeps deps, QObject *parent = nullptr);
    ~IntroFlow() override;

    [[nodiscard]] const IntroFlowState &state() const { return m_state; }
    [[nodiscard]] int pageCount() const {
        return m_state.showConnectPage ? kFeaturePages + 1 : kFeaturePages;
    }
    [[nodiscard]] bool isLastPage() const { return m_state.pageIndex >= pageCount() - 1; }

    // The pager moved.
    void setPageIndex(int index);
    // Skip: marks the intro seen and leaves for login.
    void skip();
    // The last button: on the connect page, connects; otherwise waits for
    // the start-up check (at most 5 s) and then finishes or connects.
    void complete();
    // Connects the music service (the sixth page's button).
    void connectService();

signals:
    void changed();

private:
    void onAuthState(const AuthState &state);
    void update(const IntroFlowState &state);
    void openLogin();
    void finish();
    [[nodiscard]] QCoro::Task<void> completeAsync();
    [[nodiscard]] QCoro::Task<void> connectAsync();

    AuthBloc &m_bloc;
    IntroFlowDeps m_deps;
    IntroFlowState m_state;
};

} // namespace lirva::app::auth::sign_in
