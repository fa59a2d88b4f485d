// What a controller sends for a difference between what its user wants and
// what the host committed: the changed domains, the one command derived
// from them, and the rotation test that keeps a rotated queue from being
// sent again.
#include "app/share_link/controller/share_controller_intents.h"
#include "tests/app/share_link/share_link_test_songs.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link::controller_intents_test {
namespace {

using playback::CurrentPlayModel;
using playback::CurrentPlayViewModel;
using services::common::PlayerStateType;
using services::common::RepeatState;
using services::common::ShuffleState;
using shared_playback::Json;
using shared_playback::PlaybackSnapshot;
using shared_playback::SharedPlaybackCommandType;
using Domain = SharedPlaybackControllerDomain;

// Derives the ISRC from the id, "a" giving "USA", so equal ids make songs that agree on both
// identifiers and different ids make songs that differ on both.
apple::SongPtr song(const QString &id) {
    return test_songs::song(id, QStringLiteral("US") + id.toUpper());
}

// Keeps order and repeats as given, which the rotation cases with "a", "b", "a", "b" rely on.
std::vector<apple::SongPtr> songs(const QStringList &ids) {
    std::vector<apple::SongPtr> list;
    for (const QString &id : ids) {
        list.push_back(song(id));
    }
    return list;
}

// A view model playing `ids` from `current`, paused at 10 s, no repeat, no
// shuffle, queue "Mix"; each case changes what it tests.
CurrentPlayViewModel viewModel(const QStringList &ids, int current) {
    CurrentPlayViewModel model;
    // `current` is an index into `ids`, so a rotated list needs another index for the same song:
    // "a" is 0 in a, b, c and 2 in b, c, a.
    model.currentPlayModel = CurrentPlayModel(
        QStringLiteral("Mix"), CurrentPlayModel::Args{.current = current,
                                                      .songs = songs(ids),
                                                      .preserveDuplicateTracks = true});
    model.playerStateType = PlayerStateType::pause;
    // In seconds, whereas commands carry milliseconds. The seek cases are measured from this
    // value.
    model.playbackPosition = 10.0;
    model.repeatState = RepeatState::none;
    model.shuffleState = ShuffleState::none;
    return model;
}

// The committed snapshot of `ids` (instances "t-<id>") on `current`.
PlaybackSnapshot snapshot(const QStringList &ids, int current) {
    PlaybackSnapshot made;
    made.sessionId = QStringLiteral("s1");
    made.generation = 1;
    made.revision = 4;
    made.queueRevision = 2;
    made.playerState = QStringLiteral("pause");
    made.queueName = QStringLiteral("Mix");
    std::vector<SharedQueueItem> queue;
    for (const QString &id : ids) {
        SharedQueueItem item;
        // The prefix keeps the instance id different from the catalogue id, so an expected "t-b"
        // proves that a command names the shared queue's entry and not the song.
        item.trackInstanceId = QStringLiteral("t-") + id;
        item.catalogId = id;
        // Built the same way as in song(), so a local song and its shared entry match by ISRC as
        // well as by catalogue id.
        item.isrc = QStringLiteral("US") + id.toUpper();
        item.name = QStringLiteral("Song ") + id;
        item.artistName = QStringLiteral("Artist");
        queue.push_back(item);
    }
    // The index is not checked, so `ids` must not be empty and `current` must lie inside it.
    made.currentTrackInstanceId = queue[std::size_t(current)].trackInstanceId;
    made.queue = queue;
    return made;
}

struct DomainCase {
    const char *name;
    // Gets both models, desired first, because some differences need a previous state other than
    // the paused default.
    std::function<void(CurrentPlayViewModel &desired, CurrentPlayViewModel &previous)> change;
    // An empty set means that the two models count as equal.
    SharedPlaybackControllerDomains expected;
};

class ChangedDomainsTest : public ::testing::TestWithParam<DomainCase> {};

// Both models start out identical, so the reported domains come from the row's change alone.
TEST_P(ChangedDomainsTest, ReportsTheDomainsThatDiffer) {
    CurrentPlayViewModel previous = viewModel({"a", "b", "c"}, 0);
    CurrentPlayViewModel desired = previous;
    GetParam().change(desired, previous);
    EXPECT_EQ(changedSharedPlaybackControllerDomains(desired, previous), GetParam().expected);
}

// Half a second is the limit for a position, and it is inclusive: from 10.0, a move to 10.49 is
// 0.49 s and ignored, and a move to 10.5 is reported as a seek.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDomainsTest,
    ::testing::Values(DomainCase{"Unchanged", [](auto &, auto &) {}, {}},
                      DomainCase{"StopAgainstPauseIsNoChange",
                                 [](auto &d, auto &) { d.playerStateType = PlayerStateType::stop; },
                                 {}},
                      DomainCase{"StopAgainstPlayIsTransport",
                                 [](auto &d, auto &p) {
                                     // Both sides are set because stop and pause count as the same
                                     // transport state. Against the default pause, a stop would
                                     // report nothing.
                                     d.playerStateType = PlayerStateType::stop;
                                     p.playerStateType = PlayerStateType::play;
                                 },
                                 {Domain::transport}},
                      DomainCase{"PositionOffByLessThanHalfASecond",
                                 [](auto &d, auto &) { d.playbackPosition = 10.49; },
                                 {}},
                      DomainCase{"PositionOffByHalfASecond",
                                 [](auto &d, auto &) { d.playbackPosition = 10.5; },
                                 {Domain::seek}},
                      DomainCase{"NewTrackWithANewPositionIsOnlyTheTrack",
                                 [](auto &d, auto &) {
                                     // This replaces the whole model and puts the position back to
                                     // 10.0, so the position has to be set after it.
                                     d = viewModel({"a", "b", "c"}, 1);
                                     // Ten seconds away from the previous position, yet no seek is
                                     // reported: on a new track the position belongs to the track
                                     // change.
                                     d.playbackPosition = 0.0;
                                 },
                                 {Domain::track}},
                      DomainCase{"ShuffleAndRepeat",
                                 [](auto &d, auto &) {
                                     // Shuffle has no domain of its own and is reported as a queue
                                     // change, while repeat is reported separately.
                                     d.shuffleState = ShuffleState::shuffle;
                                     d.repeatState = RepeatState::all;
                                 },
                                 {Domain::queue, Domain::repeat}},
                      DomainCase{"RenamedQueue",
                                 [](auto &d, auto &) {
                                     // The songs and the current index stay as they were, so the
                                     // name alone makes this a queue change.
                                     d.currentPlayModel = CurrentPlayModel(
                                         QStringLiteral("Other"),
                                         CurrentPlayModel::Args{.current = 0,
                                                                .songs = songs({"a", "b", "c"})});
                                 },
                                 {Domain::queue}},
                      DomainCase{"RotatedQueueOnTheSameSongIsNoQueueChange",
                                 [](auto &d, auto &) {
                                     // The list starts at "b" and its index 2 is "a", the song
                                     // already playing. The same cycle of songs is no new queue;
                                     // what is reported is the track.
                                     d = viewModel({"b", "c", "a"}, 2);
                                 },
                                 {Domain::track}},
                      DomainCase{"OtherSongs",
                                 [](auto &d, auto &) {
                                     // No rotation of a, b, c gives a, b, x, so this is a real
                                     // queue change. The current song is still "a", which keeps
                                     // the track out of the result.
                                     d = viewModel({"a", "b", "x"}, 0);
                                 },
                                 {Domain::queue}}),
    [](const ::testing::TestParamInfo<DomainCase> &info) { return info.param.name; });

struct IntentCase {
    const char *name;
    // Handed to the derivation directly and not computed from the models. A row can therefore name
    // a domain whose values need no command, such as a stop against a pause, and expect nothing to
    // be sent.
    SharedPlaybackControllerDomains domains;
    // Also gets the committed snapshot, which the station row has to change.
    std::function<void(CurrentPlayViewModel &desired, CurrentPlayViewModel &current,
                       PlaybackSnapshot &snapshot)>
        change;
    std::optional<SharedPlaybackControllerIntent> expected;
};

// Shortens the expected values: without further arguments the intent has no target and an empty
// payload object, as play and pause do.
SharedPlaybackControllerIntent intent(SharedPlaybackCommandType type,
                                      std::optional<QString> target = std::nullopt,
                                      Json payload = Json::object()) {
    return SharedPlaybackControllerIntent{type, std::move(target), std::move(payload)};
}

class DeriveIntentTest : public ::testing::TestWithParam<IntentCase> {};

// Starts from desired, current and committed states that agree, lets the row change them, and
// compares the one derived command with the expected one. However many domains a row names, the
// result is a single optional intent.
TEST_P(DeriveIntentTest, DerivesAtMostOneCommand) {
    CurrentPlayViewModel current = viewModel({"a", "b", "c"}, 0);
    CurrentPlayViewModel desired = current;
    PlaybackSnapshot committed = snapshot({"a", "b", "c"}, 0);
    GetParam().change(desired, current, committed);
    int made = 0;
    // Counts up so that generated ids are predictable: "new-1", then "new-2". It holds `made` by
    // reference, which is sound because both live until the end of the test.
    const auto newUuid = [&made]() { return QStringLiteral("new-") + QString::number(++made); };
    const std::optional<SharedPlaybackControllerIntent> derived =
        deriveSharedPlaybackControllerIntent(GetParam().domains, desired, current, committed,
                                             newUuid);
    // Must be fatal: the lines below read the expected intent, which is empty when a row expects
    // nothing.
    ASSERT_EQ(derived.has_value(), GetParam().expected.has_value());
    if (derived) {
        EXPECT_EQ(derived->type, GetParam().expected->type);
        EXPECT_EQ(derived->targetTrackInstanceId, GetParam().expected->targetTrackInstanceId);
        // Comparing the text is stricter than comparing the JSON values, which treat 90501 and
        // 90501.0 as equal. A seek has to be sent as a whole number.
        EXPECT_EQ(derived->payload.dump(), GetParam().expected->payload.dump());
    }
}

// The seek row shows the unit change and the rounding: 90.5005 s is 90'500.5 ms and is sent as
// 90501. The half-second limit holds here as well, so 10.49 against 10.0 sends nothing even though
// the seek domain is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeriveIntentTest,
    ::testing::Values(
        IntentCase{"StopAgainstPlayPauses",
                   {Domain::transport},
                   [](auto &d, auto &c, auto &) {
                       d.playerStateType = PlayerStateType::stop;
                       c.playerStateType = PlayerStateType::play;
                   },
                   intent(SharedPlaybackCommandType::pause)},
        IntentCase{"StopAgainstPauseSendsNothing",
                   {Domain::transport},
                   [](auto &d, auto &, auto &) { d.playerStateType = PlayerStateType::stop; },
                   std::nullopt},
        IntentCase{"PlayResumes",
                   {Domain::transport},
                   [](auto &d, auto &, auto &) { d.playerStateType = PlayerStateType::play; },
                   intent(SharedPlaybackCommandType::play)},
        IntentCase{
            "SeekInWholeMilliseconds",
            {Domain::seek},
            [](auto &d, auto &, auto &) { d.playbackPosition = 90.5005; },
            intent(SharedPlaybackCommandType::seek, std::nullopt, Json{{"positionMs", 90501}})},
        IntentCase{"SeekOfLessThanHalfASecond",
                   {Domain::seek},
                   [](auto &d, auto &, auto &) { d.playbackPosition = 10.49; },
                   std::nullopt},
        IntentCase{
            "RepeatAll",
            {Domain::repeat},
            [](auto &d, auto &, auto &) { d.repeatState = RepeatState::all; },
            intent(SharedPlaybackCommandType::setRepeat, std::nullopt, Json{{"mode", "all"}})},
        IntentCase{"NextEntry",
                   {Domain::track},
                   [](auto &d, auto &, auto &) {
                       // Index 1 is "b", which the shared queue knows as "t-b". The local index is
                       // turned into an entry id before it is sent.
                       d = viewModel({"a", "b", "c"}, 1);
                   },
                   intent(SharedPlaybackCommandType::selectTrack, QStringLiteral("t-b"))},
        IntentCase{"TrackThroughTheRotation",
                   {Domain::track},
                   [](auto &d, auto &, auto &) {
                       // The local queue is the shared one started at "b":
                       // its index 1 is the shared "c".
                       d = viewModel({"b", "c", "a"}, 1);
                   },
                   intent(SharedPlaybackCommandType::selectTrack, QStringLiteral("t-c"))},
        IntentCase{"RotatedQueueIsNoReplacement",
                   {Domain::queue},
                   [](auto &d, auto &, auto &) {
                       // The queue domain is named, but the songs are the shared ones in the same
                       // cycle, so there is nothing to replace.
                       d = viewModel({"b", "c", "a"}, 2);
                   },
                   std::nullopt},
        IntentCase{"CurrentSongWithoutCatalogueIdDerivesNothingAtAll",
                   {Domain::queue, Domain::transport},
                   [](auto &d, auto &, auto &) {
                       // The current song has an ISRC but no catalogue id, so the queue cannot be
                       // sent. The derivation then stops instead of going on to the next domain.
                       d.currentPlayModel = CurrentPlayModel(
                           QStringLiteral("Mix"),
                           CurrentPlayModel::Args{
                               .current = 0,
                               .songs = std::vector<apple::SongPtr>{
                                   test_songs::song(std::nullopt, QStringLiteral("USNONE"),
                                                    QStringLiteral("Unnamed")),
                                   song("b")}});
                       // On its own this would derive a play command, as in "PlayResumes". The row
                       // expects nothing, which shows that a queue that cannot be sent holds back
                       // the transport change too.
                       d.playerStateType = PlayerStateType::play;
                   },
                   std::nullopt},
        IntentCase{"StationLocksQueueAndRepeatButNotTransport",
                   {Domain::queue, Domain::repeat, Domain::transport},
                   [](auto &d, auto &, auto &s) {
                       // The station is set on both the snapshot and the desired model. Shuffle
                       // and repeat are changed as well, but while the station plays they lead to
                       // no command, and the play behind them is the one that is sent.
                       s.stationId = QStringLiteral("st-1");
                       d.stationId = QStringLiteral("st-1");
                       d.shuffleState = ShuffleState::shuffle;
                       d.repeatState = RepeatState::one;
                       d.playerStateType = PlayerStateType::play;
                   },
                   intent(SharedPlaybackCommandType::play)}),
    [](const ::testing::TestParamInfo<IntentCase> &info) { return info.param.name; });

// Follows a replacement from the local songs to the payload. The desired queue is "c", "x" with
// "x" current: "c" is found in the shared queue and keeps its entry id, while "x" is unknown there
// and gets a generated one.
TEST(DeriveIntentQueueTest, AReplacementCarriesTheCanonicalQueueWithKnownIds) {
    const CurrentPlayViewModel current = viewModel({"a", "b", "c"}, 0);
    CurrentPlayViewModel desired = viewModel({"c", "x"}, 1);
    // Travels inside the replacement's payload, so one command changes both the songs and the
    // shuffle state.
    desired.shuffleState = ShuffleState::shuffle;
    const std::optional<SharedPlaybackControllerIntent> derived =
        deriveSharedPlaybackControllerIntent({Domain::queue}, desired, current,
                                             snapshot({"a", "b", "c"}, 0),
                                             []() { return QStringLiteral("new-1"); });
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->type, SharedPlaybackCommandType::replaceQueue);
    // The same id as the payload's second entry, since "x" is the current song; the target has to
    // name an entry of the queue it is sent with.
    EXPECT_EQ(derived->targetTrackInstanceId, QStringLiteral("new-1"));
    EXPECT_EQ(derived->payload["shuffle"], true);
    EXPECT_EQ(derived->payload["queueName"], "Mix");
    // Has to be fatal, because indexing past the end of a constant JSON array is undefined.
    ASSERT_EQ(derived->payload["queue"].size(), 2U);
    // "c" keeps the id the shared queue gave it; "x" is new.
    EXPECT_EQ(derived->payload["queue"][0]["trackInstanceId"], "t-c");
    EXPECT_EQ(derived->payload["queue"][1]["trackInstanceId"], "new-1");
}

struct RotationCase {
    const char *name;
    QStringList base;
    QStringList candidate;
    // The index in `base` at which `candidate` starts, or no value when it is not a rotation.
    std::optional<int> expected;
};

class CyclicOffsetTest : public ::testing::TestWithParam<RotationCase> {};

// An offset k fits when each candidate song i equals base song (i + k) modulo the length. For a,
// b, c and c, a, b that is k = 2: "c" is base 2, "a" is base 0 and "b" is base 1.
TEST_P(CyclicOffsetTest, FindsTheSmallestRotation) {
    EXPECT_EQ(controller_identity::cyclicSongProjectionOffset(songs(GetParam().base),
                                                              songs(GetParam().candidate)),
              GetParam().expected);
}

// For a, b, a, b against b, a, b, a both 1 and 3 fit, and the smaller one is expected. Two empty
// lists are a rotation by 0, not a failure, and lists of different length never match, even when
// one begins with the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, CyclicOffsetTest,
    ::testing::Values(RotationCase{"BothEmpty", {}, {}, 0},
                      RotationCase{"Equal", {"a", "b", "c"}, {"a", "b", "c"}, 0},
                      RotationCase{"RotatedByTwo", {"a", "b", "c"}, {"c", "a", "b"}, 2},
                      RotationCase{
                          "RepeatsTakeTheFirst", {"a", "b", "a", "b"}, {"b", "a", "b", "a"}, 1},
                      RotationCase{"Reordered", {"a", "b", "c"}, {"a", "c", "b"}, std::nullopt},
                      RotationCase{"OtherLength", {"a", "b"}, {"a", "b", "a"}, std::nullopt}),
    [](const ::testing::TestParamInfo<RotationCase> &info) { return info.param.name; });

// The two functions rank the identifiers differently, so two songs can be the same for sameSong()
// and still have different identity strings. Comparing the strings is no substitute for calling
// it.
TEST(ControllerIdentityTest, IsrcFirstInTheIdentityCatalogueFirstInTheComparison) {
    const apple::SongPtr a = test_songs::song(QStringLiteral("1"), QStringLiteral(" usabc "));
    const apple::SongPtr b = test_songs::song(QStringLiteral("1"), QStringLiteral("USXYZ"));
    // The ISRC is used although the song also has catalogue id "1", and the spaces around it are
    // removed.
    EXPECT_EQ(controller_identity::songIdentity(a), QStringLiteral("isrc:usabc"));
    // Same catalogue id, different ISRC: the same song.
    EXPECT_TRUE(controller_identity::sameSong(a, b));
    const apple::SongPtr named = test_songs::song(std::nullopt, std::nullopt,
                                                  QStringLiteral(" Hey "), QStringLiteral("Band"));
    // With neither a catalogue id nor an ISRC, the identity falls back to title and artist,
    // trimmed and in lower case: " Hey " and "Band" give "hey|band". The prefix keeps such an
    // identity from colliding with one made from an ISRC.
    EXPECT_EQ(controller_identity::songIdentity(named), QStringLiteral("metadata:hey|band"));
    EXPECT_EQ(toString(Domain::seek), QStringLiteral("SharedPlaybackControllerDomain.seek"));
}

} // namespace
} // namespace lirva::app::share_link::controller_intents_test
