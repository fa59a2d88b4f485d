/*
 * Sends playStation calls through a MusicHarness and checks the answer and, as each test needs,
 * the player's queue and call log and the ids left in the handler's bookkeeping. Stations go into
 * the fake catalogue first, since the call itself carries only an id, a storefront and the play
 * flag. Failures of the player or the catalogue are queued before the call that is to meet them. A
 * call that cannot go ahead answers false, while one that breaks down answers an error, and the
 * tests keep these two outcomes apart.
 */
#include "tests/host/music/music_harness.h"

#include "host/platform/player_error.h"

#include <gtest/gtest.h>

namespace lirva::host::music::test {
namespace {

using platform::PlaybackStatus;
using toolkit::Value;

Value stationCall(const char *id = "ra.1", bool play = true) {
    return Value{{"id", id}, {"storefront", "us"}, {"play", play}};
}

// With playable false the catalogue can still find the station, but it has no play parameters,
// which is a different refusal from an unknown id.
void addStation(MusicHarness &harness, const char *id, bool playable = true) {
    platform::Station station;
    station.id = QString::fromLatin1(id);
    station.name = QStringLiteral("Station ") + station.id;
    station.hasPlayParameters = playable;
    harness.catalog.addStation(station);
}

QStringList stationQueue(const platform::MusicPlayer &player) {
    QStringList ids;
    for (const auto &entry : player.entries()) {
        // An entry without an item id is listed as "-" instead of being skipped, so a stray entry
        // still makes a comparison with the expected queue fail.
        ids << entry.itemId().value_or(QStringLiteral("-"));
    }
    return ids;
}

TEST(PlayStation, QueuesTheStationAloneStartsItAndReleasesTheBuild) {
    MusicHarness harness;
    addStation(harness, "ra.1");
    // The old song and repeat mode All are there to be replaced: the checks below want a queue of
    // one station and repeat mode None.
    harness.player.setQueue({MusicHarness::song(QStringLiteral("old"))});
    harness.player.setRepeatMode(platform::RepeatMode::All);
    const auto answer = harness.call(QStringLiteral("playStation"), stationCall());
    EXPECT_EQ(valueOf(answer.result), Value(true));
    EXPECT_EQ(stationQueue(harness.player), QStringList{QStringLiteral("ra.1")});
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    EXPECT_EQ(harness.player.state().repeatMode, platform::RepeatMode::None);
    const QStringList log = harness.player.callLog();
    EXPECT_LT(log.indexOf(QStringLiteral("stop")), log.indexOf(QStringLiteral("play")));
    // The two ids end differently: the build id is cleared once the call is over, while the
    // projection id stays set.
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
    EXPECT_TRUE(harness.handler->bookkeeping().queueProjectionId.has_value());
}

TEST(PlayStation, WithPlayFalseTheStationIsOnlyPrepared) {
    MusicHarness harness;
    addStation(harness, "ra.1");
    const auto answer = harness.call(QStringLiteral("playStation"), stationCall("ra.1", false));
    EXPECT_EQ(valueOf(answer.result), Value(true));
    EXPECT_TRUE(harness.player.callLog().contains(QStringLiteral("prepareToPlay")));
    // The log is searched for whole entries, so "prepareToPlay" does not count as "play".
    EXPECT_FALSE(harness.player.callLog().contains(QStringLiteral("play")));
    EXPECT_EQ(stationQueue(harness.player), QStringList{QStringLiteral("ra.1")});
}

// Ways the flow gives up without a failure: the answer is false, the player
// is not touched and the build token is released.
struct StationRefusalCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char *stationId;
    // Brings the harness into the state that causes the refusal; it does nothing where the station
    // id alone decides.
    std::function<void(MusicHarness &)> setup;
};

class StationRefusal : public ::testing::TestWithParam<StationRefusalCase> {};

TEST_P(StationRefusal, AnswersFalseWithoutTouchingThePlayer) {
    MusicHarness harness;
    addStation(harness, "ra.1");
    addStation(harness, "ra.silent", false);
    // Leaves only calls made from here on in the log. The setup runs afterwards, so a setup that
    // made the player log a call would fail the test.
    harness.player.clearCallLog();
    GetParam().setup(harness);
    const auto answer =
        harness.call(QStringLiteral("playStation"), stationCall(GetParam().stationId));
    EXPECT_EQ(valueOf(answer.result), Value(false));
    EXPECT_TRUE(harness.player.callLog().isEmpty())
        << harness.player.callLog().join(u',').toStdString();
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationRefusal,
    ::testing::Values(StationRefusalCase{"notFound", "ra.404", [](MusicHarness &) {}},
                      StationRefusalCase{"noPlayParameters", "ra.silent", [](MusicHarness &) {}},
                      StationRefusalCase{"authorisationRefused", "ra.1",
                                         [](MusicHarness &harness) {
                                             // The status starts undecided, so the refusal comes
                                             // from the answer to the request and not from a
                                             // status that was already denied.
                                             harness.authorization.currentStatus =
                                                 platform::AuthorizationStatus::NotDetermined;
                                             harness.authorization.statusAfterRequest =
                                                 platform::AuthorizationStatus::Denied;
                                         }},
                      StationRefusalCase{"noCataloguePlayback", "ra.1",
                                         [](MusicHarness &harness) {
                                             harness.authorization.canPlayCatalog = false;
                                         }},
                      // A station has no preview clip to play.
                      StationRefusalCase{
                          "playerOfPreviews", "ra.1",
                          [](MusicHarness &harness) { harness.player.setPlaysPreviews(true); }}),
    [](const ::testing::TestParamInfo<StationRefusalCase> &info) {
        return std::string(info.param.name);
    });

TEST(PlayStation, AFailedStartIsRetriedOnceAfterHalfASecond) {
    MusicHarness harness;
    addStation(harness, "ra.1");
    // Only one failure is queued: the first start uses it up and the second succeeds, which gives
    // a true answer and two "play" entries.
    harness.player.failNext(
        platform::SimulatedMusicPlayer::Operation::Play,
        platform::PlayerError(QStringLiteral("MPMusicPlayerControllerErrorDomain"), 6,
                              QStringLiteral("Busy")));
    const auto answer = harness.call(QStringLiteral("playStation"), stationCall());
    EXPECT_EQ(valueOf(answer.result), Value(true));
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("play")), 2);
}

TEST(PlayStation, TwoFailedStartsAnswerTheErrorWithTheStationAndTheSecondFailure) {
    MusicHarness harness;
    addStation(harness, "ra.1");
    using Operation = platform::SimulatedMusicPlayer::Operation;
    const QString domain = QStringLiteral("MPMusicPlayerControllerErrorDomain");
    harness.player.failNext(Operation::Play,
                            platform::PlayerError(domain, 6, QStringLiteral("Busy")));
    // The failures are met in the order they were queued, so the first start gets code 6 and the
    // second code 8. The different codes and texts show which failure reaches the answer.
    harness.player.failNext(Operation::Play,
                            platform::PlayerError(domain, 8, QStringLiteral("Still busy")));
    const auto error = errorOf(harness.call(QStringLiteral("playStation"), stationCall()).result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("station_playback_failed"));
    EXPECT_EQ(error->message, QStringLiteral("Still busy"));
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(error->details, (Value{{"stationId", "ra.1"},
                                     {"storefront", "us"},
                                     {"nativeDomain", "MPMusicPlayerControllerErrorDomain"},
                                     {"nativeCode", 8}}));
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("play")), 2);
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
}

TEST(PlayStation, ANewerStationMakesTheFirstAnswerFalseAndLeaveThePlayerAlone) {
    MusicHarness harness;
    addStation(harness, "ra.1");
    addStation(harness, "ra.2");
    // Sent without waiting for the outcome, so that the second request overtakes this one while it
    // is still under way.
    const auto first = harness.send(QStringLiteral("playStation"), stationCall("ra.1"));
    const auto second = harness.call(QStringLiteral("playStation"), stationCall("ra.2"));
    EXPECT_EQ(valueOf(second.result), Value(true));
    // An overtaken call must still answer, and exactly once; its result is read only after this is
    // certain.
    ASSERT_EQ(first->answers, 1);
    EXPECT_EQ(valueOf(first->result), Value(false));
    EXPECT_EQ(stationQueue(harness.player), QStringList{QStringLiteral("ra.2")});
    // The final queue alone would not prove that the first flow kept away, because the second
    // would have overwritten it. A single setQueue does.
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("setQueue")), 1);
}

TEST(PlayStation, ACatalogueFailureAnswersTheStationErrorAndReleasesTheBuild) {
    MusicHarness harness;
    // The request itself fails, so the answer is an error; a catalogue that answers but lacks the
    // station gives false, as in the "notFound" case.
    harness.catalog.failNextRequests(
        1, platform::PlayerError(QStringLiteral("x"), 1, QStringLiteral("offline")));
    const auto error = errorOf(
        harness.call(QStringLiteral("playStation"), Value{{"id", "ra.1"}, {"storefront", "us"}})
            .result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("station_playback_failed"));
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
    // A failure before any queue is set still leaves a projection id, just as a successful start
    // does.
    EXPECT_TRUE(harness.handler->bookkeeping().queueProjectionId.has_value());
}

} // namespace
} // namespace lirva::host::music::test
