// The host's road end to end: the bloc against the real coordinator, the
// real current-play bloc on the simulated player (through the host
// dispatcher) and the fake backend's shared sessions over loopback.
#include "app/playback/current_play_events.h"
#include "host/platform/music_item.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;

class ShareLinkHostIntegrationTest : public ::testing::Test {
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
    }

    void TearDown() override {
        // The app side goes first; then the host stops answering.
        owned.reset();
        host.player.releaseHungCalls();
        host.disconnect();
    }

    [[nodiscard]] const test::FakeSharedSessions::Session &session() {
        return *rig.backend().sessionOfLink(QStringLiteral("mix"));
    }
    // The catalogue id of the committed current track, looked up in the
    // committed queue; empty when it is not there.
    [[nodiscard]] QString committedCurrentCatalogId() {
        const Json &snapshot = session().snapshot;
        if (!snapshot.contains("currentTrackInstanceId")) {
            return {};
        }
        for (const Json &item : session().queue) {
            if (item.value("trackInstanceId", Json()) == snapshot["currentTrackInstanceId"]) {
                return QString::fromStdString(item.value("catalogId", std::string()));
            }
        }
        return {};
    }
    [[nodiscard]] QStringList committedInstanceIds() {
        QStringList ids;
        for (const Json &item : session().queue) {
            ids << QString::fromStdString(item.value("trackInstanceId", std::string()));
        }
        return ids;
    }
    [[nodiscard]] QString playingItem() const {
        const auto entry = host.player.currentEntry();
        return entry ? entry->itemId().value_or(QString()) : QString();
    }

    // Hosts the link "mix" and plays the three songs; the first one's
    // commit is in.
    void hostThreeSongs() {
        rig.backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        ShareLink link;
        link.shortId = QStringLiteral("mix");
        link.name = QStringLiteral("Mix");
        const std::optional<QString> started =
            rig.finish(rig.bloc->session().startHostSession(link));
        ASSERT_FALSE(started.has_value()) << started->toStdString();
        ASSERT_TRUE(rig.coordinator->context());
        EXPECT_TRUE(rig.coordinator->context()->capabilities.isHost);
        ASSERT_TRUE(
            rig.pumpUntil([this]() { return rig.bloc->state().activeSession.has_value(); }));
        EXPECT_EQ(rig.bloc->state().myRole, app::share_link::ShareRole::owner);
        EXPECT_EQ(session().revision, 0);
        EXPECT_EQ(session().queueRevision, 0);

        auto play = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        play->currentPlayModel = playback::CurrentPlayModel(
            QStringLiteral("Queue"), playback::CurrentPlayModel::Args{0, songs});
        play->song = play->currentPlayModel.currentSong();
        rig.currentPlay->add(std::move(play));
        rig.run(3'000);
        ASSERT_EQ(playingItem(), QStringLiteral("h0"));
        ASSERT_TRUE(rig.pumpUntil([this]() { return committedCurrentCatalogId() == u"h0"; }))
            << rig.blocLog.all().toStdString();
    }

    utils::VirtualScheduler scheduler;
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    std::unique_ptr<rig::ShareLinkBlocRig> owned =
        std::make_unique<rig::ShareLinkBlocRig>(scheduler, host.appEnd);
    rig::ShareLinkBlocRig &rig = *owned;
    std::vector<apple::SongPtr> songs;
};

TEST_F(ShareLinkHostIntegrationTest, AHostCommitsWhatItPlaysAndASkipKeepsTheQueue) {
    // Three songs play: the first observation carries the queue.
    hostThreeSongs();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(session().revision, 1);
    EXPECT_EQ(session().queueRevision, 1);
    EXPECT_EQ(session().snapshot.value("playerState", std::string()), "play");
    const QStringList instances = committedInstanceIds();
    ASSERT_EQ(instances.size(), 3);
    EXPECT_EQ(QString::fromStdString(session().queue[1].value("catalogId", std::string())),
              QStringLiteral("h1"));
    EXPECT_EQ(QString::fromStdString(session().queue[2].value("catalogId", std::string())),
              QStringLiteral("h2"));
    const qint64 revision = session().revision;
    const qint64 queueRevision = session().queueRevision;

    // A skip commits the new current track, by the same instance ids and
    // without a queue (the queue revision stays).
    rig.currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    rig.run(3'000);
    ASSERT_EQ(playingItem(), QStringLiteral("h1"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return committedCurrentCatalogId() == u"h1"; }))
        << rig.blocLog.all().toStdString();
    EXPECT_GT(session().revision, revision);
    EXPECT_EQ(session().queueRevision, queueRevision);
    EXPECT_EQ(committedInstanceIds(), instances);
    EXPECT_EQ(
        QString::fromStdString(session().snapshot.value("currentTrackInstanceId", std::string())),
        instances[1]);
    // The coordinator holds what the backend committed.
    ASSERT_TRUE(rig.coordinator->snapshot());
    EXPECT_EQ(rig.coordinator->snapshot()->currentTrackInstanceId, instances[1]);
    EXPECT_EQ(rig.coordinator->snapshot()->revision, session().revision);
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Host observation rejected")), 0);
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("queueIncluded=true")), 1);
}

// The host's player pushes what it does on "/player": an observation takes
// the last pushed event and asks "/music" nothing, whether it is an anchor
// or follows a change on the host.
TEST_F(ShareLinkHostIntegrationTest, AHostObservationAsksTheMusicChannelNothing) {
    hostThreeSongs();
    ASSERT_FALSE(HasFatalFailure());
    const qint64 revision = session().revision;
    host.musicCalls.clear();

    const std::optional<QString> anchored = rig.finish(rig.bloc->publishCurrentState());
    ASSERT_FALSE(anchored.has_value()) << anchored->toStdString();
    EXPECT_GT(session().revision, revision);
    const qint64 anchoredRevision = session().revision;

    host.player.pause();
    ASSERT_TRUE(rig.pumpUntil([this]() {
        return session().snapshot.value("playerState", std::string()) == "pause";
    })) << rig.blocLog.all().toStdString();
    EXPECT_GT(session().revision, anchoredRevision);
    EXPECT_EQ(committedCurrentCatalogId(), QStringLiteral("h0"));

    EXPECT_TRUE(host.musicMethods().isEmpty())
        << host.musicMethods().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("Host observation rejected")), 0);
}

// The app's Next on the album's last song, repeat off and no endless
// playback: the player runs off the end of its list, and the host's forward
// starts that last song again from its beginning (the preview player as this
// simulated one). That Next cannot move to another song, so it is not
// awaited: the session shows the song's new start at once, not after the 6 s
// a Next that moves may take.
TEST_F(ShareLinkHostIntegrationTest, ANextOnTheLastSongWithRepeatOffIsPublishedAtOnce) {
    hostThreeSongs();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(rig.settings.infinite);
    const std::optional<host::platform::RepeatMode> repeat = host.player.state().repeatMode;
    ASSERT_TRUE(!repeat || *repeat == host::platform::RepeatMode::None);
    for (const char *next : {"h1", "h2"}) {
        rig.currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
        rig.run(1'000);
        ASSERT_EQ(playingItem(), QLatin1String(next));
        ASSERT_TRUE(rig.pumpUntil([this, next]() { return committedCurrentCatalogId() == next; }))
            << rig.blocLog.all().toStdString();
    }
    // Five seconds into the last song.
    rig.run(5'000);
    ASSERT_GE(host.player.playbackTime(), 5.0);
    const qint64 revision = session().revision;
    const int waits = rig.blocLog.count(QStringLiteral("reason=native_next_pending"));

    rig.currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    rig.run(1'000);
    EXPECT_EQ(playingItem(), QStringLiteral("h2"));
    EXPECT_LT(host.player.playbackTime(), 1.5);
    EXPECT_GT(session().revision, revision) << rig.blocLog.all().toStdString();
    EXPECT_EQ(committedCurrentCatalogId(), QStringLiteral("h2"));
    EXPECT_EQ(session().snapshot.value("playerState", std::string()), "play");
    EXPECT_LT(session().snapshot.value("positionMs", qint64(-1)), 1'500);
    EXPECT_EQ(rig.blocLog.count(QStringLiteral("reason=native_next_pending")), waits);
}

struct NextCanMoveCase {
    const char *name;
    int current;
    services::common::RepeatState repeat;
    bool endless;
    bool station;
    bool canMove;
};

class ShareHostNextCanMoveTest : public ::testing::TestWithParam<NextCanMoveCase> {};

// Only a Next on the list's last song with nothing to go on to stays where
// it is: repeat all wraps, a station and endless playback go on.
TEST_P(ShareHostNextCanMoveTest, ANextMovesUnlessTheListEndsThere) {
    const NextCanMoveCase &c = GetParam();
    std::vector<apple::SongPtr> three;
    for (const char *id : {"n0", "n1", "n2"}) {
        three.push_back(playback::harness::harnessSong(QLatin1String(id),
                                                       QStringLiteral("US") + QLatin1String(id)));
    }
    CurrentPlayViewModel data;
    data.currentPlayModel =
        playback::CurrentPlayModel(QStringLiteral("Album"), {c.current, std::move(three)});
    data.repeatState = c.repeat;
    data.infinitePlayback = c.endless;
    if (c.station) {
        data.stationId = QStringLiteral("ra.1");
    }
    EXPECT_EQ(ShareHostRole::hostNextCanMove(data), c.canMove);
}

using services::common::RepeatState;
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareHostNextCanMoveTest,
    ::testing::Values(
        NextCanMoveCase{"TheLastSong", 2, RepeatState::none, false, false, false},
        NextCanMoveCase{"TheLastSongRepeatingIt", 2, RepeatState::one, false, false, false},
        NextCanMoveCase{"TheLastSongRepeatingAll", 2, RepeatState::all, false, false, true},
        NextCanMoveCase{"TheLastSongEndless", 2, RepeatState::none, true, false, true},
        NextCanMoveCase{"TheLastSongOfAStation", 2, RepeatState::none, false, true, true},
        NextCanMoveCase{"TheMiddleSong", 1, RepeatState::none, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// --- a local Next pressed on the host ---

struct PendingNextCase {
    const char *name;
    // The player's item when Next was pressed, and the one it reports now
    // (none: it reports nothing).
    std::optional<NowPlayingItem> pressed;
    std::optional<NowPlayingItem> native;
    // How long after the press the player is asked about.
    qint64 afterMs;
    // Next was pressed before this session began.
    bool pressedInAnotherSession;
    bool stillPending;
};

NowPlayingItem nativeItem(std::optional<QString> entry, std::optional<QString> id) {
    NowPlayingItem item;
    item.playbackEntryId = std::move(entry);
    item.id = std::move(id);
    return item;
}

class ShareHostPendingNextTest
    : public ShareLinkHostIntegrationTest
    , public ::testing::WithParamInterface<PendingNextCase> {};

// Observations wait for a Next pressed on the host until the player shows
// another item, for at most 6 s, and only in the session it was pressed in.
TEST_P(ShareHostPendingNextTest, ANextIsPendingWhileThePlayerShowsTheOldItemForSixSeconds) {
    const PendingNextCase &c = GetParam();
    if (c.pressedInAnotherSession) {
        rig.bloc->host().notePendingHostNext(c.pressed);
    }
    hostThreeSongs();
    ASSERT_FALSE(HasFatalFailure());
    if (!c.pressedInAnotherSession) {
        rig.bloc->host().notePendingHostNext(c.pressed);
    }
    scheduler.advance(c.afterMs);
    EXPECT_EQ(rig.bloc->host().hostNextStillPending(c.native), c.stillPending);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareHostPendingNextTest,
    ::testing::Values(
        PendingNextCase{"TheOldEntryStillShows",
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")),
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")), 0, false, true},
        PendingNextCase{"AnotherEntryShows", nativeItem(QStringLiteral("e1"), QStringLiteral("h0")),
                        nativeItem(QStringLiteral("e2"), QStringLiteral("h1")), 0, false, false},
        PendingNextCase{"TheOldEntryAtTheDeadline",
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")),
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")), 6'000, false, true},
        PendingNextCase{
            "TheOldEntryPastTheDeadline", nativeItem(QStringLiteral("e1"), QStringLiteral("h0")),
            nativeItem(QStringLiteral("e1"), QStringLiteral("h0")), 6'001, false, false},
        PendingNextCase{"NothingReportedYet",
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")), std::nullopt, 0,
                        false, true},
        PendingNextCase{"PressedWithoutEntrySameCatalogId",
                        nativeItem(std::nullopt, QStringLiteral("h0")),
                        nativeItem(QStringLiteral("e7"), QStringLiteral("h0")), 0, false, true},
        PendingNextCase{"PressedWithoutEntryAnotherCatalogId",
                        nativeItem(std::nullopt, QStringLiteral("h0")),
                        nativeItem(QStringLiteral("e7"), QStringLiteral("h1")), 0, false, false},
        PendingNextCase{"PressedInAnotherSession",
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")),
                        nativeItem(QStringLiteral("e1"), QStringLiteral("h0")), 0, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- a native item outside the shared queue ---

struct ForeignItemCase {
    const char *name;
    // The song the host's player is moved to, outside the app.
    const char *songId;
    const char *isrc;
    const char *title;
    // Whether an observation commits it, and as which entry of the queue.
    bool committed;
    const char *committedAs;
};

class ShareHostForeignItemTest
    : public ShareLinkHostIntegrationTest
    , public ::testing::WithParamInterface<ForeignItemCase> {};

// An observation whose native item is no entry of the shared queue is not
// committed: the coordinator hears why, and the session keeps its song.
TEST_P(ShareHostForeignItemTest, OnlyANativeItemOfTheSharedQueueIsCommitted) {
    const ForeignItemCase &c = GetParam();
    hostThreeSongs();
    ASSERT_FALSE(HasFatalFailure());
    host::platform::Song song;
    song.id = QString::fromLatin1(c.songId);
    song.title = QString::fromLatin1(c.title);
    song.artistName = QStringLiteral("Artist");
    song.isrc = QString::fromLatin1(c.isrc);
    song.durationSeconds = 180.0;
    host.catalog.addSong(song);
    host.player.appendEntry(song);
    const QString entry = host.player.entries().back().id;
    ASSERT_TRUE(host.player.setCurrentEntry(entry));
    rig.run(3'000);
    const qint64 revision = session().revision;
    const std::optional<QString> published = rig.finish(rig.bloc->publishCurrentState());
    ASSERT_FALSE(published.has_value()) << published->toStdString();
    rig.run(1'000);

    const int blocked = rig.blocLog.count(QStringLiteral("reason=native_track_not_in_queue"));
    if (c.committed) {
        EXPECT_EQ(blocked, 0) << rig.blocLog.all().toStdString();
        EXPECT_GT(session().revision, revision);
        EXPECT_EQ(committedCurrentCatalogId(), QString::fromLatin1(c.committedAs));
    } else {
        EXPECT_GE(blocked, 1) << rig.blocLog.all().toStdString();
        EXPECT_EQ(session().revision, revision);
        EXPECT_EQ(committedCurrentCatalogId(), QStringLiteral("h0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareHostForeignItemTest,
    ::testing::Values(ForeignItemCase{"AnEntryOfTheQueue", "h2", "USh2", "Song h2", true, "h2"},
                      ForeignItemCase{"ASongOutsideTheQueue", "x9", "USx9", "Elsewhere", false, ""},
                      ForeignItemCase{"AnotherIdOfAnEntrysIsrc", "x8", "USh1", "Song h1", true,
                                      "h1"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::share_link
