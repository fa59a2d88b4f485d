// The rules that decide what the host publishes, on plain values: which
// observation acknowledges which command, and which observation is worth a
// commit at all. Server numbers here may be hostile (INT64_MIN, 1e300): the
// answer stays the sound one.
#include "app/share_link/shared_position_math.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "toolkit/binary_messenger.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;
using services::common::NowPlayingItem;
using shared_playback::SharedPlaybackCommandType;

// The two ends of the 64-bit range stand in for hostile positions and times. Plain signed
// arithmetic on them, such as now minus the minimum or the maximum plus 100, overflows, which is
// undefined in C++, so the rules under test have to bound a value before they add or subtract.
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

// Gives each test a fresh bloc in two steps: the constructor connects the messenger ends and
// builds the rig, and SetUp() makes the bloc once the rig is known to have started. Tests then
// reach the host's rules through bloc().host() and place times relative to serverNow().
class ShareLinkCommitRulesTest : public ::testing::Test {
protected:
    ShareLinkCommitRulesTest() {
        // The two ends are joined before the rig is built on appEnd, so the rig gets an end that
        // already has its peer.
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        owned = std::make_unique<rig::ShareLinkBlocRig>(scheduler, appEnd);
    }
    void SetUp() override {
        // This check sits here and not in the constructor because a fatal ASSERT returns from its
        // function, which a constructor does not allow. When it fails, makeBloc() is skipped and
        // GoogleTest does not run the test body, so bloc() is not dereferenced on a rig that never
        // started. The rig's own error text goes into the failure message.
        ASSERT_TRUE(owned->started) << owned->fakes.errorString().toStdString();
        owned->makeBloc();
    }
    // Dereferences without a check, so it may be called only after SetUp() has run makeBloc(), not
    // from a fixture constructor.
    ShareLinkBloc &bloc() { return *owned->bloc; }
    // Reads the coordinator's clock and not the machine's, so the times the cases are built from
    // are on the server's scale.
    [[nodiscard]] qint64 serverNow() const { return owned->coordinator->clock().serverNowMs(); }

    // Members are destroyed in reverse order, so `owned` must stay last: the rig then goes away
    // while the scheduler and the messenger end it was built with still exist. They must also be
    // declared before it, since the constructor body hands them over.
    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<rig::ShareLinkBlocRig> owned;
};

// The instance id tells queue entries apart and the catalogue id tells songs apart, so two items
// with different instances and one catalogue id are the same song queued twice. Other fields keep
// their defaults.
SharedQueueItem queueItem(const QString &instance, const QString &catalogId) {
    SharedQueueItem item;
    item.trackInstanceId = instance;
    item.catalogId = catalogId;
    return item;
}

// --- the meaningful-change test ---

struct MeaningfulCase {
    // Becomes the suffix of the test's name, so it must be unique within the table and hold
    // nothing but letters, digits and underscores, as GoogleTest requires.
    const char *name;
    const char *basePlayerState;
    // A paused base stays where it is however old it gets: "pausedSamePosition" is 5 s old and
    // still expects 10'000, not 15'000. A playing base is moved forward to the server's now before
    // the comparison.
    qint64 basePositionMs;
    // When the base's position was taken, before the server's now; or an
    // absolute server time when `baseTakenAtMs` is set.
    qint64 baseTakenAgoMs;
    // Needed for the extreme times, which cannot be written as an age: serverNow() minus an age
    // that leads to the minimum or the maximum would itself overflow. When it is set,
    // baseTakenAgoMs has no effect.
    std::optional<qint64> baseTakenAtMs;
    // Applies to the base alone, since the test sets the observation's rate to 1.0. A rate of
    // 1e300 or -3.0 is expected to count as 1.0, so 100 ms after 10'000 the base stands at 10'100.
    double baseRate;
    const char *observedPlayerState;
    // Compared with the position the base would have reached by now, not with basePositionMs
    // itself. For a base playing from 10'000 for 20'000 ms, 30'000 is no difference at all, and
    // 29'000 is 1'000 off.
    qint64 observedPositionMs;
    bool expected;
};

// Takes the parameter through WithParamInterface and not TestWithParam, because the fixture
// already derives from ::testing::Test and a second Test base would make the class ambiguous.
class ShareLinkMeaningfulChangeTest
    : public ShareLinkCommitRulesTest
    , public ::testing::WithParamInterface<MeaningfulCase> {};

// Builds a committed base and a fresh observation from one row, then asks the host whether the
// observation is worth a commit. The answer rests on two things here: a different player state, or
// a distance of more than 750 ms from where the base should be by now.
TEST_P(ShareLinkMeaningfulChangeTest, APositionBeyondTheToleranceOrAnotherStateIsMeaningful) {
    const MeaningfulCase &c = GetParam();
    PlaybackSnapshot base;
    base.playerState = QString::fromLatin1(c.basePlayerState);
    base.positionMs = c.basePositionMs;
    base.positionAtServerTimeMs = c.baseTakenAtMs.value_or(serverNow() - c.baseTakenAgoMs);
    base.playbackRate = c.baseRate;
    // Starting from a copy keeps the track, the queue and the other fields equal, so that only the
    // values set below can make the observation meaningful.
    PlaybackSnapshot observed = base;
    observed.playerState = QString::fromLatin1(c.observedPlayerState);
    observed.positionMs = c.observedPositionMs;
    observed.playbackRate = 1.0;
    // The observation is taken now, so its own position needs no extrapolation and the age in the
    // row belongs to the base alone.
    observed.positionAtServerTimeMs = serverNow();
    EXPECT_EQ(bloc().host().isMeaningfulHostObservation(base, observed), c.expected);
}

// Paused rows sit on both sides of the 750 ms tolerance: 700 off is ignored, 800 off is not.
// Elapsed time is held between zero and one minute. A base 90 s old, or one taken at the smallest
// time, is expected at 10'000 + 60'000 = 70'000, while one taken at the largest time lies in the
// future and stays at 10'000. A base at the largest position must not wrap round when 100 ms are
// added, so 30'000 is still far from it and counts as a seek.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkMeaningfulChangeTest,
    ::testing::Values(
        MeaningfulCase{
            "pausedSamePosition", "pause", 10'000, 5'000, {}, 1.0, "pause", 10'000, false},
        MeaningfulCase{"pausedWithin750", "pause", 10'000, 5'000, {}, 1.0, "pause", 10'700, false},
        MeaningfulCase{"pausedPast750", "pause", 10'000, 5'000, {}, 1.0, "pause", 10'800, true},
        MeaningfulCase{"anotherPlayerState", "pause", 10'000, 0, {}, 1.0, "play", 10'000, true},
        MeaningfulCase{
            "playingWhereExpected", "play", 10'000, 20'000, {}, 1.0, "play", 30'000, false},
        MeaningfulCase{
            "playingLaggingASecond", "play", 10'000, 20'000, {}, 1.0, "play", 29'000, true},
        // 90 s since the base: it is extrapolated by one minute at most.
        MeaningfulCase{
            "playing90sAgoCountsOneMinute", "play", 10'000, 90'000, {}, 1.0, "play", 70'000, false},
        MeaningfulCase{"aHostileRateCountsAsNormalSpeed",
                       "play",
                       10'000,
                       100,
                       {},
                       1e300,
                       "play",
                       10'100,
                       false},
        MeaningfulCase{"aNegativeRateCountsAsNormalSpeed",
                       "play",
                       10'000,
                       100,
                       {},
                       -3.0,
                       "play",
                       10'100,
                       false},
        MeaningfulCase{"takenAtTheStartOfTimeCountsOneMinute", "play", 10'000, 0, kInt64Min, 1.0,
                       "play", 70'000, false},
        MeaningfulCase{"takenAtTheEndOfTimeCountsNothing", "play", 10'000, 0, kInt64Max, 1.0,
                       "play", 10'000, false},
        MeaningfulCase{"aHostHoldingTheLargestPositionSeeks",
                       "play",
                       kInt64Max,
                       100,
                       {},
                       1.0,
                       "play",
                       30'000,
                       true}),
    [](const ::testing::TestParamInfo<MeaningfulCase> &info) { return info.param.name; });

// --- the acknowledgement table ---

struct AckCase {
    const char *name;
    // Chooses which part of the observation has to match: player state for play and pause,
    // position for a seek, current entry for selectTrack and forward, order for replaceQueue, and
    // the mode for shuffle and repeat.
    SharedPlaybackCommandType type;
    // Holds the command's arguments as they would arrive, hostile values included. A seek to -1 is
    // observed at 0, only 1 ms away, so the tolerance alone would accept it; the target itself has
    // to be refused first.
    Json payload;
    // The entry the command was sent against. A pause that expects "b" is not acknowledged while
    // "a" is current, even though the player is paused. For forward it is the entry to leave: from
    // "a", seeing "b" is the proof and seeing "a" is not.
    std::optional<QString> expectedTrack;
    // The entry selectTrack should land on. Landing on it is not enough when its song is queued
    // twice: "c" and "c2" are both "s3", so the row for "c" expects no acknowledgement although
    // "c" is current.
    std::optional<QString> targetTrack;
    // The observation: its current entry, player state, position, order of
    // the queue it carries (none: no queue), repeat and shuffle.
    QString currentTrack;
    const char *playerState;
    // For a seek this is measured against the target: 30'600 is 600 ms from 30'000 and counts,
    // 30'800 is 800 ms away and does not. The rows for 1e300 and the smallest integer observe the
    // very end of the range, so a target that was merely clamped or taken as it stands would
    // wrongly match. The acknowledgement also carries this value back.
    qint64 positionMs;
    // Entry ids in playing order. No value leaves the observation's queue unset, which differs
    // from an empty queue; of these rows only the replaceQueue ones set it.
    std::optional<std::vector<QString>> observedQueue;
    // Whether the player reported an item at all. selectTrack to "b" is acknowledged with one and
    // refused without one, though the observation is otherwise the same.
    bool hasNativeItem;
    // Whether an acknowledgement is expected. When false, ackQueueRevision is not looked at, which
    // is why refused rows can leave it at its default.
    bool acknowledged;
    // The queue revision the acknowledgement carries (the base's is 4).
    qint64 ackQueueRevision = 4;
};

class ShareLinkAckTableTest
    : public ShareLinkCommitRulesTest
    , public ::testing::WithParamInterface<AckCase> {};

// Puts one pending command and one observation in front of buildNativeAck(). Generation, repeat,
// shuffle and the base queue are the same in all rows, so the outcome depends on the row's own
// values. Where an acknowledgement comes back, its fields are checked against the command and the
// observation it was made from.
TEST_P(ShareLinkAckTableTest, AnObservationAcknowledgesOnlyTheCommandItShows) {
    const AckCase &c = GetParam();
    // The queue: "a" and "b" are one song each, "c" and "c2" the same song
    // queued twice.
    const std::vector<SharedQueueItem> queue{queueItem("a", "s1"), queueItem("b", "s2"),
                                             queueItem("c", "s3"), queueItem("c2", "s3")};
    // The command id is set on the pending entry and on the command inside it, and the
    // acknowledgement must carry the same one.
    PendingPlaybackCommand pending;
    pending.commandId = QStringLiteral("cmd-1");
    pending.command.commandId = pending.commandId;
    pending.command.generation = 7;
    pending.command.type = c.type;
    pending.command.payload = c.payload;
    pending.command.expectedTrackInstanceId = c.expectedTrack;
    pending.command.targetTrackInstanceId = c.targetTrack;

    PlaybackSnapshot observation;
    // Equal to the command's generation, so the generation rule cannot be what refuses a row. The
    // mismatch has a test of its own below.
    observation.generation = 7;
    // The revision before the command. Acknowledging a replaced queue carries 5, one more than
    // this, while the other acknowledged commands leave the queue alone and carry 4.
    observation.queueRevision = 4;
    observation.currentTrackInstanceId = c.currentTrack;
    observation.playerState = QString::fromLatin1(c.playerState);
    observation.positionMs = c.positionMs;
    // Fixed for all rows. A setRepeat to "ALL" therefore matches regardless of case and one to
    // "one" does not; in the same way setShuffle matches when it enables shuffle and not when it
    // disables it.
    observation.repeatMode = QStringLiteral("all");
    observation.shuffle = true;
    if (c.observedQueue) {
        std::vector<SharedQueueItem> ordered;
        for (const QString &id : *c.observedQueue) {
            // The id serves as the catalogue id too, unlike in the base queue, where "a" is "s1".
            // The replaceQueue row is still acknowledged, so it is the order of instance ids that
            // counts.
            ordered.push_back(queueItem(id, id));
        }
        observation.queue = ordered;
    }
    // Stays -1 when the current entry is not in the queue. Instance ids are unique in this queue,
    // so running on after a match cannot change the result.
    int observedIndex = -1;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].trackInstanceId == c.currentTrack) {
            observedIndex = int(i);
        }
    }
    std::optional<NowPlayingItem> native;
    if (c.hasNativeItem) {
        native = NowPlayingItem{};
        // This id matches no song in the queue, and rows such as "playSeenPlaying" are
        // acknowledged all the same: they need an item to be present, not to carry the entry's
        // catalogue id.
        native->id = QStringLiteral("native");
    }
    const std::optional<shared_playback::NativeApplyAck> ack =
        bloc().host().buildNativeAck(pending, observation, queue, observedIndex, native, 3);
    // Ends the test when the presence is wrong. The `if` below is still needed, because rows that
    // expect no acknowledgement pass this line with an empty optional.
    ASSERT_EQ(ack.has_value(), c.acknowledged);
    if (ack) {
        EXPECT_EQ(ack->commandId, QStringLiteral("cmd-1"));
        EXPECT_EQ(ack->generation, 7);
        EXPECT_EQ(ack->queueRevision, c.ackQueueRevision);
        // The acknowledgement names the entry that was seen, not the one that was asked for.
        EXPECT_EQ(ack->actualTrackInstanceId, std::optional<QString>(c.currentTrack));
        EXPECT_EQ(ack->positionMs, c.positionMs);
        // The ready count is passed through as given: the 3 handed to buildNativeAck() comes back.
        EXPECT_EQ(ack->readyQueueCount, 3);
    }
}

// The order observed in both replaceQueue rows. One payload asks for "b", "a" and matches; the
// other asks for "a", "b" and must be refused, although it holds the same entries.
const std::vector<QString> kRequestedOrder{QStringLiteral("b"), QStringLiteral("a")};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkAckTableTest,
    ::testing::Values(AckCase{"playSeenPlaying",
                              SharedPlaybackCommandType::play,
                              Json::object(),
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              true},
                      AckCase{"playStillPaused",
                              SharedPlaybackCommandType::play,
                              Json::object(),
                              {},
                              {},
                              "a",
                              "pause",
                              0,
                              {},
                              true,
                              false},
                      AckCase{"pauseOnAnotherSongThanExpected",
                              SharedPlaybackCommandType::pause,
                              Json::object(),
                              QStringLiteral("b"),
                              {},
                              "a",
                              "pause",
                              0,
                              {},
                              true,
                              false},
                      AckCase{"pauseSeenPaused",
                              SharedPlaybackCommandType::pause,
                              Json::object(),
                              QStringLiteral("a"),
                              {},
                              "a",
                              "pause",
                              0,
                              {},
                              true,
                              true},
                      AckCase{"seekWithin750",
                              SharedPlaybackCommandType::seek,
                              Json{{"positionMs", 30'000}},
                              {},
                              {},
                              "a",
                              "play",
                              30'600,
                              {},
                              true,
                              true},
                      AckCase{"seekPast750",
                              SharedPlaybackCommandType::seek,
                              Json{{"positionMs", 30'000}},
                              {},
                              {},
                              "a",
                              "play",
                              30'800,
                              {},
                              true,
                              false},
                      AckCase{"seekBelowZeroIsNeverSeen",
                              SharedPlaybackCommandType::seek,
                              Json{{"positionMs", -1}},
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              false},
                      AckCase{"seekOf1e300IsNeverSeen",
                              SharedPlaybackCommandType::seek,
                              Json{{"positionMs", 1e300}},
                              {},
                              {},
                              "a",
                              "play",
                              kInt64Max,
                              {},
                              true,
                              false},
                      AckCase{"seekOfTheSmallestNumberIsNeverSeen",
                              SharedPlaybackCommandType::seek,
                              Json{{"positionMs", kInt64Min}},
                              {},
                              {},
                              "a",
                              "play",
                              kInt64Min,
                              {},
                              true,
                              false},
                      AckCase{"selectTrackOnTheTarget",
                              SharedPlaybackCommandType::selectTrack,
                              Json::object(),
                              {},
                              QStringLiteral("b"),
                              "b",
                              "play",
                              0,
                              {},
                              true,
                              true},
                      AckCase{"selectTrackWithoutANativeItem",
                              SharedPlaybackCommandType::selectTrack,
                              Json::object(),
                              {},
                              QStringLiteral("b"),
                              "b",
                              "play",
                              0,
                              {},
                              false,
                              false},
                      AckCase{"selectTrackOfASongQueuedTwice",
                              SharedPlaybackCommandType::selectTrack,
                              Json::object(),
                              {},
                              QStringLiteral("c"),
                              "c",
                              "play",
                              0,
                              {},
                              true,
                              false},
                      AckCase{"replaceQueueInTheRequestedOrder",
                              SharedPlaybackCommandType::replaceQueue,
                              Json{{"queue", Json::array({Json{{"trackInstanceId", "b"}},
                                                          Json{{"trackInstanceId", "a"}}})}},
                              {},
                              {},
                              "b",
                              "play",
                              0,
                              kRequestedOrder,
                              true,
                              true,
                              5},
                      AckCase{"replaceQueueInAnotherOrder",
                              SharedPlaybackCommandType::replaceQueue,
                              Json{{"queue", Json::array({Json{{"trackInstanceId", "a"}},
                                                          Json{{"trackInstanceId", "b"}}})}},
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              kRequestedOrder,
                              true,
                              false},
                      AckCase{"shuffleOnSeen",
                              SharedPlaybackCommandType::setShuffle,
                              Json{{"enabled", true}},
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              true},
                      AckCase{"shuffleOffNotSeen",
                              SharedPlaybackCommandType::setShuffle,
                              Json{{"enabled", false}},
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              false},
                      AckCase{"repeatInCapitalsSeen",
                              SharedPlaybackCommandType::setRepeat,
                              Json{{"mode", "ALL"}},
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              true},
                      AckCase{"repeatOneNotSeen",
                              SharedPlaybackCommandType::setRepeat,
                              Json{{"mode", "one"}},
                              {},
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              false},
                      AckCase{"forwardOnToTheNextSong",
                              SharedPlaybackCommandType::forward,
                              Json::object(),
                              QStringLiteral("a"),
                              {},
                              "b",
                              "play",
                              0,
                              {},
                              true,
                              true},
                      AckCase{"forwardStillOnTheSameSong",
                              SharedPlaybackCommandType::forward,
                              Json::object(),
                              QStringLiteral("a"),
                              {},
                              "a",
                              "play",
                              0,
                              {},
                              true,
                              false},
                      // A dislike's Next is seen only against the song it was sent for,
                      // read when the host carried it out: none here.
                      AckCase{"dislikeWithoutItsBaseline",
                              SharedPlaybackCommandType::forward,
                              Json{{"reason", "dislike"}, {"expectedCatalogId", "s1"}},
                              QStringLiteral("a"),
                              {},
                              "b",
                              "play",
                              0,
                              {},
                              true,
                              false}),
    [](const ::testing::TestParamInfo<AckCase> &info) { return info.param.name; });

// The player state is exactly what the play command asks for and a native item is present, but the
// command belongs to generation 6 and the observation to generation 7. A matching state must not
// settle a command from another generation.
TEST_F(ShareLinkCommitRulesTest, ACommandOfAnotherGenerationIsNeverAcknowledged) {
    PendingPlaybackCommand pending;
    pending.commandId = QStringLiteral("cmd-1");
    pending.command.generation = 6;
    pending.command.type = SharedPlaybackCommandType::play;
    PlaybackSnapshot observation;
    observation.generation = 7;
    observation.playerState = QStringLiteral("play");
    EXPECT_FALSE(bloc()
                     .host()
                     .buildNativeAck(pending, observation, {}, -1, NowPlayingItem{}, 0)
                     .has_value());
}

// --- the same-item test of two native reads ---

struct NativeIdentity {
    // When either side has one, the entry alone decides: "e1" against "e1" is the same item even
    // with catalogue ids "s1" and "s2", and "e1" against no entry is a different one even with
    // equal catalogue ids.
    std::optional<QString> entry;
    // Consulted when neither side has an entry. Equal ids win over different ISRCs, and different
    // ids are not rescued by equal ISRCs.
    std::optional<QString> id;
    // The last resort, compared without regard to case or surrounding spaces: "usa1" equals " USA1
    // ".
    std::optional<QString> isrc;
};

struct SameItemCase {
    const char *name;
    std::optional<NativeIdentity> a;
    std::optional<NativeIdentity> b;
    bool same;
};

// Keeps two kinds of nothing apart. An absent identity stays an absent item, while an identity
// with three empty fields becomes an item that is present but cannot be recognised. Two absent
// items are the same; two unrecognisable ones are not.
std::optional<NowPlayingItem> nativeOf(const std::optional<NativeIdentity> &identity) {
    if (!identity) {
        return std::nullopt;
    }
    NowPlayingItem item;
    item.playbackEntryId = identity->entry;
    item.id = identity->id;
    item.isrc = identity->isrc;
    return item;
}

// Needs no rig or bloc, because the comparison is a static function of ShareHostRole and works on
// its two arguments alone.
class SameNativeItemTest : public ::testing::TestWithParam<SameItemCase> {};

TEST_P(SameNativeItemTest, TheEntryDecidesThenTheCatalogueIdThenTheIsrc) {
    const SameItemCase &c = GetParam();
    EXPECT_EQ(ShareHostRole::sameNativePlaybackItem(nativeOf(c.a), nativeOf(c.b)), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameNativeItemTest,
    ::testing::Values(SameItemCase{"bothAbsent", std::nullopt, std::nullopt, true},
                      SameItemCase{"oneAbsent", NativeIdentity{"e1", "s1", {}}, std::nullopt,
                                   false},
                      SameItemCase{"sameEntry", NativeIdentity{"e1", "s1", {}},
                                   NativeIdentity{"e1", "s2", {}}, true},
                      // The same song queued twice is two entries.
                      SameItemCase{"sameSongOtherEntry", NativeIdentity{"e1", "s1", {}},
                                   NativeIdentity{"e2", "s1", {}}, false},
                      SameItemCase{"entryOnOneSideOnly", NativeIdentity{{}, "s1", {}},
                                   NativeIdentity{"e1", "s1", {}}, false},
                      SameItemCase{"sameCatalogueId", NativeIdentity{{}, "s1", "USA"},
                                   NativeIdentity{{}, "s1", "USB"}, true},
                      SameItemCase{"otherCatalogueId", NativeIdentity{{}, "s1", "USA"},
                                   NativeIdentity{{}, "s2", "USA"}, false},
                      SameItemCase{"sameIsrcInOtherCase", NativeIdentity{{}, {}, "usa1"},
                                   NativeIdentity{{}, {}, " USA1 "}, true},
                      SameItemCase{"nothingToCompare", NativeIdentity{{}, {}, {}},
                                   NativeIdentity{{}, {}, {}}, false}),
    [](const ::testing::TestParamInfo<SameItemCase> &info) { return info.param.name; });

// --- hostile numbers, one at a time ---

struct SeekTargetCase {
    const char *name;
    Json payload;
    // No value means the payload gives no usable target. That is different from 0, which is a
    // valid seek to the start.
    std::optional<qint64> expected;
};

class SharedSeekTargetTest : public ::testing::TestWithParam<SeekTargetCase> {};

// The accepted range is 0 to 86'400'000 ms, which is 24 * 60 * 60 * 1'000, with both ends
// included; 86'400'001 is already refused. Values outside it are refused and not clamped, so a bad
// seek does not turn into a jump to the start or the end.
TEST_P(SharedSeekTargetTest, OnlyAFiniteSeekFromZeroToADayIsATarget) {
    EXPECT_EQ(seekTargetMs(GetParam().payload), GetParam().expected);
}

// A fraction is rounded to the nearest millisecond, so 1'000.5 gives 1'001. Text is not converted:
// "1000" is refused like a missing key. Infinity and NaN can be tested because the JSON value
// holds the double in memory; written out as text they would become null.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedSeekTargetTest,
    ::testing::Values(
        SeekTargetCase{"whole", Json{{"positionMs", 90'500}}, 90'500},
        SeekTargetCase{"fractionRounds", Json{{"positionMs", 1'000.5}}, 1'001},
        SeekTargetCase{"zero", Json{{"positionMs", 0}}, 0},
        SeekTargetCase{"aWholeDay", Json{{"positionMs", 86'400'000}}, 86'400'000},
        SeekTargetCase{"pastADay", Json{{"positionMs", 86'400'001}}, std::nullopt},
        SeekTargetCase{"negative", Json{{"positionMs", -5'000}}, std::nullopt},
        SeekTargetCase{"huge", Json{{"positionMs", 1e300}}, std::nullopt},
        SeekTargetCase{"smallestInteger", Json{{"positionMs", kInt64Min}}, std::nullopt},
        SeekTargetCase{"infinite", Json{{"positionMs", std::numeric_limits<double>::infinity()}},
                       std::nullopt},
        SeekTargetCase{"notANumber", Json{{"positionMs", std::nan("")}}, std::nullopt},
        SeekTargetCase{"text", Json{{"positionMs", "1000"}}, std::nullopt},
        SeekTargetCase{"missing", Json::object(), std::nullopt}),
    [](const ::testing::TestParamInfo<SeekTargetCase> &info) { return info.param.name; });

// Unlike a seek target, a native position always yields a number. NaN and infinity become 0, while
// a finite value that is too large is clamped to 2^53 with its sign kept, the magnitude up to
// which a double can hold every whole number. Infinity therefore does not end up at the bound.
TEST(SharedPositionMathTest, ANonFiniteOrHugeNativePositionBecomesABoundedWholeNumber) {
    EXPECT_EQ(boundedMs(1'234.4), 1'234);
    EXPECT_EQ(boundedMs(std::nan("")), 0);
    EXPECT_EQ(boundedMs(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(boundedMs(1e300), 9'007'199'254'740'992);
    EXPECT_EQ(boundedMs(-1e300), -9'007'199'254'740'992);
}

} // namespace
} // namespace lirva::app::share_link
