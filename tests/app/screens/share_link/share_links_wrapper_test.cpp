// The share-links page on the real bloc and the fake backend: what it
// loads, the 15-second refresh and when it holds off, its busy and
// resolved flags, the presentation of errors, a failed load with its retry,
// and the account sign-in with its Cancel.
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "app/components/apple_interactive_surface.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/share_links_screen.h"
#include "app/screens/share_link/share_links_session_tab.h"
#include "app/screens/share_link/share_links_wrapper.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "utils/shared_completion.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace share_links_wrapper_test {

using api::models::SessionRole;
using app::share_link::ShareLinkState;

// ---------- the derived flags ----------

struct FlagsCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and consist of
    // letters, digits and underscores.
    const char *name;
    bool blocLoading;
    bool linksLoaded;
    bool accountRequired;
    bool loadFailed;
    bool isLoading;
    bool linksResolved;
};

class LoadFlagsCases : public ::testing::TestWithParam<FlagsCase> {};

// Calls the flag function directly with hand-made states, so no page, bloc or backend is needed.
TEST_P(LoadFlagsCases, FollowTheLinksAndTheBlocsBusyState) {
    const FlagsCase &param = GetParam();
    ShareLinkState state;
    state.isLoading = param.blocLoading;
    app::share_link::ShareLinksState links;
    if (param.linksLoaded) {
        // Even an empty list counts as loaded: what matters is that the optional holds a value.
        links.myLinks = app::share_link::shareLinkViews(std::vector<api::models::ShareLink>{});
    }
    links.myLinksAccountRequired = param.accountRequired;
    EXPECT_EQ(shareLinksLoadFlags(state, links, param.loadFailed),
              (ShareLinksLoadFlags{param.isLoading, param.linksResolved}));
}

// The rows follow two rules. The links are resolved once a list is there or an account is
// required. The page is loading while the bloc is busy, or while nothing is resolved and no load
// has failed. So first_load is loading although the bloc is idle, and failed_load is neither
// loading nor resolved.
INSTANTIATE_TEST_SUITE_P(
    States, LoadFlagsCases,
    ::testing::Values(FlagsCase{"first_load", false, false, false, false, true, false},
                      FlagsCase{"account_required", false, false, true, false, false, true},
                      FlagsCase{"loaded", false, true, false, false, false, true},
                      FlagsCase{"loaded_while_busy", true, true, false, false, true, true},
                      FlagsCase{"failed_load", false, false, false, true, false, false},
                      FlagsCase{"failed_load_while_busy", true, false, false, true, true, false}),
    [](const ::testing::TestParamInfo<FlagsCase> &info) { return info.param.name; });

struct SessionLinkCase {
    // Used as the test's name suffix, under the same limits as in FlagsCase.
    const char *name;
    const char *invitation; // empty: none
    const char *session;    // empty: none
    bool personal;
    SessionRole role;
    bool family;
    const char *shown; // empty: none
};

class SessionLinkCases : public ::testing::TestWithParam<SessionLinkCase> {};

// Checks which link the page treats as its current session, given an invitation, an active session
// and the role in it.
TEST_P(SessionLinkCases, LeaveOutThisComputersOwnPersonalSession) {
    const SessionLinkCase &param = GetParam();
    const auto linkOf = [](const char *shortId, bool personal) {
        std::optional<api::models::ShareLink> link;
        // An empty string stands for no link, because its first character is the terminating zero;
        // the optional then stays unset.
        if (*shortId != 0) {
            link = api::models::ShareLink{};
            link->shortId = QString::fromLatin1(shortId);
            link->isPersonal = personal;
        }
        return link;
    };
    ShareLinkState state;
    // The invitation is built as not personal in each case; the personal flag of the case applies
    // to the session alone.
    state.activePublicInvitation = linkOf(param.invitation, false);
    state.activeSession = linkOf(param.session, param.personal);
    state.myRole = app::share_link::shareRole(param.role);
    if (param.family) {
        state.activeFamilyRelationshipId = QStringLiteral("rel1");
    }
    const std::optional<app::share_link::ShareSessionLink> shown = shareLinksSessionLink(state);
    // An empty expected id means that no link may be shown at all, not a link with an empty id.
    if (*param.shown == 0) {
        EXPECT_FALSE(shown.has_value());
    } else {
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->shortId, QString::fromLatin1(param.shown));
    }
}

// A personal session is left out when the role is Owner, as in personal_only, but not when it is
// Controller. An invitation is shown in place of the personal session: with "inv" and "mine" both
// set, "inv" comes out.
INSTANTIATE_TEST_SUITE_P(
    States, SessionLinkCases,
    ::testing::Values(
        SessionLinkCase{"none", "", "", false, SessionRole::Owner, false, ""},
        SessionLinkCase{"personal_only", "", "mine", true, SessionRole::Owner, false, ""},
        SessionLinkCase{"joined", "", "theirs", false, SessionRole::Controller, false, "theirs"},
        SessionLinkCase{"invitation_on_personal", "inv", "mine", true, SessionRole::Owner, false,
                        "inv"},
        // Steering another of the account's devices: its session is shown,
        // with Sync and Disconnect.
        SessionLinkCase{"steering_an_own_device", "", "studio", true, SessionRole::Controller,
                        false, "studio"},
        SessionLinkCase{"steering_a_family_device", "", "family", true, SessionRole::Controller,
                        true, "family"}),
    [](const ::testing::TestParamInfo<SessionLinkCase> &info) { return info.param.name; });

// ---------- the page ----------

void press(QWidget *control) {
    // A failed assertion here returns from press alone. The calling test is marked as failed but
    // runs on.
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// Looks up a descendant by object name and skips hidden ones. Visibility is judged relative to the
// window, so a match counts even if the window itself is not on screen. Returns null if no visible
// match exists; the root itself is not searched.
template <typename T = QWidget>
T *shown(const QWidget *root, const QString &key) {
    for (T *child : root->findChildren<T *>(key)) {
        if (child->isVisibleTo(root->window())) {
            return child;
        }
    }
    return nullptr;
}

// True only for a surface that is visible, enabled and tappable. A missing one gives false, so a
// test that expects false does not prove that the control exists.
bool offers(const QWidget *root, const QString &key) {
    auto *surface = shown<components::AppleInteractiveSurface>(root, key);
    return surface != nullptr && surface->isEnabled() && surface->isTappable();
}

// Runs the real page and bloc against a fake backend on a virtual clock. A test first arranges the
// backend's answers, then calls open, and usually loaded, before it moves the clock or presses
// something.
class ShareLinksWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        // If the rig did not start, this fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(rig.started);
        // The one session in the backend is why the tests later expect exactly one link card.
        backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        rig.makeBloc();
        window.resize(800, 2000);
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override {
        // The page borrows the bloc, so it must go while the rig is still alive. Deleting it also
        // takes it out of the window, which therefore does not delete it again. Pumping afterwards
        // lets work that is still queued run before the members are destroyed. If open was not
        // called, the pointer is null and the delete does nothing.
        delete wrapper;
        rig.pump();
    }

    test::FakeSharedSessions &backend() { return rig.fakes.sharedSessions(); }

    // Compares the whole line, so a request for /api/share/links/history is not counted as one for
    // /api/share/links.
    int requestsOf(const QString &request) const {
        int count = 0;
        for (const QString &line : rig.fakes.sharedSessions().requests()) {
            if (line == request) {
                ++count;
            }
        }
        return count;
    }
    int historyLoads() const { return requestsOf(QStringLiteral("GET /api/share/links/history")); }
    int linkLoads() const { return requestsOf(QStringLiteral("GET /api/share/links")); }
    int deviceLoads() const { return requestsOf(QStringLiteral("GET /api/share/devices")); }

    ShareLinksWrapper *open(std::function<QCoro::Task<ShareSignInOutcome>()> signIn = {}) {
        ShareLinksWrapperDeps deps;
        // The rig owns the bloc; the page only borrows it.
        deps.bloc = std::shared_ptr<app::share_link::ShareLinkBloc>(
            rig.bloc.get(), [](app::share_link::ShareLinkBloc *) {});
        // Without an argument to open this stays an empty function, so a test that signs in must
        // pass its own.
        deps.signIn = std::move(signIn);
        // Only records the text and leaves the error in the bloc. A test that needs it gone has to
        // add the clearing event itself.
        deps.presentError = [this](const ShareLinkState &state) {
            presented << state.error.value_or(QString());
        };
        deps.showMessage = [](const QString &) {};
        wrapper = new ShareLinksWrapper(ui, std::move(deps));
        column->addWidget(wrapper);
        window.show();
        settle();
        return wrapper;
    }

    // Deferred deletions are sent explicitly because processEvents does not deliver them when no
    // event loop is running. Without this, widgets the page has replaced could still be found by
    // name.
    void settle() {
        rig.pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Deferred deletions are delivered before each check, so the condition does not see widgets
    // that are already due for removal. The result must be checked, since the condition may not
    // have come true.
    bool settleUntil(const std::function<bool()> &condition) {
        return rig.pumpUntil([this, &condition] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        });
    }

    // Lets the page's first loads finish.
    void loaded() {
        // Waits for the links, the history, the devices and the bloc's busy flag together. The
        // count of a request alone would only show that it was sent, not that its answer was
        // handled.
        ASSERT_TRUE(settleUntil([this] {
            const ShareLinkState &state = rig.bloc->state();
            const app::share_link::ShareLinksState &links = rig.bloc->links().state();
            return links.myLinks.has_value() && links.connectionHistory.has_value() &&
                   !rig.bloc->ownerDevices().state().loading && !state.isLoading;
        }));
        settle();
    }

    // The order of these members matters: each is built after those it uses and destroyed before
    // them. The window comes after the rig and so is destroyed first.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
    QWidget window;
    QVBoxLayout *column = nullptr;
    ShareLinksWrapper *wrapper = nullptr;
    // Error texts handed to presentError, in order; an error without text would add an empty
    // string.
    QStringList presented;
};

TEST_F(ShareLinksWrapperTest, WhileTheFirstListIsOnItsWayThePageIsBusy) {
    // Holds back the answer to the list request, so the page stays in its first load for as long
    // as the test looks at it.
    backend().holdNext(QStringLiteral("links/list"));
    open();
    // The request must have reached the backend first; otherwise the checks could run before the
    // load has begun.
    ASSERT_TRUE(settleUntil([this] { return linkLoads() == 1; }));
    settle();
    EXPECT_TRUE(wrapper->screen()->inputs().isLoading);
    EXPECT_FALSE(wrapper->screen()->inputs().linksResolved);
    EXPECT_FALSE(offers(wrapper, QStringLiteral("share_overview_refresh")));
    EXPECT_NE(shown(wrapper, QStringLiteral("share_links_loading")), nullptr);
}

TEST_F(ShareLinksWrapperTest, OpeningLoadsLinksHistoryAndDevicesWithoutRegistering) {
    open();
    loaded();
    EXPECT_EQ(linkLoads(), 1);
    EXPECT_EQ(historyLoads(), 1);
    EXPECT_EQ(deviceLoads(), 1);
    // Opening the page reads the device list but must not enter this computer in it.
    EXPECT_EQ(requestsOf(QStringLiteral("POST /api/share/devices/register")), 0);
    EXPECT_FALSE(wrapper->screen()->inputs().isLoading);
    EXPECT_TRUE(wrapper->screen()->inputs().linksResolved);
    EXPECT_EQ(wrapper->screen()->linksTab()->cards().size(), 1U);
    EXPECT_NE(wrapper->screen()->quickConnections(), nullptr);
    // The backend's session is just a link in the list; none has been joined, so there is no
    // session panel.
    EXPECT_EQ(wrapper->screen()->sessionPanel(), nullptr);
}

TEST_F(ShareLinksWrapperTest, EveryFifteenSecondsOnScreenTheAvailabilityIsRefreshed) {
    open();
    loaded();
    // Stops one millisecond short of the interval, then adds it: 14,999 + 1 = 15,000. This pins
    // the refresh to the exact moment, neither earlier nor merely some time later.
    scheduler.advance(14'999);
    settle();
    EXPECT_EQ(historyLoads(), 1);
    scheduler.advance(1);
    ASSERT_TRUE(settleUntil([this] { return historyLoads() == 2 && deviceLoads() == 2; }));
    // The links themselves are not listed again by the tick.
    EXPECT_EQ(linkLoads(), 1);
}

TEST_F(ShareLinksWrapperTest, TheTickHoldsOffWhileThePageIsHiddenOrTheWindowMinimised) {
    open();
    loaded();
    // Another page over it hides it.
    wrapper->hide();
    // A full interval passes while the page is hidden, and the count stays at the one load from
    // opening.
    scheduler.advance(15'000);
    settle();
    EXPECT_EQ(historyLoads(), 1);
    wrapper->show();
    // The page itself is shown again before this, so the minimised window is the only reason left
    // to hold off.
    window.showMinimized();
    settle();
    scheduler.advance(15'000);
    settle();
    EXPECT_EQ(historyLoads(), 1);
    // Shown again, not necessarily active: the next tick refreshes.
    window.showNormal();
    settle();
    scheduler.advance(15'000);
    // The two skipped ticks are not made up for: the count goes from 1 to 2, not to 4.
    ASSERT_TRUE(settleUntil([this] { return historyLoads() == 2; }));
}

TEST_F(ShareLinksWrapperTest, TheTickHoldsOffWhileAnotherApplicationIsActive) {
    open();
    loaded();
    // The signal is emitted by hand while the window stays visible, so this covers the application
    // state apart from hiding and minimising.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    scheduler.advance(15'000);
    settle();
    EXPECT_EQ(historyLoads(), 1);
    EXPECT_EQ(deviceLoads(), 1);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    scheduler.advance(15'000);
    ASSERT_TRUE(settleUntil([this] { return historyLoads() == 2 && deviceLoads() == 2; }));
}

TEST_F(ShareLinksWrapperTest, AHistoryRefreshThatKeepsFailingShowsItsErrorOnce) {
    open();
    loaded();
    // The last argument makes three loads in a row fail. Opening made load 1, so loads 2, 3 and 4
    // fail and load 5 succeeds.
    backend().failNext(QStringLiteral("links/history"), 500, "server_error", std::nullopt, 3);
    scheduler.advance(15'000);
    ASSERT_TRUE(settleUntil([this] { return presented.size() == 1; }));
    EXPECT_TRUE(presented.front().startsWith(QStringLiteral("Failed to load connection history: ")))
        << presented.front().toStdString();
    // Presented, the error leaves the bloc, as the page's presentation does.
    rig.bloc->add(std::make_shared<app::share_link::ClearShareErrorInternalEvent>());
    // With the error gone from the state, the next failure sets it afresh. That it is still not
    // presented shows that the page remembers a run of failures, not just the last text.
    ASSERT_TRUE(settleUntil([this] { return !rig.bloc->state().error.has_value(); }));
    // Still offline: the refreshes go on and stay quiet; then one succeeds.
    // (A pump may let the clock run into a further tick: loads are counted,
    // not ticks.)
    for (int done = historyLoads(); done < 5; done = historyLoads()) {
        // Goes on until at least five history loads were requested, which takes it past the three
        // failures to one that succeeds.
        scheduler.advance(15'000);
        ASSERT_TRUE(settleUntil([this, done] { return historyLoads() > done; }));
    }
    // Events run in turn: once this load is done, so is every earlier one.
    auto finished = std::make_shared<bool>(false);
    rig.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>(
        [finished](const std::vector<app::share_link::ConnectionHistoryView> &) {
            *finished = true;
        }));
    // A request is counted when it is sent, so reaching five does not mean that its answer was
    // handled. The callback of this extra load gives that certainty before the counts are checked.
    ASSERT_TRUE(settleUntil([finished] { return *finished; }));
    EXPECT_EQ(presented.size(), 1);
    EXPECT_FALSE(rig.bloc->state().error.has_value());
    // After a load that succeeded, a new failure is shown again.
    backend().failNext(QStringLiteral("links/history"), 500, "server_error");
    scheduler.advance(15'000);
    ASSERT_TRUE(settleUntil([this] { return presented.size() == 2; }));
}

TEST_F(ShareLinksWrapperTest, WhileAnAccountIsNeededThereAreNoQuickConnectionsAndNoTick) {
    backend().failNext(QStringLiteral("links/list"), 403, "account_required");
    open();
    // Waits for the refusal itself, because the general wait in loaded does not look at this flag.
    ASSERT_TRUE(settleUntil([this] { return rig.bloc->links().state().myLinksAccountRequired; }));
    loaded();
    EXPECT_FALSE(wrapper->screen()->inputs().isLoading);
    EXPECT_TRUE(wrapper->screen()->inputs().linksResolved);
    EXPECT_EQ(wrapper->screen()->quickConnections(), nullptr);
    EXPECT_NE(shown(wrapper, QStringLiteral("share_session_account_required")), nullptr);
    // Taken after loading has finished, so the comparison covers the tick alone and not the loads
    // of opening.
    const int before = historyLoads();
    scheduler.advance(15'000);
    settle();
    EXPECT_EQ(historyLoads(), before);
    // No error is shown for it.
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(ShareLinksWrapperTest, AFailedLinksLoadShowsItsErrorAndTheRetryLoadsAgain) {
    // Just the first list request fails, so the retry further down gets a normal answer.
    backend().failNext(QStringLiteral("links/list"), 500, "server_error");
    open();
    ASSERT_TRUE(settleUntil([this] { return !presented.isEmpty(); }));
    settle();
    EXPECT_TRUE(presented.front().startsWith(QStringLiteral("Failed to load links: ")));
    // The page is usable again: not busy, the refresh can run.
    EXPECT_FALSE(wrapper->screen()->inputs().isLoading);
    EXPECT_TRUE(offers(wrapper, QStringLiteral("share_overview_refresh")));
    QWidget *error = shown(wrapper, QStringLiteral("share_links_error"));
    ASSERT_NE(error, nullptr);
    // Searched inside the error panel, so a retry button elsewhere on the page cannot be pressed
    // by mistake.
    press(error->findChild<QWidget *>(QStringLiteral("error_retry_button")));
    ASSERT_TRUE(settleUntil([this] { return rig.bloc->links().state().myLinks.has_value(); }));
    settle();
    // One failed request and one retry make two; the refresh must not have added another.
    EXPECT_EQ(linkLoads(), 2);
    EXPECT_EQ(wrapper->screen()->linksTab()->cards().size(), 1U);
    EXPECT_EQ(shown(wrapper, QStringLiteral("share_links_error")), nullptr);
}

TEST_F(ShareLinksWrapperTest, AnErrorPresentAtOpeningIsShownOnceAfterTheFirstFrame) {
    backend().failNext(QStringLiteral("links/history"), 500, "server_error");
    rig.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    // The error has to be in the state before the page exists. The page then cannot learn of it
    // from a change and must look at the state it finds.
    ASSERT_TRUE(settleUntil([this] { return rig.bloc->state().error.has_value(); }));
    // Copied, because the state may change while the page loads.
    const QString error = *rig.bloc->state().error;
    open();
    loaded();
    // Comparing the whole list checks both the text and that it was presented once.
    EXPECT_EQ(presented, QStringList{error});
    // Hiding and showing again presents nothing more.
    wrapper->hide();
    wrapper->show();
    settle();
    EXPECT_EQ(presented, QStringList{error});
}

TEST_F(ShareLinksWrapperTest, OnlyAChangeOfTheErrorTextIsPresented) {
    open();
    loaded();
    // Both loads that follow fail alike. The fixture does not clear the error, so the second
    // failure leaves the same text in place.
    backend().failNext(QStringLiteral("links/history"), 500, "server_error", std::nullopt, 2);
    rig.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    ASSERT_TRUE(settleUntil([this] { return presented.size() == 1; }));
    // The same failure again: the state's error text does not change.
    rig.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    // Load 1 came from opening, 2 and 3 are the failing ones. Waiting for the third makes sure the
    // second failure was really asked for.
    ASSERT_TRUE(settleUntil([this] { return historyLoads() == 3; }));
    settle();
    EXPECT_EQ(presented.size(), 1);
}

// ---------- sign-in ----------

class ShareLinksSignInTest : public ShareLinksWrapperTest {
protected:
    // Opens the page in the state where an account is required. One list request is refused, so
    // the list that follows a sign-in succeeds. The sign-in function waits until the test supplies
    // an outcome.
    void SetUp() override {
        ShareLinksWrapperTest::SetUp();
        backend().failNext(QStringLiteral("links/list"), 403, "account_required");
        open([this]() -> QCoro::Task<ShareSignInOutcome> {
            ++attempts;
            // Copied before the wait, so this attempt stays tied to its own completion even after
            // pending is replaced for the next one. The copy also means that nothing captured is
            // read after the coroutine resumes.
            const utils::SharedCompletion<ShareSignInOutcome> answer = pending;
            const ShareSignInOutcome outcome = co_await answer.waitAsync();
            co_return outcome;
        });
        ASSERT_TRUE(
            settleUntil([this] { return rig.bloc->links().state().myLinksAccountRequired; }));
        loaded();
    }

    // Ends the running attempt with the given outcome. pending is replaced before the old
    // completion is answered, so an attempt started in response would wait on a new one and not on
    // one already completed.
    void answer(ShareSignInOutcome outcome) {
        utils::SharedCompletion<ShareSignInOutcome> done = pending;
        pending = {};
        done.complete(outcome);
        settle();
    }

    // Null while the button is not visible; press reports that as a failure.
    QWidget *signInButton() { return shown(wrapper, QStringLiteral("share_session_sign_in")); }

    // Counts the calls that reached the sign-in function, so a tap the page ignores leaves it
    // unchanged.
    int attempts = 0;
    utils::SharedCompletion<ShareSignInOutcome> pending;
};

TEST_F(ShareLinksSignInTest, ASignInReloadsAtOnceAndASecondTapWhileItRunsDoesNothing) {
    press(signInButton());
    settle();
    EXPECT_TRUE(wrapper->isSigningIn());
    EXPECT_TRUE(wrapper->screen()->inputs().isSigningIn);
    EXPECT_FALSE(offers(wrapper, QStringLiteral("share_session_sign_in")));
    // Called directly, past the disabled button, to show that the page itself refuses a second
    // attempt.
    wrapper->signIn();
    EXPECT_EQ(attempts, 1);
    // Read before the answer, since the reload may already be sent by the time answer returns.
    const int before = linkLoads();
    answer(ShareSignInOutcome::signedIn);
    EXPECT_FALSE(wrapper->isSigningIn());
    ASSERT_TRUE(settleUntil([this, before] { return linkLoads() == before + 1; }));
    // The list already held a value while the account was required, so the cleared flag is what
    // shows that the new answer was handled.
    ASSERT_TRUE(settleUntil([this] {
        return rig.bloc->links().state().myLinks.has_value() &&
               !rig.bloc->links().state().myLinksAccountRequired;
    }));
    EXPECT_FALSE(wrapper->signInError().has_value());
}

TEST_F(ShareLinksSignInTest, AFailureShowsTheMessageAndACancelledBrowserShowsNothing) {
    wrapper->signIn();
    answer(ShareSignInOutcome::failed);
    EXPECT_FALSE(wrapper->isSigningIn());
    EXPECT_EQ(wrapper->signInError(), std::optional<QString>(QStringLiteral(
                                          "Couldn’t sign in with Apple. Please try again.")));
    EXPECT_NE(shown(wrapper, QStringLiteral("share_session_sign_in_error")), nullptr);
    // The next attempt clears the error first; a cancelled one leaves none.
    wrapper->signIn();
    // Checked while the second attempt is still waiting, which shows that starting it clears the
    // message, not its outcome.
    EXPECT_FALSE(wrapper->signInError().has_value());
    answer(ShareSignInOutcome::cancelled);
    EXPECT_FALSE(wrapper->isSigningIn());
    EXPECT_FALSE(wrapper->signInError().has_value());
    EXPECT_TRUE(offers(wrapper, QStringLiteral("share_session_sign_in")));
}

TEST_F(ShareLinksSignInTest, CancelEndsTheWaitAndALateSuccessStillReloads) {
    press(signInButton());
    settle();
    QWidget *cancel = shown(wrapper, QStringLiteral("share_session_sign_in_cancel"));
    ASSERT_NE(cancel, nullptr);
    press(cancel);
    settle();
    // The sign-in function has not been answered at this point: Cancel ends the page's wait, while
    // the coroutine behind it stays suspended.
    EXPECT_FALSE(wrapper->isSigningIn());
    EXPECT_TRUE(offers(wrapper, QStringLiteral("share_session_sign_in")));
    EXPECT_EQ(shown(wrapper, QStringLiteral("share_session_sign_in_cancel")), nullptr);
    // A new attempt can start while the abandoned browser flow still waits.
    utils::SharedCompletion<ShareSignInOutcome> abandoned = pending;
    // Gives the second attempt its own completion. With the old one in place, answering the
    // abandoned flow would end both.
    pending = {};
    wrapper->signIn();
    // The second call got through, so the page does not count the cancelled attempt as still
    // running.
    EXPECT_EQ(attempts, 2);
    // The abandoned flow is answered after all: the account works now, so
    // the page lists again; the running attempt goes on.
    const int before = linkLoads();
    abandoned.complete(ShareSignInOutcome::signedIn);
    ASSERT_TRUE(settleUntil([this, before] { return linkLoads() == before + 1; }));
    // The late answer belongs to the first attempt, so it must not end the wait of the second.
    EXPECT_TRUE(wrapper->isSigningIn());
    // Completes the second attempt as cancelled, which ends the wait without a message.
    answer(ShareSignInOutcome::cancelled);
    EXPECT_FALSE(wrapper->isSigningIn());
    EXPECT_FALSE(wrapper->signInError().has_value());
}

} // namespace share_links_wrapper_test
} // namespace lirva::app::screens::share_link
