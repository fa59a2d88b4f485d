/*
 * Drives the playback service against a scripted host and a virtual clock, so that limits of many
 * seconds are checked without waiting. A test scripts the peer and the link first, starts a
 * service task with start, moves time with run, and then reads what came of it: the task's answer,
 * the calls the peer recorded, and the traces the hooks left in recents, analytics, offers and
 * errors. Nothing timed happens between two run calls, so the sums of their milliseconds are the
 * moments under test. Members without a counterpart on this platform are checked from a table at
 * the end.
 */
#include "tests/app/services/common/audio_service_harness.h"

#include "app/services/common/playback_operation.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common::audio_tests {
namespace {

using toolkit::Value;

// The attributes have to be emplaced before the ISRC is written, since they start out empty.
// Passing nullopt gives a song that has attributes but no ISRC, the case in which duplicates
// cannot be recognised.
apple::SongPtr audioSong(const QString &id, const std::optional<QString> &isrc) {
    auto song = std::make_shared<apple::Song>();
    song->id = id;
    song->attributes.emplace();
    song->attributes->isrc = isrc;
    return song;
}

TEST(AudioServicePlay, SendsTheFirst25IdsAndFillsTheWindow) {
    AudioServiceHarness h;
    auto ids = audioIds(40);
    // One of the first 25 entries is blank. The request still carries 25 ids while the returned
    // count is 24, so the answer is not simply the length of the list sent.
    ids[1] = QString();
    const auto count = h.start(h.service->playAsync(ids));
    h.run(10);
    // The handle points to an optional that stays empty while the task runs and also when it
    // fails. The assert has to come before the double dereference, which is undefined on an empty
    // one.
    ASSERT_TRUE(count->has_value());
    EXPECT_EQ(**count, 24);
    ASSERT_EQ(h.peer.count(QStringLiteral("play")), 1);
    const Value &sent = h.peer.calls().front().arguments;
    EXPECT_EQ(sent["ids"].size(), 25U);
    EXPECT_EQ(sent["play"], true);
    // Without an operation the key must be left out altogether. A null value under it would still
    // make contains true.
    EXPECT_FALSE(sent.contains("operationId"));
    EXPECT_TRUE(h.service->nativeAppResponded());
    EXPECT_EQ(h.recents, QStringList{QStringLiteral("s0")});
    EXPECT_EQ(h.analytics, QStringList{QStringLiteral("audio_play")});
}

// The ISRCs "usx1" and " USX1 " count as the same recording once case and outer blanks are
// ignored, so the first case sends a and c, 2 of 3. Song c has no ISRC and is kept. A shared
// session sends all 3, and so does a call without songs, which has no ISRCs to compare.
TEST(AudioServicePlay, DropsIsrcDuplicatesOnlyOutsideASharedSession) {
    struct Case {
        bool shared;
        bool withSongs;
        std::size_t sent;
    };
    for (const Case c : {Case{false, true, 2}, Case{true, true, 3}, Case{false, false, 3}}) {
        AudioServiceHarness h;
        h.link.sharedSession = c.shared;
        std::vector<apple::SongPtr> songs;
        if (c.withSongs) {
            songs = {audioSong(QStringLiteral("a"), QStringLiteral("usx1")),
                     audioSong(QStringLiteral("b"), QStringLiteral(" USX1 ")),
                     audioSong(QStringLiteral("c"), std::nullopt)};
        }
        std::vector<QString> ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        h.start(h.service->playAsync(ids, songs));
        h.run(10);
        ASSERT_EQ(h.peer.count(QStringLiteral("play")), 1);
        EXPECT_EQ(h.peer.calls().front().arguments["ids"].size(), c.sent) << c.shared;
    }
}

TEST(AudioServicePlay, EmptyListSendsNothingButSettles) {
    AudioServiceHarness h;
    // Both flags are raised by hand so that finding them false afterwards proves that the play
    // cleared them, even with nothing to send.
    h.service->reloadIdsPending = true;
    h.service->isNativeStation = true;
    const auto count = h.start(h.service->playAsync({}));
    // No time has run yet, so the answer 0 must be there as soon as start returns. The fallback -1
    // tells an unfinished task from a real 0.
    EXPECT_EQ(count->value_or(-1), 0);
    EXPECT_FALSE(h.service->reloadIdsPending);
    EXPECT_FALSE(h.service->isNativeStation);
    EXPECT_TRUE(h.service->isUpdatingPlay());
    // The update lasts exactly 1000 ms: at 999 it still holds and one more millisecond ends it.
    // The same settle asks the host once what is playing, although no play was sent.
    h.run(999);
    EXPECT_TRUE(h.service->isUpdatingPlay());
    h.run(1);
    EXPECT_FALSE(h.service->isUpdatingPlay());
    EXPECT_EQ(h.peer.count(QStringLiteral("play")), 0);
    EXPECT_EQ(h.peer.count(QStringLiteral("nowPlayingInfo")), 1);
}

TEST(AudioServicePlay, SettleSyncsWhatThePlayerPlays) {
    AudioServiceHarness h;
    h.start(h.service->playAsync(audioIds(3)));
    h.run(1000);
    // The settle at 1000 ms only asks for the playing song. These further 10 ms let the answer
    // arrive and reach the link.
    h.run(10);
    ASSERT_EQ(h.link.syncs.size(), 1U);
    EXPECT_EQ(h.link.syncs.front().id, QStringLiteral("s0"));
}

TEST(AudioServicePlay, WithoutSendingStillCountsAsPlaying) {
    AudioServiceHarness h;
    // The last argument, false, keeps the call off the channel. The clock is never run here, so
    // the playing state and the analytics entry must be in place when start returns.
    h.start(h.service->playAsync(audioIds(2), {}, nullptr, true, false));
    EXPECT_EQ(h.peer.count(QStringLiteral("play")), 0);
    EXPECT_TRUE(h.service->isPlaying());
    EXPECT_EQ(h.analytics, QStringList{QStringLiteral("audio_play")});
}

TEST(AudioServiceWatchdog, OffersTheSubscriptionAfter19sWithoutAnswer) {
    AudioServiceHarness h;
    h.peer.answerNever(QStringLiteral("play"));
    h.start(h.service->playAsync(audioIds(1)));
    // 18'999 + 1 gives 19'000 ms, so both sides of the limit are checked.
    h.run(18'999);
    EXPECT_EQ(h.offers, 0);
    h.run(1);
    EXPECT_EQ(h.offers, 1);
}

TEST(AudioServiceWatchdog, NeverFiresOnceTheHostAnswered) {
    AudioServiceHarness h;
    // This answer has to arrive before the play starts: it marks the host as responding, and that
    // is what holds the offer back.
    h.start(h.service->getRepeatMode());
    h.run(10);
    // With play itself unanswered, only the earlier repeat answer can explain the missing offer.
    // The 30 s run goes well past the 19 s mark.
    h.peer.answerNever(QStringLiteral("play"));
    h.start(h.service->playAsync(audioIds(1)));
    h.run(30'000);
    EXPECT_EQ(h.offers, 0);
}

TEST(AudioServicePlay, AFailedSendKeepsWhatWasSetBeforeTheCall) {
    AudioServiceHarness h;
    // An error reply does not count as a response from the native app: nativeAppResponded stays
    // false, and so the watchdog still goes off later.
    h.peer.answerError(QStringLiteral("play"), QStringLiteral("play_failed"));
    const auto count = h.start(h.service->playAsync(audioIds(2)));
    h.run(10);
    EXPECT_FALSE(count->has_value());
    EXPECT_EQ(h.errors->size(), 1);
    // Raised and armed before "play" went out.
    EXPECT_EQ(h.recents, QStringList{QStringLiteral("s0")});
    // Only what follows an answer is missing.
    EXPECT_FALSE(h.service->isPlaying());
    EXPECT_FALSE(h.service->nativeAppResponded());
    EXPECT_EQ(h.service->queueWindow().size(), 0);
    EXPECT_TRUE(h.analytics.isEmpty());
    // The host never answered: the subscription offer comes 19 s after.
    h.run(18'980);
    EXPECT_EQ(h.offers, 0);
    // The runs add up to 10 + 18'980 + 10 = 19'000 ms after the start, so the failure neither
    // stops nor restarts the watchdog.
    h.run(10);
    EXPECT_EQ(h.offers, 1);
}

TEST(AudioServicePlay, ACancelJustBeforeTheSendLeavesTheRecentAndTheWatchdog) {
    AudioServiceHarness h;
    bool wanted = true;
    // The operation asks the lambda whether its work is still wanted. The lambda holds a
    // reference, so the flag must outlive the operation's use of it.
    auto operation =
        std::make_shared<PlaybackOperation>(QStringLiteral("op-2"), [&wanted]() { return wanted; });
    h.service->reloadIdsPending = true;
    h.service->isNativeStation = true;
    // The work stops being wanted while the recent song is raised, between
    // the first check and the one before "play".
    h.onRecent = [&wanted]() { wanted = false; };
    const auto count = h.start(h.service->playAsync(audioIds(3), {}, operation));
    h.run(10);
    EXPECT_FALSE(count->has_value());
    EXPECT_EQ(h.peer.count(QStringLiteral("play")), 0);
    EXPECT_EQ(h.recents, QStringList{QStringLiteral("s0")});
    EXPECT_FALSE(h.service->reloadIdsPending);
    EXPECT_FALSE(h.service->isNativeStation);
    EXPECT_EQ(h.service->queueWindow().size(), 0);
    // This log entry shows that the step just before the send was reached, although the second
    // check then stopped the play.
    EXPECT_EQ(h.logger.count(QStringLiteral("openNativeApp")), 1);
    EXPECT_TRUE(h.service->isUpdatingPlay());
    // Time now stands at 19'010 ms. The watchdog was armed before the cancel was noticed, so it
    // makes its offer even though "play" never went out.
    h.run(19'000);
    EXPECT_EQ(h.offers, 1);
}

TEST(AudioServicePlay, ACancelledOperationStopsBeforeAnyOutsideEffect) {
    AudioServiceHarness h;
    bool wanted = true;
    auto operation =
        std::make_shared<PlaybackOperation>(QStringLiteral("op-1"), [&wanted]() { return wanted; });
    // The first play runs while the operation is live and shows that its id travels with the
    // request as "operationId".
    h.start(h.service->playAsync(audioIds(2), {}, operation));
    h.run(10);
    ASSERT_EQ(h.peer.count(QStringLiteral("play")), 1);
    EXPECT_EQ(h.peer.calls().front().arguments["operationId"], "op-1");

    // The wanted flag stays true, so it is cancel() alone that stops the second play. The records
    // of the first play are cleared next, so that whatever is found later belongs to the second.
    operation->cancel();
    h.peer.clearCalls();
    h.recents.clear();
    h.start(h.service->playAsync(audioIds(2, QStringLiteral("t")), {}, operation));
    h.run(20'000);
    EXPECT_EQ(h.peer.count(QStringLiteral("play")), 0);
    EXPECT_TRUE(h.recents.isEmpty());
    EXPECT_EQ(h.offers, 0);
}

TEST(AudioServiceRepeat, DefaultModeIsResetToNone) {
    struct Case {
        const char *answer;
        RepeatState expected;
        int setRepeatCalls;
    };
    // The default mode is read as none and also written back to the host, once, as
    // "repeatstate.none". Text that is not recognised is read as none too, but nothing is sent for
    // it.
    for (const Case c : {Case{"MPMusicRepeatModeDefault", RepeatState::none, 1},
                         Case{"MPMusicRepeatModeOne", RepeatState::one, 0},
                         Case{"MPMusicRepeatModeAll", RepeatState::all, 0},
                         Case{"garbage", RepeatState::none, 0}}) {
        AudioServiceHarness h;
        h.peer.repeatMode = QString::fromLatin1(c.answer);
        const auto mode = h.start(h.service->getRepeatMode());
        h.run(10);
        EXPECT_EQ(mode->value_or(RepeatState::all), c.expected) << c.answer;
        EXPECT_EQ(h.peer.count(QStringLiteral("setRepeat")), c.setRepeatCalls) << c.answer;
        if (c.setRepeatCalls > 0) {
            EXPECT_EQ(h.peer.calls().back().arguments["mode"], "repeatstate.none");
        }
    }
}

// The first two reads lie within one second and share a single channel call. Passing true skips
// the cache and makes the second call. After a further 1000 ms the stored answer is too old, and
// the third call goes out.
TEST(AudioServiceState, PlayerStateIsCachedForOneSecond) {
    AudioServiceHarness h;
    h.peer.playing = true;
    auto first = h.start(h.service->currentPlayerStateAsync());
    h.run(10);
    auto second = h.start(h.service->currentPlayerStateAsync());
    h.run(10);
    EXPECT_EQ(first->value_or(PlayerStateType::none), PlayerStateType::play);
    EXPECT_EQ(second->value_or(PlayerStateType::none), PlayerStateType::play);
    EXPECT_EQ(h.peer.count(QStringLiteral("currentPlayerState")), 1);
    h.start(h.service->currentPlayerStateAsync(true));
    h.run(10);
    EXPECT_EQ(h.peer.count(QStringLiteral("currentPlayerState")), 2);
    h.run(1000);
    h.start(h.service->currentPlayerStateAsync());
    h.run(10);
    EXPECT_EQ(h.peer.count(QStringLiteral("currentPlayerState")), 3);
}

TEST(AudioServiceState, AStopSentByTheAppIsNoNaturalEndFor3s) {
    AudioServiceHarness h;
    EXPECT_TRUE(h.service->consumeNaturalQueueEndAllowance());
    h.start(h.service->stopAsync());
    // 2000 ms is inside the 3 s in which a queue end is put down to the app's own stop.
    h.run(2000);
    EXPECT_FALSE(h.service->consumeNaturalQueueEndAllowance());
    // Asked again at the same moment, the service allows the end: one refusal uses up the mark
    // left by the stop, so a later real end is not swallowed.
    EXPECT_TRUE(h.service->consumeNaturalQueueEndAllowance());
}

// Text is accepted whatever its case, so "TRUE" works like true. Null, false and other text such
// as "yes" count as a refusal and leave isNativeStation false.
TEST(AudioServiceStation, AcceptsTrueOrItsText) {
    struct Case {
        Value answer;
        bool accepted;
    };
    for (const Case &c : {Case{true, true}, Case{"TRUE", true}, Case{false, false},
                          Case{nullptr, false}, Case{"yes", false}}) {
        AudioServiceHarness h;
        // The peer answers "playStation" by its flag; texts come from a
        // scripted host below.
        toolkit::MethodChannel music(h.hostEnd, QStringLiteral("app.lirva/music"));
        // This handler sits on the harness's own host end under the music channel's name, so it
        // answers instead of the peer. Methods other than "playStation" get null, so that no side
        // call is left waiting.
        music.setMethodCallHandler(
            [answer = c.answer](const toolkit::MethodCall &call,
                                std::shared_ptr<toolkit::MethodResponder> responder) {
                responder->success(call.method == QLatin1String("playStation") ? answer
                                                                               : Value(nullptr));
            });
        const auto accepted = h.start(h.service->playStationAsync(
            QStringLiteral("ra.1"), true, QStringLiteral("us"), std::nullopt));
        h.run(600);
        // The fallback is the opposite of what is expected, so a task that failed or never
        // finished cannot pass in any case.
        EXPECT_EQ(accepted->value_or(!c.accepted), c.accepted) << c.answer.dump();
        EXPECT_EQ(h.service->isNativeStation, c.accepted);
        EXPECT_FALSE(h.service->isUpdatingPlay());
    }
}

// The first play leaves the window full at 25 of its 30 ids. With no room left, the append still
// succeeds, with an empty result and no channel call.
TEST(AudioServiceAppend, AFullWindowSendsNothing) {
    AudioServiceHarness h;
    h.start(h.service->playAsync(audioIds(30)));
    h.run(10);
    const auto result = h.start(h.service->addPlayBatchAsync(audioIds(5, QStringLiteral("x"))));
    h.run(10);
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE((*result)->isEmpty());
    EXPECT_EQ(h.peer.count(QStringLiteral("addPlay")), 0);
}

// With 20 ids in the window there is room for 5, so 5 of the 8 go out. The host accepts 2 of them,
// and the window grows to 22, not 25: ids join it only on the host's word.
TEST(AudioServiceAppend, ConfirmsOnlyWhatTheHostAccepted) {
    AudioServiceHarness h;
    h.start(h.service->playAsync(audioIds(20)));
    h.run(10);
    h.peer.acceptLimit = 2;
    h.peer.processedLimit = 1;
    // While the link reports a pause, the append goes out with shouldPlay false.
    h.link.state = PlayerStateType::pause;
    const auto result = h.start(h.service->addPlayBatchAsync(audioIds(8, QStringLiteral("x"))));
    h.run(10);
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->acceptedIds.size(), 2U);
    EXPECT_EQ((*result)->processedIds.size(), 1U);
    EXPECT_EQ(h.service->queueWindow().size(), 22);
    // The transport count is back at zero once the append ends, while the generation stays at 1 as
    // the trace that one took place.
    EXPECT_EQ(h.link.transport, 0);
    EXPECT_EQ(h.link.transportGeneration, 1);
    EXPECT_EQ(h.peer.calls().back().arguments["ids"].size(), 5U);
    EXPECT_EQ(h.peer.calls().back().arguments["shouldPlay"], false);
}

// The members without a counterpart on this platform: no channel call, an
// answer at once, and their own name in the log (all but the endless-mode
// switch, which logs nothing).
struct AudioNoOpCase {
    // Also used as the test's name suffix, so it has to be unique and hold only characters that
    // gtest allows in names.
    const char *name;
    // Returns whether the answer was there without any time being run.
    std::function<bool(AudioServiceHarness &)> call;
    // The complete log in order; a single extra line fails the test. An empty list means that the
    // member logs nothing.
    QStringList lines;
};

class AudioServiceNoOp : public ::testing::TestWithParam<AudioNoOpCase> {};

TEST_P(AudioServiceNoOp, AnswersAtOnceWithoutAChannelCall) {
    const AudioNoOpCase &c = GetParam();
    AudioServiceHarness h;
    EXPECT_TRUE(c.call(h));
    EXPECT_TRUE(h.peer.calls().empty());
    QStringList logged;
    for (const auto &record : h.logger.records) {
        logged << record.message;
    }
    EXPECT_EQ(logged, c.lines);
}

// Tells two empty states apart: the outer optional is filled once the task has finished, the inner
// one is empty when the answer is "none". An unfinished task therefore gives false.
template <typename T>
bool audioAnswersNone(AudioServiceHarness &h, QCoro::Task<std::optional<T>> task) {
    const auto answer = h.start(std::move(task));
    return answer->has_value() && !answer->value().has_value();
}

INSTANTIATE_TEST_SUITE_P(
    Members, AudioServiceNoOp,
    ::testing::Values(
        AudioNoOpCase{"setInfinitePlaybackEnabled",
                      [](AudioServiceHarness &h) {
                          h.service->setInfinitePlaybackEnabled(true);
                          return true;
                      },
                      {}},
        AudioNoOpCase{"initPlayerAsync",
                      [](AudioServiceHarness &h) { return *h.start(h.service->initPlayerAsync()); },
                      {QStringLiteral("initPlayerAsync")}},
        AudioNoOpCase{"addSongToLibrary",
                      [](AudioServiceHarness &h) {
                          h.service->addSongToLibrary(QStringLiteral("123"));
                          return true;
                      },
                      {QStringLiteral("addSongToLibrary"), QStringLiteral("addSongToLibrary 123")}},
        AudioNoOpCase{"getSongNativeIdsAsync",
                      [](AudioServiceHarness &h) {
                          return audioAnswersNone(h, h.service->getSongNativeIdsAsync());
                      },
                      {QStringLiteral("getSongNativeIdsAsync")}},
        AudioNoOpCase{"getSongsNativeAsync",
                      [](AudioServiceHarness &h) {
                          return audioAnswersNone(h, h.service->getSongsNativeAsync());
                      },
                      {QStringLiteral("getSongsNativeAsync")}},
        AudioNoOpCase{
            "getSongsAsync",
            [](AudioServiceHarness &h) { return audioAnswersNone(h, h.service->getSongsAsync()); },
            {QStringLiteral("getSongsAsync")}},
        AudioNoOpCase{"getRecentsSongsAsync",
                      [](AudioServiceHarness &h) {
                          return audioAnswersNone(h, h.service->getRecentsSongsAsync());
                      },
                      {QStringLiteral("getRecentsSongsAsync")}}),
    [](const ::testing::TestParamInfo<AudioNoOpCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::app::services::common::audio_tests
