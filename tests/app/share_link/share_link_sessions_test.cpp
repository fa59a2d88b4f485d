// Two copies of the app in one process, each with its own bloc,
// coordinator, current play and simulated player, signed in to one fake
// backend as two users: creating, joining, leaving and closing sessions,
// the remote-control check and the session conflict, all over loopback on
// one virtual clock.
#include "app/playback/current_play_events.h"
#include "app/share_link/share_link_session_events.h"
#include "host/platform/music_item.h"
#include "tests/app/share_link/share_link_two_blocs.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;
using Connection = test::FakeSharedSessions::Connection;
using rig::ShareLinkTwoBlocsTest;

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_AHostsAndBJoinsAsController) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    EXPECT_EQ(a->bloc->state().myRole, app::share_link::ShareRole::owner);
    EXPECT_EQ(a->bloc->state().activeSession->ownerId, QStringLiteral("fake-device-1"));
    EXPECT_TRUE(a->invitations->texts.isEmpty());

    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_FALSE(b->bloc->state().error.has_value()) << b->bloc->state().error->toStdString();
    ASSERT_TRUE(b->bloc->state().activeSession.has_value());
    EXPECT_EQ(b->bloc->state().activeSession->shortId, shortId);
    EXPECT_EQ(b->bloc->state().myRole, app::share_link::ShareRole::controller);
    EXPECT_EQ(b->bloc->state().controllerMode, ControllerMode::listenLoose);
    EXPECT_EQ(b->manager->connectionId(), b->coordinator->context()->connectionId);

    // The fake shows B's connection beside A's, and A still hosts.
    const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
    ASSERT_NE(session, nullptr);
    const std::vector<Connection> ofB = connectionsOf(shortId, QStringLiteral("fake-user-2"));
    ASSERT_EQ(ofB.size(), 1U);
    EXPECT_TRUE(ofB[0].active);
    EXPECT_EQ(ofB[0].role, QStringLiteral("Controller"));
    EXPECT_EQ(ofB[0].deviceId, QStringLiteral("fake-device-2"));
    EXPECT_EQ(ofB[0].localPlaybackMode, QStringLiteral("PlayOnThisDevice"));
    EXPECT_EQ(session->hostConnectionId, a->coordinator->context()->connectionId);
    EXPECT_TRUE(session->hostOnline);
    EXPECT_TRUE(a->coordinator->context()->capabilities.isHost);
    EXPECT_FALSE(b->coordinator->context()->capabilities.isHost);
    // Only the host's playback keeps its own state against the session's.
    EXPECT_TRUE(a->manager->hostsSharedSession());
    EXPECT_FALSE(b->manager->hostsSharedSession());

    // The join is in B's history, not in A's; A's link list is A's alone.
    const Json historyOfB = fakes.sharedSessions().connectionHistory(QStringLiteral("fake-user-2"));
    ASSERT_EQ(historyOfB.size(), 1U);
    EXPECT_EQ(historyOfB[0]["shortId"], shortId.toStdString());
    EXPECT_TRUE(fakes.sharedSessions().connectionHistory(QStringLiteral("fake-user-1")).empty());
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_ARemoteOnlyJoinOfAListenLinkIsRefusedAndLeftAgain) {
    const QString shortId = createOnA(SessionMode::Listen);
    ASSERT_FALSE(shortId.isEmpty());

    const std::size_t before = b->states.size();
    joinOnB(shortId, ShareJoinMode::remoteControl);
    const std::optional<ShareLinkState> refused =
        b->stateSince(before, [](const ShareLinkState &state) { return state.error.has_value(); });
    ASSERT_TRUE(refused.has_value()) << b->blocLog.all().toStdString();
    EXPECT_EQ(refused->error, QStringLiteral("Remote control requires a control invitation."));
    EXPECT_FALSE(refused->activeSession.has_value());
    EXPECT_FALSE(refused->isLoading);
    // The listener's connection was left again on the backend.
    const std::vector<Connection> ofB = connectionsOf(shortId, QStringLiteral("fake-user-2"));
    ASSERT_EQ(ofB.size(), 1U);
    EXPECT_FALSE(ofB[0].active);
    EXPECT_EQ(ofB[0].role, QStringLiteral("Listener"));
    EXPECT_TRUE(fakes.sharedSessions().sessionOfLink(shortId)->hostOnline);
    // The computer goes back to its own personal session, where the
    // account's other devices can reach it.
    ASSERT_TRUE(until([this]() {
        return b->inOwnPersonalSession(QStringLiteral("fake-device-2"));
    })) << b->blocLog.all().toStdString();
    EXPECT_EQ(b->blocLog.count(QStringLiteral("Event: RegisterOwnerPlaybackDeviceEvent")), 1);
    EXPECT_NE(b->coordinator->context()->sessionId,
              fakes.sharedSessions().sessionOfLink(shortId)->id);
}

// The notice that a connection's session ended is handled after the
// events queued before it: a join made meanwhile keeps its session.
TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_ALateEndedNoticeOfAnOlderConnectionKeepsTheSession) {
    const QString shortId = createOnA(SessionMode::Control);
    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_TRUE(b->bloc->state().activeSession.has_value()) << b->blocLog.all().toStdString();
    const QString held = b->coordinator->context()->connectionId;

    b->bloc->add(std::make_shared<UpdateSessionStateInternalEvent>(
        std::nullopt, SessionRole::Owner, QStringLiteral("connection-left-before")));
    ASSERT_TRUE(until([this]() {
        return b->blocLog.count(QStringLiteral("Ended session notice ignored")) == 1;
    })) << b->blocLog.all().toStdString();
    ASSERT_TRUE(b->bloc->state().activeSession.has_value());
    EXPECT_EQ(b->bloc->state().activeSession->shortId, shortId);
    EXPECT_EQ(b->bloc->state().myRole, app::share_link::ShareRole::controller);

    // The notice of the connection it holds ends the session in the state.
    b->bloc->add(
        std::make_shared<UpdateSessionStateInternalEvent>(std::nullopt, SessionRole::Owner, held));
    EXPECT_TRUE(until([this]() { return !b->bloc->state().activeSession.has_value(); }));
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_ASecondJoinMeetsTheConflictAndItsRetryLeavesThenJoins) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_TRUE(b->bloc->state().activeSession.has_value());
    const QString firstConnection = b->coordinator->context()->connectionId;

    joinOnB(shortId, ShareJoinMode::listen);
    const ShareLinkState conflicted = b->bloc->state();
    EXPECT_EQ(conflicted.error, QStringLiteral("Disconnect from the current session first."));
    ASSERT_TRUE(conflicted.sessionConflict);
    EXPECT_FALSE(conflicted.sessionConflict->endsForEveryone);
    EXPECT_EQ(conflicted.sessionConflict->sessionName, QStringLiteral("Evening"));
    // Nothing changed meanwhile: still the first connection.
    EXPECT_EQ(b->coordinator->context()->connectionId, firstConnection);
    EXPECT_EQ(connectionsOf(shortId, QStringLiteral("fake-user-2")).size(), 1U);

    const std::size_t before = b->states.size();
    conflicted.sessionConflict->retry();
    ASSERT_TRUE(until([this, before]() {
        return b->states.size() > before && !b->bloc->state().isLoading &&
               b->bloc->state().activeSession.has_value();
    })) << b->blocLog.all().toStdString();
    EXPECT_FALSE(b->bloc->state().error.has_value());
    EXPECT_FALSE(b->bloc->state().sessionConflict);
    ASSERT_TRUE(b->coordinator->context());
    EXPECT_NE(b->coordinator->context()->connectionId, firstConnection);
    // The fake saw the leave of the first connection before the new join.
    const auto *first = fakes.sharedSessions().connection(firstConnection);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->active);
    const auto *second = fakes.sharedSessions().connection(b->coordinator->context()->connectionId);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->active);
    const QStringList requests = fakes.sharedSessions().requests();
    const QString leave = QStringLiteral("POST /api/share/sessions/") +
                          fakes.sharedSessions().sessionOfLink(shortId)->id +
                          QStringLiteral("/leave");
    const qsizetype leaveAt = requests.lastIndexOf(leave);
    const qsizetype joinAt =
        requests.lastIndexOf(QStringLiteral("POST /api/share/links/") + shortId + "/join");
    ASSERT_GE(leaveAt, 0);
    EXPECT_LT(leaveAt, joinAt);
    // States of the leave inside the retry show loading, not the old error.
    for (std::size_t k = before; k < b->states.size(); ++k) {
        EXPECT_FALSE(b->states[k].sessionConflict) << k;
    }
    // A hosts throughout.
    EXPECT_EQ(fakes.sharedSessions().sessionOfLink(shortId)->hostConnectionId,
              a->coordinator->context()->connectionId);
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_ARetryAfterTheSessionWasLeftOnlyRunsTheBlockedJoin) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    joinOnB(shortId, ShareJoinMode::listen);
    joinOnB(shortId, ShareJoinMode::listen);
    const std::shared_ptr<const ShareSessionConflict> conflict = b->bloc->state().sessionConflict;
    ASSERT_TRUE(conflict);
    auto left = std::make_shared<bool>(false);
    b->bloc->add(std::make_shared<CloseShareSessionEvent>([left]() { *left = true; }, false));
    ASSERT_TRUE(until([left]() { return *left; }));
    const auto leaves = [this]() {
        int count = 0;
        for (const QString &request : fakes.sharedSessions().requests()) {
            count += request.endsWith(QStringLiteral("/leave")) ? 1 : 0;
        }
        return count;
    };
    const int leavesBefore = leaves();

    conflict->retry();
    ASSERT_TRUE(until([this]() {
        return b->bloc->state().activeSession.has_value() && !b->bloc->state().isLoading;
    }));
    EXPECT_EQ(leaves(), leavesBefore);
    EXPECT_EQ(connectionsOf(shortId, QStringLiteral("fake-user-2")).size(), 2U);
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_CloseAndLeaveReachTheBackend) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_TRUE(b->bloc->state().activeSession.has_value());
    const QString connectionOfB = b->coordinator->context()->connectionId;

    // B leaves: its connection is gone, the session goes on with A hosting.
    auto leftB = std::make_shared<bool>(false);
    b->bloc->add(std::make_shared<CloseShareSessionEvent>([leftB]() { *leftB = true; }, true));
    ASSERT_TRUE(until([leftB]() { return *leftB; })) << b->blocLog.all().toStdString();
    // Out of A's session; by now B may be entering its own personal one.
    EXPECT_TRUE(!b->bloc->state().activeSession || b->bloc->state().activeSession->personal);
    EXPECT_TRUE(!b->coordinator->context() ||
                b->coordinator->context()->sessionId !=
                    fakes.sharedSessions().sessionOfLink(shortId)->id);
    EXPECT_FALSE(fakes.sharedSessions().connection(connectionOfB)->active);
    const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
    EXPECT_FALSE(session->closed);
    EXPECT_TRUE(session->hostOnline);
    // Not a personal session: the computer asks to re-enter its own.
    EXPECT_TRUE(until([this]() {
        return b->blocLog.count(QStringLiteral("Event: RegisterOwnerPlaybackDeviceEvent")) == 1;
    }));
    EXPECT_FALSE(b->bloc->session().hasPendingSessionCleanup());

    // A owns the session: closing ends it for everyone.
    auto closedA = std::make_shared<bool>(false);
    a->bloc->add(std::make_shared<CloseShareSessionEvent>([closedA]() { *closedA = true; }, true));
    ASSERT_TRUE(until([closedA]() { return *closedA; })) << a->blocLog.all().toStdString();
    EXPECT_TRUE(fakes.sharedSessions().sessionOfLink(shortId)->closed);
    // Out of it; A may already be back in its personal session.
    EXPECT_TRUE(!a->bloc->state().activeSession || a->bloc->state().activeSession->personal);
    EXPECT_TRUE(fakes.sharedSessions().requests().contains(
        QStringLiteral("POST /api/share/sessions/") + session->id + QStringLiteral("/close")));
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_AJoinOfAnIdThatIsNoShortIdSendsNothing) {
    for (const QString &id :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b")}) {
        const qsizetype sent = fakes.sharedSessions().requests().size();
        joinOnB(id, ShareJoinMode::listen);
        EXPECT_EQ(b->bloc->state().error, QStringLiteral("This is not an invitation link or code."))
            << id.toStdString();
        EXPECT_EQ(fakes.sharedSessions().requests().size(), sent) << id.toStdString();
    }
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_CreateSharesTheInvitationWhenAsked) {
    a->bloc->add(std::make_shared<CreateShareLinkEvent>(QStringLiteral("Evening"),
                                                        ShareLinkMode::control, true));
    ASSERT_TRUE(until([this]() { return a->bloc->state().activeSession.has_value(); }));
    const QString shortId = a->bloc->state().activeSession->shortId.value_or(QString());
    EXPECT_EQ(
        a->invitations->texts,
        QStringList{QStringLiteral("Listen to music with me! https://lirva.app/share/") + shortId});
    EXPECT_EQ(a->invitations->subjects, QStringList{QStringLiteral("Evening")});
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_ARemoteOnlyJoinPausesTheLocalPlayerAndAFailureResumesIt) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    // B plays on its own computer.
    auto play = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
    play->currentPlayModel = playback::CurrentPlayModel(QStringLiteral("Queue"),
                                                        playback::CurrentPlayModel::Args{1, songs});
    play->song = play->currentPlayModel.currentSong();
    b->currentPlay->add(std::move(play));
    b->run(3'000);
    ASSERT_EQ(hostB.player.state().status, host::platform::PlaybackStatus::Playing);

    // The join gets as far as the first snapshot, after the pause.
    QStringList statusSeen;
    fakes.sharedSessions().setSnapshotHook([this, &statusSeen](const QString &) {
        statusSeen << (hostB.player.state().status == host::platform::PlaybackStatus::Playing
                           ? QStringLiteral("playing")
                           : QStringLiteral("not playing"));
    });
    fakes.sharedSessions().failNext(QStringLiteral("snapshot"), 500, "snapshot_unavailable",
                                    std::nullopt, 20);
    joinOnB(shortId, ShareJoinMode::remoteControl);
    ASSERT_FALSE(statusSeen.isEmpty());
    EXPECT_EQ(statusSeen.first(), QStringLiteral("not playing"));
    // The failure's state (the re-registration that follows may replace it
    // by the time this runs).
    std::optional<QString> joinError;
    for (const ShareLinkState &seen : b->states) {
        if (seen.error && !joinError) {
            joinError = seen.error;
        }
    }
    ASSERT_TRUE(joinError.has_value());
    EXPECT_TRUE(joinError->startsWith(QStringLiteral("Connection failed: ")))
        << joinError->toStdString();
    // The joined session is detached; by now the computer may already be
    // re-entering its own personal session.
    EXPECT_TRUE(!b->bloc->state().activeSession || b->bloc->state().activeSession->personal);
    EXPECT_TRUE(!b->manager->activeShareLink() ||
                b->manager->activeShareLink()->isPersonal.value_or(false));
    // The half-made connection was left, and B's player plays again.
    const std::vector<Connection> ofB = connectionsOf(shortId, QStringLiteral("fake-user-2"));
    ASSERT_EQ(ofB.size(), 1U);
    EXPECT_FALSE(ofB[0].active);
    EXPECT_TRUE(until([this]() {
        return hostB.player.state().status == host::platform::PlaybackStatus::Playing;
    }));
    EXPECT_EQ(b->blocLog.count(QStringLiteral("Shared playback join failed: ")), 1);
    EXPECT_TRUE(until([this]() {
        return b->blocLog.count(QStringLiteral("Event: RegisterOwnerPlaybackDeviceEvent")) == 1;
    }));
    // The hook writes to this test's locals; the re-registration goes on
    // asking for snapshots after it.
    fakes.sharedSessions().setSnapshotHook({});
}

// A sits in its personal session, as the owner-device registration puts it
// there: the device's own link, its session hosted here.
void enterPersonalSession(rig::ShareLinkBlocRig &app) {
    auto enter = [](rig::ShareLinkBlocRig *target) -> QCoro::Task<void> {
        const shared_playback::SharedPlaybackDeviceSession device =
            co_await target->sharedApi->registerOwnerDevice(QStringLiteral("Mac"),
                                                            QStringLiteral("macOS"));
        target->manager->attachSharedSession(device.context->connectionId,
                                             ControllerMode::listenLoose, device.link,
                                             SessionRole::Owner);
        co_await target->coordinator->connect(device.context);
        target->bloc->add(
            std::make_shared<UpdateSessionStateInternalEvent>(device.link, SessionRole::Owner));
    };
    const std::optional<QString> failed = app.finish(enter(&app));
    ASSERT_FALSE(failed.has_value()) << failed->toStdString();
    ASSERT_TRUE(app.pumpUntil([&app]() { return app.bloc->state().activeSession.has_value(); }));
    ASSERT_TRUE(app.bloc->state().activeSession->personal);
}

TEST_F(ShareLinkTwoBlocsTest, TwoBlocs_InvitationsOfThePersonalSessionStayWithThisComputer) {
    enterPersonalSession(*a);
    const QString personalShortId = a->bloc->state().activeSession->shortId.value_or(QString());
    const QString personalConnection = a->coordinator->context()->connectionId;

    // Creating binds the invitation to this device; the session stays.
    a->bloc->add(std::make_shared<CreateShareLinkEvent>(QStringLiteral("Evening"),
                                                        ShareLinkMode::control, false));
    ASSERT_TRUE(until([this]() { return a->bloc->links().state().myLinks.has_value(); }))
        << a->blocLog.all().toStdString();
    ASSERT_EQ(a->bloc->links().state().myLinks->size(), 1U);
    const ShareLinkView created = a->bloc->links().state().myLinks->front();
    EXPECT_EQ(created.ownerId, QStringLiteral("fake-device-1"));
    EXPECT_EQ(a->bloc->state().activeSession->shortId, personalShortId);
    EXPECT_EQ(a->coordinator->context()->connectionId, personalConnection);
    EXPECT_FALSE(a->bloc->state().error.has_value());

    // B joins it: that is A's personal session, A still hosts.
    joinOnB(created.shortId.value_or(QString()), ShareJoinMode::listen);
    ASSERT_TRUE(b->bloc->state().activeSession.has_value())
        << b->bloc->state().error.value_or(QString()).toStdString();
    EXPECT_EQ(b->coordinator->context()->sessionId, a->coordinator->context()->sessionId);
    EXPECT_EQ(
        fakes.sharedSessions().session(a->coordinator->context()->sessionId)->hostConnectionId,
        personalConnection);

    // An older invitation of A's, not yet bound: entering it binds it and
    // activates it on the personal session, joining nothing.
    auto makeLoose = [](rig::ShareLinkBlocRig *target,
                        std::shared_ptr<ShareLink> out) -> QCoro::Task<void> {
        *out = co_await target->sharedApi->createLink(SessionMode::Listen, QStringLiteral("Old"));
    };
    auto loose = std::make_shared<ShareLink>();
    ASSERT_FALSE(a->finish(makeLoose(a.get(), loose)).has_value());
    const QString looseId = loose->shortId.value_or(QString());
    const qsizetype sent = fakes.sharedSessions().requests().size();
    a->bloc->add(std::make_shared<JoinShareLinkEvent>(looseId, ShareJoinMode::listen));
    ASSERT_TRUE(until([this]() { return a->bloc->state().activePublicInvitation.has_value(); }))
        << a->blocLog.all().toStdString();
    EXPECT_EQ(a->bloc->state().activePublicInvitation->shortId, looseId);
    EXPECT_EQ(a->bloc->state().activeSession->shortId, personalShortId);
    EXPECT_EQ(a->coordinator->context()->connectionId, personalConnection);
    const QStringList after = fakes.sharedSessions().requests().mid(sent);
    EXPECT_TRUE(after.contains(QStringLiteral("POST /api/share/links/") + looseId +
                               QStringLiteral("/playback-device/fake-device-1")))
        << after.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("POST /api/share/links/") + looseId +
                                QStringLiteral("/join")));
    EXPECT_EQ(a->blocLog.count(QStringLiteral("Legacy public invitation bound to personal session: "
                                              "device=fake-device-1, shortId=") +
                               looseId),
              1);

    // Now a public session runs: another create meets the conflict, which
    // would end the session for nobody else.
    a->bloc->add(std::make_shared<CreateShareLinkEvent>(QStringLiteral("Later"),
                                                        ShareLinkMode::control, false));
    ASSERT_TRUE(until([this]() { return a->bloc->state().sessionConflict != nullptr; }));
    EXPECT_FALSE(a->bloc->state().sessionConflict->endsForEveryone);
    EXPECT_EQ(a->bloc->state().sessionConflict->sessionName, QStringLiteral("Old"));

    // Closing only deactivates the invitation; the personal session stays.
    const qsizetype beforeClose = fakes.sharedSessions().requests().size();
    auto closed = std::make_shared<bool>(false);
    a->bloc->add(std::make_shared<CloseShareSessionEvent>([closed]() { *closed = true; }, true));
    ASSERT_TRUE(until([closed]() { return *closed; }));
    EXPECT_FALSE(a->bloc->state().activePublicInvitation.has_value());
    EXPECT_EQ(a->bloc->state().activeSession->shortId, personalShortId);
    EXPECT_EQ(a->coordinator->context()->connectionId, personalConnection);
    for (const QString &request : fakes.sharedSessions().requests().mid(beforeClose)) {
        EXPECT_FALSE(request.endsWith(QStringLiteral("/leave")) ||
                     request.endsWith(QStringLiteral("/close")))
            << request.toStdString();
    }
}

// B, a remote control of A's session, chooses another track: the choice
// travels as a command, A's player plays it and the backend records the
// command as applied.
TEST_F(ShareLinkTwoBlocsTest, ControllerSelectTrackMovesHostPlayer) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    playOnA();
    ASSERT_TRUE(until([this, shortId]() {
        return fakes.sharedSessions().sessionOfLink(shortId)->queueRevision >= 1;
    }));
    joinOnB(shortId, ShareJoinMode::remoteControl);
    ASSERT_EQ(b->bloc->state().myRole, app::share_link::ShareRole::controller);
    ASSERT_EQ(b->bloc->state().controllerMode, ControllerMode::controlOnly);
    // B selects the third track; A's player must play "t2".
    auto select = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
    select->currentPlayModel = playback::CurrentPlayModel(
        QStringLiteral("Queue"), playback::CurrentPlayModel::Args{2, songs});
    select->song = select->currentPlayModel.currentSong();
    b->currentPlay->add(std::move(select));
    ASSERT_TRUE(runUntil(
        [this]() {
            const auto entry = hostA.player.currentEntry();
            return entry && entry->itemId() == QStringLiteral("t2");
        },
        20'000))
        << "A:\n"
        << a->blocLog.all().toStdString() << "\nB:\n"
        << b->blocLog.all().toStdString();
    ASSERT_TRUE(runUntil(
        [this, shortId]() {
            const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
            for (const Json &command : session->commands) {
                if (command.value("type", std::string()) == "SelectTrack" &&
                    command.value("status", std::string()) == "Applied") {
                    return true;
                }
            }
            return false;
        },
        10'000))
        << fakes.sharedSessions().sessionOfLink(shortId)->commands.dump();
    // A remote control plays nothing on its own computer.
    EXPECT_FALSE(hostB.player.currentEntry());
}

} // namespace
} // namespace lirva::app::share_link
