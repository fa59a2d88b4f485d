// The share-link bloc on the scriptable "/music" peer: its guarded reads of
// the system player with the short position fallback, its events handled one
// at a time, notifications for another connection dropped, and a close that
// leaves nothing behind that could call it.
#include "app/playback/current_play_events.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "tests/support/music_channel_peer.h"
#include "toolkit/binary_messenger.h"
#include "utils/shared_completion.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

using services::common::NowPlayingItem;

// Turns a task with a result into the `Task<void>` that the rig's `start` takes. The result lands
// in shared storage, so it outlives the coroutine. If `task` throws, `*out` stays empty and the
// rig's wrapper catches the error.
template <typename T>
QCoro::Task<void> storeInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}

// Holds its handler until released; records when it starts and ends.
class HeldShareLinkEvent final : public ShareLinkEvent {
public:
    // `release` is a shared handle: the test keeps its own copy and completes the wait through it
    // after the event has been queued.
    HeldShareLinkEvent(QString name, std::shared_ptr<QStringList> trace,
                       utils::SharedCompletion<bool> release)
        : name(std::move(name)), trace(std::move(trace)), release(std::move(release)) {}
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override {
        *trace << QStringLiteral("start ") + name;
        (void)co_await release.waitAsync();
        // A handler whose emitter is done by the time it is released emits nothing and leaves only
        // its start line in the trace.
        if (emitter.isDone()) {
            co_return;
        }
        *trace << QStringLiteral("end ") + name;
        // The flag is flipped from the state as it is after the wait, not before it. Two of these
        // events in a row, starting from false, therefore emit true and then false, which tells
        // their states apart.
        emitter(bloc.state().copyWith({.isLoading = !bloc.state().isLoading}));
    }
    QString name;
    std::shared_ptr<QStringList> trace;
    utils::SharedCompletion<bool> release;
};

// Drives one rig over a pair of connected messengers: the rig's audio service listens on `appEnd`,
// and `peer` answers on `hostEnd`. The bloc exists only from SetUp to TearDown.
class ShareLinkBlocTest : public ::testing::Test {
protected:
    ShareLinkBlocTest() {
        // The two ends are joined before the rig is built, because the rig's constructor already
        // starts listening on `appEnd`.
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        owned = std::make_unique<rig::ShareLinkBlocRig>(scheduler, appEnd);
    }
    void SetUp() override {
        // Checked here and not in the constructor, where gtest's fatal assertions can't be used. A
        // failure stops the set-up before a bloc is made on a backend that didn't start.
        ASSERT_TRUE(rig().started) << rig().fakes.errorString().toStdString();
        rig().makeBloc();
    }
    void TearDown() override {
        // The peer lets go of what it holds before the rig is destroyed. The rig's destructor runs
        // the closes and pumps until its requests are through, so the scheduler, the messengers
        // and the peer must still be there.
        peer.releasePending();
        owned.reset();
    }

    rig::ShareLinkBlocRig &rig() { return *owned; }
    ShareLinkBloc &bloc() { return *rig().bloc; }

    template <typename T>
    std::optional<T> read(QCoro::Task<std::optional<T>> task) {
        // The outer optional says whether the task delivered an answer, the inner one is the
        // answer itself. A read that throws and one that answers nothing both come back as
        // `nullopt`, so tests that care about the difference look at the log too.
        auto out = std::make_shared<std::optional<std::optional<T>>>();
        const auto outcome = rig().start(storeInto(std::move(task), out));
        EXPECT_TRUE(rig().pumpUntil([&outcome]() { return *outcome.done; }));
        return out->value_or(std::nullopt);
    }

    // A queue of three songs plays on the peer; the current-play state has
    // data.
    void playQueue() {
        // The model starts at index 0 of three songs, so `currentSong()` is the first of them. The
        // event carries the song and the whole queue.
        auto play = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        play->currentPlayModel = playback::CurrentPlayModel(
            QStringLiteral("Queue"),
            playback::CurrentPlayModel::Args{0, playback::harness::harnessSongs(3)});
        play->song = play->currentPlayModel.currentSong();
        rig().currentPlay->add(std::move(play));
        // Playback settles in virtual time: 150 steps of 10 ms, with the queued work pumped after
        // each.
        rig().run(1'500);
        // A fatal assertion in a helper returns from the helper only. The calling test goes on and
        // meets the missing data itself.
        ASSERT_TRUE(rig().currentPlay->state().data().has_value());
    }

    // This computer hosts the fake backend's session of "mix".
    void hostSession() {
        // The backend has to know the session before the bloc asks to host it by its short id.
        // Tests that read `coordinator->context()` call this helper first.
        rig().backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        ShareLink link;
        link.shortId = QStringLiteral("mix");
        const std::optional<QString> failed = rig().finish(bloc().session().startHostSession(link));
        ASSERT_FALSE(failed.has_value()) << failed->toStdString();
        ASSERT_TRUE(rig().coordinator->context());
        // The coordinator's context is there when the start has finished, but the bloc's own state
        // may follow later, so it is waited for.
        ASSERT_TRUE(rig().pumpUntil([this]() { return bloc().state().activeSession.has_value(); }));
    }

    // Sums the channel methods behind the four guarded reads. Starting playback may call them as
    // well, so a test clears the peer's calls before it counts.
    [[nodiscard]] int nativeReads() const {
        return peer.count(QStringLiteral("nowPlayingInfo")) +
               peer.count(QStringLiteral("currentPlayerState")) +
               peer.count(QStringLiteral("currentPlaybackPosition")) +
               peer.count(QStringLiteral("getRepeatMode"));
    }

    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    test::MusicChannelPeer peer{hostEnd, scheduler};
    // Declared last, so it is destroyed first: the rig holds references to the scheduler and to
    // `appEnd`.
    std::unique_ptr<rig::ShareLinkBlocRig> owned;
};

// The playback entry id is derived from the id, so "s0" gives "entry-s0" and items with different
// ids differ in both fields.
NowPlayingItem nativeItem(const QString &id) {
    NowPlayingItem item;
    item.id = id;
    item.playbackEntryId = QStringLiteral("entry-") + id;
    return item;
}

// --- the position fallback ---

struct FallbackCase {
    // Becomes the suffix of the test's name, so it may hold only characters gtest allows there: no
    // spaces or dashes.
    const char *name;
    // Whether a successful read of "s0" comes before the failing ones.
    bool readFirst;
    // Virtual time between that successful read and the failing one.
    qint64 elapsedMs;
    bool sameItem;
    // What both failed reads must answer; `nullopt` where no fallback applies.
    std::optional<double> expected;
};

class ShareLinkPositionFallbackTest
    : public ShareLinkBlocTest
    , public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ShareLinkPositionFallbackTest, AFailedReadAnswersARecentReadOfTheSameItem) {
    const FallbackCase &param = GetParam();
    const NowPlayingItem first = nativeItem(QStringLiteral("s0"));
    if (param.readFirst) {
        peer.position = 42.5;
        EXPECT_EQ(read(bloc().host().safeCurrentPlaybackPosition(first)),
                  std::optional<double>(42.5));
    }
    // The error stays in force for later calls too, which the repeated read at the end relies on.
    peer.answerError(QStringLiteral("currentPlaybackPosition"), QStringLiteral("native_failed"));
    scheduler.advance(param.elapsedMs);
    const NowPlayingItem asked = param.sameItem ? first : nativeItem(QStringLiteral("s1"));
    EXPECT_EQ(read(bloc().host().safeCurrentPlaybackPosition(asked)), param.expected);
    // The failure is logged even when the fallback hides it from the caller. The count is taken
    // before the second failed read, which is a failure of its own.
    EXPECT_EQ(rig().blocLog.count(QStringLiteral("currentPlaybackPositionAsync failed: ")), 1);
    // Using the fallback keeps it: a second failed read just as late
    // answers the same.
    EXPECT_EQ(read(bloc().host().safeCurrentPlaybackPosition(asked)), param.expected);
}

// The age limit is inclusive: a read 2,000 ms old still answers 42.5, one of 2,001 ms answers
// nothing. "AnotherItem" is well inside the limit at 1,500 ms and fails on the item alone, since
// it asks for "s1" after a read of "s0".
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkPositionFallbackTest,
    ::testing::Values(FallbackCase{"OneAndAHalfSecondsLater", true, 1'500, true, 42.5},
                      FallbackCase{"TwoSecondsLater", true, 2'000, true, 42.5},
                      FallbackCase{"JustPastTwoSeconds", true, 2'001, true, std::nullopt},
                      FallbackCase{"TwoAndAHalfSecondsLater", true, 2'500, true, std::nullopt},
                      FallbackCase{"AnotherItem", true, 1'500, false, std::nullopt},
                      FallbackCase{"NoEarlierRead", false, 0, true, std::nullopt}),
    [](const ::testing::TestParamInfo<FallbackCase> &info) { return info.param.name; });

TEST_F(ShareLinkBlocTest, ClearingTheFallbackForgetsTheLastRead) {
    const NowPlayingItem item = nativeItem(QStringLiteral("s0"));
    peer.position = 12.0;
    EXPECT_EQ(read(bloc().host().safeCurrentPlaybackPosition(item)), std::optional<double>(12.0));
    EXPECT_TRUE(bloc().host().lastNativePositionServerTimeMs().has_value());
    bloc().host().clearPlaybackPositionFallback();
    EXPECT_FALSE(bloc().host().lastNativePositionServerTimeMs().has_value());
    // The test asks for no time to pass after the read of 12.0, so an empty answer comes from the
    // clearing and not from the age of the read.
    peer.answerError(QStringLiteral("currentPlaybackPosition"), QStringLiteral("native_failed"));
    EXPECT_EQ(read(bloc().host().safeCurrentPlaybackPosition(item)), std::nullopt);
}

// --- guarded reads ---

struct GuardCase {
    const char *name;
    ControllerMode mode;
    SessionRole role;
    // Whether a device switch is under way during the reads.
    bool switching;
    // Whether the reads are expected to reach the peer.
    bool native;
};

class ShareLinkGuardedReadTest
    : public ShareLinkBlocTest
    , public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ShareLinkGuardedReadTest, RemoteControlModeNeverReachesTheSystemPlayer) {
    const GuardCase &param = GetParam();
    playQueue();
    ShareLink link;
    link.shortId = QStringLiteral("mix");
    // The session is attached straight to the manager, without the backend or the coordinator, so
    // each case sets exactly the mode and role it needs.
    rig().manager->attachSharedSession(QStringLiteral("connection-1"), param.mode, link,
                                       param.role);
    if (param.switching) {
        rig().manager->beginDeviceSwitch();
    }
    peer.position = 99.0;
    peer.repeatMode = QStringLiteral("MPMusicRepeatModeAll");
    // Drops the calls playback made, so that `nativeReads()` counts only the four reads below.
    peer.clearCalls();
    const std::optional<double> local = rig().currentPlay->state().data()->playbackPosition;
    // The peer's 99.0 must differ from the position current play shows; otherwise the position
    // read couldn't tell which of the two it came from.
    ASSERT_NE(local, std::optional<double>(99.0));

    const std::optional<NowPlayingItem> item = read(bloc().host().safeNowPlayingItem());
    const std::optional<PlayerStateType> state = read(bloc().host().safeNativePlayerState());
    const std::optional<RepeatState> repeat = read(bloc().host().safeNativeRepeatState());
    // Takes the item read above. In the guarded cases that is empty, and the position must still
    // be answered from current play.
    const std::optional<double> position = read(bloc().host().safeCurrentPlaybackPosition(item));
    if (param.native) {
        // One channel call for each of the four reads: none is skipped and none is asked twice.
        EXPECT_EQ(nativeReads(), 4);
        EXPECT_TRUE(item.has_value());
        EXPECT_TRUE(state.has_value());
        EXPECT_EQ(repeat, std::optional<RepeatState>(RepeatState::all));
        EXPECT_EQ(position, std::optional<double>(99.0));
    } else {
        EXPECT_EQ(nativeReads(), 0) << peer.methods().join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(item.has_value());
        EXPECT_FALSE(state.has_value());
        EXPECT_FALSE(repeat.has_value());
        // The position is the one current play shows.
        EXPECT_EQ(position, local);
    }
    rig().manager->endDeviceSwitch();
}

// Control-only mode alone doesn't close the system player: it does for a listener and a
// controller, while an owner in the same mode still reads natively. A device switch closes it for
// an owner who is playing along.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkGuardedReadTest,
    ::testing::Values(
        GuardCase{"RemoteOnlyListener", ControllerMode::controlOnly, SessionRole::Listener, false,
                  false},
        GuardCase{"RemoteOnlyController", ControllerMode::controlOnly, SessionRole::Controller,
                  false, false},
        GuardCase{"DeviceSwitchInProgress", ControllerMode::listenLoose, SessionRole::Owner, true,
                  false},
        GuardCase{"RemoteOnlyOwner", ControllerMode::controlOnly, SessionRole::Owner, false, true},
        GuardCase{"PlayingAlong", ControllerMode::listenLoose, SessionRole::Listener, false, true}),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return info.param.name; });

struct FailingReadCase {
    const char *name;
    const char *method;
    // The start of the expected log line. It isn't always the channel method's name:
    // "nowPlayingInfo" is logged as "nowPlayingAsync".
    const char *logged;
};

class ShareLinkFailingReadTest
    : public ShareLinkBlocTest
    , public ::testing::WithParamInterface<FailingReadCase> {};

TEST_P(ShareLinkFailingReadTest, AFailedNativeReadIsLoggedAndAnswersNothing) {
    const FailingReadCase &param = GetParam();
    playQueue();
    peer.position = 7.0;
    // One method fails and the other three keep answering, so each case shows that a failure stays
    // with its own read.
    peer.answerError(QString::fromLatin1(param.method), QStringLiteral("native_failed"));
    const std::optional<NowPlayingItem> item = read(bloc().host().safeNowPlayingItem());
    const std::optional<PlayerStateType> state = read(bloc().host().safeNativePlayerState());
    const std::optional<RepeatState> repeat = read(bloc().host().safeNativeRepeatState());
    const std::optional<double> position = read(bloc().host().safeCurrentPlaybackPosition(item));
    const QString method = QString::fromLatin1(param.method);
    EXPECT_EQ(item.has_value(), method != u"nowPlayingInfo");
    EXPECT_EQ(state.has_value(), method != u"currentPlayerState");
    EXPECT_EQ(repeat.has_value(), method != u"getRepeatMode");
    EXPECT_EQ(position.has_value(), method != u"currentPlaybackPosition");
    EXPECT_EQ(rig().blocLog.count(QString::fromLatin1(param.logged)), 1);
    // The broader text is counted as well: together with the line above it shows that the expected
    // failure is the only one logged.
    EXPECT_EQ(rig().blocLog.count(QStringLiteral(" failed: ")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkFailingReadTest,
    ::testing::Values(FailingReadCase{"NowPlaying", "nowPlayingInfo", "nowPlayingAsync failed: "},
                      FailingReadCase{"PlayerState", "currentPlayerState",
                                      "currentPlayerStateAsync failed: "},
                      FailingReadCase{"Repeat", "getRepeatMode", "getRepeatMode failed: "},
                      FailingReadCase{"Position", "currentPlaybackPosition",
                                      "currentPlaybackPositionAsync failed: "}),
    [](const ::testing::TestParamInfo<FailingReadCase> &info) { return info.param.name; });

// --- the event loop ---

TEST_F(ShareLinkBlocTest, EventsRunOneAtATimeInArrivalOrder) {
    auto trace = std::make_shared<QStringList>();
    utils::SharedCompletion<bool> first;
    utils::SharedCompletion<bool> second;
    const std::size_t before = rig().states.size();
    // Both events are queued before either is released. The test then completes them in the
    // opposite order, so the order of the trace can come only from the queue.
    bloc().add(std::make_shared<HeldShareLinkEvent>(QStringLiteral("a"), trace, first));
    bloc().add(std::make_shared<HeldShareLinkEvent>(QStringLiteral("b"), trace, second));
    // An internal event behind them waits its turn too.
    bloc().add(std::make_shared<UpdateConnectionStatusInternalEvent>(
        ShareConnectionStatus::connecting, std::nullopt));
    // A whole virtual second gives a second handler every chance to start; the trace must still
    // hold "start a" alone.
    rig().run(1'000);
    EXPECT_EQ(*trace, QStringList{QStringLiteral("start a")});
    EXPECT_EQ(rig().states.size(), before);

    // The second finishes its wait first, but has not even started.
    second.complete(true);
    rig().run(100);
    EXPECT_EQ(*trace, QStringList{QStringLiteral("start a")});

    first.complete(true);
    rig().run(100);
    EXPECT_EQ(*trace, (QStringList{QStringLiteral("start a"), QStringLiteral("end a"),
                                   QStringLiteral("start b"), QStringLiteral("end b")}));
    // One state for each of the three events: "a" turns loading on, "b" turns it off again, and
    // the status event comes last although it needed no release.
    ASSERT_EQ(rig().states.size(), before + 3);
    EXPECT_TRUE(rig().states[before].isLoading);
    EXPECT_FALSE(rig().states[before + 1].isLoading);
    EXPECT_EQ(rig().states[before + 2].connectionStatus, ShareConnectionStatus::connecting);
}

// --- notifications of another connection ---

struct ConnectionCase {
    const char *name;
    // True sends a presence notification, false one about local playback loading.
    bool presence;
    // Whether the notification carries the id of the coordinator's present connection.
    bool current;
};

class ShareLinkConnectionEventTest
    : public ShareLinkBlocTest
    , public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ShareLinkConnectionEventTest, OnlyTheCurrentConnectionsNotificationChangesTheState) {
    const ConnectionCase &param = GetParam();
    hostSession();
    // The first heartbeat's answer has come in: nothing else is on its way.
    ASSERT_TRUE(rig().pumpUntil([this]() { return bloc().state().presence.has_value(); }));
    rig().pump();
    const QString connection = rig().coordinator->context()->connectionId;
    const QString target = param.current ? connection : QStringLiteral("another-connection");
    // A copy, since the bloc's state may be replaced by the event under test.
    const ShareLinkState previous = bloc().state();
    const std::size_t before = rig().states.size();
    if (param.presence) {
        SharePresenceView presence;
        presence.hostOnline = true;
        // Four listeners can't be mistaken for the heartbeat's count, which is 0 for a host on its
        // own.
        presence.listeners = 4;
        bloc().add(std::make_shared<UpdateSharedPresenceInternalEvent>(target, presence));
    } else {
        bloc().add(std::make_shared<UpdateLocalPlaybackLoadingInternalEvent>(
            target, !previous.localPlaybackLoading));
    }
    rig().pump();
    if (!param.current) {
        EXPECT_EQ(rig().states.size(), before);
        EXPECT_EQ(bloc().state().localPlaybackLoading, previous.localPlaybackLoading);
        EXPECT_EQ(bloc().state().presence->listeners, previous.presence->listeners);
        return;
    }
    // Exactly one new state: the notification is applied once and nothing else slipped in between.
    ASSERT_EQ(rig().states.size(), before + 1);
    if (param.presence) {
        ASSERT_TRUE(bloc().state().presence.has_value());
        EXPECT_EQ(bloc().state().presence->listeners, std::optional<qint64>(4));
    } else {
        EXPECT_NE(bloc().state().localPlaybackLoading, previous.localPlaybackLoading);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkConnectionEventTest,
    ::testing::Values(ConnectionCase{"PresenceOfThisConnection", true, true},
                      ConnectionCase{"PresenceOfAnotherConnection", true, false},
                      ConnectionCase{"LoadingOfThisConnection", false, true},
                      ConnectionCase{"LoadingOfAnotherConnection", false, false}),
    [](const ::testing::TestParamInfo<ConnectionCase> &info) { return info.param.name; });

TEST_F(ShareLinkBlocTest, ThePresenceKeepsTheCountsTheHeartbeatAnswered) {
    hostSession();
    ASSERT_TRUE(rig().pumpUntil([this]() { return bloc().state().presence.has_value(); }));
    // The backend counts the host's own connection among the clients, and
    // nobody else is here yet.
    const SharePresenceView &presence = *bloc().state().presence;
    // The reference into the state holds because nothing is pumped while the counts are compared.
    EXPECT_EQ(presence.connectedClients, std::optional<qint64>(1));
    EXPECT_EQ(presence.remoteControllers, std::optional<qint64>(0));
    EXPECT_EQ(presence.listeningControllers, std::optional<qint64>(0));
    EXPECT_EQ(presence.listeners, std::optional<qint64>(0));
    EXPECT_EQ(presence.hostOnline, std::optional<bool>(true));
}

TEST_F(ShareLinkBlocTest, AClosedSessionOfAStaleConnectionOnlyLogsAWarning) {
    hostSession();
    // The session's own requests answered first: their states are not the
    // stale event's.
    ASSERT_TRUE(rig().pumpUntil([this]() { return rig().apiClient->requestsInFlight() == 0; }));
    rig().pump();
    const std::size_t before = rig().states.size();
    auto stale =
        std::make_shared<shared_playback::ShareSessionContext>(*rig().coordinator->context());
    // Only the connection id is changed. The session id is still that of the active session, so
    // the bloc has to tell the two apart by connection.
    stale->connectionId = QStringLiteral("another-connection");
    emit rig().coordinator->closedSessions(stale);
    rig().pump();
    EXPECT_EQ(rig().blocLog.count(
                  QStringLiteral("Closed shared session ignored for a stale connection: session=") +
                  stale->sessionId + QStringLiteral(", connection=another-connection") +
                  QStringLiteral(", activeConnection=") +
                  rig().coordinator->context()->connectionId),
              1);
    // The warning is the whole effect: no state is emitted, and both the bloc and the manager keep
    // their session.
    EXPECT_EQ(rig().states.size(), before);
    EXPECT_TRUE(bloc().state().activeSession.has_value());
    EXPECT_TRUE(rig().manager->hasSharedSession());
}

// --- close ---

TEST_F(ShareLinkBlocTest, ACloseClearsAllFiveManagerCallbacksAndIsNeverCalledAgain) {
    hostSession();
    playQueue();
    playback::CurrentPlayManager &manager = *rig().manager;
    // Hosting must have set these three, or finding them empty after the close would prove
    // nothing.
    EXPECT_TRUE(manager.onSessionChanged);
    EXPECT_TRUE(manager.onConnectionStatusChanged);
    EXPECT_TRUE(manager.onPublishStatusChanged);
    // As the controller side installs them.
    manager.onRemoteForward = [](std::optional<QString>,
                                 std::optional<QString>) -> QCoro::Task<void> { co_return; };
    manager.onControllerIntent = [](playback::CurrentPlayViewModel) -> QCoro::Task<void> {
        co_return;
    };

    // The rig's destructor closes the same bloc once more, so a close has to bear being repeated.
    const std::optional<QString> failed = rig().finish(bloc().closeAsync());
    ASSERT_FALSE(failed.has_value());
    EXPECT_FALSE(manager.onSessionChanged);
    EXPECT_FALSE(manager.onConnectionStatusChanged);
    EXPECT_FALSE(manager.onPublishStatusChanged);
    EXPECT_FALSE(manager.onRemoteForward);
    EXPECT_FALSE(manager.onControllerIntent);
    EXPECT_FALSE(rig().currentPlay->transitionListener);

    // Nothing reaches the closed bloc: not the manager, not the
    // coordinator's streams, not current play's states.
    const std::size_t states = rig().states.size();
    // Both counts are taken after the close, because the close itself may emit states and write to
    // the log.
    const std::size_t lines = rig().blocLog.records.size();
    ShareLink link;
    link.shortId = QStringLiteral("other");
    manager.attachSharedSession(QStringLiteral("connection-2"), ControllerMode::listenLoose, link,
                                SessionRole::Owner);
    shared_playback::SharedPresenceEvent presence;
    // The present connection's id, so that the event can't go unnoticed merely for belonging to
    // another connection.
    presence.connectionId = rig().coordinator->context()->connectionId;
    presence.answered = true;
    emit rig().coordinator->presenceEvents(presence);
    emit rig().coordinator->states(shared_playback::SharedPlaybackViewState{});
    emit rig().coordinator->observationRequests();
    emit rig().coordinator->closedSessions(rig().coordinator->context());
    rig().currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    // Leaves time for the forward event to change current play, whose states the closed bloc must
    // no longer follow.
    rig().run(2'000);
    EXPECT_EQ(rig().states.size(), states);
    // The log is compared too, since a late call that changed no state could still have written a
    // line.
    EXPECT_EQ(rig().blocLog.records.size(), lines) << rig().blocLog.all().toStdString();
}

} // namespace
} // namespace lirva::app::share_link
