/*
 * Checks the shared-session rules of the playback manager by itself, with no bloc or player behind
 * it. A session enters through attachSharedSession with a mode, a link and a role; later calls are
 * then judged by that state, and the results are read from getters or from the callbacks the
 * manager fires. Mode, role, clock uncertainty and the last drift sample carry over between calls,
 * so table cases each build a new manager. Requests that are coroutines run to their end before
 * their effect is checked.
 */
#include "app/playback/current_play_manager.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirva::app::playback {
namespace {

// Sets only the short id, which is what tells one link from another when the active link is
// updated.
ShareLink managerLink(const char *shortId) {
    ShareLink link;
    link.shortId = QString::fromLatin1(shortId);
    return link;
}

// Hooks itself into the manager's callbacks and counts what arrives. The callbacks hold a pointer
// to this object, so it must not be copied or moved and has to live as long as the manager may
// call them. The two coroutines count and return without suspending.
struct ManagerRecorder {
    explicit ManagerRecorder(CurrentPlayManager &manager) {
        manager.debugPrint = [this](const QString &line) { prints << line; };
        manager.onRemoteForward = [this](std::optional<QString>,
                                         std::optional<QString>) -> QCoro::Task<void> {
            ++forwards;
            co_return;
        };
        manager.onControllerIntent = [this](CurrentPlayViewModel) -> QCoro::Task<void> {
            ++intents;
            co_return;
        };
    }
    QStringList prints;
    int forwards = 0;
    int intents = 0;
};

// The two ways of setting the mode differ for an owner. setControllerMode refuses controlOnly and
// prints nothing, while attaching stores the mode as given.
TEST(CurrentPlayManager, AnOwnerNeverBecomesControlOnly) {
    CurrentPlayManager manager;
    ManagerRecorder recorder(manager);
    manager.setControllerMode(ControllerMode::controlOnly);
    EXPECT_EQ(manager.controllerMode(), ControllerMode::listenLoose);
    EXPECT_TRUE(recorder.prints.isEmpty());
    manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::controlOnly,
                                managerLink("s1"), SessionRole::Owner);
    EXPECT_EQ(manager.controllerMode(), ControllerMode::controlOnly);
    // The stored mode alone does not make an owner a remote control, so code that needs to know
    // has to ask this and not compare controllerMode.
    EXPECT_FALSE(manager.isRemoteControlMode());
    EXPECT_EQ(manager.connectionStatus(), ShareConnectionStatus::connected);
}

// What the player page shows of the session: a listener's seat and nothing
// shared without one; one's own personal session is shared but not with
// others; who steers may pause the queue's search.
TEST(CurrentPlayManager, ThePagesViewOfTheSessionTellsSeatSharingAndSteering) {
    struct Case {
        const char *name;
        std::optional<bool> personal; // none: no session
        SessionRole role;
        SessionSeat seat;
        bool withOthers;
        bool steers;
    };
    // The first row never attaches, so its role goes unused: the view falls back to a listener's
    // seat, yet it still steers, as nobody else does. Among the attached rows only the listener
    // does not steer, and only the personal link counts as not being with others.
    const std::vector<Case> cases{
        {"no session", std::nullopt, SessionRole::Owner, SessionSeat::listener, false, true},
        {"own personal session", true, SessionRole::Owner, SessionSeat::owner, false, true},
        {"hosting others", false, SessionRole::Owner, SessionSeat::owner, true, true},
        {"controlling", false, SessionRole::Controller, SessionSeat::controller, true, true},
        {"listening", false, SessionRole::Listener, SessionSeat::listener, true, false},
    };
    // A missing manager is accepted and gives an unshared view, so callers need no null check of
    // their own.
    EXPECT_FALSE(currentPlaySessionView(nullptr).shared);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentPlayManager manager;
        if (c.personal) {
            ShareLink link = managerLink("s1");
            link.isPersonal = *c.personal;
            manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, link,
                                        c.role);
        }
        const CurrentPlaySessionView view = currentPlaySessionView(&manager);
        EXPECT_EQ(view.shared, c.personal.has_value());
        EXPECT_EQ(view.seat, c.seat);
        EXPECT_EQ(view.withOthers, c.withOthers);
        EXPECT_EQ(view.steers(), c.steers);
        EXPECT_EQ(view.connection, c.personal ? ShareConnectionStatus::connected
                                              : ShareConnectionStatus::disconnected);
    }
}

// Attaches as a listener because an owner's change to controlOnly would be refused without a line.
// The list holds exactly one line, so attaching with listenLoose prints nothing.
TEST(CurrentPlayManager, ModeChangesArePrinted) {
    CurrentPlayManager manager;
    ManagerRecorder recorder(manager);
    manager.attachSharedSession(std::nullopt, ControllerMode::listenLoose, managerLink("s1"),
                                SessionRole::Listener);
    manager.setControllerMode(ControllerMode::controlOnly);
    EXPECT_EQ(recorder.prints, QStringList{QStringLiteral(
                                   "[SyncManager] ControllerMode changed: "
                                   "ControllerMode.listenLoose -> ControllerMode.controlOnly")});
    EXPECT_TRUE(manager.isRemoteControlMode());
}

// While devices are being switched, an owner's skip still goes out and a listener's is dropped.
// The dropped request completes normally, so the caller gets no error to react to.
TEST(CurrentPlayManager, RemoteForwardDuringADeviceSwitch) {
    for (const auto role : {SessionRole::Owner, SessionRole::Listener}) {
        CurrentPlayManager manager;
        ManagerRecorder recorder(manager);
        manager.attachSharedSession(std::nullopt, ControllerMode::listenLoose, managerLink("s1"),
                                    role);
        manager.beginDeviceSwitch();
        test::runTask(manager.requestRemoteForward(QStringLiteral("ISRC"), std::nullopt));
        EXPECT_EQ(recorder.forwards, role == SessionRole::Owner ? 1 : 0);
    }
}

// The intent goes out only if three things hold: the role is Controller, the mode is listenLoose
// and there is a model. The first row meets them all and each other row breaks one. The returned
// value must agree with whether the callback ran.
TEST(CurrentPlayManager, ControllerIntentOnlyForAListeningController) {
    struct Case {
        SessionRole role;
        ControllerMode mode;
        bool withModel;
        bool expected;
    };
    for (const Case c : {Case{SessionRole::Controller, ControllerMode::listenLoose, true, true},
                         Case{SessionRole::Controller, ControllerMode::listenLoose, false, false},
                         Case{SessionRole::Owner, ControllerMode::listenLoose, true, false},
                         Case{SessionRole::Controller, ControllerMode::controlOnly, true, false}}) {
        CurrentPlayManager manager;
        ManagerRecorder recorder(manager);
        manager.attachSharedSession(std::nullopt, c.mode, managerLink("s1"), c.role);
        // An empty model is enough, since what counts here is that one is present and not what it
        // holds.
        const auto model = c.withModel ? std::optional<CurrentPlayViewModel>(CurrentPlayViewModel{})
                                       : std::nullopt;
        EXPECT_EQ(test::runTask(manager.requestListeningControllerIntent(model)), c.expected);
        EXPECT_EQ(recorder.intents, c.expected ? 1 : 0);
    }
}

// The threshold does not grow in proportion to the uncertainty: 200 gives 0.75, and three times as
// much gives 1.2. The second update works on the same manager, so the newest uncertainty replaces
// the one before.
TEST(CurrentPlayManager, DriftThresholdFollowsTheClockUncertainty) {
    CurrentPlayManager manager;
    manager.updateSharedClockUncertainty(200);
    EXPECT_DOUBLE_EQ(manager.driftThreshold(), 0.75);
    manager.updateSharedClockUncertainty(600);
    EXPECT_DOUBLE_EQ(manager.driftThreshold(), 1.2);
}

// A drift of 1.0 is corrected only when the next sample is large as well, so one outlier causes no
// jump. In the first row 0.5 breaks the run and the second 1.0 counts as a first sample again. A
// drift of 2.5 is corrected at once, and so is NaN, where no drift could be measured.
TEST(CurrentPlayManager, TwoSampleDriftRule) {
    struct Case {
        const char *name;
        std::vector<double> samples;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"interrupted", {1.0, 0.5, 1.0}, {false, false, false}},
        {"twoInARow", {1.0, 1.0}, {false, true}},
        {"large", {2.5}, {true}},
        {"unknown", {std::nan("")}, {true}},
    };
    for (const Case &c : cases) {
        // The manager remembers the sample before, so a shared one would let the end of one row
        // count towards the start of the next.
        CurrentPlayManager manager;
        std::vector<bool> results;
        for (const double sample : c.samples) {
            results.push_back(manager.shouldCorrectSharedDrift(sample));
        }
        EXPECT_EQ(results, c.expected) << c.name;
    }
}

TEST(CurrentPlayManager, OnlyTheSameLinkIsUpdated) {
    CurrentPlayManager manager;
    int changes = 0;
    manager.onSessionChanged = [&changes](const ShareLink &, SessionRole) { ++changes; };
    manager.attachSharedSession(std::nullopt, ControllerMode::listenLoose, managerLink("s1"),
                                SessionRole::Controller);
    auto renamed = managerLink("s1");
    renamed.name = QStringLiteral("Kitchen");
    manager.updateActiveShareLink(managerLink("other"));
    // The callback was set before attaching, so zero here shows that neither the attach nor the
    // update with a foreign link reports a change.
    EXPECT_EQ(changes, 0);
    manager.updateActiveShareLink(renamed);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manager.activeShareLink()->name, QStringLiteral("Kitchen"));
}

// Detaching ends the session but not what belongs to the device: a switch under way goes on and
// the threshold stays at 1.2. The role falls back from Listener to Owner, so the app steers its
// own playback again and may advance after a dislike.
TEST(CurrentPlayManager, DetachKeepsTheSwitchAndTheThreshold) {
    CurrentPlayManager manager;
    std::vector<ShareConnectionStatus> statuses;
    // Set before attaching so that the connected status is caught too. Exactly two statuses are
    // expected, so the clock update and the device switch in between report none.
    manager.onConnectionStatusChanged = [&statuses](ShareConnectionStatus status,
                                                    const std::optional<QString> &) {
        statuses.push_back(status);
    };
    manager.attachSharedSession(std::nullopt, ControllerMode::controlOnly, managerLink("s1"),
                                SessionRole::Listener);
    manager.updateSharedClockUncertainty(600);
    manager.beginDeviceSwitch();
    test::runTask(manager.detachSharedSession());
    EXPECT_TRUE(manager.isDeviceSwitching());
    EXPECT_DOUBLE_EQ(manager.driftThreshold(), 1.2);
    EXPECT_EQ(manager.role(), SessionRole::Owner);
    EXPECT_FALSE(manager.hasSharedSession());
    EXPECT_TRUE(manager.shouldAdvanceAfterDislike());
    EXPECT_EQ(statuses, (std::vector<ShareConnectionStatus>{ShareConnectionStatus::connected,
                                                            ShareConnectionStatus::disconnected}));
}

} // namespace
} // namespace lirva::app::playback
