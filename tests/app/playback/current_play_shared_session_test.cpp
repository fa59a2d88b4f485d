// A follower's current play against synthetic shared-session states (built
// with fromWsMap, as the share-link bloc builds them), with the playback
// services talking to the scriptable "/music" peer on a virtual clock. The
// events the mirroring raises (reloads, player states) are recorded, not run:
// what a reload plays is the play handler's business.
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_shared_session.h"
#include "app/services/common/audio_service.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/music_channel_peer.h"
#include "tests/utils/log_capture.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace lirva::app::playback::harness {
namespace {

using services::common::AudioService;
using toolkit::Value;

constexpr qint64 kSharedWallStart = 1'700'000'000'000;

struct SharedSessionRaised {
    QString type;
    std::shared_ptr<CurrentPlayEvent> event;
};

// A bloc whose playback services reach the scriptable peer.
class SharedSessionFixture : public ::testing::Test {
protected:
    SharedSessionFixture() {
        scheduler.setWallMs(kSharedWallStart);
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        peer = std::make_unique<lirva::test::MusicChannelPeer>(hostEnd, scheduler);
        audio = std::make_unique<AudioService>(
            appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("sharedSessionTest")),
            services::common::AudioServiceHooks{});
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = audio.get();
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        deps.accountId = []() { return std::optional<QString>(QStringLiteral("user-1")); };
        deps.playback.sliderChanged = [this]() { ++sliderChanges; };
        deps.fillSong = [this](const apple::SongPtr &song, const apple::SongPtr &loaded) {
            filled.push_back(song);
            song->fillFrom(*loaded);
        };
        deps.continuity.canPlaySong = [this](const apple::SongPtr &song, bool, bool) {
            return !refused.contains(song->id.value_or(QString()));
        };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), false);
        audio->setPlaybackLink(bloc.get());
        manager.debugPrint = [this](const QString &line) { prints << line; };
        bloc->transitionListener = [this](const CurrentPlayEvent &event, const CurrentPlayState &,
                                          const CurrentPlayState &) {
            transitions << event.typeName();
        };
    }

    ~SharedSessionFixture() override {
        peer->releasePending();
        pump(2'000);
        audio->dispose();
    }

    void pump(qint64 ms = 0) {
        for (qint64 step = 0; step <= ms; step += 10) {
            for (int round = 0; round < 8; ++round) {
                scheduler.runPending();
                QCoreApplication::processEvents();
            }
            if (step < ms) {
                scheduler.advance(10);
            }
        }
    }

    // The map the share-link bloc builds from a snapshot.
    Value wsMap(const std::vector<apple::SongPtr> &songs, int current, const QString &state,
                double position, std::optional<qint64> timestamp = std::nullopt,
                std::optional<QString> instance = std::nullopt) const {
        Value list = Value::array();
        for (const apple::SongPtr &song : songs) {
            list.push_back(song->toSaveMap());
        }
        Value map{{"showControlPanel", true},
                  {"currentPlayModel", {{"songs", list}, {"current", current}, {"name", "Shared"}}},
                  {"repeatState", "all"},
                  {"shuffleState", "none"},
                  {"playerStateType", toolkit::toStdString(state)},
                  {"playbackPosition", position},
                  {"timestamp", timestamp.value_or(scheduler.nowMs())},
                  {"epoch", ++epoch}};
        if (instance) {
            map["sharedTrackInstanceId"] = toolkit::toStdString(*instance);
        }
        return map;
    }

    std::shared_ptr<SyncWsPlayEvent> syncEvent(const Value &map) {
        auto event = std::make_shared<SyncWsPlayEvent>();
        event->model = CurrentPlayViewModel::fromWsMap(map, QStringLiteral("us"));
        event->raise = [this](std::shared_ptr<CurrentPlayEvent> raisedEvent) {
            raised.push_back({raisedEvent->typeName(), std::move(raisedEvent)});
        };
        return event;
    }

    void apply(const Value &map, std::function<bool()> isCurrent = {}) {
        auto event = syncEvent(map);
        event->isCurrent = std::move(isCurrent);
        bloc->add(std::move(event));
        pump(100);
    }

    // The follower's state as a silent control change sets it (no player
    // command), and the system player on `nativeCurrent` of the same list.
    void seed(const std::vector<apple::SongPtr> &songs, int current, int nativeCurrent,
              const QString &state = QStringLiteral("play"), double position = 10.0,
              std::optional<QString> instance = std::nullopt) {
        manager.beginDeviceSwitch();
        apply(wsMap(songs, current, state, position, std::nullopt, std::move(instance)));
        manager.endDeviceSwitch();
        playNative(songs, nativeCurrent);
        peer->position = position;
        peer->clearCalls();
        raised.clear();
        prints.clear();
        transitions.clear();
        sliderChanges = 0;
    }

    // The system player's queue as a play of `order` gives it, on its entry
    // `nativeCurrent`.
    void playNative(const std::vector<apple::SongPtr> &order, int nativeCurrent) {
        toolkit::MethodChannel music(
            appEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
        Value ids = Value::array();
        for (const apple::SongPtr &song : order) {
            ids.push_back(toolkit::toStdString(*song->id));
        }
        music.invokeMethod(QStringLiteral("play"), Value{{"ids", ids}, {"play", true}});
        pump();
        if (nativeCurrent != 0) {
            music.invokeMethod(QStringLiteral("goTo"), Value{{"moveIndex", nativeCurrent}});
            pump();
        }
    }

    // The follower's queue as given (placeholders kept), set while steering.
    void seedModel(const std::vector<apple::SongPtr> &songs, int current) {
        manager.beginDeviceSwitch();
        auto event = std::make_shared<SyncWsPlayEvent>();
        event->model.currentPlayModel =
            CurrentPlayModel(QStringLiteral("Shared"),
                             {.current = current, .songs = songs, .preserveDuplicateTracks = true});
        bloc->add(event);
        pump(100);
        manager.endDeviceSwitch();
        transitions.clear();
    }

    void attachLink() {
        ShareLink link;
        link.shortId = QStringLiteral("abc");
        manager.attachSharedSession(QStringLiteral("conn-1"), ControllerMode::listenLoose, link,
                                    SessionRole::Listener);
    }

    [[nodiscard]] const CurrentPlayViewModel &data() const { return *bloc->state().data(); }
    [[nodiscard]] std::vector<double> seeks() const {
        std::vector<double> positions;
        for (const auto &call : peer->calls()) {
            if (call.method == QLatin1String("seekTo")) {
                positions.push_back(call.arguments.at("seconds").get<double>());
            }
        }
        return positions;
    }
    [[nodiscard]] QStringList raisedTypes() const {
        QStringList types;
        for (const auto &entry : raised) {
            types << entry.type;
        }
        return types;
    }
    [[nodiscard]] std::shared_ptr<PlaySongsCurrentPlayEvent> reload() const {
        for (const auto &entry : raised) {
            if (auto play = std::dynamic_pointer_cast<PlaySongsCurrentPlayEvent>(entry.event)) {
                return play;
            }
        }
        return nullptr;
    }
    // The transport calls made to the system player, in order.
    [[nodiscard]] QStringList transport() const {
        QStringList methods;
        for (const QString &method : peer->methods()) {
            if (method == QLatin1String("forward") || method == QLatin1String("previous") ||
                method == QLatin1String("goTo") || method == QLatin1String("resume") ||
                method == QLatin1String("seekTo") || method == QLatin1String("play")) {
                methods << method;
            }
        }
        return methods;
    }

    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<lirva::test::MusicChannelPeer> peer;
    std::unique_ptr<AudioService> audio;
    std::unique_ptr<CurrentPlayBloc> bloc;
    std::vector<SharedSessionRaised> raised;
    QStringList prints;
    QStringList transitions;
    std::vector<apple::SongPtr> filled;
    QSet<QString> refused;
    int sliderChanges = 0;
    mutable qint64 epoch = 0;
};

TEST_F(SharedSessionFixture, AStateEqualToTheCurrentOneEmitsNothing) {
    const auto songs = harnessSongs(5);
    seed(songs, 1, 1);
    auto event = std::make_shared<SyncWsPlayEvent>();
    event->model = data();
    bloc->add(event);
    pump(100);
    EXPECT_TRUE(transitions.isEmpty());
    EXPECT_TRUE(peer->calls().empty());
}

TEST_F(SharedSessionFixture, WhileSteeringAnEqualStateEndsTheLoading) {
    // Songs without ISRC keys: a first state of the fresh (loading) bloc
    // counts as the same song, so the bloc keeps loading with the queue.
    const auto songs = harnessSongs(3, QStringLiteral("s"), false);
    apply(wsMap(songs, 0, QStringLiteral("pause"), 0.0));
    ASSERT_TRUE(bloc->state().isLoading());
    ASSERT_TRUE(data().currentPlayModel.has_value());
    transitions.clear();
    auto equal = std::make_shared<SyncWsPlayEvent>();
    equal->model = data();
    bloc->add(equal);
    pump(100);
    EXPECT_TRUE(transitions.isEmpty());
    manager.beginDeviceSwitch();
    auto steering = std::make_shared<SyncWsPlayEvent>();
    steering->model = data();
    bloc->add(steering);
    pump(100);
    EXPECT_EQ(transitions, QStringList{"SyncWsPlayEvent"});
    EXPECT_FALSE(bloc->state().isLoading());
}

TEST_F(SharedSessionFixture, ASnapshotWithoutAQueueMovesOnlyThePlayer) {
    const auto songs = harnessSongs(5);
    seed(songs, 1, 1);
    const Value map{{"playerStateType", "pause"},
                    {"playbackPosition", 42.0},
                    {"timestamp", scheduler.nowMs()},
                    {"epoch", 77}};
    apply(map);
    ASSERT_TRUE(data().currentPlayModel.has_value());
    EXPECT_EQ(data().currentPlayModel->current(), 1);
    EXPECT_EQ(data().currentPlayModel->songs()->size(), 5U);
    EXPECT_EQ(data().playbackPosition, 42.0);
    EXPECT_EQ(data().wsEpoch, 77);
    EXPECT_EQ(data().playerStateType, PlayerStateType::pause);
    // The new player state goes to its own event, guarded like this one.
    ASSERT_EQ(raisedTypes(), QStringList{"SetPlayerStateTypeCurrentPlayEvent"});
    const auto stateEvent =
        std::static_pointer_cast<SetPlayerStateTypeCurrentPlayEvent>(raised[0].event);
    EXPECT_EQ(stateEvent->playerState, PlayerStateType::pause);
    EXPECT_EQ(stateEvent->origin, QStringLiteral("ws"));
    EXPECT_FALSE(stateEvent->commandGeneration.has_value());
    // 32 s of drift without a session link: corrected, paused, no resume.
    EXPECT_EQ(seeks(), std::vector<double>{42.0});
    EXPECT_EQ(transport(), QStringList{"seekTo"});
}

// The app sets no print hook: the mirroring's lines then go through the
// bloc's logger, each with its time and level, never printed bare.
TEST_F(SharedSessionFixture, WithoutAPrintHookTheLinesGoThroughTheLogger) {
    lirva::test::LogCapture capture;
    bloc->logger().setLogLevel(utils::LogLevel::debug);
    manager.debugPrint = nullptr;
    const auto songs = harnessSongs(8);
    seed(songs, 2, 2);
    capture.clear();
    apply(wsMap(songs, 3, QStringLiteral("play"), 5.0));
    int lines = 0;
    for (const auto &entry : capture.entries()) {
        if (entry.record.message.startsWith(QStringLiteral("[SyncWs] "))) {
            ++lines;
            EXPECT_EQ(entry.record.call, utils::LogCall::info);
            EXPECT_TRUE(entry.record.time.isValid());
        }
    }
    EXPECT_GE(lines, 2);
}

struct SharedSessionMoveCase {
    const char *name;
    int nativeCurrent;
    int target;
    QStringList transport;
    bool reload;
    const char *print;
};

class SharedSessionMoves
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionMoveCase> {};

TEST_P(SharedSessionMoves, NearbySongsMoveNativelyAndOthersReload) {
    const SharedSessionMoveCase &c = GetParam();
    const auto songs = harnessSongs(8);
    seed(songs, 2, c.nativeCurrent);
    apply(wsMap(songs, c.target, QStringLiteral("play"), 5.0));
    EXPECT_EQ(transport(), c.transport);
    EXPECT_EQ(reload() != nullptr, c.reload);
    EXPECT_TRUE(prints.join('\n').contains(QString::fromLatin1(c.print)))
        << prints.join('\n').toStdString();
    if (!c.reload) {
        EXPECT_EQ(data().currentPlayModel->current(), c.target);
        EXPECT_EQ(data().loadingSongCatalogId, QStringLiteral("s") + QString::number(c.target));
        EXPECT_EQ(data().pendingSeekPosition, 5.0);
        EXPECT_EQ(data().playerStateType, PlayerStateType::play);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SharedSessionMoves,
    ::testing::Values(
        SharedSessionMoveCase{"next",
                              2,
                              3,
                              {"forward", "resume"},
                              false,
                              "[SyncWs] Using forwardAsync (safer than goTo)"},
        SharedSessionMoveCase{"back",
                              2,
                              1,
                              {"previous", "resume"},
                              false,
                              "[SyncWs] Using previousAsync (safer than goTo)"},
        SharedSessionMoveCase{"three",
                              2,
                              5,
                              {"goTo", "resume"},
                              false,
                              "[SyncWs] Fast song change via goTo(3): USS2 -> USS5"},
        SharedSessionMoveCase{
            "jumpOfFour", 2, 6, {}, true, "[SyncWs] Jump too large (4), using slow path"},
        SharedSessionMoveCase{
            "nativeElsewhere", 4, 3, {}, true, "[SyncWs] Native out of sync: expected=s2, got=s4"}),
    [](const ::testing::TestParamInfo<SharedSessionMoveCase> &info) {
        return std::string(info.param.name);
    });

struct SharedSessionLinkMoveCase {
    const char *name;
    int count;
    int current;
    int nativeCurrent;
    double nativePosition;
    int target;
    double targetPosition;
    QStringList transport;
    bool loading;
    const char *print;
};

class SharedSessionLinkMoves
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionLinkMoveCase> {};

// A share-link follower's player moves to the session's new song itself,
// from wherever it is in the same list, without reloading the queue.
TEST_P(SharedSessionLinkMoves, ANearbySongIsReachedWithoutAReload) {
    const SharedSessionLinkMoveCase &c = GetParam();
    const auto songs = harnessSongs(c.count);
    seed(songs, c.current, c.nativeCurrent, QStringLiteral("play"), c.nativePosition,
         QStringLiteral("t-1"));
    attachLink();
    apply(wsMap(songs, c.target, QStringLiteral("play"), c.targetPosition, scheduler.nowMs(),
                QStringLiteral("t-2")));
    const QString printed = prints.join('\n');
    EXPECT_EQ(transport(), c.transport) << printed.toStdString();
    EXPECT_EQ(reload(), nullptr);
    EXPECT_FALSE(printed.contains(QStringLiteral("Slow song change"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString::fromLatin1(c.print))) << printed.toStdString();
    EXPECT_EQ(data().currentPlayModel->current(), c.target);
    EXPECT_EQ(data().sharedTrackInstanceId, QStringLiteral("t-2"));
    EXPECT_EQ(data().playerStateType, PlayerStateType::play);
    if (c.loading) {
        EXPECT_EQ(data().loadingSongCatalogId, QStringLiteral("s") + QString::number(c.target));
        EXPECT_EQ(data().pendingSeekPosition, c.targetPosition);
    } else {
        EXPECT_FALSE(data().loadingSongCatalogId.has_value());
        EXPECT_FALSE(data().pendingSeekPosition.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    LinkMoves, SharedSessionLinkMoves,
    ::testing::Values(
        SharedSessionLinkMoveCase{"next",
                                  8,
                                  2,
                                  2,
                                  10.0,
                                  3,
                                  0.0,
                                  {"forward", "resume"},
                                  true,
                                  "[SyncWs] Using forwardAsync (safer than goTo)"},
        SharedSessionLinkMoveCase{"back",
                                  8,
                                  2,
                                  2,
                                  10.0,
                                  1,
                                  0.0,
                                  {"previous", "resume"},
                                  true,
                                  "[SyncWs] Using previousAsync (safer than goTo)"},
        SharedSessionLinkMoveCase{"repeatWrap",
                                  3,
                                  2,
                                  2,
                                  10.0,
                                  0,
                                  0.0,
                                  {"goTo", "resume"},
                                  true,
                                  "[SyncWs] Fast song change via goTo(-2): USS2 -> USS0"},
        // The player went on by itself at its song's end: nothing to move.
        SharedSessionLinkMoveCase{"alreadyThere",
                                  8,
                                  2,
                                  3,
                                  10.0,
                                  3,
                                  10.0,
                                  {},
                                  false,
                                  "[SyncWs] Native player already on the new song: USS2 -> USS3"},
        // The player ran one song past the session's new one.
        SharedSessionLinkMoveCase{"onePast",
                                  8,
                                  2,
                                  4,
                                  10.0,
                                  3,
                                  0.0,
                                  {"previous", "resume"},
                                  true,
                                  "[SyncWs] Fast song change via goTo(-1): USS2 -> USS3"},
        // Within a second of its end the player reaches the next song on its
        // own; a forward now would skip that one too.
        SharedSessionLinkMoveCase{
            "atTheEnd",
            8,
            2,
            2,
            179.5,
            3,
            0.0,
            {},
            true,
            "[SyncWs] Native player reaches the new song by itself: USS2 -> USS3"}),
    [](const ::testing::TestParamInfo<SharedSessionLinkMoveCase> &info) {
        return std::string(info.param.name);
    });

// The follower's player is on the session's song before the new one when
// its now playing is read, and its clip ends before its position is: the
// position read is the next song's start, which is no sign that a forward
// is still to make (one would skip the session's new song as well).
TEST_F(SharedSessionFixture, APlayerThatMovesOnWhileItsPositionIsReadIsNotMovedOnAgain) {
    const auto songs = harnessSongs(8);
    seed(songs, 2, 2, QStringLiteral("play"), 179.6, QStringLiteral("t-1"));
    attachLink();
    bool ended = false;
    peer->scripted = [this, &ended](const toolkit::MethodCall &call) -> std::optional<Value> {
        if (ended || call.method != QLatin1String("currentPlaybackPosition")) {
            return std::nullopt;
        }
        ended = true;
        peer->finishCurrentSong();
        peer->position = 0.05;
        return Value(0.05);
    };
    apply(wsMap(songs, 3, QStringLiteral("play"), 0.0, scheduler.nowMs(), QStringLiteral("t-2")));
    const QString printed = prints.join('\n');
    ASSERT_TRUE(ended) << printed.toStdString();
    EXPECT_EQ(transport(), QStringList{}) << printed.toStdString();
    ASSERT_TRUE(peer->currentEntry().has_value());
    EXPECT_EQ(peer->currentEntry()->id, QStringLiteral("s3")) << printed.toStdString();
    EXPECT_EQ(reload(), nullptr) << printed.toStdString();
    EXPECT_TRUE(printed.contains(
        QStringLiteral("[SyncWs] Native player already on the new song: USS2 -> USS3")))
        << printed.toStdString();
    EXPECT_EQ(data().currentPlayModel->current(), 3);
    pump(2'000);
    EXPECT_FALSE(data().loadingSongCatalogId.has_value()) << prints.join('\n').toStdString();
    EXPECT_EQ(transport(), QStringList{}) << prints.join('\n').toStdString();
}

struct SharedSessionMidListCase {
    const char *name;
    // The session's list as the follower's player got it: from the song
    // this device joined on.
    std::vector<int> nativeOrder;
    // The model's song (the player is on it) and the session's new one.
    int current;
    int target;
};

class SharedSessionMidList
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionMidListCase> {};

// A follower that joined on the album's second song: its player's queue
// starts there, the model holds the session's list in its own order. A
// move across the player's queue's end ends on the session's song all the
// same, or loads that song (once, saying why), never staying on another.
TEST_P(SharedSessionMidList, AMoveAcrossThePlayersQueueEndReachesTheSessionsSong) {
    const SharedSessionMidListCase &c = GetParam();
    const auto songs = harnessSongs(3);
    seed(songs, c.current, 0, QStringLiteral("play"), 10.0, QStringLiteral("t-1"));
    std::vector<apple::SongPtr> order;
    int nativeCurrent = 0;
    for (const int index : c.nativeOrder) {
        if (index == c.current) {
            nativeCurrent = static_cast<int>(order.size());
        }
        order.push_back(songs[static_cast<std::size_t>(index)]);
    }
    playNative(order, nativeCurrent);
    peer->clearCalls();
    attachLink();
    apply(wsMap(songs, c.target, QStringLiteral("play"), 0.4, scheduler.nowMs(),
                QStringLiteral("t-2")));
    const QString printed = prints.join('\n');
    const QString wanted = QStringLiteral("s") + QString::number(c.target);
    const auto landed = peer->currentEntry();
    ASSERT_TRUE(landed.has_value());
    const auto play = reload();
    if (landed->id != wanted) {
        ASSERT_NE(play, nullptr) << "the player stays on " << landed->id.toStdString() << "\n"
                                 << printed.toStdString();
        EXPECT_EQ(play->song->id, wanted);
        EXPECT_EQ(play->currentPlayModel.current(), c.target);
        EXPECT_EQ(play->initialPlaybackPosition, 0.4);
        EXPECT_EQ(play->initialPlayerStateType, PlayerStateType::play);
        EXPECT_EQ(printed.count(QStringLiteral("[SyncWs] Native move landed on ") + landed->id), 1)
            << printed.toStdString();
    } else {
        EXPECT_EQ(play, nullptr) << printed.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(MidList, SharedSessionMidList,
                         ::testing::Values(
                             // The host's Next on the last song, repeat on: the first song.
                             SharedSessionMidListCase{"repeatWrap", {1, 2, 0}, 2, 0},
                             // The next song lies past the end of the player's queue.
                             SharedSessionMidListCase{"nextPastTheQueuesEnd", {1, 2, 0}, 0, 1},
                             // The previous song lies before its start.
                             SharedSessionMidListCase{"backPastTheQueuesStart", {1, 2, 0}, 1, 0}),
                         [](const ::testing::TestParamInfo<SharedSessionMidListCase> &info) {
                             return std::string(info.param.name);
                         });

// A follower that joined a stopped session has its player loaded and
// stopped; the host's player starts playing again on a forward from there.
// A move to the stopped session's next song leaves it stopped all the same.
TEST_F(SharedSessionFixture, ANativeMoveInAStoppedSessionLeavesThePlayerSilent) {
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QStringLiteral("pause"), 10.0, QStringLiteral("t-1"));
    toolkit::MethodChannel music(
        appEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
    music.invokeMethod(QStringLiteral("stop"), Value::object());
    pump();
    peer->clearCalls();
    attachLink();
    apply(wsMap(songs, 2, QStringLiteral("stop"), 0.0, scheduler.nowMs(), QStringLiteral("t-2")));
    const QString printed = prints.join('\n');
    EXPECT_EQ(transport(), QStringList{"forward"}) << printed.toStdString();
    ASSERT_TRUE(peer->currentEntry().has_value());
    EXPECT_EQ(peer->currentEntry()->id, QStringLiteral("s2"));
    EXPECT_FALSE(peer->playing) << printed.toStdString();
    EXPECT_EQ(reload(), nullptr);
}

struct SharedSessionOwnAdvanceCase {
    const char *name;
    // Where the player is in the model's song.
    double nativePosition;
    bool reload;
};

class SharedSessionOwnAdvance
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionOwnAdvanceCase> {};

// The follower's player went on to the next song at its clip's end a moment
// before the host's, and the native sync moved the model there, still with
// the instance of the song before. The session's new instance of that song
// then comes: a player that has just started it is left as it is (a reload
// took the best part of a second and started the song again), one well
// into it is played again from the session's position.
TEST_P(SharedSessionOwnAdvance, TheSessionsNewInstanceOfTheSongThePlayerStartedIsNoReload) {
    const SharedSessionOwnAdvanceCase &c = GetParam();
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QStringLiteral("play"), c.nativePosition, QStringLiteral("t-1"));
    attachLink();
    apply(wsMap(songs, 1, QStringLiteral("play"), 0.3, scheduler.nowMs(), QStringLiteral("t-2")));
    const QString printed = prints.join('\n');
    ASSERT_EQ(reload() != nullptr, c.reload) << printed.toStdString();
    if (!c.reload) {
        EXPECT_EQ(transport(), QStringList{}) << printed.toStdString();
        EXPECT_EQ(data().sharedTrackInstanceId, QStringLiteral("t-2"));
        EXPECT_EQ(data().currentPlayModel->current(), 1);
        EXPECT_FALSE(data().loadingSongCatalogId.has_value());
    } else {
        EXPECT_EQ(reload()->initialSharedTrackInstanceId, QStringLiteral("t-2"));
    }
}

INSTANTIATE_TEST_SUITE_P(OwnAdvance, SharedSessionOwnAdvance,
                         ::testing::Values(SharedSessionOwnAdvanceCase{"justStarted", 0.4, false},
                                           SharedSessionOwnAdvanceCase{"wellInto", 25.0, true}),
                         [](const ::testing::TestParamInfo<SharedSessionOwnAdvanceCase> &info) {
                             return std::string(info.param.name);
                         });

struct SharedSessionPlayerOffCase {
    const char *name;
    // The session's song, which the model already shows.
    int current;
    // Where the system player is.
    int nativeCurrent;
    // The session's position in its 180 s song.
    double position;
    QStringList transport;
    bool reload;
    const char *print;
};

class SharedSessionPlayerOff
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionPlayerOffCase> {};

// The model shows the session's song (as it does after steering only) while
// the share-link follower's own player is on another song of the list: the
// player is moved to the session's song, natively when it is near.
TEST_P(SharedSessionPlayerOff, ThePlayerIsMovedToTheSessionsSong) {
    const SharedSessionPlayerOffCase &c = GetParam();
    const auto songs = harnessSongs(8);
    seed(songs, c.current, c.nativeCurrent, QStringLiteral("play"), 10.0, QStringLiteral("t-1"));
    attachLink();
    apply(wsMap(songs, c.current, QStringLiteral("play"), c.position, scheduler.nowMs(),
                QStringLiteral("t-1")));
    const QString printed = prints.join('\n');
    EXPECT_EQ(transport(), c.transport) << printed.toStdString();
    ASSERT_EQ(reload() != nullptr, c.reload) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString::fromLatin1(c.print))) << printed.toStdString();
    if (c.reload) {
        EXPECT_EQ(reload()->currentPlayModel.current(), c.current);
        EXPECT_EQ(reload()->initialPlaybackPosition, c.position);
        EXPECT_EQ(reload()->initialPlayerStateType, PlayerStateType::play);
    } else if (!c.transport.isEmpty()) {
        EXPECT_EQ(data().currentPlayModel->current(), c.current);
        EXPECT_EQ(data().sharedTrackInstanceId, QStringLiteral("t-1"));
        EXPECT_EQ(data().loadingSongCatalogId, QStringLiteral("s") + QString::number(c.current));
        EXPECT_EQ(data().pendingSeekPosition, c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlayerOff, SharedSessionPlayerOff,
    ::testing::Values(
        SharedSessionPlayerOffCase{"oneBehind",
                                   3,
                                   2,
                                   20.0,
                                   {"forward", "resume"},
                                   false,
                                   "[SyncWs] Using forwardAsync (safer than goTo)"},
        SharedSessionPlayerOffCase{"twoBehind",
                                   4,
                                   2,
                                   20.0,
                                   {"goTo", "resume"},
                                   false,
                                   "[SyncWs] Fast song change via goTo(2): USS4 -> USS4"},
        SharedSessionPlayerOffCase{"oneAhead",
                                   2,
                                   3,
                                   20.0,
                                   {"previous", "resume"},
                                   false,
                                   "[SyncWs] Using previousAsync (safer than goTo)"},
        SharedSessionPlayerOffCase{
            "tooFar", 6, 1, 20.0, {}, true, "[SyncWs] Jump too large (5), using slow path"},
        // In the last 2 s of the session's song the player that went on by
        // itself is left on the next one.
        SharedSessionPlayerOffCase{"wentOnAtTheEnd",
                                   2,
                                   3,
                                   178.5,
                                   {},
                                   false,
                                   "[SyncWs] Native player went on to the next song by itself: s3"},
        SharedSessionPlayerOffCase{"oneAheadBeforeTheEnd",
                                   2,
                                   3,
                                   177.5,
                                   {"previous", "resume"},
                                   false,
                                   "[SyncWs] Using previousAsync (safer than goTo)"}),
    [](const ::testing::TestParamInfo<SharedSessionPlayerOffCase> &info) {
        return std::string(info.param.name);
    });

// The same state again (a snapshot applied once more after a reconnection)
// still moves a player that is on another song.
TEST_F(SharedSessionFixture, AnEqualStateStillMovesAPlayerOnAnotherSong) {
    const auto songs = harnessSongs(5);
    seed(songs, 3, 2, QStringLiteral("play"), 10.0, QStringLiteral("t-1"));
    attachLink();
    auto event = std::make_shared<SyncWsPlayEvent>();
    event->model = data();
    event->raise = [this](std::shared_ptr<CurrentPlayEvent> raisedEvent) {
        raised.push_back({raisedEvent->typeName(), std::move(raisedEvent)});
    };
    bloc->add(event);
    pump(100);
    EXPECT_EQ(transport(), (QStringList{"forward", "resume"}));
    EXPECT_EQ(data().loadingSongCatalogId, QStringLiteral("s3"));
}

// The model plays the session's song, the follower's player stands paused on
// it (it was paused while this device only steered): the session's play
// starts it where the session is, though the drift is small.
TEST_F(SharedSessionFixture, APausedPlayerOnTheSessionsSongIsStartedWhereTheSessionIs) {
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QStringLiteral("play"), 10.0);
    peer->playing = false;
    attachLink();
    const qint64 built = scheduler.nowMs();
    apply(wsMap(songs, 1, QStringLiteral("play"), 10.3, built));
    ASSERT_EQ(raisedTypes(), QStringList{"SetPlayerStateTypeCurrentPlayEvent"});
    const auto stateEvent =
        std::static_pointer_cast<SetPlayerStateTypeCurrentPlayEvent>(raised[0].event);
    EXPECT_EQ(stateEvent->playerState, PlayerStateType::play);
    EXPECT_EQ(stateEvent->origin, QStringLiteral("ws"));
    EXPECT_EQ(stateEvent->sessionPosition, 10.3);
    EXPECT_EQ(stateEvent->sessionPositionAtMs, built);
    EXPECT_TRUE(seeks().empty());
}

TEST_F(SharedSessionFixture, WithASessionLinkAJumpTooFarIsAFullReloadInSessionOrder) {
    const auto songs = harnessSongs(8);
    seed(songs, 1, 1);
    attachLink();
    apply(wsMap(songs, 5, QStringLiteral("pause"), 7.5, scheduler.nowMs(), QStringLiteral("t-9")));
    EXPECT_EQ(transport(), QStringList{});
    EXPECT_TRUE(
        prints.join('\n').contains(QStringLiteral("[SyncWs] Jump too large (4), using slow path")))
        << prints.join('\n').toStdString();
    const auto play = reload();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(*play->song->id, QStringLiteral("s5"));
    EXPECT_EQ(play->currentPlayModel.current(), 5);
    EXPECT_EQ(play->sourceOfEvent, FromPlayState::ws);
    EXPECT_TRUE(play->preserveQueueOrder);
    EXPECT_EQ(play->initialPlayerStateType, PlayerStateType::pause);
    EXPECT_EQ(play->initialPlaybackPosition, 7.5);
    EXPECT_EQ(play->initialTimestamp, kSharedWallStart + scheduler.monotonicMs() - 100);
    EXPECT_EQ(play->initialWsEpoch, epoch);
    EXPECT_EQ(play->initialSharedTrackInstanceId, QStringLiteral("t-9"));
    EXPECT_EQ(play->initialShuffleState, ShuffleState::none);
}

TEST_F(SharedSessionFixture, AFailedFastMoveFallsBackToAReload) {
    const auto songs = harnessSongs(5);
    seed(songs, 1, 1);
    peer->answerError(QStringLiteral("forward"), QStringLiteral("busy"));
    apply(wsMap(songs, 2, QStringLiteral("play"), 0.0));
    ASSERT_NE(reload(), nullptr);
    EXPECT_FALSE(reload()->preserveQueueOrder);
    EXPECT_TRUE(prints.join('\n').contains(QStringLiteral("[SyncWs] Fast switch failed: ")));
    EXPECT_EQ(transport(), QStringList{"forward"});
}

TEST_F(SharedSessionFixture, ANewTrackInstanceOfTheSameSongIsASongChange) {
    const auto songs = harnessSongs(5);
    seed(songs, 1, 1, QStringLiteral("play"), 10.0, QStringLiteral("t-1"));
    apply(wsMap(songs, 1, QStringLiteral("play"), 0.0, std::nullopt, QStringLiteral("t-2")));
    ASSERT_NE(reload(), nullptr);
    EXPECT_EQ(reload()->initialSharedTrackInstanceId, QStringLiteral("t-2"));
    EXPECT_TRUE(seeks().empty());
}

TEST_F(SharedSessionFixture, InRemoteControlModeASongChangeIsOnlyMirrored) {
    const auto songs = harnessSongs(5);
    seed(songs, 1, 1);
    manager.beginDeviceSwitch();
    apply(wsMap(songs, 3, QStringLiteral("play"), 12.0));
    EXPECT_TRUE(peer->calls().empty());
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(data().currentPlayModel->current(), 3);
    EXPECT_FALSE(data().loadingSongCatalogId.has_value());
    EXPECT_FALSE(data().pendingSeekPosition.has_value());
    EXPECT_FALSE(bloc->state().isLoading());
    EXPECT_EQ(sliderChanges, 1);
    EXPECT_TRUE(prints.join('\n').contains(
        QStringLiteral("[SyncWs] Silent Control song change: USS1 -> USS3")));
    // The same song while only steering: mirrored, the player left alone.
    apply(wsMap(songs, 3, QStringLiteral("pause"), 40.0));
    EXPECT_TRUE(peer->calls().empty());
    EXPECT_EQ(data().playbackPosition, 40.0);
    EXPECT_EQ(sliderChanges, 2);
}

struct SharedSessionDriftCase {
    const char *name;
    const char *state;
    double position;
    qint64 ageMs;
    std::vector<double> seeks;
};

class SharedSessionDrift
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionDriftCase> {};

// The native player is at 10 s of a 200 s song; no session link.
TEST_P(SharedSessionDrift, LatencyIsAddedOnlyToFreshPlayingStates) {
    const SharedSessionDriftCase &c = GetParam();
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QString::fromLatin1(c.state), 10.0);
    peer->duration = 200.0;
    apply(wsMap(songs, 1, QString::fromLatin1(c.state), c.position, scheduler.nowMs() - c.ageMs));
    // The handler reads the clock a few virtual milliseconds after the build.
    const std::vector<double> made = seeks();
    ASSERT_EQ(made.size(), c.seeks.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_NEAR(made[i], c.seeks[i], 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drift, SharedSessionDrift,
    ::testing::Values(SharedSessionDriftCase{"thirtySecondsOld", "play", 10.0, 30'000, {40.0}},
                      SharedSessionDriftCase{"sixtySecondsOld", "play", 20.0, 60'000, {20.0}},
                      SharedSessionDriftCase{
                          "pausedIsNeverAdvanced", "pause", 20.0, 30'000, {20.0}},
                      SharedSessionDriftCase{"exactlyThreeSeconds", "pause", 13.0, 0, {}},
                      SharedSessionDriftCase{"overThreeSeconds", "pause", 13.1, 0, {13.1}},
                      SharedSessionDriftCase{"nearTheEnd", "pause", 198.5, 0, {}}),
    [](const ::testing::TestParamInfo<SharedSessionDriftCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(SharedSessionFixture, AStaleSnapshotNeverSeeksOrEmits) {
    const auto songs = harnessSongs(5);
    seed(songs, 1, 1);
    // Stale from the start.
    apply(wsMap(songs, 1, QStringLiteral("play"), 90.0), []() { return false; });
    // Stale once the player was asked what it plays.
    auto asked = std::make_shared<int>(0);
    apply(wsMap(songs, 2, QStringLiteral("play"), 0.0), [asked]() { return ++*asked <= 1; });
    // Stale once the native position was read.
    auto reads = std::make_shared<int>(0);
    apply(wsMap(songs, 1, QStringLiteral("play"), 90.0), [reads]() { return ++*reads <= 2; });
    EXPECT_TRUE(seeks().empty());
    EXPECT_EQ(transport(), QStringList{});
    EXPECT_EQ(reload(), nullptr);
    EXPECT_EQ(transitions.size(), 1);
}

// The drift rule on a jittery clock: snapshots of a playing session arrive
// once a second, each late by a different few hundred milliseconds. The
// follower starts 6 s behind; it converges with one seek and keeps still,
// and a drift found within 2 s of the end is left alone.
TEST_F(SharedSessionFixture, DriftConvergesOnAJitteryClockAndNeverSeeksNearTheEnd) {
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QStringLiteral("play"), 0.0);
    attachLink();
    manager.updateSharedClockUncertainty(200);
    peer->duration = 40.0;
    const qint64 delays[] = {0, 120, 380, 50, 260, 10, 400, 90, 330, 170};
    double host = 6.0;
    std::size_t seen = 0;
    std::vector<double> gaps;
    bool drifted = false;
    for (int second = 0; second < 40; ++second) {
        const qint64 built = scheduler.nowMs();
        const Value map = wsMap(songs, 1, QStringLiteral("play"), host, built);
        const qint64 delay = delays[second % std::size(delays)];
        // The snapshot travels while both players go on playing.
        for (qint64 ms = 0; ms < delay; ms += 10) {
            pump(10);
            peer->position += 0.01;
            host += 0.01;
        }
        apply(map);
        peer->position += 0.1;
        host += 0.1;
        for (; seen < peer->calls().size(); ++seen) {
            if (peer->calls()[seen].method == QLatin1String("seekTo")) {
                // The seek lands during the apply's 100 ms.
                peer->position = peer->calls()[seen].arguments.at("seconds").get<double>() + 0.05;
            }
        }
        gaps.push_back(std::abs(host - peer->position));
        // Late in the song the follower slips by 3 s.
        if (host > 38.2 && !drifted) {
            peer->position -= 3.0;
            drifted = true;
        }
        for (qint64 ms = delay + 100; ms < 1'000; ms += 10) {
            pump(10);
            peer->position += 0.01;
            host += 0.01;
        }
        if (host >= 40.0) {
            break;
        }
    }
    ASSERT_TRUE(drifted);
    const std::vector<double> all = seeks();
    ASSERT_EQ(all.size(), 1U);
    EXPECT_NEAR(all[0], 6.0, 0.001);
    for (std::size_t i = 1; i + 2 < gaps.size(); ++i) {
        EXPECT_LT(gaps[i], 0.75) << "second " << i;
    }
    EXPECT_TRUE(
        prints.join('\n').contains(QStringLiteral("SyncWs: Ignored seek near end of song")));
}

TEST_F(SharedSessionFixture, WithALinkASmallDriftIsCorrectedOnTheSecondSample) {
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QStringLiteral("pause"), 10.0);
    attachLink();
    apply(wsMap(songs, 1, QStringLiteral("pause"), 11.5));
    EXPECT_TRUE(seeks().empty());
    apply(wsMap(songs, 1, QStringLiteral("pause"), 11.5));
    EXPECT_EQ(seeks(), std::vector<double>{11.5});
    EXPECT_FALSE(manager.driftPending());
    peer->position = 11.5;
    apply(wsMap(songs, 1, QStringLiteral("pause"), 14.0));
    EXPECT_EQ(seeks(), (std::vector<double>{11.5, 14.0}));
}

TEST_F(SharedSessionFixture, ASeekIsSkippedWhenThePlayerPlaysAnotherSong) {
    const auto songs = harnessSongs(3);
    seed(songs, 1, 2, QStringLiteral("pause"), 10.0);
    apply(wsMap(songs, 1, QStringLiteral("pause"), 50.0));
    EXPECT_TRUE(seeks().empty());
    EXPECT_TRUE(prints.join('\n').contains(
        QStringLiteral("SyncWs: Skip seek, native nowPlaying s2 != expected s1")));
}

TEST_F(SharedSessionFixture, ARemoteSeekIsKeptOnlyInRemoteControlMode) {
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QStringLiteral("play"), 10.0);
    bloc->add(std::make_shared<SetRemotePlaybackPositionCurrentPlayEvent>(33.0));
    pump(100);
    EXPECT_EQ(data().playbackPosition, 10.0);
    manager.beginDeviceSwitch();
    pump(500);
    bloc->add(std::make_shared<SetRemotePlaybackPositionCurrentPlayEvent>(33.0));
    pump(100);
    EXPECT_EQ(data().playbackPosition, 33.0);
    EXPECT_EQ(data().timestamp, scheduler.nowMs() - 100);
    EXPECT_FALSE(bloc->state().isLoading());
    EXPECT_TRUE(peer->calls().empty());
}

TEST(SharedSessionMatch, NowPlayingMatchesByIdIsrcOrTitleAndArtist) {
    auto song = harnessSong(QStringLiteral("s1"), QStringLiteral("usabc "));
    song->attributes->artistName = QStringLiteral("Ana");
    struct Case {
        const char *name;
        services::common::NowPlayingItem item;
        bool matches;
    };
    const Case cases[] = {
        {"id", {.id = QStringLiteral(" s1 ")}, true},
        {"isrc", {.id = QStringLiteral("x"), .isrc = QStringLiteral("USABC")}, true},
        {"title only", {.title = QStringLiteral(" SONG S1")}, true},
        {"title and artist",
         {.title = QStringLiteral("song s1"), .artist = QStringLiteral("ana")},
         true},
        {"other artist",
         {.title = QStringLiteral("song s1"), .artist = QStringLiteral("Bo")},
         false},
        {"other title", {.id = QStringLiteral("x"), .title = QStringLiteral("Song s2")}, false},
        {"nothing", {}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(nowPlayingMatchesSong(c.item, song), c.matches) << c.name;
    }
    EXPECT_FALSE(nowPlayingMatchesSong(std::nullopt, song));
    EXPECT_FALSE(nowPlayingMatchesSong(services::common::NowPlayingItem{}, nullptr));
}

TEST(SharedSessionMatch, SamePlaylistAndRelativeIndex) {
    const auto songs = harnessSongs(4);
    const CurrentPlayModel a(QStringLiteral("a"),
                             {.current = 1, .songs = songs, .sourceId = QStringLiteral("p1")});
    std::vector<apple::SongPtr> reversed(songs.rbegin(), songs.rend());
    const CurrentPlayModel b(QStringLiteral("b"),
                             {.current = 0, .songs = reversed, .sourceId = QStringLiteral("p2")});
    const CurrentPlayModel shorter(
        QStringLiteral("c"),
        {.current = 0, .songs = harnessSongs(3), .sourceId = QStringLiteral("p1")});
    const CurrentPlayModel shorterOther(
        QStringLiteral("c"),
        {.current = 0, .songs = harnessSongs(3), .sourceId = QStringLiteral("p3")});
    EXPECT_TRUE(sharedSessionIsSamePlaylist(a, b));
    EXPECT_TRUE(sharedSessionIsSamePlaylist(a, shorter));
    EXPECT_FALSE(sharedSessionIsSamePlaylist(a, shorterOther));
    EXPECT_FALSE(sharedSessionIsSamePlaylist(a, std::nullopt));
    // b's current song (s3) is two places after a's current song (s1).
    EXPECT_EQ(sharedSessionRelativeIndex(a, b), 2);
    const CurrentPlayModel first(QStringLiteral("d"), {.current = 0, .songs = songs});
    EXPECT_EQ(sharedSessionRelativeIndex(a, first), -1);
    EXPECT_EQ(sharedSessionRelativeIndex(a, std::nullopt), 0);
}

TEST(SharedSessionWsMap, ReadsEnumsByNameIndexOrAnyCase) {
    const Value map{
        {"repeatState", "ALL"},          {"shuffleState", 1}, {"playerStateType", 9},
        {"playbackPosition", 12},        {"epoch", 4},        {"sharedTrackInstanceId", "t-1"},
        {"stationSearchSkippedCount", 2}};
    const CurrentPlayViewModel model = CurrentPlayViewModel::fromWsMap(map, QStringLiteral("us"));
    EXPECT_EQ(model.repeatState, RepeatState::all);
    EXPECT_EQ(model.shuffleState, ShuffleState::shuffle);
    EXPECT_FALSE(model.playerStateType.has_value());
    EXPECT_EQ(model.playbackPosition, 12.0);
    EXPECT_EQ(model.wsEpoch, 4);
    EXPECT_EQ(model.sharedTrackInstanceId, QStringLiteral("t-1"));
    EXPECT_EQ(model.stationSearchSkippedCount, 2);
    EXPECT_FALSE(model.currentPlayModel.has_value());
    EXPECT_FALSE(model.infinitePlayback);
    EXPECT_EQ(CurrentPlayViewModel::fromWsMap(Value{{"repeatState", 1}}, std::nullopt).repeatState,
              RepeatState::one);
    EXPECT_THROW(
        (void)CurrentPlayViewModel::fromWsMap(Value{{"currentPlayModel", "x"}}, std::nullopt),
        utils::RequiredException);
}

// A resolved catalogue song: it names its album.
apple::SongPtr sharedSessionLoadedSong(const QString &id, const QString &isrc) {
    auto song = harnessSong(id, isrc);
    const apple::ReadContext context{QStringLiteral("us"), std::nullopt, nullptr};
    song->relationships =
        std::make_shared<const apple::SongRelationships>(apple::SongRelationships::fromMap(
            apple::Json{{"albums", {{"data", {{{"id", "al-1"}, {"type", "albums"}}}}}}}, context));
    return song;
}

// Placeholders of a shared queue (known only by ISRC) and a playable song.
std::vector<apple::SongPtr> sharedSessionPlaceholders() {
    auto first = apple::Song::placeholder(QStringLiteral("USP0"));
    first->attributes->rating = -1;
    auto second = apple::Song::placeholder(QStringLiteral("USP1"));
    return {first, second, harnessSong(QStringLiteral("s9"), QStringLiteral("USS9"))};
}

TEST_F(SharedSessionFixture, HydrationReplacesPlaceholdersByPlayableSongs) {
    const auto songs = sharedSessionPlaceholders();
    seedModel(songs, 2);
    ASSERT_EQ(data().currentPlayModel->songs()->size(), 3U);

    auto found = sharedSessionLoadedSong(QStringLiteral("c0"), QStringLiteral("usp0"));
    auto unplayable = sharedSessionLoadedSong(QStringLiteral("c1"), QStringLiteral("USP1"));
    ASSERT_TRUE(found->loaded());
    unplayable->attributes->playParams.reset();
    auto hydrate = std::make_shared<HydrateSharedQueueCurrentPlayEvent>();
    hydrate->targets = {songs[0], songs[1]};
    hydrate->resolved = {found, unplayable};
    hydrate->isCurrent = []() { return true; };
    bloc->add(hydrate);
    pump(100);
    const auto &queue = *data().currentPlayModel->songs();
    ASSERT_EQ(queue.size(), 3U);
    EXPECT_EQ(queue[0]->id, QStringLiteral("c0"));
    EXPECT_NE(queue[0], found);
    EXPECT_EQ(queue[0]->attributes->rating, -1);
    EXPECT_EQ(queue[1], songs[1]);
    EXPECT_EQ(queue[2], songs[2]);

    // Not current, or nothing matched: nothing is emitted.
    transitions.clear();
    auto stale = std::make_shared<HydrateSharedQueueCurrentPlayEvent>();
    stale->targets = {songs[1]};
    stale->resolved = {sharedSessionLoadedSong(QStringLiteral("c2"), QStringLiteral("USP1"))};
    stale->isCurrent = []() { return false; };
    bloc->add(stale);
    auto none = std::make_shared<HydrateSharedQueueCurrentPlayEvent>();
    none->targets = {songs[1]};
    none->resolved = {unplayable};
    none->isCurrent = []() { return true; };
    bloc->add(none);
    pump(100);
    EXPECT_TRUE(transitions.isEmpty());

    // A matched target that already has an id stays, and the list is emitted.
    auto again = std::make_shared<HydrateSharedQueueCurrentPlayEvent>();
    again->targets = {songs[2]};
    again->resolved = {sharedSessionLoadedSong(QStringLiteral("c9"), QStringLiteral("USS9"))};
    again->isCurrent = []() { return true; };
    bloc->add(again);
    pump(100);
    EXPECT_EQ(transitions, QStringList{"HydrateSharedQueueCurrentPlayEvent"});
    EXPECT_EQ((*data().currentPlayModel->songs())[2], songs[2]);
}

TEST_F(SharedSessionFixture, LoadedSongsFillPlaceholdersAndTopUpTheNativeQueue) {
    auto songs = harnessSongs(6);
    songs[1] = apple::Song::placeholder(QStringLiteral("USS1"));
    songs[1]->id = QStringLiteral("s1");
    seedModel(songs, 0);
    // The native queue window holds s0 to s3.
    auto started = audio->playAsync(
        {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")});
    pump(2'000);
    ASSERT_TRUE(started.isReady());
    peer->clearCalls();
    // The player's report of that start is followed by the native sync; only
    // what the loaded songs change counts below.
    transitions.clear();

    QHash<QString, IsrcSong> loaded;
    auto resolved = harnessSong(QStringLiteral("s1"), QStringLiteral("USS1"));
    loaded.insert(QStringLiteral("USS1"), IsrcSong{QStringLiteral(" uss1 "), resolved});
    loaded.insert(QStringLiteral("NONE"), IsrcSong{QStringLiteral("USX"), nullptr});
    bloc->add(std::make_shared<SyncQueueCurrentPlayEvent>(loaded));
    pump(100);
    ASSERT_EQ(filled.size(), 1U);
    EXPECT_EQ(filled[0], songs[1]);
    EXPECT_TRUE(transitions.isEmpty());
    // The window ends at the queue's fourth song: s4 and s5 follow.
    ASSERT_EQ(peer->count(QStringLiteral("addPlay")), 1);
    EXPECT_EQ(peer->calls().back().arguments.at("ids"), (Value{"s4", "s5"}));
}

TEST_F(SharedSessionFixture, TheTopUpStopsAtASongOfAnotherStorefront) {
    auto songs = harnessSongs(6);
    songs[4]->currentStoreFront = QStringLiteral("de");
    refused.insert(QStringLiteral("s3"));
    seed(songs, 0, 0);
    auto started =
        audio->playAsync({QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2")});
    pump(2'000);
    ASSERT_TRUE(started.isReady());
    peer->clearCalls();
    QHash<QString, IsrcSong> loaded;
    loaded.insert(QStringLiteral("USS0"), IsrcSong{QStringLiteral("USS0"), songs[0]});
    bloc->add(std::make_shared<SyncQueueCurrentPlayEvent>(loaded));
    pump(100);
    // s3 may not play, s4 belongs to another storefront: nothing is sent.
    EXPECT_EQ(peer->count(QStringLiteral("addPlay")), 0);

    manager.beginDeviceSwitch();
    filled.clear();
    bloc->add(std::make_shared<SyncQueueCurrentPlayEvent>(loaded));
    pump(100);
    EXPECT_TRUE(filled.empty());
}

} // namespace
} // namespace lirva::app::playback::harness

namespace lirva::app::playback::harness {
namespace {

// ---- pause and resume carry the session's position --------------------------

struct SharedSessionStateChangeCase {
    const char *name;
    const char *from;
    const char *to;
    bool link;
    // The position the player-state event carries; none without a link.
    std::optional<double> sessionPosition;
};

class SharedSessionStateChanges
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionStateChangeCase> {};

// The follower plays at 10 s; the session pauses or resumes at 20.2 s. With
// a link the change of state takes the session's position along (the
// state event puts the player there) instead of leaving a gap below the
// drift threshold for as long as the pause, or the play, lasts.
TEST_P(SharedSessionStateChanges, TakeTheSessionsPositionAlong) {
    const SharedSessionStateChangeCase &c = GetParam();
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1, QString::fromLatin1(c.from), 20.0);
    if (c.link) {
        attachLink();
    }
    peer->duration = 200.0;
    const qint64 built = scheduler.nowMs();
    apply(wsMap(songs, 1, QString::fromLatin1(c.to), 20.2, built));
    std::shared_ptr<SetPlayerStateTypeCurrentPlayEvent> stateEvent;
    for (const auto &entry : raised) {
        if (auto found =
                std::dynamic_pointer_cast<SetPlayerStateTypeCurrentPlayEvent>(entry.event)) {
            stateEvent = found;
        }
    }
    ASSERT_NE(stateEvent, nullptr);
    EXPECT_EQ(stateEvent->playerState,
              c.to == std::string("play") ? PlayerStateType::play : PlayerStateType::pause);
    EXPECT_EQ(stateEvent->sessionPosition, c.sessionPosition);
    if (c.sessionPosition) {
        EXPECT_EQ(stateEvent->sessionPositionAtMs, built);
        // The state event does the positioning: no seek of its own.
        EXPECT_TRUE(seeks().empty());
    } else {
        EXPECT_FALSE(stateEvent->sessionPositionAtMs.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    StateChanges, SharedSessionStateChanges,
    ::testing::Values(SharedSessionStateChangeCase{"pauseWithALink", "play", "pause", true, 20.2},
                      SharedSessionStateChangeCase{"resumeWithALink", "pause", "play", true, 20.2},
                      SharedSessionStateChangeCase{"pauseWithoutALink", "play", "pause", false,
                                                   std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct SharedSessionPositionedStateCase {
    const char *name;
    PlayerStateType state;
    double position;
    // How long before the event runs the session's player stood there.
    qint64 ageMs;
    QStringList calls;
    std::optional<double> seek;
};

class SharedSessionPositionedStates
    : public SharedSessionFixture
    , public ::testing::WithParamInterface<SharedSessionPositionedStateCase> {};

// A session's pause holds the player at the session's very position; a
// resume starts it where the session's player has got to by now.
TEST_P(SharedSessionPositionedStates, PutThePlayerWhereTheSessionIs) {
    const SharedSessionPositionedStateCase &c = GetParam();
    const auto songs = harnessSongs(3);
    seed(songs, 1, 1,
         c.state == PlayerStateType::play ? QStringLiteral("pause") : QStringLiteral("play"), 10.0);
    attachLink();
    auto event = std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(c.state, std::nullopt);
    event->origin = QStringLiteral("ws");
    event->sessionPosition = c.position;
    event->sessionPositionAtMs = scheduler.nowMs() - c.ageMs;
    bloc->add(std::move(event));
    pump(100);
    QStringList calls;
    for (const QString &method : peer->methods()) {
        if (method == QLatin1String("pause") || method == QLatin1String("resume") ||
            method == QLatin1String("seekTo")) {
            calls << method;
        }
    }
    EXPECT_EQ(calls, c.calls);
    ASSERT_EQ(seeks().size(), c.seek ? 1U : 0U);
    if (c.seek) {
        EXPECT_NEAR(seeks()[0], *c.seek, 0.0005);
    }
    EXPECT_EQ(data().playerStateType, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Positioned, SharedSessionPositionedStates,
    ::testing::Values(
        SharedSessionPositionedStateCase{"pauseHoldsTheSessionsPosition",
                                         PlayerStateType::pause,
                                         12.345,
                                         300,
                                         {QStringLiteral("pause"), QStringLiteral("seekTo")},
                                         12.345},
        SharedSessionPositionedStateCase{"resumeStartsWhereTheSessionIsNow",
                                         PlayerStateType::play,
                                         12.345,
                                         300,
                                         {QStringLiteral("seekTo"), QStringLiteral("resume")},
                                         12.645},
        // A clock a minute or more off is not trusted: no time is added.
        SharedSessionPositionedStateCase{"resumeOnAStaleClock",
                                         PlayerStateType::play,
                                         12.0,
                                         61'000,
                                         {QStringLiteral("seekTo"), QStringLiteral("resume")},
                                         12.0},
        // The host's player ran off the end of its queue: the follower's
        // stops playing too, paused where the session stopped.
        SharedSessionPositionedStateCase{"aStopPausesWhereTheSessionStopped",
                                         PlayerStateType::stop,
                                         96.5,
                                         300,
                                         {QStringLiteral("pause"), QStringLiteral("seekTo")},
                                         96.5},
        // Within 2 s of the 180 s song's end a seek would start the next
        // song: the state changes without one.
        SharedSessionPositionedStateCase{"resumeNearTheEnd",
                                         PlayerStateType::play,
                                         177.9,
                                         200,
                                         {QStringLiteral("resume")},
                                         std::nullopt},
        SharedSessionPositionedStateCase{"pauseNearTheEnd",
                                         PlayerStateType::pause,
                                         178.5,
                                         0,
                                         {QStringLiteral("pause")},
                                         std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::playback::harness
