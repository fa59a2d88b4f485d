// Switching what this computer does in shared listening, on the real blocs,
// coordinators and current play against the loopback fakes: a controller
// moving between playing along and steering only, and this computer
// becoming the remote control of another of the account's devices or of a
// family member's device.
#include "api/rest/api_client.h"
#include "api/rest/share_link_api.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_events.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/share_link_owner_device_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "host/platform/music_item.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;
using Connection = test::FakeSharedSessions::Connection;
using host::platform::PlaybackStatus;
using playback::CurrentPlayDeviceRegistry;

// Tests compare this with startsWith, because the text after the colon depends on what failed.
constexpr auto kModeFailurePrefix = "Could not switch this device mode: ";
// Compared as a whole text. The apostrophe is the non-ASCII character U+2019, so the tests read
// the constant with fromUtf8.
constexpr auto kDevicesFailure = "Couldn\u2019t update your devices. Please try again.";

// Two computers on one fake backend and one virtual clock: either two
// users (A is fake-user-1 on fake-device-1, B fake-user-2 on fake-device-2;
// fake-user-2 is fake-user-1's family) or one account on both.
class ShareLinkSwitchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fakes were already started by the field initializer. A fatal failure here makes
        // GoogleTest skip the test body, so no test runs against a backend that is not there.
        ASSERT_TRUE(started) << fakes.errorString().toStdString();
        // Both computers get the same catalog, since a queue started on one has to be playable on
        // the other. For i = 1 the song has id t1, title "Song t1" and ISRC USt1; the songs list
        // holds the matching entries for building queues.
        for (int i = 0; i < 3; ++i) {
            host::platform::Song song;
            song.id = QStringLiteral("t") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 180.0;
            hostA.catalog.addSong(song);
            hostB.catalog.addSong(song);
            songs.push_back(playback::harness::harnessSong(song.id, song.isrc));
        }
    }

    void TearDown() override {
        // The rigs were built on the app ends of the hosts, so they go first, while those hosts
        // are still connected. Calls still hanging in a player are released before its host
        // disconnects.
        b.reset();
        a.reset();
        for (playback::host_fixture::CurrentPlayHostEnd *host : {&hostA, &hostB}) {
            host->player.releaseHungCalls();
            host->disconnect();
        }
    }

    // Both computers with their blocs; with an e-mail, of one account. A has
    // one current-play bloc per device.
    void makeApps(const QString &email = {}) {
        // Different system names make these two computers. The same non-empty e-mail puts both on
        // one account; the empty default gives two users.
        a = std::make_unique<rig::ShareLinkBlocRig>(scheduler, hostA.appEnd, &fakes,
                                                    QStringLiteral("system-a"), email);
        b = std::make_unique<rig::ShareLinkBlocRig>(scheduler, hostB.appEnd, &fakes,
                                                    QStringLiteral("system-b"), email);
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        // The registry starts with A's own current-play bloc and makes others on demand through
        // the factory. The factory captures deps by value because it is called long after makeApps
        // has returned.
        registryA =
            std::make_shared<CurrentPlayDeviceRegistry>(a->currentPlay, [deps](const QString &id) {
                return std::make_shared<playback::CurrentPlayBloc>(deps, false, id);
            });
        // A's bloc takes the registry, so the registry has to exist first. B gets none, which is
        // why the tests about steering another device through its own bloc have A do the steering.
        a->makeBloc(registryA);
        b->makeBloc();
    }

    // Pumps through A's rig even when the condition is about B, which works because both rigs
    // share one scheduler. Needs makeApps to have run, as the rig pointer is null before it.
    bool until(const std::function<bool()> &condition) { return a->pumpUntil(condition); }
    bool runUntil(const std::function<bool()> &condition, qint64 limitMs) {
        // Checks the condition before each step of 100, so one that already holds costs no time. A
        // limit of 20,000 allows 200 steps, and the check after the loop covers what the last step
        // brought.
        for (qint64 waited = 0; waited < limitMs; waited += 100) {
            if (condition()) {
                return true;
            }
            a->run(100);
        }
        return condition();
    }
    [[nodiscard]] QString logs() const {
        return QStringLiteral("A:\n") + a->blocLog.all() + QStringLiteral("\nB:\n") +
               b->blocLog.all();
    }

    // Adds `event` to `app` and waits until a new state has settled; that
    // state (later events, such as a registration after a failure, may
    // have changed the bloc's since).
    ShareLinkState settle(rig::ShareLinkBlocRig &app, std::shared_ptr<ShareLinkEvent> event) {
        // The count is taken before the event is added, so states recorded earlier cannot be
        // mistaken for its result. An event that produces no new state makes settle fail; tests of
        // such events add them directly.
        const std::size_t before = app.states.size();
        app.bloc->add(std::move(event));
        EXPECT_TRUE(until([&app, before]() {
            return app.states.size() > before && !app.bloc->state().isLoading;
        })) << logs().toStdString();
        // The fallback to the current state applies when no settled state was recorded, so after a
        // failed wait the caller still gets a state to check.
        return app.stateSince(before, [](const ShareLinkState &state) { return !state.isLoading; })
            .value_or(app.bloc->state());
    }

    void registerOn(rig::ShareLinkBlocRig &app) {
        app.bloc->add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(true));
        // Waits for the attempt to end in whatever way, and for the device list to finish loading.
        // Success is decided by the session check afterwards, so a failed registration shows up
        // there and not as a timeout.
        ASSERT_TRUE(until([&app]() {
            const auto &attempt = app.bloc->state().ownerDeviceConnectionAttempt;
            return attempt && attempt->result != OwnerPlaybackConnectionResult::inProgress &&
                   !app.bloc->ownerDevices().state().loading;
        })) << logs().toStdString();
        // A fatal assertion inside a helper returns from the helper alone. The calling test goes
        // on, although it is marked as failed.
        ASSERT_TRUE(app.bloc->state().activeSession.has_value()) << logs().toStdString();
    }

    void play(rig::ShareLinkBlocRig &app, int index = 0) {
        // The song is read back from the model just built, so the event cannot name a different
        // one than its queue. With the default index the queue starts at t0, which
        // expectNextOnAMovesB relies on.
        auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        event->currentPlayModel = playback::CurrentPlayModel(
            QStringLiteral("Queue"), playback::CurrentPlayModel::Args{index, songs});
        event->song = event->currentPlayModel.currentSong();
        app.currentPlay->add(std::move(event));
        // Lets playback get under way before the caller goes on. Tests that need the queue on the
        // server still wait for its revision themselves.
        app.run(3'000);
    }

    [[nodiscard]] std::vector<Connection> connectionsOf(const QString &shortId,
                                                        const QString &userId) {
        // Returns copies, including connections that were already left, so a caller has to ask
        // again after a switch to see new ones. An unknown link gives an empty list.
        std::vector<Connection> list;
        if (const auto *session = fakes.sharedSessions().sessionOfLink(shortId)) {
            for (const auto &[id, connection] : session->connectionsById) {
                if (connection.userId == userId) {
                    list.push_back(connection);
                }
            }
        }
        return list;
    }
    [[nodiscard]] static int activeCount(const std::vector<Connection> &list) {
        // Set against the size of the list this shows how many connections were left: two entries
        // with one active mean one was replaced.
        return int(
            std::count_if(list.begin(), list.end(), [](const Connection &c) { return c.active; }));
    }

    // A hosts a control link and plays; B joins it playing along.
    QString hostOnAJoinOnB(ShareJoinMode mode, SessionMode linkMode = SessionMode::Control) {
        settle(*a, std::make_shared<CreateShareLinkEvent>(QStringLiteral("Evening"),
                                                          shareLinkMode(linkMode), false));
        // An empty id stands for a session that was not created, so the check below can report it
        // with the logs instead of reading an absent optional.
        const QString shortId = a->bloc->state().activeSession
                                    ? a->bloc->state().activeSession->shortId.value_or(QString())
                                    : QString();
        EXPECT_FALSE(shortId.isEmpty()) << logs().toStdString();
        play(*a);
        // B joins only after the server has a queue revision. Joining earlier could find a session
        // with nothing to play, and the tests that wait for B's player would depend on timing.
        EXPECT_TRUE(until([this, shortId]() {
            const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
            return session != nullptr && session->queueRevision >= 1;
        }));
        settle(*b, std::make_shared<JoinShareLinkEvent>(shortId, mode));
        return shortId;
    }

    // Next on A's remote control moves B's player from t0 to t1.
    void expectNextOnAMovesB() {
        // Precondition: A steers B's session and B is at t0. The entry is checked first, because a
        // player already at t1 would let the wait below succeed without any command from A.
        const auto entry = hostB.player.currentEntry();
        ASSERT_TRUE(entry.has_value());
        ASSERT_EQ(entry->itemId(), QStringLiteral("t0"));
        // This starts the request; its effect has to travel through the session to B's player, so
        // the result is waited for rather than read at once.
        a->start(a->manager->requestRemoteForward());
        EXPECT_TRUE(runUntil(
            [this]() {
                const auto now = hostB.player.currentEntry();
                return now && now->itemId() == QStringLiteral("t1");
            },
            20'000))
            << logs().toStdString();
        // The remote control plays nothing itself.
        EXPECT_FALSE(hostA.player.currentEntry());
    }

    // The order of these fields matters, as C++ initializes them in declaration order and destroys
    // them in reverse. The hosts take the scheduler in their initializers, so it comes before them
    // and outlives them.
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    // Calls start on the fakes from an initializer, so it has to stay below that field. SetUp
    // checks the result.
    bool started = fakes.start(0);
    playback::host_fixture::CurrentPlayHostEnd hostA{scheduler};
    playback::host_fixture::CurrentPlayHostEnd hostB{scheduler};
    // Both rigs are empty until makeApps, so a test calls that before any other helper.
    std::unique_ptr<rig::ShareLinkBlocRig> a;
    std::unique_ptr<rig::ShareLinkBlocRig> b;
    std::shared_ptr<CurrentPlayDeviceRegistry> registryA;
    std::vector<apple::SongPtr> songs;
};

// --- controller mode ---

TEST_F(ShareLinkSwitchingTest, ModeSwitch_RemoteOnlyPausesThisPlayerAndPlayingAlongResumes) {
    makeApps();
    const QString shortId = hostOnAJoinOnB(ShareJoinMode::listen);
    ASSERT_EQ(b->bloc->state().controllerMode, ControllerMode::listenLoose);
    // B has to be playing before the switch. Otherwise the later check that it is not playing
    // would hold without the switch having paused anything.
    ASSERT_TRUE(runUntil(
        [this]() { return hostB.player.state().status == PlaybackStatus::Playing; }, 20'000))
        << logs().toStdString();

    settle(*b, std::make_shared<ChangeControllerModeEvent>(ControllerMode::controlOnly));
    const ShareLinkState &remote = b->bloc->state();
    EXPECT_FALSE(remote.error.has_value()) << remote.error.value_or(QString()).toStdString();
    EXPECT_EQ(remote.controllerMode, ControllerMode::controlOnly);
    EXPECT_EQ(remote.myRole, app::share_link::ShareRole::controller);
    EXPECT_EQ(remote.connectionStatus, ShareConnectionStatus::connected);
    EXPECT_EQ(remote.activeSession->shortId, shortId);
    // The bloc's state and the manager each hold a mode of their own, so both are checked; a
    // switch that updated one of them would leave screen and playback disagreeing.
    EXPECT_EQ(b->manager->controllerMode(), ControllerMode::controlOnly);
    EXPECT_FALSE(b->bloc->session().sessionTransitionInProgress());
    EXPECT_NE(hostB.player.state().status, PlaybackStatus::Playing);
    // The old connection was left; the new one steers only.
    std::vector<Connection> ofB = connectionsOf(shortId, QStringLiteral("fake-user-2"));
    ASSERT_EQ(ofB.size(), 2U);
    EXPECT_EQ(activeCount(ofB), 1);
    // Equality of the two conditions checks both directions: the RemoteOnly connection is the
    // active one, and the one from the original join is inactive.
    for (const Connection &connection : ofB) {
        EXPECT_EQ(connection.active, connection.localPlaybackMode == u"RemoteOnly")
            << connection.id.toStdString();
    }
    // Staying remote-only a while, the player stays paused.
    b->run(5'000);
    EXPECT_NE(hostB.player.state().status, PlaybackStatus::Playing);

    settle(*b, std::make_shared<ChangeControllerModeEvent>(ControllerMode::listenLoose));
    EXPECT_FALSE(b->bloc->state().error.has_value());
    EXPECT_EQ(b->bloc->state().controllerMode, ControllerMode::listenLoose);
    EXPECT_EQ(b->manager->controllerMode(), ControllerMode::listenLoose);
    // Read again because the earlier list was a copy. The join and the two switches make three
    // connections, of which the latest alone is active.
    ofB = connectionsOf(shortId, QStringLiteral("fake-user-2"));
    ASSERT_EQ(ofB.size(), 3U);
    EXPECT_EQ(activeCount(ofB), 1);
    // Playing along again: B's player follows the host's playing song.
    EXPECT_TRUE(runUntil(
        [this]() {
            const auto entry = hostB.player.currentEntry();
            return hostB.player.state().status == PlaybackStatus::Playing && entry &&
                   entry->itemId() == QStringLiteral("t0");
        },
        20'000))
        << logs().toStdString();
}

// One request for a mode that must not replace the server connection. The expected mode is checked
// in both the bloc and the manager, and an expected error of nullopt means that no error may be
// shown.
struct NoConnectionCase {
    const char *name;
    SessionMode linkMode;
    ShareJoinMode joinMode;
    // The owner (A) asks rather than the participant (B).
    bool onOwner;
    ControllerMode requested;
    ControllerMode expectedMode;
    std::optional<QString> expectedError;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class ShareLinkModeWithoutNewConnectionTest
    : public ShareLinkSwitchingTest
    , public ::testing::WithParamInterface<NoConnectionCase> {};

TEST_P(ShareLinkModeWithoutNewConnectionTest, ChangesOnlyTheLocalMode) {
    const NoConnectionCase &c = GetParam();
    makeApps();
    (void)hostOnAJoinOnB(c.joinMode, c.linkMode);
    rig::ShareLinkBlocRig &app = c.onOwner ? *a : *b;
    // Counted after the setup, since B's own join is among the requests. What is compared is the
    // change caused by the mode request alone.
    const int leavesBefore = int(fakes.sharedSessions().requests().filter(u"/leave").size());
    const int joinsBefore = int(fakes.sharedSessions().requests().filter(u"/join").size());

    // Added directly and not through settle, which would fail for a request that is ignored and
    // yields no new state.
    app.bloc->add(std::make_shared<ChangeControllerModeEvent>(c.requested));
    app.pump();

    EXPECT_EQ(app.bloc->state().controllerMode, c.expectedMode);
    EXPECT_EQ(app.manager->controllerMode(), c.expectedMode);
    EXPECT_EQ(app.bloc->state().error, c.expectedError);
    EXPECT_FALSE(app.bloc->session().sessionTransitionInProgress());
    EXPECT_TRUE(app.bloc->state().activeSession.has_value());
    // No connection was replaced.
    EXPECT_EQ(int(fakes.sharedSessions().requests().filter(u"/leave").size()), leavesBefore);
    EXPECT_EQ(int(fakes.sharedSessions().requests().filter(u"/join").size()), joinsBefore);
}

// In all three cases the mode stays listenLoose, but for different reasons: the host is refused
// with a message, the controller already has the mode it asks for, and the participant of a listen
// link is ignored without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkModeWithoutNewConnectionTest,
    ::testing::Values(NoConnectionCase{"OwnerAsksRemoteOnly", SessionMode::Control,
                                       ShareJoinMode::listen, true, ControllerMode::controlOnly,
                                       ControllerMode::listenLoose,
                                       QStringLiteral("The host plays music on this device.")},
                      NoConnectionCase{"ControllerAsksTheModeItHas", SessionMode::Control,
                                       ShareJoinMode::listen, false, ControllerMode::listenLoose,
                                       ControllerMode::listenLoose, std::nullopt},
                      NoConnectionCase{"ListenerIsIgnored", SessionMode::Listen,
                                       ShareJoinMode::listen, false, ControllerMode::controlOnly,
                                       ControllerMode::listenLoose, std::nullopt}),
    [](const ::testing::TestParamInfo<NoConnectionCase> &info) { return info.param.name; });

TEST_F(ShareLinkSwitchingTest, ModeSwitch_AFailedLeaveEndsTheSwitchAndTheBlocGoesOn) {
    makeApps();
    const QString shortId = hostOnAJoinOnB(ShareJoinMode::listen);
    ASSERT_EQ(b->bloc->state().myRole, app::share_link::ShareRole::controller);

    // Set up after B has joined, so the leave that fails is the one the mode switch makes for the
    // old connection.
    fakes.sharedSessions().failNext(QStringLiteral("leave"), 500, "leave_failed");
    const ShareLinkState failed =
        settle(*b, std::make_shared<ChangeControllerModeEvent>(ControllerMode::controlOnly));
    ASSERT_TRUE(failed.error.has_value()) << logs().toStdString();
    EXPECT_TRUE(failed.error->startsWith(QString::fromUtf8(kModeFailurePrefix)))
        << failed.error->toStdString();
    EXPECT_FALSE(failed.activeSession.has_value());
    const std::optional<ShareLink> &attached = b->manager->activeShareLink();
    // The manager may hold no link or already a different one, as the return to the personal
    // session can be under way. What must not remain is the link whose leave failed.
    EXPECT_FALSE(attached && attached->shortId == shortId);
    EXPECT_EQ(b->blocLog.count(QStringLiteral("Shared playback device mode switch failed: ")), 1);
    // The switch is over: observations, intents and statuses count again;
    // the computer is back in its own personal session, and a new session
    // can start.
    EXPECT_FALSE(b->bloc->session().sessionTransitionInProgress());
    // The way back runs after the failure was reported, so it needs its own wait before the next
    // join.
    ASSERT_TRUE(until([this]() {
        return b->inOwnPersonalSession(QStringLiteral("fake-device-2"));
    })) << logs().toStdString();
    // Joining the same link again shows that the failed switch blocks nothing. The remoteControl
    // join gives controlOnly directly, without a mode change.
    settle(*b, std::make_shared<JoinShareLinkEvent>(shortId, ShareJoinMode::remoteControl));
    EXPECT_FALSE(b->bloc->state().error.has_value()) << logs().toStdString();
    EXPECT_EQ(b->bloc->state().controllerMode, ControllerMode::controlOnly);
    EXPECT_EQ(b->bloc->state().activeSession->shortId, shortId);
}

TEST_F(ShareLinkSwitchingTest, ModeSwitch_AFailedReconnectResumesThePausedPlayer) {
    makeApps();
    const QString shortId = hostOnAJoinOnB(ShareJoinMode::listen);
    ASSERT_TRUE(runUntil(
        [this]() { return hostB.player.state().status == PlaybackStatus::Playing; }, 20'000))
        << logs().toStdString();
    // The new connection fails in its first step, after the player was
    // paused for remote-only mode.
    fakes.sharedSessions().setClockAnswer(Json{{"unexpected", true}});
    const ShareLinkState failed =
        settle(*b, std::make_shared<ChangeControllerModeEvent>(ControllerMode::controlOnly));
    // Put back right after the failure, so that later requests get the normal clock answer again
    // and do not fail for the same reason.
    fakes.sharedSessions().setClockAnswer(std::nullopt);
    ASSERT_TRUE(failed.error.has_value()) << logs().toStdString();
    EXPECT_TRUE(failed.error->startsWith(QString::fromUtf8(kModeFailurePrefix)));
    EXPECT_FALSE(b->bloc->session().sessionTransitionInProgress());
    // Both of B's connections are gone on the server, and B plays again.
    EXPECT_EQ(activeCount(connectionsOf(shortId, QStringLiteral("fake-user-2"))), 0);
    // No cleanup failure was logged, so the connections counted above are inactive because leaving
    // them worked.
    EXPECT_EQ(b->blocLog.count(QStringLiteral("Shared playback cleanup failed after ")), 0);
    EXPECT_TRUE(until([this]() { return hostB.player.state().status == PlaybackStatus::Playing; }));
}

// --- own devices ---

TEST_F(ShareLinkSwitchingTest, OwnerDevice_ThisComputerSteersTheOtherAndNextMovesItsPlayer) {
    // The shared e-mail puts both computers on one account, which makes B one of A's own devices.
    makeApps(QStringLiteral("owner@example.com"));
    registerOn(*b);
    play(*b);
    registerOn(*a);
    // Kept before the switch, because afterwards A's state holds B's session and the id of its own
    // would be lost. It is needed below to see that the session was closed.
    const QString ownShortId = a->bloc->state().activeSession->shortId.value_or(QString());
    ASSERT_EQ(a->bloc->state().myRole, app::share_link::ShareRole::owner);
    const auto &deviceBSession = b->bloc->state().activeSession;
    const QString otherShortId = deviceBSession->shortId.value_or(QString());
    // A should enter a session that already has a queue, or the Next at the end would have nothing
    // to move to.
    ASSERT_TRUE(until([this, otherShortId]() {
        const auto *session = fakes.sharedSessions().sessionOfLink(otherShortId);
        return session != nullptr && session->queueRevision >= 1;
    })) << logs().toStdString();

    settle(*a, std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-2")));
    const ShareLinkState &switched = a->bloc->state();
    EXPECT_FALSE(switched.error.has_value());
    EXPECT_FALSE(a->bloc->ownerDevices().state().error.has_value());
    ASSERT_TRUE(switched.activeSession.has_value());
    EXPECT_TRUE(switched.activeSession->personal);
    // For a personal session the owner id is the id of the hosting device, not of the user, so
    // this tells B's session from A's own.
    EXPECT_EQ(switched.activeSession->ownerId, QStringLiteral("fake-device-2"));
    EXPECT_EQ(switched.myRole, app::share_link::ShareRole::controller);
    EXPECT_EQ(switched.controllerMode, ControllerMode::controlOnly);
    EXPECT_EQ(switched.selectedOwnerDeviceId, QStringLiteral("fake-device-2"));
    EXPECT_FALSE(switched.activeFamilyRelationshipId.has_value());
    EXPECT_FALSE(a->bloc->session().sessionTransitionInProgress());
    EXPECT_FALSE(a->manager->isDeviceSwitching());
    // A steers with the other device's own current-play bloc.
    EXPECT_EQ(a->bloc->context().currentPlayBloc(),
              registryA->blocFor(QStringLiteral("fake-device-2")));
    EXPECT_NE(a->bloc->context().currentPlayBloc(), a->currentPlay);
    // A ended its own session (it hosted it) and sits in B's as a remote
    // control.
    ASSERT_NE(fakes.sharedSessions().sessionOfLink(ownShortId), nullptr);
    EXPECT_TRUE(fakes.sharedSessions().sessionOfLink(ownShortId)->closed);
    // The context is tested for null before the status, and this wait has to pass before the
    // connection id is read from the context below.
    ASSERT_TRUE(until([this]() {
        return a->coordinator->context() != nullptr &&
               a->coordinator->status() == SharedPlaybackUiStatus::synced;
    })) << logs().toStdString();
    const Connection *mine =
        fakes.sharedSessions().connection(a->coordinator->context()->connectionId);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->deviceId, QStringLiteral("fake-device-1"));
    EXPECT_EQ(mine->role, QStringLiteral("Controller"));
    EXPECT_EQ(mine->localPlaybackMode, QStringLiteral("RemoteOnly"));
    // A's arrival as a controller must not take the host role away from B.
    EXPECT_TRUE(b->coordinator->context()->capabilities.isHost);

    expectNextOnAMovesB();
}

TEST_F(ShareLinkSwitchingTest, OwnerDevice_AFailedConnectionLeavesTheServerConnectionItMade) {
    makeApps(QStringLiteral("owner@example.com"));
    registerOn(*b);
    registerOn(*a);
    const QString otherShortId = b->bloc->state().activeSession->shortId.value_or(QString());
    // The coordinator refuses the granted connection at once, before it
    // holds it.
    fakes.sharedSessions().editNextDeviceAnswer(
        [](Json &answer) { answer["context"]["protocolVersion"] = 2; });

    const std::size_t before = a->states.size();
    const std::size_t devicesBefore = a->deviceStates.size();
    // The switch undone: nothing loads, no session, the device before it
    // chosen again.
    const auto failed = [](const ShareLinkState &state) {
        return !state.isLoading && !state.activeSession &&
               state.selectedOwnerDeviceId == QStringLiteral("fake-device-1");
    };
    a->bloc->add(std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-2")));
    ASSERT_TRUE(until([this, before, &failed]() {
        return a->stateSince(before, failed).has_value();
    })) << logs().toStdString();
    const ShareLinkState undone = *a->stateSince(before, failed);
    // The message for the user is in the state of the device list, not in the share-link state, so
    // it is searched for from the count taken before the switch.
    EXPECT_EQ(a->devicesErrorSince(devicesBefore), QString::fromUtf8(kDevicesFailure));
    EXPECT_FALSE(undone.isLoading);
    EXPECT_FALSE(undone.activeSession.has_value());
    EXPECT_EQ(undone.selectedOwnerDeviceId, QStringLiteral("fake-device-1"));
    const std::optional<ShareLink> &attached = a->manager->activeShareLink();
    EXPECT_FALSE(attached && attached->ownerId == QStringLiteral("fake-device-2"));
    EXPECT_EQ(a->bloc->context().currentPlayBloc(), a->currentPlay);
    EXPECT_EQ(a->blocLog.count(QStringLiteral("Owner playback device connection failed: ")), 1);
    // No connection of A stays in B's session.
    const std::vector<Connection> ofA = connectionsOf(otherShortId, QStringLiteral("fake-user-1"));
    std::vector<Connection> fromA;
    // Both computers belong to fake-user-1, so the list by user also contains B's own host
    // connection. Filtering by device id leaves those that A made.
    for (const Connection &connection : ofA) {
        if (connection.deviceId == u"fake-device-1") {
            fromA.push_back(connection);
        }
    }
    // Exactly one entry proves that the server did grant a connection; being inactive proves that
    // A left it. An empty list would mean the failure came too early for this test.
    ASSERT_EQ(fromA.size(), 1U);
    EXPECT_FALSE(fromA[0].active);
    // The switch undone, A is back in its own personal session.
    EXPECT_TRUE(until([this]() {
        return a->inOwnPersonalSession(QStringLiteral("fake-device-1"));
    })) << logs().toStdString();
}

// A third computer of the account registers itself (its personal session
// hosted there); answers its device id.
QString registerThirdComputer(rig::ShareLinkBlocRig &app, test::FakeServices &fakes,
                              utils::Scheduler &scheduler) {
    // The third computer has no rig and no blocs, just an API client signed in to the same account
    // under another system name. That is enough for the server to list its device and host a
    // session for it.
    const auto client = api::rest::ApiClient::create(
        api::rest::HttpBearerAuth(QString::fromLatin1(
            fakes.signInToken(QStringLiteral("system-c"), QStringLiteral("owner@example.com")))),
        QStringLiteral("http://") + fakes.backendAuthority());
    const auto api = std::make_shared<shared_playback::SharedPlaybackApi>(
        std::make_shared<api::rest::ShareLinkApi>(client), scheduler);
    auto id = std::make_shared<QString>();
    // The lambda captures nothing and takes both pointers by value. Parameters are copied into the
    // coroutine frame and stay valid across co_await, whereas captures would live in the lambda
    // object.
    auto registration = [](std::shared_ptr<shared_playback::SharedPlaybackApi> api,
                           std::shared_ptr<QString> id) -> QCoro::Task<void> {
        const shared_playback::SharedPlaybackDeviceSession session =
            co_await api->registerOwnerDevice(QStringLiteral("Studio"), QStringLiteral("macOS"));
        *id = session.device.deviceId.value_or(QString());
    };
    EXPECT_EQ(app.finish(registration(api, id)), std::nullopt);
    // Waits for the client's requests to finish before the function returns and lets go of it. The
    // id stays empty when the server gave none, which the caller checks.
    EXPECT_TRUE(app.pumpUntil([&client]() { return client->requestsInFlight() == 0; }));
    return *id;
}

// Steering one device, A switches to a third; the switch fails after the
// server granted the connection (the steered device has no player of its
// own here to pause) and before the coordinator held it.
TEST_F(ShareLinkSwitchingTest, OwnerDevice_AFailureBeforeTheCoordinatorHoldsItLeavesTheConnection) {
    makeApps(QStringLiteral("owner@example.com"));
    registerOn(*b);
    registerOn(*a);
    const QString third = registerThirdComputer(*a, fakes, scheduler);
    ASSERT_FALSE(third.isEmpty());
    settle(*a, std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-2")));
    // The first switch has to succeed, since the failure under test depends on A steering a device
    // that is not its own when it switches again.
    ASSERT_EQ(a->bloc->state().selectedOwnerDeviceId, QStringLiteral("fake-device-2"))
        << logs().toStdString();

    const std::size_t devicesBefore = a->deviceStates.size();
    const ShareLinkState undone =
        settle(*a, std::make_shared<SelectOwnerPlaybackDeviceEvent>(third));
    EXPECT_EQ(a->devicesErrorSince(devicesBefore), QString::fromUtf8(kDevicesFailure))
        << logs().toStdString();
    EXPECT_FALSE(undone.activeSession.has_value());
    EXPECT_EQ(a->blocLog.count(QStringLiteral("Owner playback device switch failed: ")), 1);
    // The connection the server made for A in the third computer's session
    // was left, though the coordinator never held it.
    std::vector<Connection> fromA;
    // No bloc here holds the third computer's state, so its session is found by the link id formed
    // from "device-" and the device id. The filter by device then drops the third computer's own
    // connection.
    for (const Connection &connection :
         connectionsOf(QStringLiteral("device-") + third, QStringLiteral("fake-user-1"))) {
        if (connection.deviceId == u"fake-device-1") {
            fromA.push_back(connection);
        }
    }
    ASSERT_EQ(fromA.size(), 1U);
    EXPECT_FALSE(fromA[0].active);
    EXPECT_FALSE(a->bloc->session().sessionTransitionInProgress());
    EXPECT_FALSE(a->manager->isDeviceSwitching());
}

TEST_F(ShareLinkSwitchingTest, OwnerDevice_AConnectRefusalRestoresThePreviousDevice) {
    makeApps(QStringLiteral("owner@example.com"));
    registerOn(*a);
    // The fake is told to refuse this one connect call, so the switch fails before any connection
    // is granted and there is none to leave.
    fakes.sharedSessions().failNext(QStringLiteral("devices/fake-device-9/connect"), 500,
                                    "device_busy");
    const std::size_t devicesBefore = a->deviceStates.size();
    const ShareLinkState undone = settle(
        *a, std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-9")));
    EXPECT_EQ(a->devicesErrorSince(devicesBefore), QString::fromUtf8(kDevicesFailure));
    // The choice goes back to the device used before, so the screen does not show one that was
    // never connected.
    EXPECT_EQ(undone.selectedOwnerDeviceId, QStringLiteral("fake-device-1"));
    EXPECT_FALSE(a->bloc->session().sessionTransitionInProgress());
    EXPECT_FALSE(a->manager->isDeviceSwitching());
    EXPECT_EQ(a->blocLog.count(QStringLiteral("Owner playback device switch failed: ")), 1);
    // It had left its personal session for the switch: it is back in it.
    EXPECT_TRUE(until([this]() {
        return a->inOwnPersonalSession(QStringLiteral("fake-device-1"));
    })) << logs().toStdString();
}

TEST_F(ShareLinkSwitchingTest, OwnerDevice_SelectingTheConnectedDeviceOnlyResumes) {
    makeApps(QStringLiteral("owner@example.com"));
    registerOn(*a);
    const qsizetype connectsBefore = fakes.sharedSessions().requests().filter(u"/connect").size();
    a->bloc->add(std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-1")));
    // No new connection is expected, so the logged resume event is the sign that the selection was
    // handled.
    ASSERT_TRUE(until([this]() {
        return a->blocLog.count(QStringLiteral("Event: ResumeSharedSessionEvent")) == 1;
    })) << logs().toStdString();
    // One more pump gives a connect request that came late the chance to show up before the count
    // is compared.
    a->pump();
    EXPECT_EQ(fakes.sharedSessions().requests().filter(u"/connect").size(), connectsBefore);
    // Still the owner: choosing the device it already hosts on must not turn A into a controller
    // of itself.
    EXPECT_EQ(a->bloc->state().myRole, app::share_link::ShareRole::owner);
}

// --- family ---

TEST_F(ShareLinkSwitchingTest, FamilyDevice_ThisComputerSteersTheMembersDevice) {
    // Without an e-mail these are two users who are family to each other, so B's device is reached
    // through the relationship and not through A's own account.
    makeApps();
    registerOn(*b);
    play(*b);
    const QString otherShortId = b->bloc->state().activeSession->shortId.value_or(QString());
    ASSERT_TRUE(until([this, otherShortId]() {
        const auto *session = fakes.sharedSessions().sessionOfLink(otherShortId);
        return session != nullptr && session->queueRevision >= 1;
    })) << logs().toStdString();

    // The optional tells whether the callback ran at all, and the exception pointer inside tells
    // how it ended, with null for success. It is shared so that the callback and the test see the
    // same value.
    auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
    settle(*a, std::make_shared<SelectFamilyPlaybackDeviceEvent>(
                   QStringLiteral("fake-relationship-family"), QStringLiteral("fake-device-2"),
                   [outcome](std::exception_ptr error) { *outcome = error; }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(**outcome, nullptr);
    const ShareLinkState &switched = a->bloc->state();
    EXPECT_FALSE(switched.error.has_value()) << logs().toStdString();
    EXPECT_EQ(switched.activeFamilyRelationshipId, QStringLiteral("fake-relationship-family"));
    EXPECT_EQ(switched.activeFamilyDeviceId, QStringLiteral("fake-device-2"));
    ASSERT_TRUE(switched.activeSession.has_value());
    // The record id joins the relationship and the device, which keeps sessions with different
    // devices of one member apart.
    EXPECT_EQ(switched.activeSession->record().id,
              QStringLiteral("family:fake-relationship-family:fake-device-2"));
    EXPECT_EQ(switched.myRole, app::share_link::ShareRole::controller);
    EXPECT_EQ(switched.controllerMode, ControllerMode::controlOnly);
    // The family device also becomes the selected one, in the same field that is used for the
    // account's own devices.
    EXPECT_EQ(switched.selectedOwnerDeviceId, QStringLiteral("fake-device-2"));
    // A and B are different users here, so the user id alone picks out A's connections and no
    // filter by device is needed.
    std::vector<Connection> ofA = connectionsOf(otherShortId, QStringLiteral("fake-user-1"));
    ASSERT_EQ(ofA.size(), 1U);
    EXPECT_EQ(ofA[0].role, QStringLiteral("Controller"));
    EXPECT_EQ(ofA[0].localPlaybackMode, QStringLiteral("RemoteOnly"));
    ASSERT_TRUE(until([this]() {
        return a->coordinator->status() == SharedPlaybackUiStatus::synced;
    })) << logs().toStdString();

    expectNextOnAMovesB();
}

TEST_F(ShareLinkSwitchingTest, FamilyDevice_AnUnknownDeviceFailsAndTellsTheScreen) {
    makeApps();
    auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
    const ShareLinkState failed =
        settle(*a, std::make_shared<SelectFamilyPlaybackDeviceEvent>(
                       QStringLiteral("fake-relationship-family"), QStringLiteral("no-such-device"),
                       [outcome](std::exception_ptr error) { *outcome = error; }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_NE(**outcome, nullptr);
    // Unlike a failed switch between own devices, a family failure puts this text in the
    // share-link state itself, besides handing the error to the callback.
    EXPECT_EQ(failed.error, QString::fromUtf8(kDevicesFailure));
    EXPECT_FALSE(failed.activeSession.has_value());
    EXPECT_FALSE(failed.activeFamilyRelationshipId.has_value());
    // A was not registered in this test, so there is no earlier device to choose again and the
    // selection is empty after the failure.
    EXPECT_FALSE(failed.selectedOwnerDeviceId.has_value());
    EXPECT_FALSE(a->bloc->session().sessionTransitionInProgress());
    EXPECT_FALSE(a->manager->isDeviceSwitching());
    EXPECT_EQ(a->blocLog.count(QStringLiteral("Family playback device switch failed: ")), 1);
}

TEST_F(ShareLinkSwitchingTest, FamilyDevice_AFailureBringsThisComputerBackToItsPersonalSession) {
    makeApps();
    // Registering first gives A a personal session, which the failed family switch has to bring
    // back. The test before this one has no such session.
    registerOn(*a);
    const ShareLinkState failed =
        settle(*a, std::make_shared<SelectFamilyPlaybackDeviceEvent>(
                       QStringLiteral("fake-relationship-family"), QStringLiteral("no-such-device"),
                       [](std::exception_ptr) {}));
    ASSERT_EQ(failed.error, QString::fromUtf8(kDevicesFailure)) << logs().toStdString();
    EXPECT_TRUE(until([this]() {
        return a->inOwnPersonalSession(QStringLiteral("fake-device-1"));
    })) << logs().toStdString();
    // Back in the personal session, no trace of the family relationship may remain, or the state
    // would describe two sessions at once.
    EXPECT_FALSE(a->bloc->state().activeFamilyRelationshipId.has_value());
}

// B plays along in A's public session: switching to any device is refused
// with the session conflict, and the family flow tells its screen.
TEST_F(ShareLinkSwitchingTest, DeviceSwitch_APublicSessionShowsTheConflictInstead) {
    makeApps();
    const QString shortId = hostOnAJoinOnB(ShareJoinMode::listen);
    ASSERT_EQ(b->bloc->state().activeSession->shortId, shortId);
    // Counted once for both attempts below: neither the own-device nor the family selection may
    // send a connect request.
    const qsizetype connectsBefore = fakes.sharedSessions().requests().filter(u"/connect").size();

    settle(*b, std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-9")));
    // The conflict comes along with the error text, so a screen has more than a message to work
    // with.
    EXPECT_NE(b->bloc->state().sessionConflict, nullptr);
    EXPECT_EQ(b->bloc->state().error, QStringLiteral("Disconnect from the current session first."));

    auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
    settle(*b, std::make_shared<SelectFamilyPlaybackDeviceEvent>(
                   QStringLiteral("fake-relationship-family"), QStringLiteral("fake-device-1"),
                   [outcome](std::exception_ptr error) { *outcome = error; }));
    EXPECT_NE(b->bloc->state().sessionConflict, nullptr);
    ASSERT_TRUE(outcome->has_value());
    // Has to be fatal, because rethrowing a null exception pointer is undefined behaviour.
    ASSERT_NE(**outcome, nullptr);
    try {
        std::rethrow_exception(**outcome);
    } catch (const std::exception &error) {
        // The callback receives the same sentence that the state showed for the own-device
        // attempt.
        EXPECT_STREQ(error.what(), "Disconnect from the current session first.");
    }
    // Still in A's session; nothing was connected.
    EXPECT_EQ(b->bloc->state().activeSession->shortId, shortId);
    EXPECT_EQ(fakes.sharedSessions().requests().filter(u"/connect").size(), connectsBefore);
    EXPECT_FALSE(b->bloc->session().sessionTransitionInProgress());
}

// A steers the other device remotely, then plays along with it: the
// connection is made again with this computer playing, on its own bloc.
TEST_F(ShareLinkSwitchingTest, ModeSwitch_OnAnotherDevicePlayingAlongUsesThisComputersBloc) {
    makeApps(QStringLiteral("owner@example.com"));
    registerOn(*b);
    play(*b);
    registerOn(*a);
    settle(*a, std::make_shared<SelectOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-2")));
    ASSERT_EQ(a->bloc->state().controllerMode, ControllerMode::controlOnly) << logs().toStdString();
    // The remote connection is synced before the mode changes, so the switch replaces a working
    // connection and not one still being set up.
    ASSERT_TRUE(until([this]() {
        return a->coordinator->status() == SharedPlaybackUiStatus::synced;
    })) << logs().toStdString();
    ASSERT_EQ(a->bloc->context().currentPlayBloc(),
              registryA->blocFor(QStringLiteral("fake-device-2")));

    settle(*a, std::make_shared<ChangeControllerModeEvent>(ControllerMode::listenLoose));
    const ShareLinkState &along = a->bloc->state();
    EXPECT_FALSE(along.error.has_value()) << along.error.value_or(QString()).toStdString();
    EXPECT_EQ(along.controllerMode, ControllerMode::listenLoose);
    EXPECT_EQ(along.myRole, app::share_link::ShareRole::controller);
    EXPECT_EQ(along.activeSession->ownerId, QStringLiteral("fake-device-2"));
    // A now plays itself, so its context goes from the registry's bloc for B's device back to its
    // own, though the session still belongs to B's device.
    EXPECT_EQ(a->bloc->context().currentPlayBloc(), a->currentPlay);
    const Connection *mine =
        fakes.sharedSessions().connection(a->coordinator->context()->connectionId);
    ASSERT_NE(mine, nullptr);
    // Playing along needs a connection that says so to the server; the RemoteOnly one made by the
    // device switch cannot serve for it.
    EXPECT_EQ(mine->localPlaybackMode, QStringLiteral("PlayOnThisDevice"));
    // A queued nothing itself in this test, so t0 on its player can only have come from B's
    // session.
    EXPECT_TRUE(runUntil(
        [this]() {
            const auto entry = hostA.player.currentEntry();
            return hostA.player.state().status == PlaybackStatus::Playing && entry &&
                   entry->itemId() == QStringLiteral("t0");
        },
        20'000))
        << logs().toStdString();
}

} // namespace
} // namespace lirva::app::share_link
