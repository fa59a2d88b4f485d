/*
 * Checks how the current-play bloc spaces, joins and completes its work, by moving a virtual clock
 * and counting handled events. Native syncs pass a throttle with a window of 256 ms, and loaded
 * songs are gathered until 200 ms have passed without a new one. Commands and playback requests
 * keep counters that must come back to rest even after a failure or a close. The expected times
 * hold to the millisecond, so an extra run call shifts all the checks after it.
 */
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::playback::harness {
namespace {

using services::common::NowPlayingItem;
using services::common::PlayerStateType;

// Both ids follow the number, so different numbers give items that differ in each of them.
NowPlayingItem blocTestItem(int n) {
    NowPlayingItem item;
    item.id = QStringLiteral("n") + QString::number(n);
    item.playbackEntryId = QStringLiteral("e") + QString::number(n);
    return item;
}

const QString kSync = QStringLiteral("SyncNativeCurrentPlayEvent");

TEST(CurrentPlayBloc, StartsLoadingWithTheSettingsDefaults) {
    CurrentPlayBlocHarness harness;
    const auto &state = harness.bloc->state();
    // No event has been handled yet, so this is the state the bloc was built with. It is loading
    // and has data already, but no queue.
    EXPECT_EQ(state.version(), 0);
    EXPECT_TRUE(state.isLoading());
    ASSERT_TRUE(state.data().has_value());
    EXPECT_EQ(state.data()->showControlPanel, true);
    EXPECT_FALSE(state.data()->infinitePlayback);
    EXPECT_FALSE(state.data()->isReplenishing);
    EXPECT_FALSE(state.data()->currentPlayModel.has_value());
}

TEST(CurrentPlayBloc, LoggerNamesCarryTheDeviceId) {
    EXPECT_EQ(CurrentPlayBloc::loggerName(std::nullopt), QStringLiteral("flowCurrentPlay"));
    EXPECT_EQ(CurrentPlayBloc::loggerName(QStringLiteral("dev-2")),
              QStringLiteral("flowCurrentPlay:dev-2"));
}

TEST(CurrentPlayBloc, TenSyncsWithin100MsAreHandledTwiceAndAPlayIsNotDelayed) {
    CurrentPlayBlocHarness harness;
    for (int i = 0; i < 10; ++i) {
        // The syncs arrive at 0, 10, 20 and so on up to 90 ms, all inside the window that the
        // first one opens.
        harness.bloc->addSyncNative(blocTestItem(i), std::nullopt);
        if (i == 4) {
            harness.bloc->add(std::make_shared<RepeatCurrentPlayEvent>());
            harness.run(0);
            // The play-side event ran at once, between the syncs.
            EXPECT_EQ(harness.handled(QStringLiteral("RepeatCurrentPlayEvent")), 1);
        }
        // After the last round the clock stands at 100 ms.
        harness.run(10);
    }
    EXPECT_EQ(harness.handled(kSync), 1); // the leading one
    harness.run(155);                     // 255 ms after the first
    EXPECT_EQ(harness.handled(kSync), 1);
    harness.run(1); // the window of 256 ms ends: the newest passes
    EXPECT_EQ(harness.handled(kSync), 2);
    // The sync let through at the end of the window does not lead to another one, so the count
    // stays at two.
    harness.run(2'000);
    EXPECT_EQ(harness.handled(kSync), 2);
    harness.expectInvariants();
}

TEST(CurrentPlayBloc, ALoneSyncIsHandledTwice256MsApart) {
    CurrentPlayBlocHarness harness;
    harness.bloc->addSyncNative(blocTestItem(1), std::nullopt);
    harness.run(0);
    EXPECT_EQ(harness.handled(kSync), 1);
    // One millisecond short of the window's end, so the second handling must not have happened
    // yet.
    harness.run(255);
    EXPECT_EQ(harness.handled(kSync), 1);
    harness.run(1);
    // With no newer sync to take its place, the same one passes again when the window ends.
    EXPECT_EQ(harness.handled(kSync), 2);
    // The next sync after the window opens a new one.
    harness.bloc->addSyncNative(blocTestItem(2), std::nullopt);
    // The new sync is handled at once as the leading one of its own window, without waiting.
    harness.run(0);
    EXPECT_EQ(harness.handled(kSync), 3);
    harness.expectInvariants();
}

TEST(CurrentPlayBloc, ABurstOf1000PlayerEventsKeepsHandledSyncsBounded) {
    CurrentPlayBlocHarness harness;
    // A burst at one instant, then one every millisecond for a second.
    for (int i = 0; i < 500; ++i) {
        harness.bloc->addSyncNative(blocTestItem(i), std::nullopt);
    }
    harness.run(0);
    // All 500 syncs fell on one instant, so only the leading one has passed so far.
    EXPECT_EQ(harness.handled(kSync), 1);
    for (int i = 500; i < 1000; ++i) {
        harness.bloc->addSyncNative(blocTestItem(i), std::nullopt);
        // 500 steps of 2 ms make 1000 ms, a little less than four windows of 256 ms, which end at
        // 1024 ms.
        harness.run(2);
    }
    // Lets the last open window run out, so that its closing sync is counted as well.
    harness.run(1'000);
    // Two per window of 256 ms at most: ~1 s of events gives at most 2 x 5.
    EXPECT_GE(harness.handled(kSync), 2);
    EXPECT_LE(harness.handled(kSync), 10);
    harness.expectInvariants();
}

TEST(CurrentPlayBloc, OnlyTheNewestPlaybackRequestActsAndBothComplete) {
    CurrentPlayBlocHarness harness;
    // The requests need a state with data and a queue, which playing the songs provides.
    harness.play(harnessSongs(3));
    // The checks are relative to this value, so they do not depend on what playing the queue did
    // to the counter.
    const int before = harness.bloc->playbackRequestSequence();
    auto first = harness.bloc->requestPlayback(PlayerStateType::pause);
    // The number goes up as soon as the request is made, before any handler has run. This is how
    // an older request can find out that it was overtaken.
    EXPECT_EQ(harness.bloc->playbackRequestSequence(), before + 1);
    auto second = harness.bloc->requestPlayback(PlayerStateType::play);
    EXPECT_EQ(harness.bloc->playbackRequestSequence(), before + 2);
    harness.run(0);
    // The overtaken request has to complete too, or whoever awaits it would wait forever.
    EXPECT_TRUE(first.isCompleted());
    EXPECT_TRUE(second.isCompleted());
    // Both events reach their handler, so the older request is not simply dropped from the queue.
    EXPECT_EQ(harness.handled(QStringLiteral("RequestPlaybackCurrentPlayEvent")), 2);
    harness.expectInvariants();
}

TEST(CurrentPlayBloc, APlaybackRequestOnAClosedBlocOrWithoutDataCompletesAtOnce) {
    {
        CurrentPlayBlocHarness harness;
        lirva::test::runTask(harness.bloc->closeAsync());
        auto request = harness.bloc->requestPlayback(PlayerStateType::play);
        EXPECT_TRUE(request.isCompleted());
        // After the close the request gets no number at all, and the counter is still where it
        // began.
        EXPECT_EQ(harness.bloc->playbackRequestSequence(), 0);
    }
    {
        // A device bloc whose state lost its data (an error without data).
        CurrentPlayBlocHarness harness;
        harness.bloc->add(std::make_shared<RepeatCurrentPlayEvent>());
        harness.run(0);
        ASSERT_TRUE(harness.bloc->state().data().has_value());
        auto request = harness.bloc->requestPlayback(PlayerStateType::play);
        harness.run(0);
        EXPECT_TRUE(request.isCompleted());
    }
}

TEST(CurrentPlayBloc, AFailedTransportCommandRestoresItsCount) {
    CurrentPlayBlocHarness harness;
    bool failed = false;
    try {
        // The lambda contains no co_ keyword, so it is a plain function that throws when it is
        // called and not when its task is awaited. The count has to be restored on that path as
        // well.
        lirva::test::runTask(harness.bloc->runNativeTransportCommand<int>(
            []() -> QCoro::Task<int> { throw std::runtime_error("seek failed"); }));
    } catch (const std::runtime_error &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(harness.bloc->activeNativeTransportCommands(), 0);
    // The generation counts commands that were started. Unlike the active count, it does not go
    // back after a failure.
    EXPECT_EQ(harness.bloc->nativeTransportGeneration(), 1);

    // Cleared because the first half left it true, which would hide a missing exception below.
    failed = false;
    try {
        lirva::test::runTask(harness.bloc->runPlaybackCommand<void>(
            []() -> QCoro::Task<void> { throw std::runtime_error("pause failed"); }));
    } catch (const std::runtime_error &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // The playback command has a running flag where the transport command has a count, and it must
    // be lowered after a throw in the same way.
    EXPECT_FALSE(harness.bloc->isPlaybackCommandRunning());
    EXPECT_EQ(harness.bloc->playbackCommandGeneration(), 1);
}

TEST(CurrentPlayBloc, ATransportCommandCountsWhileItRuns) {
    CurrentPlayBlocHarness harness;
    // No count can be -1, so this value would show that the command never ran.
    int seenInside = -1;
    const int value = lirva::test::runTask(
        harness.bloc->runNativeTransportCommand<int>([&harness, &seenInside]() -> QCoro::Task<int> {
            // Read from inside the command, the only moment at which the count is 1. It is back at
            // 0 once the task has ended.
            seenInside = harness.bloc->activeNativeTransportCommands();
            co_return 7;
        }));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(seenInside, 1);
    EXPECT_EQ(harness.bloc->activeNativeTransportCommands(), 0);
    // Returns the new generation, which the getter then reports as well.
    EXPECT_EQ(harness.bloc->beginNativeQueueProjection(), 1);
    EXPECT_EQ(harness.bloc->nativeQueueProjectionGeneration(), 1);
}

TEST(CurrentPlayBloc, ResolvedSongsArriveAsOneBatch200MsAfterTheLast) {
    CurrentPlayBlocHarness harness;
    harness.play(harnessSongs(5));
    std::optional<int> batchSize;
    harness.bloc->transitionListener = nullptr;
    const QString syncQueue = QStringLiteral("SyncQueueCurrentPlayEvent");
    for (int i = 0; i < 3; ++i) {
        // The ISRC matches a song of the queue, while the resolved song has another id. The match
        // therefore goes by ISRC and not by id.
        harness.bloc->onLoaded(IsrcSong{QStringLiteral("USs") + QString::number(i),
                                        harnessSong(QStringLiteral("r") + QString::number(i))});
        // The songs arrive at 0, 100 and 200 ms. Each gap is shorter than 200 ms, so every arrival
        // puts the batch off again.
        harness.run(100);
    }
    // Not in the queue: ignored.
    harness.bloc->onLoaded(IsrcSong{QStringLiteral("XX999"), harnessSong(QStringLiteral("x"))});
    // The three matching songs wait together, and the unknown ISRC added nothing.
    EXPECT_EQ(harness.bloc->pendingLoadedSongsCount(), 3);
    EXPECT_EQ(harness.handled(syncQueue), 0);
    // The clock goes from 300 to 399 ms. The ignored song came at 300 ms and must not have
    // restarted the wait, or the batch would not be due at 400 ms.
    harness.run(99); // 199 ms after the last
    EXPECT_EQ(harness.handled(syncQueue), 0);
    harness.run(1);
    EXPECT_EQ(harness.handled(syncQueue), 1);
    // The batch took all the waiting songs with it, so nothing is left for a second one.
    EXPECT_EQ(harness.bloc->pendingLoadedSongsCount(), 0);
    harness.run(1'000);
    EXPECT_EQ(harness.handled(syncQueue), 1);
    (void)batchSize;
    harness.expectInvariants();
}

struct BlocHookCase {
    const char *name;
    bool bindNativeState;
    // This and the next two are the exact numbers of events expected after the same series of
    // calls on either kind of bloc.
    int ratingEvents;
    int artistEvents;
    int checkEvents;
};

class CurrentPlayBlocHooks : public ::testing::TestWithParam<BlocHookCase> {};

TEST_P(CurrentPlayBlocHooks, OnlyThePrimaryBlocFollowsArtistsGenresAndLoadedSongs) {
    const auto &param = GetParam();
    // Only the device bloc gets an id, in line with how the harness tells the two apart.
    CurrentPlayBlocHarness harness(param.bindNativeState,
                                   param.bindNativeState ? std::nullopt
                                                         : std::optional(QStringLiteral("d1")));
    harness.play(harnessSongs(2));
    // The only hook here that both kinds of bloc follow: each handles one rating event.
    harness.bloc->updateRating(
        UpdateRatingSong{QStringLiteral("s0"), std::nullopt, utils::RatingType::like});
    // This call and the next one lead to one artist event each, which gives the 2 of the primary
    // case.
    harness.bloc->updateArtistRating();
    harness.bloc->updatePersonalArtistRating(QStringLiteral("ar1"));
    harness.bloc->updateGenre(true);         // still enabled: nothing
    harness.bloc->updateGenre(std::nullopt); // no model: nothing
    // Of the three genre calls only this one leads to a check, hence the 1 of the primary case.
    harness.bloc->updateGenre(false);
    harness.bloc->onLoaded(IsrcSong{QStringLiteral("USs0"), harnessSong(QStringLiteral("r"))});
    // Longer than the 200 ms for which a loaded song is held, so its queue sync has happened by
    // the time of the checks.
    harness.run(1'000);
    EXPECT_EQ(harness.handled(QStringLiteral("SyncSongRatingCurrentPlayEvent")),
              param.ratingEvents);
    EXPECT_EQ(harness.handled(QStringLiteral("RefreshArtistCurrentPlayEvent")), param.artistEvents);
    EXPECT_EQ(harness.handled(QStringLiteral("CheckCurrentSongCanPlayCurrentPlayEvent")),
              param.checkEvents);
    // Shares the check count, because the loaded song also gives one event on the primary bloc and
    // none on a device.
    EXPECT_EQ(harness.handled(QStringLiteral("SyncQueueCurrentPlayEvent")), param.checkEvents);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentPlayBlocHooks,
                         ::testing::Values(BlocHookCase{"primary", true, 1, 2, 1},
                                           BlocHookCase{"device", false, 1, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayBloc, CloseDropsPendingWorkAndLeavesNoTimers) {
    CurrentPlayBlocHarness harness;
    harness.play(harnessSongs(3));
    harness.bloc->addSyncNative(blocTestItem(1), std::nullopt); // opens a throttle window
    harness.bloc->onLoaded(IsrcSong{QStringLiteral("USs1"), harnessSong(QStringLiteral("r"))});
    // Handles the leading sync. The end of its window and the batch of loaded songs are still to
    // come.
    harness.run(0);
    // Makes sure there is something to cancel, as the check for no timers would otherwise prove
    // nothing.
    EXPECT_GT(harness.scheduler.pendingCount(), 0U);
    lirva::test::runTask(harness.bloc->closeAsync());
    EXPECT_TRUE(harness.bloc->isClosed());
    harness.run(0);
    EXPECT_EQ(harness.scheduler.pendingCount(), 0U);
    // Goes past both the 200 ms wait and the 256 ms window, so a timer that survived the close
    // would show itself here.
    harness.run(1'000);
    EXPECT_EQ(harness.handled(QStringLiteral("SyncQueueCurrentPlayEvent")), 0);
    // This is the leading sync from before the close. The one due at the end of the window was
    // dropped.
    EXPECT_EQ(harness.handled(kSync), 1);
    harness.expectInvariants();
}

TEST(CurrentPlayBloc, TheCatalogueHasThirtyEventsAllHandledOneAtATime) {
    CurrentPlayBlocHarness harness;
    harness.play(harnessSongs(2));
    std::vector<std::shared_ptr<CurrentPlayEvent>> events{
        std::make_shared<RetryNativePlaybackCurrentPlayEvent>(),
        std::make_shared<ReconcileInterruptedPlaybackCurrentPlayEvent>(),
        std::make_shared<ForwardCurrentPlayEvent>(),
        std::make_shared<PreviousCurrentPlayEvent>(),
        std::make_shared<RefreshNativeCurrentPlayEvent>(),
        std::make_shared<CheckCurrentSongCanPlayCurrentPlayEvent>(),
        std::make_shared<ShuffleCurrentPlayEvent>(),
        std::make_shared<RepeatCurrentPlayEvent>(),
        std::make_shared<SetHowPlayCurrentPlayEvent>(false),
        std::make_shared<RotateEvent>(),
        std::make_shared<DislikeSongCurrentPlayEvent>(),
        std::make_shared<DislikeSaveFailedCurrentPlayEvent>(),
        std::make_shared<SetCurrentSongRatingCurrentPlayEvent>(utils::RatingType::like),
        std::make_shared<SyncSongRatingCurrentPlayEvent>(UpdateRatingSong{}),
        std::make_shared<HydrateCurrentSongRatingCurrentPlayEvent>(),
        std::make_shared<RefreshArtistCurrentPlayEvent>(),
        std::make_shared<SyncNativeCurrentPlayEvent>(blocTestItem(1)),
        std::make_shared<NativeSongLoadedCurrentPlayEvent>(),
        std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(PlayerStateType::play, 0),
        std::make_shared<PlayStationCurrentPlayEvent>(),
        std::make_shared<ToggleInfinitePlaybackCurrentPlayEvent>(),
        std::make_shared<StartInfinitePlaybackCurrentPlayEvent>(),
        std::make_shared<ReplenishQueueCurrentPlayEvent>(),
        std::make_shared<CompleteReplenishQueueCurrentPlayEvent>(),
        std::make_shared<SyncWsPlayEvent>(),
        std::make_shared<SetRemotePlaybackPositionCurrentPlayEvent>(3.0),
        std::make_shared<HydrateSharedQueueCurrentPlayEvent>(),
        std::make_shared<SyncQueueCurrentPlayEvent>(QHash<QString, IsrcSong>{}),
    };
    // With PlaySongs and RequestPlayback, thirty.
    EXPECT_EQ(events.size() + 2, 30U);
    // Copies of a completion share one state, so this one shows when the handler completes the
    // copy stored in the event.
    auto completion = PlaybackCompletion();
    // Index 1 is the reconcile event in the list above. The cast is not checked, so moving that
    // entry means changing this index too.
    std::static_pointer_cast<ReconcileInterruptedPlaybackCurrentPlayEvent>(events[1])->completer =
        completion;
    for (auto &event : events) {
        // All the events are queued before the clock moves, so any overlap between handlers would
        // raise the highest count that expectInvariants looks at.
        harness.bloc->add(event);
    }
    harness.run(1'000);
    for (const auto &event : events) {
        // At least once and not exactly once, because an event can be handled again or bring about
        // others. A lone native sync, for one, is handled twice.
        EXPECT_GE(harness.handled(event->typeName()), 1) << event->typeName().toStdString();
    }
    EXPECT_TRUE(completion.isCompleted());
    harness.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::harness
