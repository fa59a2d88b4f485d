/*
 * Renders the login screen from hand-built login states and checks it in two ways: by saving
 * pictures to look at, and by asking which named widgets are visible. The states come from small
 * builders that stack on one another, from idle to failed to a given connection issue, and go
 * straight into render with no sign-in running. Each test gets its own theme, virtual clock and UI
 * context, which the screens it builds share. The loaded language lives outside the fixture, so it
 * is put back to English around each test.
 */
#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/components/onboarding/action_button.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_help_section.h"
#include "app/screens/login/login_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::login {
namespace {

using auth::sign_in::AppleConnectException;
using auth::sign_in::AppleMusicConnectionIssue;
using auth::sign_in::LoginState;
using auth::sign_in::LoginViewModel;

struct LoginShotState {
    const char *name;
    // Called once for each shot, so a screen renders a freshly built state.
    std::function<LoginState()> state;
    // The help section is opened on the widget and not through the login state, so it needs its
    // own flag. The shots "unknown" and "help" render the same issue and differ only here.
    bool helpOpen;
};

LoginState loginIdle() {
    // The false in the view model is what makes this idle. The same chain with
    // LoginViewModel{true} is expected further down to show the connecting state with no connect
    // button.
    return LoginState::initial(false).copyWithoutError(LoginViewModel{false}, false);
}

LoginState loginFailed(std::exception_ptr error) {
    // An exception_ptr can hold an exception of any type, so this one builder serves connection
    // errors and unrelated ones alike.
    return loginIdle().copy({.data = std::nullopt, .error = std::move(error), .isLoading = false});
}

// The issue travels inside the exception, so the screen has to read it back from there to choose
// what to show. The message is the same for each issue, which leaves the issue as the only
// difference between these states.
LoginState loginIssue(AppleMusicConnectionIssue issue) {
    return loginFailed(std::make_exception_ptr(
        AppleConnectException(issue, QStringLiteral("Error calling Apple Music Authorization."))));
}

const std::vector<LoginShotState> &loginShotStates() {
    // Built on the first call and then shared, so both screenshot tests walk the same seven states
    // in the same order. Adding or removing one means changing the 7 in both of their totals.
    static const std::vector<LoginShotState> states = {
        {"busy", []() { return LoginState::initial(true); }, false},
        {"idle", loginIdle, false},
        {"unknown", []() { return loginIssue(AppleMusicConnectionIssue::unknown); }, false},
        {"subscription", []() { return loginIssue(AppleMusicConnectionIssue::subscription); },
         false},
        {"permission", []() { return loginIssue(AppleMusicConnectionIssue::permissionDenied); },
         false},
        {"restricted", []() { return loginIssue(AppleMusicConnectionIssue::restricted); }, false},
        {"help", []() { return loginIssue(AppleMusicConnectionIssue::unknown); }, true},
    };
    return states;
}

// Every action present, so that every control shows enabled.
LoginScreenActions loginShotActions() {
    const auto nothing = []() {};
    return LoginScreenActions{nothing, nothing, nothing, nothing, nothing};
}

class LoginScreenTest : public ::testing::Test {
protected:
    LoginScreenTest() : ui{theme, scheduler} {
        // Each test has a new fixture, so it starts in English whatever language an earlier test
        // left loaded.
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }
    // The destructor also runs when a check has failed, so a language loaded by a screenshot loop
    // does not stay behind for the next test in the process.
    ~LoginScreenTest() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    // Looks a widget up by its object name. A widget that is absent and one that is hidden both
    // count as not shown, so a key renamed in the screen must be renamed here too, or the checks
    // that expect false go on passing without it.
    [[nodiscard]] static bool shown(const LoginScreen &screen, const char *key) {
        const auto *widget = screen.findChild<QWidget *>(QString::fromLatin1(key));
        return widget != nullptr && widget->isVisibleTo(&screen);
    }

    // Members are built in the order they are declared, and ui is built from the other two, so
    // theme and scheduler must stay above it.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
};

// Every state, both looks, both widths, both directions, two languages;
// saved under screenshots/login/ to look at.
TEST_F(LoginScreenTest, ScreenshotsOfEveryState) {
    int saved = 0;
    for (const char *language : {"en", "ru"}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const int width : {599, 1024}) {
                    for (const LoginShotState &shot : loginShotStates()) {
                        // A new screen for each shot, built once language and look are set, so
                        // nothing such as an opened help section carries over from the shot
                        // before.
                        LoginScreen screen(ui, loginShotActions());
                        screen.setLayoutDirection(direction);
                        screen.resize(width, 860);
                        screen.render(shot.state());
                        screen.show();
                        if (shot.helpOpen) {
                            // Opened as a click does, with the details.
                            auto *help = screen.findChild<LoginHelpSection *>();
                            help->setExpanded(true);
                            help->setDetailsExpanded(true);
                        }
                        // Moves the virtual clock without real waiting, so that timed changes
                        // started by rendering or by opening the help have run on before the
                        // picture is taken.
                        scheduler.advance(400);
                        // Each varying setting is part of the name, so no shot overwrites another:
                        // the idle state in the dark look, Russian, right to left, at 599 gives
                        // login/idle_dark_ru_rtl_599. The four strings fill %1 to %4 in one call
                        // and the width then fills %5.
                        const QString name =
                            QStringLiteral("login/%1_%2_%3_%4_%5")
                                .arg(QString::fromLatin1(shot.name),
                                     brightness == ui::theme::Brightness::dark
                                         ? QStringLiteral("dark")
                                         : QStringLiteral("light"),
                                     QString::fromLatin1(language),
                                     direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                  : QStringLiteral("ltr"))
                                .arg(width);
                        // An empty result counts as a failed save. EXPECT lets the loop go on, so
                        // one failure does not cost the remaining pictures.
                        EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                        ++saved;
                    }
                }
            }
        }
    }
    // Two languages, two looks, two directions, two widths and seven states make 112 shots.
    EXPECT_EQ(saved, 2 * 2 * 2 * 2 * 7);
    // A short window: no logo, no provider row, tighter spacing.
    LoginScreen screen(ui, loginShotActions());
    // The width is one already used above, so only the height, 420 in place of 860, is new.
    screen.resize(1024, 420);
    screen.render(loginIdle());
    screen.show();
    EXPECT_FALSE(
        test::saveScreenshot(screen, QStringLiteral("login/short_light_en_ltr_1024")).isEmpty());
    EXPECT_FALSE(shown(screen, "login_logo"));
    EXPECT_FALSE(shown(screen, "login_provider"));
}

// Polish and Hungarian run longest among the interface languages (Polish
// joins "Apple Music" with a no-break space on the connect button): every
// state, both looks, both widths, saved under screenshots/login/ to look at.
TEST_F(LoginScreenTest, ScreenshotsInPolishAndHungarian) {
    int saved = 0;
    for (const char *language : {"pl", "hu"}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const int width : {599, 1024}) {
                for (const LoginShotState &shot : loginShotStates()) {
                    LoginScreen screen(ui, loginShotActions());
                    screen.resize(width, 860);
                    screen.render(shot.state());
                    screen.show();
                    if (shot.helpOpen) {
                        auto *help = screen.findChild<LoginHelpSection *>();
                        help->setExpanded(true);
                        help->setDetailsExpanded(true);
                    }
                    scheduler.advance(400);
                    // The direction is not varied here, so ltr is written into the name. The codes
                    // pl and hu keep these files apart from the en and ru ones in the same folder.
                    const QString name = QStringLiteral("login/%1_%2_%3_ltr_%4")
                                             .arg(QString::fromLatin1(shot.name),
                                                  brightness == ui::theme::Brightness::dark
                                                      ? QStringLiteral("dark")
                                                      : QStringLiteral("light"),
                                                  QString::fromLatin1(language))
                                             .arg(width);
                    EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                    ++saved;
                }
            }
        }
    }
    // Two languages, two looks, two widths and seven states make 56 shots.
    EXPECT_EQ(saved, 2 * 2 * 2 * 7);
}

// What each state shows.
struct LoginShowCase {
    // Also becomes the last part of the generated test's name, so it must be unique in the list
    // and made of characters that a C++ identifier allows.
    const char *name;
    std::function<LoginState()> state;
    // The cases fill these six flags by position, so a flag added or moved here must be added or
    // moved in each case. Idle, for example, reads false, true, false, true, true, false: connect,
    // trial and help are shown and the other three are not.
    bool connecting;
    bool connect;
    bool recovery;
    bool trial;
    bool help;
    // Kept apart from recovery because the restricted case shows the recovery panel without an
    // action in it.
    bool recoveryAction;
};

// Takes ui and shown from the plain fixture and adds the parameter, so each case runs as a test of
// its own with a new fixture.
class LoginScreenShowsTest
    : public LoginScreenTest
    , public ::testing::WithParamInterface<LoginShowCase> {};

TEST_P(LoginScreenShowsTest, TheStateDecidesWhatIsOnScreen) {
    const LoginShowCase &c = GetParam();
    // No action is set, so what is visible has to follow from the state and not from which
    // callbacks exist.
    LoginScreen screen(ui, LoginScreenActions{});
    screen.resize(1024, 860);
    screen.show();
    // Rendered after show, the reverse of the screenshot tests, so the widgets have to change on a
    // screen that is already up.
    screen.render(c.state());
    EXPECT_EQ(shown(screen, "login_connecting"), c.connecting);
    EXPECT_EQ(shown(screen, "login_connect"), c.connect);
    EXPECT_EQ(shown(screen, "login_recovery"), c.recovery);
    EXPECT_EQ(shown(screen, "login_start_trial"), c.trial);
    EXPECT_EQ(shown(screen, "login_help"), c.help);
    EXPECT_EQ(shown(screen, "login_recovery_action"), c.recoveryAction);
    // The title has no flag of its own because it gives way to the recovery panel: it is expected
    // for idle and not for subscription.
    EXPECT_EQ(shown(screen, "login_title"), !c.recovery);
}

INSTANTIATE_TEST_SUITE_P(
    LoginScreen, LoginScreenShowsTest,
    ::testing::Values(
        // Before the start-up check: connecting, no button.
        LoginShowCase{"initial", []() { return LoginState::initial(true); }, true, false, false,
                      false, false, false},
        LoginShowCase{"idle", loginIdle, false, true, false, true, true, false},
        LoginShowCase{"signedInNotYetHandedOver",
                      []() {
                          // Signed in, yet the login screen is still up: it must look like
                          // connecting and offer no button that could start a second connection.
                          return LoginState::initial(false).copyWithoutError(LoginViewModel{true},
                                                                             false);
                      },
                      true, false, false, false, false, false},
        LoginShowCase{"subscription",
                      []() { return loginIssue(AppleMusicConnectionIssue::subscription); }, false,
                      true, true, true, true, true},
        LoginShowCase{"permission",
                      []() { return loginIssue(AppleMusicConnectionIssue::permissionDenied); },
                      false, true, true, false, true, true},
        // Restricted: nothing the user can do from here.
        LoginShowCase{"restricted",
                      []() { return loginIssue(AppleMusicConnectionIssue::restricted); }, false,
                      true, true, false, true, false},
        // Not a connection error: the unknown panel.
        LoginShowCase{
            "otherError",
            []() { return loginFailed(std::make_exception_ptr(utils::UnknownException())); }, false,
            true, true, false, true, true}),
    [](const ::testing::TestParamInfo<LoginShowCase> &info) { return info.param.name; });

TEST_F(LoginScreenTest, AFailureOffersARetryAndItsTechnicalDetails) {
    LoginScreen screen(ui, LoginScreenActions{});
    screen.show();
    screen.render(loginFailed(std::make_exception_ptr(utils::UnknownException())));
    // The expected labels are read from the loaded texts, so rewording a translation does not
    // break the test.
    const l10n::CustomLocalization texts;
    // The retry is not a second button: the widget named login_connect takes the retry label after
    // a failure.
    EXPECT_EQ(
        screen.findChild<components::onboarding::ActionButton *>(QStringLiteral("login_connect"))
            ->label(),
        texts.loginRetry());
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("login_recovery_title"))->text(),
              texts.loginErrorTitle());
    // The message is pinned as a literal. A label's text can be read while it is hidden, so the
    // details need not be opened first.
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("login_error_details_text"))->text(),
              QStringLiteral("Unknown error"));
}

TEST_F(LoginScreenTest, TheConnectButtonSendsTheConnection) {
    int connects = 0;
    LoginScreenActions actions;
    // The callback holds a reference to connects, which is declared before the screen and so
    // outlives it.
    actions.connect = [&connects]() { ++connects; };
    LoginScreen screen(ui, actions);
    screen.show();
    screen.render(loginIdle());
    screen.findChild<components::onboarding::ActionButton *>(QStringLiteral("login_connect"))
        ->press();
    // Exactly one, so a press that sent the connection twice would fail as well.
    EXPECT_EQ(connects, 1);
}

} // namespace
} // namespace lirva::app::screens::login
