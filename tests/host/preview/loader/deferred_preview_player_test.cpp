// The player the host holds until the preview player's module is loaded,
// with the simulated player standing in for the module's (its own load is
// tested with the real module in tests/host/preview/).
#include "host/platform/player_error.h"
#include "host/platform/simulated_music_player.h"
#include "host/preview/loader/deferred_preview_player.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace lirva::host::preview {
namespace {

using platform::PlaybackStatus;
using platform::PlayerError;
using platform::Song;

// Makes a song whose id also ends its clip's address. Without a clip `previews` stays empty, which
// is what the canPlay cases rely on.
Song deferredSong(const QString &id, bool withClip = true) {
    Song song;
    song.id = id;
    song.title = QStringLiteral("Song ") + id;
    song.artistName = QStringLiteral("Artist");
    song.durationSeconds = 30.0;
    if (withClip) {
        song.previews = {platform::Preview{QStringLiteral("http://clips.test/") + id}};
    }
    return song;
}

class DeferredPreviewPlayerTest : public ::testing::Test {
protected:
    // Counts the loads; `failWith` makes them fail with that reason.
    DeferredPreviewPlayer::Loader loader() {
        // The lambda reads `failWith` when it is called, not when it is made, so a test can still
        // set the reason after `player` has been built, as long as nothing has loaded yet.
        return [this](QString *error) -> std::unique_ptr<platform::MusicPlayer> {
            // Counted before the outcome is known, so a failed load counts too.
            ++loads;
            if (!failWith.isEmpty()) {
                *error = failWith;
                return nullptr;
            }
            auto made = std::make_unique<platform::SimulatedMusicPlayer>(scheduler);
            // Makes the loaded player agree with the deferred one, which says that it plays
            // previews before any load.
            made->setPlaysPreviews(true);
            return made;
        };
    }

    utils::VirtualScheduler scheduler;
    int loads = 0;
    QString failWith;
    // Declared last because its loader uses the members above through `this`. It is also destroyed
    // first, so a loaded player is gone before the scheduler it was given.
    DeferredPreviewPlayer player{loader()};
};

// Goes through the calls that can be answered without a real player. Setting an empty queue is one
// of them: it emits queueChanged once, and no load follows.
TEST_F(DeferredPreviewPlayerTest, AnswersAsAnEmptyPlayerWithoutLoading) {
    QSignalSpy queueChanges(&player, &platform::MusicPlayer::queueChanged);
    EXPECT_EQ(player.state(), platform::PlayerState{});
    EXPECT_TRUE(player.entries().isEmpty());
    EXPECT_EQ(player.currentEntry(), std::nullopt);
    EXPECT_FALSE(player.setCurrentEntry(QStringLiteral("preview-1")));
    EXPECT_EQ(player.playbackTime(), 0.0);
    EXPECT_TRUE(player.playsPreviews());
    player.pause();
    player.stop();
    player.setQueue({});
    EXPECT_EQ(queueChanges.count(), 1);
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(player.loaded());
}

struct EmptyQueueCallCase {
    const char *name;
    // Takes the base class, so each case makes its call through the interface the app uses.
    std::function<QCoro::Task<void>(platform::MusicPlayer &)> call;
};

class DeferredPreviewEmptyQueueCall
    : public DeferredPreviewPlayerTest
    , public ::testing::WithParamInterface<EmptyQueueCallCase> {};

// What the preview player says with nothing queued, said without its module.
TEST_P(DeferredPreviewEmptyQueueCall, FailsAsTheEmptyPlayerDoesWithoutLoading) {
    try {
        // The deferred player's error has to come out of the task here; a call that returns
        // normally reaches FAIL.
        test::runTask(GetParam().call(player));
        FAIL() << "the call succeeded";
    } catch (const PlayerError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("MPMusicPlayerControllerErrorDomain"));
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(error.description(), QStringLiteral("There is nothing in the queue to play."));
    }
    EXPECT_EQ(loads, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DeferredPreviewEmptyQueueCall,
    ::testing::Values(
        EmptyQueueCallCase{"Play", [](platform::MusicPlayer &p) { return p.playAsync(); }},
        EmptyQueueCallCase{"Prepare",
                           [](platform::MusicPlayer &p) { return p.prepareToPlayAsync(); }},
        EmptyQueueCallCase{"Next",
                           [](platform::MusicPlayer &p) { return p.skipToNextEntryAsync(); }},
        EmptyQueueCallCase{"Previous",
                           [](platform::MusicPlayer &p) { return p.skipToPreviousEntryAsync(); }}),
    [](const ::testing::TestParamInfo<EmptyQueueCallCase> &info) {
        return std::string(info.param.name);
    });

// A song needs both play parameters and a clip: the cases take away one at a time, and either lack
// gives false.
struct CanPlayCase {
    const char *name;
    bool playParameters;
    bool clip;
    bool expected;
};

class DeferredPreviewCanPlay
    : public DeferredPreviewPlayerTest
    , public ::testing::WithParamInterface<CanPlayCase> {};

// The queue rules ask before anything plays: a song plays when it has a clip.
TEST_P(DeferredPreviewCanPlay, AnswersThePreviewRuleWithoutLoading) {
    Song song = deferredSong(QStringLiteral("1"), GetParam().clip);
    song.hasPlayParameters = GetParam().playParameters;
    EXPECT_EQ(player.canPlay(song), GetParam().expected);
    EXPECT_EQ(loads, 0);
}

INSTANTIATE_TEST_SUITE_P(Songs, DeferredPreviewCanPlay,
                         ::testing::Values(CanPlayCase{"WithAClip", true, true, true},
                                           CanPlayCase{"WithoutAClip", true, false, false},
                                           CanPlayCase{"NotPlayable", false, true, false}),
                         [](const ::testing::TestParamInfo<CanPlayCase> &info) {
                             return std::string(info.param.name);
                         });

// Covers what is set before a load: the modes and the position are held by the deferred player
// itself, and the modes must survive the change to the loaded one.
TEST_F(DeferredPreviewPlayerTest, KeepsTheModesAndAHeldSeekAndHandsTheModesOn) {
    QSignalSpy stateChanges(&player, &platform::MusicPlayer::stateChanged);
    player.setRepeatMode(platform::RepeatMode::All);
    player.setShuffleMode(platform::ShuffleMode::Songs);
    // The mode is already All, so this call must not emit stateChanged: three calls, two signals.
    player.setRepeatMode(platform::RepeatMode::All);
    EXPECT_EQ(stateChanges.count(), 2);
    EXPECT_EQ(player.state().repeatMode, platform::RepeatMode::All);
    EXPECT_EQ(player.state().shuffleMode, platform::ShuffleMode::Songs);
    // A negative position is held as 0.
    player.setPlaybackTime(-4.0);
    EXPECT_EQ(player.playbackTime(), 0.0);
    // Held to the millisecond: 12.3456 becomes 12.346.
    player.setPlaybackTime(12.3456);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 12.346);
    // Nothing sounds before the module is loaded: the app is told the held
    // position itself.
    EXPECT_DOUBLE_EQ(player.aimedPlaybackTime(), 12.346);
    // Stopping drops the held position, with nothing loaded to stop.
    player.stop();
    EXPECT_EQ(player.playbackTime(), 0.0);
    EXPECT_EQ(loads, 0);

    // The first queue with a song in it brings the load. The loaded player was made without these
    // modes, so reading them back shows that they were passed on.
    player.setQueue({deferredSong(QStringLiteral("1"))});
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(player.state().repeatMode, platform::RepeatMode::All);
    EXPECT_EQ(player.state().shuffleMode, platform::ShuffleMode::Songs);
}

// Follows one player through its load, play, a skip, a new queue and a new mode. The spies sit on
// the deferred player, so they see a change of the loaded one only if it is passed on.
TEST_F(DeferredPreviewPlayerTest, TheFirstQueueLoadsThePlayerOnceAndItsChangesComeThrough) {
    QSignalSpy queueChanges(&player, &platform::MusicPlayer::queueChanged);
    QSignalSpy stateChanges(&player, &platform::MusicPlayer::stateChanged);
    player.setQueue({deferredSong(QStringLiteral("1")), deferredSong(QStringLiteral("2"))});
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(player.loaded());
    ASSERT_EQ(player.entries().size(), 2);
    // At least one, since the number of signals the change takes is left open.
    EXPECT_GE(queueChanges.count(), 1);

    test::runTask(player.playAsync());
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
    EXPECT_GE(stateChanges.count(), 1);
    test::runTask(player.skipToNextEntryAsync());
    EXPECT_EQ(player.currentEntry()->itemId(), QStringLiteral("2"));

    // A later queue and mode must reach the player already loaded, so the count of loads stays at
    // one.
    player.setQueue({deferredSong(QStringLiteral("3"))});
    player.setRepeatMode(platform::RepeatMode::One);
    EXPECT_EQ(player.state().repeatMode, platform::RepeatMode::One);
    EXPECT_EQ(loads, 1);
}

// Adding a song to the empty player loads it just as setQueue does, and the song must end up in
// the loaded player's queue.
TEST_F(DeferredPreviewPlayerTest, ASongAddedLoadsThePlayer) {
    test::runTask(player.insertAtTailAsync(deferredSong(QStringLiteral("1"))));
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(player.entries().size(), 1);
    EXPECT_EQ(player.entries().front().itemId(), QStringLiteral("1"));
}

// Nothing can be played, and every play says why instead of pretending.
TEST_F(DeferredPreviewPlayerTest, AModuleThatCannotBeLoadedFailsEveryPlayWithItsReason) {
    failWith = QStringLiteral("libPreviewPlayer.so: cannot open shared object file");
    QSignalSpy queueChanges(&player, &platform::MusicPlayer::queueChanged);
    // The load fails here without an exception: setQueue leaves the queue empty and still emits
    // queueChanged once, so that a listener reads it again.
    player.setQueue({deferredSong(QStringLiteral("1"))});
    EXPECT_TRUE(player.entries().isEmpty());
    EXPECT_EQ(queueChanges.count(), 1);
    // Runs a task that must fail and checks that the error carries the loader's own text as its
    // failure reason, beside the fixed description.
    const auto expectFailure = [this](QCoro::Task<void> task) {
        try {
            test::runTask(std::move(task));
            ADD_FAILURE() << "the call succeeded";
        } catch (const PlayerError &error) {
            EXPECT_EQ(error.domain(), QStringLiteral("LirvaPlaybackErrorDomain"));
            EXPECT_EQ(error.description(), QStringLiteral("The player could not be loaded."));
            EXPECT_EQ(error.failureReason(), failWith);
        }
    };
    expectFailure(player.playAsync());
    expectFailure(player.insertAtTailAsync(deferredSong(QStringLiteral("2"))));
    // The failure is remembered: two queues, a play and an insert have asked for the player by
    // now, yet the loader ran once.
    player.setQueue({deferredSong(QStringLiteral("3"))});
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(player.loaded());
}

} // namespace
} // namespace lirva::host::preview
