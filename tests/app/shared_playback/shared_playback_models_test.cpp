/*
 * Pins down how JSON from the backend and the realtime channel becomes model values, and how those
 * are written back. Decoding is lenient where a member is missing, null or an unknown word, which
 * yields a default, and strict where a number has the wrong kind or lies outside the exact range
 * of a double. In the strict cases the fromJson functions throw SharedPlaybackTypeError, while
 * tryDecode returns nothing and can give a reason. The tests share no state: they decode a literal
 * and compare the result.
 */
#include "app/shared_playback/shared_playback_models.h"
#include "app/shared_playback/shared_playback_realtime_event.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirva::app::shared_playback {
namespace {

// A malformed literal throws a parse error here, before the decoder under test is reached.
Json parse(const char *text) {
    return Json::parse(text);
}

struct RoleCase {
    const char *name;
    const char *json;
    SharedPlaybackRole expected;
};

class SharedRoleByNameTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(SharedRoleByNameTest, ReadsEveryCaseAndQualifiedForm) {
    // Only the role is given; the other members take their defaults, so the role is decoded on its
    // own.
    const ShareSessionContextPtr context = ShareSessionContext::fromJson(parse(GetParam().json));
    EXPECT_EQ(context->role, GetParam().expected);
}

// Letter case is ignored and a type name in front of a dot is skipped, so "OWNER" and
// "SharedPlaybackRole.owner" both give owner. An unknown word, an empty text, null and a missing
// member all end as listener.
INSTANTIATE_TEST_SUITE_P(
    Roles, SharedRoleByNameTest,
    ::testing::Values(
        RoleCase{"Pascal", R"({"role": "Owner"})", SharedPlaybackRole::owner},
        RoleCase{"Camel", R"({"role": "owner"})", SharedPlaybackRole::owner},
        RoleCase{"Capitals", R"({"role": "OWNER"})", SharedPlaybackRole::owner},
        RoleCase{"Qualified", R"({"role": "SharedPlaybackRole.owner"})", SharedPlaybackRole::owner},
        RoleCase{"Controller", R"({"role": "Controller"})", SharedPlaybackRole::controller},
        RoleCase{"OtherWord", R"({"role": "admin"})", SharedPlaybackRole::listener},
        RoleCase{"Empty", R"({"role": ""})", SharedPlaybackRole::listener},
        RoleCase{"Null", R"({"role": null})", SharedPlaybackRole::listener},
        RoleCase{"Missing", R"({})", SharedPlaybackRole::listener}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedEnumByNameTest, SnakeCaseNeverMatches) {
    // Underscores are not removed before comparing, so the name does not match and the second
    // argument comes back as the fallback.
    EXPECT_EQ(sharedEnumByName(Json("play_on_this_device"), SharedPlaybackLocalMode::remoteOnly),
              SharedPlaybackLocalMode::remoteOnly);
    EXPECT_EQ(sharedEnumByName(Json("PlayOnThisDevice"), SharedPlaybackLocalMode::remoteOnly),
              SharedPlaybackLocalMode::playOnThisDevice);
    // The fallback differs from the expected value, so the result can only come from a match.
    EXPECT_EQ(sharedEnumByName(Json("WaitingForHost"), SharedPlaybackSessionStatus::active),
              SharedPlaybackSessionStatus::waitingForHost);
    // The text form carries the type name, a form that reading by name accepts as well.
    EXPECT_EQ(enumText(SharedPlaybackCommandType::selectTrack),
              QStringLiteral("SharedPlaybackCommandType.selectTrack"));
}

TEST(ShareSessionContextTest, DefaultsMakeAnOwnerWithoutStatusNeedAHostResume) {
    // The role is the only hint of an owner here: capabilities and status are missing and the
    // lease id is null.
    const ShareSessionContextPtr context =
        ShareSessionContext::fromJson(parse(R"({"role": "Owner", "protocolVersion": 1.9,
            "sessionId": 42, "hostLeaseId": null})"));
    EXPECT_FALSE(context->capabilities.isHost);
    EXPECT_FALSE(context->capabilities.canControl);
    EXPECT_EQ(context->status, SharedPlaybackSessionStatus::waitingForHost);
    // An owner who is not the host, in a session that waits for one, has to resume. The missing
    // status counts as waiting for the host, which is what makes this true.
    EXPECT_TRUE(context->needsHostResume());
    // The fraction is cut off, 1.9 to 1, and a numeric session id is taken as its text, 42 to
    // "42".
    EXPECT_EQ(context->protocolVersion, 1);
    EXPECT_EQ(context->sessionId, QStringLiteral("42"));
    EXPECT_FALSE(context->hostLeaseId.has_value());
    EXPECT_EQ(context->localPlaybackMode, SharedPlaybackLocalMode::playOnThisDevice);
}

TEST(ShareSessionContextTest, CapabilitiesOfTheWrongKindFailTheDecode) {
    // A list where an object belongs is an error, not a set of defaults; silently losing the
    // capabilities would change what the user may do.
    EXPECT_THROW((void)ShareSessionContext::fromJson(parse(R"({"capabilities": [true]})")),
                 SharedPlaybackTypeError);
    const auto context = ShareSessionContext::fromJson(
        parse(R"({"capabilities": {"isHost": true, "canControl": "true", "canListen": true}})"));
    EXPECT_TRUE(context->capabilities.isHost);
    // Inside the object the rule is milder: the text "true" is not a JSON true and counts as
    // false, without an error.
    EXPECT_FALSE(context->capabilities.canControl);
}

TEST(PlaybackSnapshotTest, MissingMembersTakeTheirDefaults) {
    const PlaybackSnapshot snapshot = PlaybackSnapshot::fromJson(parse("{}"));
    EXPECT_EQ(snapshot.playerState, QStringLiteral("stopped"));
    EXPECT_DOUBLE_EQ(snapshot.playbackRate, 1.0);
    // A missing queue is none, which is different from an empty list: the snapshot says nothing
    // about the queue.
    EXPECT_FALSE(snapshot.queue.has_value());
    EXPECT_FALSE(snapshot.hasAuthoritativePlayback());
    EXPECT_FALSE(snapshot.hasCompleteQueue());
}

TEST(PlaybackSnapshotTest, QueueKeepsOnlyObjectEntriesAndAnObjectGivesNone) {
    // Of the four entries only the two objects survive, in their order. The number 1 as a
    // catalogue id becomes the text "1".
    const auto list = PlaybackSnapshot::fromJson(parse(
        R"({"queue": [{"trackInstanceId": "a", "catalogId": 1}, 5, "x", {"trackInstanceId": "b"}]})"));
    ASSERT_TRUE(list.queue.has_value());
    ASSERT_EQ(list.queue->size(), 2U);
    EXPECT_EQ(list.queue->at(0).catalogId, QStringLiteral("1"));
    EXPECT_EQ(list.queue->at(1).trackInstanceId, QStringLiteral("b"));
    // An object in place of the list is treated like a missing queue and does not throw.
    EXPECT_FALSE(PlaybackSnapshot::fromJson(parse(R"({"queue": {"a": 1}})")).queue.has_value());
}

// `expected` is used only when `fails` is false.
struct IntegerCase {
    const char *name;
    const char *json;
    bool fails;
    qint64 expected;
};

class SnapshotIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(SnapshotIntegerTest, TruncatesNumbersAndRefusesOtherKinds) {
    const auto &param = GetParam();
    if (param.fails) {
        EXPECT_THROW((void)PlaybackSnapshot::fromJson(parse(param.json)), SharedPlaybackTypeError);
        return;
    }
    EXPECT_EQ(PlaybackSnapshot::fromJson(parse(param.json)).positionMs, param.expected);
}

// Fractions are cut toward zero, so 1234.9 gives 1234 and -7.8 gives -7, not -8. Null counts as
// missing and gives 0. Text is refused even when it holds only digits, and so are a flag and a
// list.
INSTANTIATE_TEST_SUITE_P(
    Values, SnapshotIntegerTest,
    ::testing::Values(IntegerCase{"Fraction", R"({"positionMs": 1234.9})", false, 1234},
                      IntegerCase{"Negative", R"({"positionMs": -7.8})", false, -7},
                      IntegerCase{"Null", R"({"positionMs": null})", false, 0},
                      IntegerCase{"Text", R"({"positionMs": "1234"})", true, 0},
                      IntegerCase{"Flag", R"({"positionMs": true})", true, 0},
                      IntegerCase{"List", R"({"positionMs": [1]})", true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Generations and revisions are counted on ("revision + 1") and compared by
// difference: a number past 2^53 - 1 from the server is malformed.
struct ServerNumberCase {
    const char *name;
    const char *json;
    bool fails;
};

class ServerNumberTest : public ::testing::TestWithParam<ServerNumberCase> {};

TEST_P(ServerNumberTest, RevisionsPastTheLimitAreMalformedEverywhere) {
    const ServerNumberCase &param = GetParam();
    const Json json = parse(param.json);
    // One literal goes through four decoders, and a decoder passes over members it does not know.
    // An accepted number therefore has to get through all four.
    const auto decodeAll = [&json]() {
        (void)PlaybackSnapshot::fromJson(json);
        (void)PlaybackCommand::fromJson(json);
        (void)ShareSessionContext::fromJson(json);
        (void)SharedQueuePage::fromJson(json);
    };
    if (param.fails) {
        EXPECT_THROW(decodeAll(), SharedPlaybackTypeError);
    } else {
        EXPECT_NO_THROW(decodeAll());
    }
}

// 9007199254740991 is 2^53 - 1 and passes with either sign; one more is refused.
// 18446744073709551615 would turn into -1 when stored as a signed 64-bit number and so look
// harmless, which means it has to be checked before the conversion. 9.0e18 would still fit 64
// bits, so the limit itself must refuse it.
INSTANTIATE_TEST_SUITE_P(
    Values, ServerNumberTest,
    ::testing::Values(
        ServerNumberCase{"RevisionAtTheLimit", R"({"revision": 9007199254740991})", false},
        ServerNumberCase{"GenerationAtTheNegativeLimit", R"({"generation": -9007199254740991})",
                         false},
        ServerNumberCase{"RevisionPastTheLimit", R"({"revision": 9007199254740992})", true},
        ServerNumberCase{"RevisionAtTheTopOfTheRange", R"({"revision": 9223372036854775807})",
                         true},
        ServerNumberCase{"QueueRevisionWrappingWhenSigned",
                         R"({"queueRevision": 18446744073709551615})", true},
        ServerNumberCase{"GenerationAtTheBottomOfTheRange",
                         R"({"generation": -9223372036854775808})", true},
        ServerNumberCase{"BaseRevisionAsAHugeFraction", R"({"baseRevision": 9.0e18})", true},
        ServerNumberCase{"GenerationAsAHugeFraction", R"({"generation": -1.0e17})", true}),
    [](const auto &info) { return std::string(info.param.name); });

// A position, the time it was taken at and the rate are moved on by the
// elapsed time on every seat: a number a double does not hold exactly (past
// 2^53 - 1), or no number at all, is refused with an error that names it.
struct HostileNumberCase {
    const char *name;
    const char *json;
    const char *member;
};

class HostileNumberTest : public ::testing::TestWithParam<HostileNumberCase> {};

TEST_P(HostileNumberTest, IsRefusedNamingTheMember) {
    const HostileNumberCase &param = GetParam();
    const Json json = parse(param.json);
    // Written as try and catch, not EXPECT_THROW, because the text of the error is examined too.
    try {
        (void)PlaybackSnapshot::fromJson(json);
        FAIL() << "decoded " << param.json;
    } catch (const SharedPlaybackTypeError &error) {
        // The name is searched for with its quotation marks, so a longer name that merely contains
        // it does not match.
        EXPECT_NE(std::string(error.what()).find(std::string("\"") + param.member + "\""),
                  std::string::npos)
            << error.what();
    }
}

// Converting a double such as 1e300 to an integer is undefined in C++, so the range has to be
// checked on the double first. The rate stays a double but obeys the same limit. For a queue item
// the error must name the inner member, durationMs, and not the queue around it.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileNumberTest,
    ::testing::Values(
        HostileNumberCase{"PositionAtTheTopOfTheRange", R"({"positionMs": 9223372036854775807})",
                          "positionMs"},
        HostileNumberCase{"PositionPastTheLimit", R"({"positionMs": 9007199254740992})",
                          "positionMs"},
        HostileNumberCase{"PositionAsAHugeFraction", R"({"positionMs": 1e300})", "positionMs"},
        HostileNumberCase{"PositionWrappingWhenSigned", R"({"positionMs": 18446744073709551615})",
                          "positionMs"},
        HostileNumberCase{"ServerTimeAtTheBottomOfTheRange",
                          R"({"positionAtServerTimeMs": -9223372036854775808})",
                          "positionAtServerTimeMs"},
        HostileNumberCase{"ServerTimeAsAHugeNegativeFraction",
                          R"({"positionAtServerTimeMs": -1e19})", "positionAtServerTimeMs"},
        HostileNumberCase{"RateAsAHugeFraction", R"({"playbackRate": 1e300})", "playbackRate"},
        HostileNumberCase{"RateAsAHugeNegativeFraction", R"({"playbackRate": -1e300})",
                          "playbackRate"},
        HostileNumberCase{"RatePastTheLimit", R"({"playbackRate": 9007199254740992})",
                          "playbackRate"},
        HostileNumberCase{"QueueItemDurationAtTheTop",
                          R"({"queue": [{"trackInstanceId": "t",
                              "durationMs": 9223372036854775807}]})",
                          "durationMs"},
        HostileNumberCase{"StationSkipsAsAHugeFraction", R"({"stationSearchSkippedCount": 1e300})",
                          "stationSearchSkippedCount"}),
    [](const auto &info) { return std::string(info.param.name); });

// JSON text carries no infinity or NaN, but a snapshot is also read from
// values built in the app (a host's own observation).
TEST(HostileNumberTest, ARateThatIsNoFiniteNumberIsRefused) {
    // NaN compares false with everything, so a check that only asks whether a value is too small
    // or too large would let it through.
    for (const double rate :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        // Built as a value, because the parser would not accept such a number in text.
        Json json = Json::object();
        json["playbackRate"] = rate;
        EXPECT_THROW((void)PlaybackSnapshot::fromJson(json), SharedPlaybackTypeError) << rate;
    }
}

TEST(HostileNumberTest, NumbersAtTheLimitAreKeptExactly) {
    const PlaybackSnapshot snapshot = PlaybackSnapshot::fromJson(
        parse(R"({"positionMs": 9007199254740991, "positionAtServerTimeMs": -9007199254740991,
                  "playbackRate": 0.5, "queue": [{"trackInstanceId": "t",
                  "durationMs": 215000.9}]})"));
    // The largest and the smallest accepted values must come back digit for digit, which a detour
    // through a narrower type would not give.
    EXPECT_EQ(snapshot.positionMs, 9007199254740991LL);
    EXPECT_EQ(snapshot.positionAtServerTimeMs, -9007199254740991LL);
    EXPECT_DOUBLE_EQ(snapshot.playbackRate, 0.5);
    ASSERT_TRUE(snapshot.queue.has_value());
    ASSERT_EQ(snapshot.queue->size(), 1U);
    // The duration is a whole number, so 215000.9 loses its fraction, while the rate above keeps
    // its 0.5.
    EXPECT_EQ(snapshot.queue->front().durationMs, 215000);
    // A rate written as an integer is accepted and read as a double.
    EXPECT_DOUBLE_EQ(PlaybackSnapshot::fromJson(parse(R"({"playbackRate": 2})")).playbackRate, 2.0);
}

TEST(SharedRealtimeEventTest, ARevisionWithoutANextOneRefusesTheWholeMessage) {
    // Receives the reason for a refusal. The argument is optional; the second call below leaves it
    // out.
    QString why;
    EXPECT_FALSE(SharedPlaybackRealtimeEvent::tryDecode(
                     R"({"type": "snapshotCommitted", "generation": 1,
                         "revision": 9223372036854775807})",
                     &why)
                     .has_value());
    // Only the presence of a reason is checked, so its wording can change freely.
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(SharedPlaybackRealtimeEvent::tryDecode(
                     R"({"type": "commandRequested", "generation": -9223372036854775808})")
                     .has_value());
    // 2^53 - 1 still has room for "revision + 1" and is accepted, so it is the size of the number
    // that refuses the messages above.
    const auto event = SharedPlaybackRealtimeEvent::tryDecode(
        R"({"type": "snapshotCommitted", "generation": 1, "revision": 9007199254740991})");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->revision, 9007199254740991LL);
}

TEST(PlaybackSnapshotTest, BothWireFormsDecodeAlike) {
    // This form writes null members and an integer rate; the other leaves the null members out and
    // writes 1.0. Neither difference may survive the decoding.
    const char *backend = R"({"sessionId": "s", "generation": 2, "revision": 7,
        "queueRevision": 3, "currentTrackInstanceId": "t1", "playerState": "play",
        "positionMs": 1500, "playbackRate": 1, "positionAtServerTimeMs": 1700000000000,
        "repeatMode": null, "shuffle": true, "sourceCommandId": null})";
    // The generated client leaves out null members.
    const char *generated = R"({"sessionId": "s", "generation": 2, "revision": 7,
        "queueRevision": 3, "currentTrackInstanceId": "t1", "playerState": "play",
        "positionMs": 1500, "playbackRate": 1.0, "positionAtServerTimeMs": 1700000000000,
        "shuffle": true})";
    const PlaybackSnapshot a = PlaybackSnapshot::fromJson(parse(backend));
    const PlaybackSnapshot b = PlaybackSnapshot::fromJson(parse(generated));
    // Comparing the encoded forms covers all written members at once, including those this test
    // does not name.
    EXPECT_EQ(a.toJson(), b.toJson());
    // Defaults alone give false, as the test for missing members shows, so true means that the
    // playback members were really read.
    EXPECT_TRUE(a.hasAuthoritativePlayback());
    EXPECT_EQ(a.positionAtServerTimeMs, 1700000000000);
}

TEST(PlaybackSnapshotTest, CopiesAttachAndDropQueueWindows) {
    PlaybackSnapshot base = PlaybackSnapshot::fromJson(parse(R"({"queueRevision": 1})"));
    // Default items are enough, since only their number and the window around them matter.
    const std::vector<SharedQueueItem> window(3);
    // Three items from position 200 of 900 are a part of the queue, so the snapshot must not pass
    // for complete.
    const PlaybackSnapshot windowed = base.withQueue(window, 200, 900);
    EXPECT_EQ(windowed.queueOffset, 200);
    EXPECT_EQ(windowed.queueTotal, 900);
    EXPECT_FALSE(windowed.hasCompleteQueue());

    // A queue given to copyWith stands for the whole queue: the old offset of 200 and the total of
    // 900 no longer describe it and are cleared, which makes it complete.
    const PlaybackSnapshot replaced = windowed.copyWith(std::vector<SharedQueueItem>(2));
    EXPECT_EQ(replaced.queueOffset, 0);
    EXPECT_FALSE(replaced.queueTotal.has_value());
    EXPECT_TRUE(replaced.hasCompleteQueue());

    // Without an argument the window is kept as it is, offset included.
    const PlaybackSnapshot kept = windowed.copyWith();
    EXPECT_EQ(kept.queueOffset, 200);

    // With no queue there is nothing for an offset or a total to describe, so the 5 and the 9
    // passed in are ignored.
    const PlaybackSnapshot dropped = windowed.withQueue(std::nullopt, 5, 9);
    EXPECT_EQ(dropped.queueOffset, 0);
    EXPECT_FALSE(dropped.queueTotal.has_value());
}

TEST(PlaybackSnapshotTest, EncodingWritesStationStateOnlyWhenSearching) {
    PlaybackSnapshot snapshot = PlaybackSnapshot::fromJson(parse(
        R"({"stationId": "st", "stationSearchPaused": true, "queue": [{"trackInstanceId": "a"}]})"));
    // The argument false leaves the queue out; the call without one writes it.
    // "stationSearchPaused" was true in the input but is not written, because no skipped count
    // says that a search is going on.
    Json json = snapshot.toJson(false);
    EXPECT_FALSE(json.contains("stationSearchSkippedCount"));
    EXPECT_FALSE(json.contains("stationSearchPaused"));
    EXPECT_FALSE(json.contains("queue"));
    EXPECT_TRUE(json.contains("currentTrackInstanceId"));
    // A missing track is written as an explicit null, so a reader can tell "no track" from a
    // member left out.
    EXPECT_TRUE(json["currentTrackInstanceId"].is_null());
    EXPECT_TRUE(snapshot.toJson().contains("queue"));

    // The count is what marks a running search; once it is set, both station members are written.
    snapshot.stationSearchSkippedCount = 4;
    json = snapshot.toJson();
    EXPECT_EQ(json["stationSearchSkippedCount"], 4);
    EXPECT_EQ(json["stationSearchPaused"], true);
    EXPECT_TRUE(snapshot.isSearchingStationSong());
    // Holds only if members keep the order in which they were written: sorted by name,
    // "generation" would come before "sessionId".
    const std::vector<std::string> order{"sessionId", "generation", "revision", "queueRevision"};
    auto it = json.begin();
    for (const std::string &key : order) {
        EXPECT_EQ(it.key(), key);
        ++it;
    }
}

// The members stand in the order of the arguments of matchesSongIdentity: the actual catalogue id
// before the expected one, but the expected ISRC before the actual one.
struct IdentityCase {
    const char *name;
    std::optional<QString> actualCatalogId;
    std::optional<QString> expectedCatalogId;
    std::optional<QString> expectedIsrc;
    std::optional<QString> actualIsrc;
    bool expected;
};

class SongIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(SongIdentityTest, ComparesIsrcsFirstThenCatalogueIds) {
    const auto &p = GetParam();
    EXPECT_EQ(PlaybackCommand::matchesSongIdentity(p.actualCatalogId, p.expectedCatalogId,
                                                   p.expectedIsrc, p.actualIsrc),
              p.expected);
}

// When both ISRCs are there they decide alone, ignoring case and blanks: ids 1 and 2 still match
// through equal ISRCs, while A against B fails although both ids are 7. With only one ISRC the
// trimmed ids are compared, so " 7 " equals "7". A blank id matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongIdentityTest,
    ::testing::Values(IdentityCase{"IsrcCaseAndBlanks", QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral(" usrc17607839 "), QStringLiteral("USRC17607839"),
                                   true},
                      IdentityCase{"OneIsrcComparesIds", QStringLiteral("7"), QStringLiteral(" 7 "),
                                   QStringLiteral("USRC1"), std::nullopt, true},
                      IdentityCase{"BlankActualId", QStringLiteral("  "), QStringLiteral("7"),
                                   std::nullopt, std::nullopt, false},
                      IdentityCase{"DifferentIsrcs", QStringLiteral("7"), QStringLiteral("7"),
                                   QStringLiteral("A"), QStringLiteral("B"), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlaybackCommandTest, UnknownOrMissingTypeIsNoCommandAtAll) {
    // An unknown type becomes none rather than some default, so that no command is carried out
    // that nobody sent.
    EXPECT_FALSE(PlaybackCommand::fromJson(parse(R"({"type": "rewind"})")).type.has_value());
    EXPECT_FALSE(PlaybackCommand::fromJson(parse(R"({})")).type.has_value());
    const PlaybackCommand command = PlaybackCommand::fromJson(
        parse(R"({"type": "SelectTrack", "targetTrackInstanceId": null, "payload": [1]})"));
    EXPECT_EQ(command.type, SharedPlaybackCommandType::selectTrack);
    EXPECT_FALSE(command.targetTrackInstanceId.has_value());
    // The list [1] is no usable payload and is replaced by an object, so readers can look up
    // members without checking its kind first.
    EXPECT_TRUE(command.payload.is_object());
    // Written as the bare camel-case name, without the type name that enumText puts in front.
    EXPECT_EQ(command.toJson()["type"], "selectTrack");
}

TEST(PlaybackCommandTest, DislikeForwardMatchesTheDislikedSong) {
    const PlaybackCommand command = PlaybackCommand::fromJson(parse(
        R"({"type": "Forward", "payload": {"reason": "dislike", "expectedIsrc": "ab1", "expectedCatalogId": "9"}})"));
    // Takes both the forward type and the reason "dislike" in the payload.
    EXPECT_TRUE(command.isDislikeForward());
    // The catalogue ids differ (1 and 9), but ab1 and AB1 are the same ISRC, and that decides.
    // With AB2 the song is another one, as the next line checks.
    EXPECT_TRUE(command.matchesDislikedSong(QStringLiteral("1"), QStringLiteral("AB1")));
    EXPECT_FALSE(command.matchesDislikedSong(QStringLiteral("1"), QStringLiteral("AB2")));
}

TEST(CommandStatusTest, UnknownStatusFallsBackByType) {
    const Json json = parse(R"({"commandId": "c", "status": "Lost"})");
    // The same unknown word gives two results: a reported status falls back to rejected, while the
    // answer to a submission falls back to pending, which leaves its outcome open.
    EXPECT_EQ(ShareCommandStatus::fromJson(json).status, SharedPlaybackCommandStatus::rejected);
    EXPECT_EQ(SubmitPlaybackCommandResult::fromJson(json).status,
              SharedPlaybackCommandStatus::pending);
    EXPECT_EQ(ShareCommandStatus::fromJson(parse(R"({"status": "Applied"})")).status,
              SharedPlaybackCommandStatus::applied);
}

struct TimeCase {
    const char *name;
    const char *json;
    qint64 expectedMs;
};

class TimestampTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimestampTest, ParsesIsoTimesToUtcAndElseTheEpoch) {
    const PendingPlaybackCommand pending = PendingPlaybackCommand::fromJson(parse(GetParam().json));
    EXPECT_EQ(pending.expiresAtUtc.toMSecsSinceEpoch(), GetParam().expectedMs);
    // Checked on its own, because the milliseconds would be equal for the same moment in any time
    // zone.
    EXPECT_EQ(pending.expiresAtUtc.timeSpec(), Qt::UTC);
}

// 05:04:05 at +02:00 is 03:04:05 UTC, the same moment as the case without a zone, which is read as
// UTC. Seven decimals are cut to milliseconds, .6789012 to 678 and not rounded to 679. Text that
// is no time and a missing member both give 0, the epoch.
INSTANTIATE_TEST_SUITE_P(
    Times, TimestampTest,
    ::testing::Values(
        TimeCase{"Zulu", R"({"expiresAtUtc": "2026-01-02T03:04:05.678Z"})", 1767323045678},
        TimeCase{"SevenDigits", R"({"expiresAtUtc": "2026-01-02T03:04:05.6789012Z"})",
                 1767323045678},
        TimeCase{"Offset", R"({"expiresAtUtc": "2026-01-02T05:04:05+02:00"})", 1767323045000},
        TimeCase{"NoZone", R"({"expiresAtUtc": "2026-01-02T03:04:05"})", 1767323045000},
        TimeCase{"Garbage", R"({"expiresAtUtc": "tomorrow"})", 0}, TimeCase{"Missing", R"({})", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShareSnapshotResponseTest, AHostObservationIsAskedWhilePlaybackIsNotAuthoritative) {
    const auto response = ShareSnapshotResponse::fromJson(parse(
        R"({"snapshot": {"queueRevision": 0}, "requiresHostObservation": false, "status": "Active",
            "commands": [{"commandId": "c1", "status": "Expired"}, 3],
            "queueWindow": {"queueRevision": 2, "offset": 10}})"));
    // The answer itself says false, but its snapshot holds no authoritative playback, so an
    // observation is asked for regardless.
    EXPECT_TRUE(response.requiresHostObservation);
    EXPECT_EQ(response.status, SharedPlaybackSessionStatus::active);
    // The bare 3 in the list is no command and is dropped; the object before it stays.
    ASSERT_EQ(response.commands.size(), 1U);
    EXPECT_EQ(response.commands[0].status, SharedPlaybackCommandStatus::expired);
    ASSERT_TRUE(response.queueWindow.has_value());
    EXPECT_EQ(response.queueWindow->offset, 10);
    // A window without a count is taken as holding 0 items, while its offset of 10 is still read.
    EXPECT_EQ(response.queueWindow->count, 0);
    // Text in place of a flag is an error here, whereas a capability given as text only counts as
    // false.
    EXPECT_THROW(
        (void)ShareSnapshotResponse::fromJson(parse(R"({"requiresHostObservation": "yes"})")),
        SharedPlaybackTypeError);
}

TEST(PublicShareViewTest, KeepsNameAndObjectHistoryEntries) {
    const PublicShareView view = PublicShareView::fromJson(parse(
        R"({"name": "Evening", "mode": "Listen", "history": [{"id": "h1", "catalogId": "5", "isCurrent": true, "authorRating": -1}, null]})"));
    EXPECT_EQ(view.name, QStringLiteral("Evening"));
    // The null entry is dropped, so positions in the decoded history can differ from those in the
    // JSON.
    ASSERT_EQ(view.history.size(), 1U);
    EXPECT_TRUE(view.history[0].isCurrent);
    // A negative rating is a valid value and must not be raised to 0.
    EXPECT_EQ(view.history[0].authorRating, -1);
}

TEST(NativeApplyAckTest, WritesTheTrackAlwaysAndTheErrorOnlyWhenSet) {
    NativeApplyAck ack;
    ack.commandId = QStringLiteral("c");
    Json json = ack.toJson();
    // The track is written as null when unset, so the member is there in both cases; the error
    // code appears only once it has a value.
    EXPECT_TRUE(json["actualTrackInstanceId"].is_null());
    EXPECT_FALSE(json.contains("errorCode"));
    ack.errorCode = QStringLiteral("native_timeout");
    EXPECT_EQ(ack.toJson()["errorCode"], "native_timeout");
}

} // namespace
} // namespace lirva::app::shared_playback
