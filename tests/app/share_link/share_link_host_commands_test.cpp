// The host carrying out controllers' commands end to end: a second
// coordinator joins the fake backend's session over loopback and submits
// commands; the host bloc applies them on the simulated player (through the
// real current-play bloc) within their budgets on the virtual clock, and the
// backend records each as applied or rejected.
#include "app/playback/current_play_events.h"
#include "host/platform/music_item.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "utils/shared_completion.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link::host_commands_test {
namespace {

using Json = nlohmann::ordered_json;
using shared_playback::SharedPlaybackCommandType;
using Operation = host::platform::SimulatedMusicPlayer::Operation;

// A participant of the same session on another computer: its own REST
// client and coordinator, joined as a remote-only controller.
struct ControllerEnd {
    ControllerEnd(rig::ShareLinkBlocRig &rig, utils::VirtualScheduler &scheduler) {
        apiClient =
            api::rest::ApiClient::create(api::rest::HttpBearerAuth(QStringLiteral("friend-token")),
                                         QStringLiteral("http://") + rig.fakes.backendAuthority());
        api = std::make_shared<shared_playback::SharedPlaybackApi>(
            std::make_shared<api::rest::ShareLinkApi>(apiClient), scheduler);
        shared_playback::SharedPlaybackCoordinatorDeps deps;
        deps.api = api;
        deps.realtimeToken =
            [](std::optional<QString> channel) -> QCoro::Task<std::optional<QString>> {
            co_return channel ? QString::fromLatin1(test::FakeSharedSessions::kSubscriptionToken)
                              : QStringLiteral("fake-connection");
        };
        deps.realtimeEndpoint = rig.fakes.realtime().url();
        deps.scheduler = &scheduler;
        deps.random = &random;
        deps.logger = &log;
        coordinator = std::make_shared<shared_playback::SharedPlaybackCoordinator>(std::move(deps));
    }

    rig::RigRandom random;
    test::RecordingLogger log{QStringLiteral("ControllerCoordinator")};
    std::shared_ptr<api::rest::ApiClient> apiClient;
    std::shared_ptr<shared_playback::SharedPlaybackApi> api;
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator;
};

QCoro::Task<void> joinAndConnect(std::shared_ptr<shared_playback::SharedPlaybackApi> api,
                                 std::shared_ptr<shared_playback::SharedPlaybackCoordinator> c,
                                 shared_playback::SharedPlaybackLocalMode mode =
                                     shared_playback::SharedPlaybackLocalMode::remoteOnly) {
    const shared_playback::ShareSessionContextPtr context =
        co_await api->joinSession(QStringLiteral("mix"), mode);
    co_await c->connect(context);
}

class ShareLinkHostCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started) << rig.fakes.errorString().toStdString();
        for (int i = 0; i < 3; ++i) {
            host::platform::Song song;
            song.id = QStringLiteral("h") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 180.0;
            host.catalog.addSong(song);
            songs.push_back(playback::harness::harnessSong(song.id, song.isrc));
        }
        rig.makeBloc();
        startHosting();
        controller = std::make_unique<ControllerEnd>(rig, scheduler);
        const std::optional<QString> joined =
            rig.finish(joinAndConnect(controller->api, controller->coordinator));
        ASSERT_FALSE(joined.has_value()) << joined->toStdString();
        ASSERT_TRUE(rig.pumpUntil([this]() {
            const auto snapshot = controller->coordinator->snapshot();
            return snapshot && snapshot->hasAuthoritativePlayback() && snapshot->queue;
        })) << controller->log.all().toStdString();
    }

    void TearDown() override {
        host.player.releaseHungCalls();
        if (controller) {
            rig.start(controller->coordinator->leave());
            rig.pump();
        }
        controller.reset();
        owned.reset();
        host.player.releaseHungCalls();
        host.disconnect();
    }

    // The virtual clock moves on (as the rig's, never while a request is on
    // its way), and the backend's clock, which is the rig's, with it.
    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            test::advanceAfterRequests(scheduler, std::min<qint64>(10, ms - step));
            rig.backend().setClockOffsetMs(skewMs);
            rig.pump();
        }
        rig.pump();
    }

    void startHosting() {
        rig.backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        ShareLink link;
        link.shortId = QStringLiteral("mix");
        link.name = QStringLiteral("Mix");
        const std::optional<QString> started =
            rig.finish(rig.bloc->session().startHostSession(link));
        ASSERT_FALSE(started.has_value()) << started->toStdString();
        auto play = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        play->currentPlayModel = playback::CurrentPlayModel(
            QStringLiteral("Queue"), playback::CurrentPlayModel::Args{0, songs});
        play->song = play->currentPlayModel.currentSong();
        rig.currentPlay->add(std::move(play));
        run(3'000);
        ASSERT_EQ(playingItem(), QStringLiteral("h0"));
        ASSERT_TRUE(rig.pumpUntil([this]() { return committedCurrentCatalogId() == u"h0"; }))
            << rig.blocLog.all().toStdString();
    }

    [[nodiscard]] const test::FakeSharedSessions::Session &session() {
        return *rig.backend().sessionOfLink(QStringLiteral("mix"));
    }
    [[nodiscard]] QString committedCurrentCatalogId() {
        const Json &snapshot = session().snapshot;
        for (const Json &item : session().queue) {
            if (snapshot.contains("currentTrackInstanceId") &&
                item.value("trackInstanceId", Json()) == snapshot["currentTrackInstanceId"]) {
                return QString::fromStdString(item.value("catalogId", std::string()));
            }
        }
        return {};
    }
    [[nodiscard]] QString instanceOf(const QString &catalogId) {
        for (const Json &item : session().queue) {
            if (QString::fromStdString(item.value("catalogId", std::string())) == catalogId) {
                return QString::fromStdString(item.value("trackInstanceId", std::string()));
            }
        }
        return {};
    }
    [[nodiscard]] QString playingItem() const {
        const auto entry = host.player.currentEntry();
        return entry ? entry->itemId().value_or(QString()) : QString();
    }
    // "Pending", "Applied" or "Rejected" as the backend recorded it; empty
    // for a command it does not know.
    [[nodiscard]] QString commandStatus(const QString &commandId) {
        for (const Json &command : session().commands) {
            if (QString::fromStdString(command.value("commandId", std::string())) == commandId) {
                return QString::fromStdString(command.value("status", std::string()));
            }
        }
        return {};
    }

    // Submits from the controller; answers the new command's id once the
    // host has received it.
    QString submit(SharedPlaybackCommandType type, Json payload = Json::object(),
                   std::optional<QString> target = std::nullopt) {
        auto id = std::make_shared<QString>();
        shared_playback::SharedPlaybackSubmitOptions options;
        options.payload = std::move(payload);
        options.targetTrackInstanceId = std::move(target);
        options.onCommandCreated = [id](const QString &created) { *id = created; };
        const rig::ShareLinkBlocRig::Outcome outcome =
            rig.start(controller->coordinator->submitCommand(type, std::move(options)));
        EXPECT_TRUE(rig.pumpUntil([&outcome]() { return *outcome.done; }));
        EXPECT_FALSE(outcome.error->has_value())
            << outcome.error->value_or(QString()).toStdString();
        EXPECT_TRUE(rig.pumpUntil([this, id]() {
            return rig.blocLog.count(QStringLiteral("Host command received: command=") + *id) > 0;
        }));
        return *id;
    }

    // Moves the clock until the backend has settled the command.
    // An expired command is refused without waiting on the clock: only the
    // loopback's real round trips stand between the submit and the answer,
    // and at load they may take many turns of the loop.
    bool rejectedWithoutTime(const QString &commandId) {
        return rig.pumpUntil(
            [this, &commandId]() { return commandStatus(commandId) == u"Rejected"; });
    }

    bool settle(const QString &commandId, qint64 limitMs = 10'000) {
        for (qint64 waited = 0; waited < limitMs; waited += 100) {
            if (commandStatus(commandId) != u"Pending") {
                return true;
            }
            run(100);
        }
        return commandStatus(commandId) != u"Pending";
    }

    utils::VirtualScheduler scheduler;
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    std::unique_ptr<rig::ShareLinkBlocRig> owned =
        std::make_unique<rig::ShareLinkBlocRig>(scheduler, host.appEnd);
    rig::ShareLinkBlocRig &rig = *owned;
    std::unique_ptr<ControllerEnd> controller;
    std::vector<apple::SongPtr> songs;
    // How far the backend's clock runs ahead of the virtual one.
    qint64 skewMs = 0;
};

TEST_F(ShareLinkHostCommandsTest, APauseIsCarriedOutAndAcknowledgedByTheNextObservation) {
    ASSERT_EQ(host.player.state().status, host::platform::PlaybackStatus::Playing);
    const QString id = submit(SharedPlaybackCommandType::pause);
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied"));
    EXPECT_EQ(host.player.state().status, host::platform::PlaybackStatus::Paused);
    EXPECT_EQ(session().snapshot.value("playerState", std::string()), "pause");
    // The chain moves on once its verification sees the command settled.
    EXPECT_TRUE(rig.pumpUntil([this, &id]() {
        run(100);
        return rig.bloc->host().isHostCommandHandled(id);
    }));
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("rejected by host")), 0);
    // The controller sees the host's answer.
    ASSERT_TRUE(rig.pumpUntil([this]() { return !controller->coordinator->hasPendingCommand(); }));
}

TEST_F(ShareLinkHostCommandsTest, ASeekOf90500MillisecondsMovesThePlayerTo90Point5Seconds) {
    const QString id = submit(SharedPlaybackCommandType::seek, Json{{"positionMs", 90500}});
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied"));
    // Read back within the time the settling took.
    EXPECT_GE(host.player.playbackTime(), 90.5);
    EXPECT_LT(host.player.playbackTime(), 92.5);
}

TEST_F(ShareLinkHostCommandsTest, RepeatAllInCapitalsSetsRepeatAll) {
    const QString id = submit(SharedPlaybackCommandType::setRepeat, Json{{"mode", "ALL"}});
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied"));
    EXPECT_EQ(host.player.state().repeatMode, host::platform::RepeatMode::All);
    // The host's own view follows, so the observations after the command
    // keep the new mode instead of publishing the old one again.
    ASSERT_TRUE(rig.pumpUntil([this]() {
        const auto data = rig.currentPlay->state().data();
        return data && data->repeatState == services::common::RepeatState::all;
    }));
    const QString pause = submit(SharedPlaybackCommandType::pause, Json::object());
    ASSERT_TRUE(settle(pause)) << rig.blocLog.all().toStdString();
    ASSERT_TRUE(rig.pumpUntil([this]() {
        const auto snapshot = controller->coordinator->snapshot();
        return snapshot && snapshot->playerState == u"pause";
    })) << rig.blocLog.all().toStdString();
    EXPECT_EQ(controller->coordinator->snapshot()->repeatMode.value_or(QString()),
              QStringLiteral("all"));
}

// Holds the current-play bloc's events until released.
class HeldCurrentPlayEvent final : public playback::CurrentPlayEvent {
public:
    explicit HeldCurrentPlayEvent(utils::SharedCompletion<bool> release)
        : release(std::move(release)) {}
    [[nodiscard]] QString toString() const override { return QStringLiteral("HeldEvent"); }
    utils::SharedCompletion<bool> release;

protected:
    QCoro::Task<void> handleAsync(playback::CurrentPlayBloc &,
                                  bloc::Emitter<playback::CurrentPlayState>) override {
        (void)co_await release.waitAsync();
    }
};

TEST_F(ShareLinkHostCommandsTest, TheHostKeepsARemoteRepeatWhileCurrentPlayHasNotCaughtUp) {
    // Current play is busy: the event that tells it of the new mode waits.
    utils::SharedCompletion<bool> release;
    rig.currentPlay->add(std::make_shared<HeldCurrentPlayEvent>(release));
    const QString id = submit(SharedPlaybackCommandType::setRepeat, Json{{"mode", "all"}});
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    ASSERT_EQ(commandStatus(id), QStringLiteral("Applied"));
    ASSERT_TRUE(rig.pumpUntil([this, &id]() {
        run(100);
        return rig.bloc->host().isHostCommandHandled(id);
    }));
    // The host's next anchor, made from current play's old view. The
    // player's event of the pause lands first: the anchor takes the pushed
    // state and asks the player nothing.
    host.player.pause();
    run(100);
    const std::optional<QString> published = rig.finish(rig.bloc->publishCurrentState());
    ASSERT_FALSE(published.has_value()) << published->toStdString();
    EXPECT_EQ(session().snapshot.value("playerState", std::string()), "pause")
        << rig.blocLog.all().toStdString();
    EXPECT_EQ(session().snapshot.value("repeatMode", std::string()), "all");
    release.complete(true);
    run(1'000);
    EXPECT_EQ(session().snapshot.value("repeatMode", std::string()), "all");
}

TEST_F(ShareLinkHostCommandsTest, SelectingTheNextEntryUsesOneNativeNext) {
    host.player.clearCallLog();
    const QString id =
        submit(SharedPlaybackCommandType::selectTrack, Json::object(), instanceOf("h1"));
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied"));
    EXPECT_EQ(playingItem(), QStringLiteral("h1"));
    EXPECT_EQ(host.player.callLog().count(QStringLiteral("skipToNextEntry")), 1)
        << host.player.callLog().join(u',').toStdString();
    EXPECT_EQ(host.player.callLog().count(QStringLiteral("setQueue")), 0);
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("used hydrated native queue")), 1);
}

TEST_F(ShareLinkHostCommandsTest, SelectingAnEntryTwoAheadRebuildsTheQueueAtIt) {
    host.player.clearCallLog();
    const QString id =
        submit(SharedPlaybackCommandType::selectTrack, Json::object(), instanceOf("h2"));
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied"));
    EXPECT_EQ(playingItem(), QStringLiteral("h2"));
    EXPECT_EQ(host.player.callLog().count(QStringLiteral("skipToNextEntry")), 0);
    EXPECT_GE(host.player.callLog().count(QStringLiteral("setQueue")), 1);
    EXPECT_EQ(committedCurrentCatalogId(), QStringLiteral("h2"));
}

struct RejectionCase {
    const char *name;
    SharedPlaybackCommandType type;
    Json payload;
    // A catalogue id of the queue, "missing" for an unknown instance, none
    // for no target.
    std::optional<QString> target;
    const char *code;
    // Structural commands let current play reconcile afterwards.
    int reconciles;
};

class ShareLinkHostRejectionTest
    : public ShareLinkHostCommandsTest
    , public ::testing::WithParamInterface<RejectionCase> {};

TEST_P(ShareLinkHostRejectionTest, ACommandTheHostCannotCarryOutIsRejectedWithItsCode) {
    const RejectionCase &c = GetParam();
    std::optional<QString> target;
    if (c.target) {
        target =
            *c.target == u"missing" ? QStringLiteral("no-such-instance") : instanceOf(*c.target);
    }
    const int reconcilesBefore = rig.currentPlay->handledCount(
        QStringLiteral("ReconcileInterruptedPlaybackCurrentPlayEvent"));
    const QString id = submit(c.type, c.payload, target);
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Rejected"));
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("command=") + id + QStringLiteral(", type=") +
                                shared_playback::valueName(c.type) + QStringLiteral(", code=") +
                                QString::fromLatin1(c.code)),
              1)
        << rig.blocLog.all().toStdString();
    // The backend has the rejection once the host's request reached it; the
    // host's handling of the command ends when the answer is back over the
    // loopback, in real time (under load, later than any number of turns).
    ASSERT_TRUE(rig.pumpUntil([this, &id]() { return rig.bloc->host().isHostCommandHandled(id); }))
        << rig.blocLog.all().toStdString();
    // Nothing was skipped or replaced.
    EXPECT_EQ(playingItem(), QStringLiteral("h0"));
    rig.run(1'000);
    EXPECT_EQ(rig.currentPlay->handledCount(
                  QStringLiteral("ReconcileInterruptedPlaybackCurrentPlayEvent")) -
                  reconcilesBefore,
              c.reconciles);
    EXPECT_TRUE(rig.bloc->host().isHostCommandHandled(id));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkHostRejectionTest,
    ::testing::Values(
        RejectionCase{"SeekWithoutPosition", SharedPlaybackCommandType::seek, Json::object(),
                      std::nullopt, "invalid_seek_payload", 0},
        RejectionCase{"SeekBeforeTheStart", SharedPlaybackCommandType::seek,
                      Json{{"positionMs", -5'000}}, std::nullopt, "invalid_seek_payload", 0},
        RejectionCase{"SeekPastADay", SharedPlaybackCommandType::seek,
                      Json{{"positionMs", 86'400'001}}, std::nullopt, "invalid_seek_payload", 0},
        RejectionCase{"SeekOf1e300", SharedPlaybackCommandType::seek, Json{{"positionMs", 1e300}},
                      std::nullopt, "invalid_seek_payload", 0},
        RejectionCase{"RepeatShuffle", SharedPlaybackCommandType::setRepeat,
                      Json{{"mode", "shuffle"}}, std::nullopt, "invalid_repeat_payload", 0},
        RejectionCase{"ShuffleAsText", SharedPlaybackCommandType::setShuffle,
                      Json{{"enabled", "true"}}, std::nullopt, "invalid_shuffle_payload", 1},
        RejectionCase{"UnknownTarget", SharedPlaybackCommandType::selectTrack, Json::object(),
                      QStringLiteral("missing"), "target_track_missing", 1},
        RejectionCase{"QueueNotAList", SharedPlaybackCommandType::replaceQueue,
                      Json{{"queue", "h1"}}, std::nullopt, "invalid_queue_payload", 1},
        RejectionCase{
            "QueueEntryWithoutMetadata", SharedPlaybackCommandType::replaceQueue,
            Json{{"queue", Json::array({Json{{"trackInstanceId", "n1"}, {"catalogId", "zz"}}})}},
            std::nullopt, "unavailable_on_device", 1},
        RejectionCase{"DislikeOfASongNoLongerPlaying", SharedPlaybackCommandType::forward,
                      Json{{"reason", "dislike"}, {"expectedCatalogId", "h2"}}, std::nullopt,
                      "stale_track", 0}),
    [](const ::testing::TestParamInfo<RejectionCase> &info) { return info.param.name; });

TEST_F(ShareLinkHostCommandsTest, ACommandPastItsExpiryIsRejectedWithoutBeingApplied) {
    // The backend's clock runs 9 s behind: the command it gives 8 s has
    // expired when it reaches the host (the backend keeps the virtual
    // clock, so however slow the loopback, the second to spare stays).
    skewMs = -9'000;
    run(10);
    host.player.clearCallLog();
    const QString id = submit(SharedPlaybackCommandType::pause);
    ASSERT_TRUE(rejectedWithoutTime(id)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Native shared command timed out: command=") + id +
                                QStringLiteral(", type=pause, elapsedMs=0")),
              1)
        << rig.blocLog.all().toStdString();
    EXPECT_EQ(host.player.state().status, host::platform::PlaybackStatus::Playing);
    EXPECT_EQ(host.player.callLog().count(QStringLiteral("pause")), 0);
}

TEST_F(ShareLinkHostCommandsTest, AnExpiredCommandDoesNotHoldTheHostBack) {
    skewMs = -9'000;
    run(10);
    const QString id = submit(SharedPlaybackCommandType::pause);
    ASSERT_TRUE(rejectedWithoutTime(id)) << rig.blocLog.all().toStdString();
    // Nothing ran on the player, so nothing is waited for: the chain is
    // free well within a second, not after a 5 s settle time.
    run(500);
    // The rejection's report is a real round trip to the loopback backend:
    // at load it may take more turns of the loop, but never more virtual
    // time than the 500 ms above.
    EXPECT_TRUE(rig.pumpUntil([this, &id]() { return rig.bloc->host().isHostCommandHandled(id); }))
        << rig.blocLog.all().toStdString();
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("apply step still running")), 0);
    // The host's own change is published within the next second.
    skewMs = 0;
    host.player.pause();
    run(1'000);
    EXPECT_EQ(session().snapshot.value("playerState", std::string()), "pause")
        << rig.blocLog.all().toStdString();
}

TEST_F(ShareLinkHostCommandsTest, ANativeCallThatNeverAnswersIsRejectedWhenItsBudgetEnds) {
    host.player.pause();
    run(1'000);
    host.player.hangNext(Operation::Play);
    const QString id = submit(SharedPlaybackCommandType::play);
    // Play has 5000 ms.
    run(4'800);
    EXPECT_EQ(commandStatus(id), QStringLiteral("Pending"));
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Native shared command timed out")), 0);
    run(400);
    ASSERT_TRUE(settle(id, 1'000)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Rejected"));
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Native shared command timed out: command=") + id +
                                QStringLiteral(", type=play")),
              1)
        << rig.blocLog.all().toStdString();
}

TEST_F(ShareLinkHostCommandsTest,
       AStructuralCommandPastItsBudgetIsRejectedAndCurrentPlayReconciles) {
    host.player.clearCallLog();
    // The rebuilt queue starts 9 s late: past the 7750 ms the command has
    // (8 s to its expiry, less 250 ms).
    host.player.delayNext(Operation::Any, 9'000);
    const QString id =
        submit(SharedPlaybackCommandType::selectTrack, Json::object(), instanceOf("h2"));
    run(7'600);
    EXPECT_EQ(commandStatus(id), QStringLiteral("Pending"));
    run(400);
    ASSERT_TRUE(settle(id, 1'000)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(id), QStringLiteral("Rejected"));
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Native shared command timed out: command=") + id +
                                QStringLiteral(", type=selectTrack")),
              1)
        << rig.blocLog.all().toStdString();
    run(6'000);
    EXPECT_EQ(rig.currentPlay->handledCount(
                  QStringLiteral("ReconcileInterruptedPlaybackCurrentPlayEvent")),
              1);
    EXPECT_TRUE(rig.bloc->host().isHostCommandHandled(id));
}

TEST_F(ShareLinkHostCommandsTest, TheSameCommandDeliveredTwiceRunsOnce) {
    // The command as the host received it, delivered again while it runs
    // and after it finished.
    auto delivered = std::make_shared<std::optional<shared_playback::PendingPlaybackCommand>>();
    QObject context;
    QObject::connect(rig.coordinator.get(),
                     &shared_playback::SharedPlaybackCoordinator::hostCommands, &context,
                     [delivered](const shared_playback::PendingPlaybackCommand &command) {
                         *delivered = command;
                     });
    host.player.clearCallLog();
    host.player.delayNext(Operation::SkipToNext, 2'000);
    const QString id =
        submit(SharedPlaybackCommandType::selectTrack, Json::object(), instanceOf("h1"));
    ASSERT_TRUE(delivered->has_value());
    rig.bloc->host().onHostCommand(**delivered);
    ASSERT_TRUE(settle(id)) << rig.blocLog.all().toStdString();
    ASSERT_TRUE(rig.pumpUntil([this, &id]() {
        run(100);
        return rig.bloc->host().isHostCommandHandled(id);
    }));
    rig.bloc->host().onHostCommand(**delivered);
    run(2'000);
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Host command skipped: reason=already_seen")), 2);
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied"));
    EXPECT_EQ(host.player.callLog().count(QStringLiteral("skipToNextEntry")), 1);
    EXPECT_EQ(playingItem(), QStringLiteral("h1"));
}

// A listening controller on another computer: its own share-link bloc on a
// joined coordinator, with a current-play bloc and manager of its own.
TEST_F(ShareLinkHostCommandsTest, AListeningControllersWishesReachTheHostOneCommandAtATime) {
    ControllerEnd listener(rig, scheduler);
    auto manager = std::make_shared<playback::CurrentPlayManager>();
    playback::CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.manager = manager.get();
    auto currentPlay = std::make_shared<playback::CurrentPlayBloc>(std::move(deps), false);
    test::RecordingLogger log{QStringLiteral("ControllerBloc")};
    ShareLinkBlocServices services;
    services.api = listener.api;
    services.scheduler = &scheduler;
    // The bloc is there before the session is joined, so it sees the
    // first snapshot the coordinator accepts.
    auto bloc = std::make_unique<ShareLinkBloc>(currentPlay, nullptr, log, manager,
                                                listener.coordinator, std::move(services));
    const std::optional<QString> joined =
        rig.finish(joinAndConnect(listener.api, listener.coordinator,
                                  shared_playback::SharedPlaybackLocalMode::playOnThisDevice));
    ASSERT_FALSE(joined.has_value()) << joined->toStdString();
    ShareLink link;
    link.shortId = QStringLiteral("mix");
    manager->attachSharedSession(listener.coordinator->context()->connectionId,
                                 playback::ControllerMode::listenLoose, link,
                                 api::models::SessionRole::Controller);
    run(500);

    // The user picks the next song, then, before the host answers, the one
    // after it.
    const auto wish = [this](int index) {
        playback::CurrentPlayViewModel desired;
        desired.currentPlayModel = playback::CurrentPlayModel(
            QStringLiteral("Queue"),
            playback::CurrentPlayModel::Args{
                .current = index, .songs = songs, .preserveDuplicateTracks = true});
        desired.playerStateType = services::common::PlayerStateType::play;
        desired.shuffleState = services::common::ShuffleState::none;
        desired.repeatState = services::common::RepeatState::none;
        return desired;
    };
    auto first = std::make_shared<bool>(false);
    auto ask = [](std::shared_ptr<playback::CurrentPlayManager> m,
                  playback::CurrentPlayViewModel model,
                  std::shared_ptr<bool> answered) -> QCoro::Task<void> {
        *answered = co_await m->requestListeningControllerIntent(std::move(model));
    };
    // The host's player takes 3 s to skip, so the first command stays
    // pending while the user changes their mind.
    host.player.delayNext(Operation::SkipToNext, 3'000);
    rig.start(ask(manager, wish(1), first));
    ASSERT_TRUE(rig.pumpUntil([this]() { return session().commands.size() == 1; }))
        << log.all().toStdString();
    const QString selected =
        QString::fromStdString(session().commands[0].value("commandId", std::string()));
    ASSERT_TRUE(rig.pumpUntil([&listener]() { return listener.coordinator->hasPendingCommand(); }));
    auto second = std::make_shared<bool>(false);
    rig.start(ask(manager, wish(2), second));
    rig.pump();
    EXPECT_EQ(log.count(QStringLiteral("coalesced behind pending command")), 1)
        << log.all().toStdString();
    EXPECT_EQ(session().commands.size(), 1U);
    // The newer track waits (this computer's own player does not mirror the
    // host here, so other domains may wait beside it until a snapshot
    // shows they already match).
    EXPECT_TRUE(containsDomain(bloc->controller().queuedControllerDomains(),
                               SharedPlaybackControllerDomain::track));

    // The host carries out the first; the newer wish is then sent and
    // carried out too.
    ASSERT_TRUE(settle(selected)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(selected), QStringLiteral("Applied"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return session().commands.size() == 2; }))
        << log.all().toStdString();
    const QString replayed =
        QString::fromStdString(session().commands[1].value("commandId", std::string()));
    ASSERT_TRUE(settle(replayed)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(replayed), QStringLiteral("Applied"));
    EXPECT_EQ(playingItem(), QStringLiteral("h2"));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    EXPECT_EQ(log.count(QStringLiteral("replaying coalesced controller intent")), 1);
    ASSERT_TRUE(rig.pumpUntil(
        [&bloc]() { return !bloc->controller().queuedControllerIntent().has_value(); }));

    rig.start(bloc->closeAsync());
    rig.pump();
    rig.start(listener.coordinator->leave());
    rig.pump();
    bloc.reset();
    rig.start(currentPlay->closeAsync());
    rig.pump();
}

// A controller's Next on the list's last song, repeat off: the host's
// forward starts that song again from its beginning (the preview player as
// this simulated one). That is the command carried out: it is acknowledged
// with the song's new start at once, not rejected when its budget ends with
// the session showing the old position meanwhile.
TEST_F(ShareLinkHostCommandsTest, ANextOnTheLastSongIsAcknowledgedWithTheSongStartedAgain) {
    for (const char *next : {"h1", "h2"}) {
        rig.currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
        run(1'000);
        ASSERT_EQ(playingItem(), QLatin1String(next));
        ASSERT_TRUE(rig.pumpUntil([this, next]() { return committedCurrentCatalogId() == next; }))
            << rig.blocLog.all().toStdString();
    }
    run(5'000);
    ASSERT_GE(host.player.playbackTime(), 5.0);

    const QString id = submit(SharedPlaybackCommandType::forward);
    for (int waited = 0; waited < 1'500 && commandStatus(id) == u"Pending"; waited += 100) {
        run(100);
    }
    EXPECT_EQ(commandStatus(id), QStringLiteral("Applied")) << rig.blocLog.all().toStdString();
    EXPECT_EQ(playingItem(), QStringLiteral("h2"));
    EXPECT_LT(host.player.playbackTime(), 2.0);
    EXPECT_EQ(committedCurrentCatalogId(), QStringLiteral("h2"));
    EXPECT_LT(session().snapshot.value("positionMs", qint64(-1)), 2'000);
    EXPECT_EQ(session().snapshot.value("playerState", std::string()), "play");
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Native shared command timed out")), 0);
}

// A remote-only controller's Next: a forward command; a plain Next while it
// is pending is dropped, a dislike-Next waits and is sent once the settled
// snapshot still shows the disliked song.
TEST_F(ShareLinkHostCommandsTest, ARemoteControllersNextAndDislikeNextBecomeForwardCommands) {
    ControllerEnd remote(rig, scheduler);
    const std::optional<QString> joined =
        rig.finish(joinAndConnect(remote.api, remote.coordinator));
    ASSERT_FALSE(joined.has_value()) << joined->toStdString();
    auto manager = std::make_shared<playback::CurrentPlayManager>();
    playback::CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.manager = manager.get();
    auto currentPlay = std::make_shared<playback::CurrentPlayBloc>(std::move(deps), false);
    test::RecordingLogger log{QStringLiteral("RemoteBloc")};
    ShareLinkBlocServices services;
    services.api = remote.api;
    services.scheduler = &scheduler;
    auto bloc = std::make_unique<ShareLinkBloc>(currentPlay, nullptr, log, manager,
                                                remote.coordinator, std::move(services));
    ShareLink link;
    link.shortId = QStringLiteral("mix");
    manager->attachSharedSession(remote.coordinator->context()->connectionId,
                                 playback::ControllerMode::controlOnly, link,
                                 api::models::SessionRole::Controller);
    run(500);

    host.player.delayNext(Operation::SkipToNext, 3'000);
    rig.start(manager->requestRemoteForward());
    ASSERT_TRUE(rig.pumpUntil([this]() { return session().commands.size() == 1; }))
        << log.all().toStdString();
    ASSERT_TRUE(rig.pumpUntil([&remote]() { return remote.coordinator->hasPendingCommand(); }));
    // Next again, then a dislike of the song the first Next leads to.
    rig.start(manager->requestRemoteForward());
    rig.start(manager->requestRemoteForward(QStringLiteral("USH1"), QStringLiteral("h1")));
    rig.pump();
    EXPECT_EQ(log.count(QStringLiteral("Remote Next ignored while another shared command is "
                                       "pending")),
              1);
    EXPECT_EQ(session().commands.size(), 1U);

    const QString first =
        QString::fromStdString(session().commands[0].value("commandId", std::string()));
    ASSERT_TRUE(settle(first)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(first), QStringLiteral("Applied"));
    ASSERT_TRUE(rig.pumpUntil([this]() {
        run(100);
        return session().commands.size() == 2;
    })) << log.all().toStdString();
    const Json second = session().commands[1];
    const QString dislike = QString::fromStdString(second.value("commandId", std::string()));
    ASSERT_TRUE(settle(dislike)) << rig.blocLog.all().toStdString();
    EXPECT_EQ(commandStatus(dislike), QStringLiteral("Applied"));
    EXPECT_EQ(playingItem(), QStringLiteral("h2"));
    EXPECT_EQ(session().commands.size(), 2U);

    rig.start(bloc->closeAsync());
    rig.pump();
    rig.start(remote.coordinator->leave());
    rig.pump();
    bloc.reset();
    rig.start(currentPlay->closeAsync());
    rig.pump();
}

} // namespace
} // namespace lirva::app::share_link::host_commands_test
