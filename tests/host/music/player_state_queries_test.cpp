/*
 * Checks what the host answers when the app asks about the player, and how it opens links and the
 * music app. Most tests build a fresh harness, put the player into a known state and then ask by
 * method name through call(), comparing the whole answer. Tables of cases feed the parameterised
 * tests for audio quality, state codes and repeat modes. The last tests look at the harness's
 * opener, which records what was opened and can be told to fail.
 */
#include "tests/host/music/music_harness.h"

#include "host/music/player_readings.h"

#include <gtest/gtest.h>

namespace lirva::host::music::test {
namespace {

using platform::AudioVariant;
using platform::PlaybackStatus;
using toolkit::Value;

// One row of the audio quality table. The name becomes part of the test's name, so it must be
// unique within the table and hold only letters, digits or underscores. An empty variant means
// that the player reports none.
struct QualityCase {
    const char *name;
    platform::AuthorizationStatus authorization;
    PlaybackStatus status;
    std::optional<AudioVariant> variant;
    const char *expected;
};

class AudioQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(AudioQuality, ReadsTheVariantOnlyWhileAuthorisedAndPlaying) {
    MusicHarness harness;
    const QualityCase &c = GetParam();
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    // The case's values replace those of the running player only after the start has finished, so
    // playback begins the same way in every case and just the query sees the difference.
    harness.player.setAudioVariant(c.variant);
    harness.player.reportStatus(c.status);
    harness.authorization.currentStatus = c.authorization;
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentAudioQuality")).result),
              Value(c.expected));
}

using Auth = platform::AuthorizationStatus;
// Seeking in either direction counts as playing, so the variant is still read. Paused, interrupted
// and unknown statuses answer "notPlaying" although a lossless variant is set, and a denied
// authorisation answers "unknown" although the player is playing. A missing variant and one
// without a name of its own also give "unknown".
INSTANTIATE_TEST_SUITE_P(
    Variants, AudioQuality,
    ::testing::Values(QualityCase{"lossless", Auth::Authorized, PlaybackStatus::Playing,
                                  AudioVariant::Lossless, "lossless"},
                      QualityCase{"atmosWhileSeeking", Auth::Authorized,
                                  PlaybackStatus::SeekingForward, AudioVariant::DolbyAtmos,
                                  "dolbyAtmos"},
                      QualityCase{"hiRes", Auth::Authorized, PlaybackStatus::SeekingBackward,
                                  AudioVariant::HighResolutionLossless, "highResolutionLossless"},
                      QualityCase{"spatial", Auth::Authorized, PlaybackStatus::Playing,
                                  AudioVariant::SpatialAudio, "spatialAudio"},
                      QualityCase{"dolby", Auth::Authorized, PlaybackStatus::Playing,
                                  AudioVariant::DolbyAudio, "dolbyAudio"},
                      QualityCase{"lossy", Auth::Authorized, PlaybackStatus::Playing,
                                  AudioVariant::LossyStereo, "lossyStereo"},
                      QualityCase{"otherVariant", Auth::Authorized, PlaybackStatus::Playing,
                                  AudioVariant::Other, "unknown"},
                      QualityCase{"noVariant", Auth::Authorized, PlaybackStatus::Playing,
                                  std::nullopt, "unknown"},
                      QualityCase{"pausedLossless", Auth::Authorized, PlaybackStatus::Paused,
                                  AudioVariant::Lossless, "notPlaying"},
                      QualityCase{"interrupted", Auth::Authorized, PlaybackStatus::Interrupted,
                                  AudioVariant::Lossless, "notPlaying"},
                      QualityCase{"unknownStatus", Auth::Authorized, PlaybackStatus::Other,
                                  AudioVariant::Lossless, "notPlaying"},
                      QualityCase{"denied", Auth::Denied, PlaybackStatus::Playing,
                                  AudioVariant::Lossless, "unknown"}),
    [](const ::testing::TestParamInfo<QualityCase> &info) { return std::string(info.param.name); });

// Pairs a status with the number the app receives for it; the numbers are a contract with the app
// and cannot be reordered freely.
struct StateCase {
    const char *name;
    PlaybackStatus status;
    int code;
};

class PlayerStateCode : public ::testing::TestWithParam<StateCase> {};

TEST_P(PlayerStateCode, MapsEachStatus) {
    EXPECT_EQ(playbackStateCode(GetParam().status), GetParam().code);
}

// Code 0 covers both a stopped player and an unknown status, so the status cannot be recovered
// from the number alone.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PlayerStateCode,
    ::testing::Values(StateCase{"stopped", PlaybackStatus::Stopped, 0},
                      StateCase{"playing", PlaybackStatus::Playing, 1},
                      StateCase{"paused", PlaybackStatus::Paused, 2},
                      StateCase{"interrupted", PlaybackStatus::Interrupted, 3},
                      StateCase{"seekingForward", PlaybackStatus::SeekingForward, 4},
                      StateCase{"seekingBackward", PlaybackStatus::SeekingBackward, 5},
                      StateCase{"other", PlaybackStatus::Other, 0}),
    [](const ::testing::TestParamInfo<StateCase> &info) { return std::string(info.param.name); });

// The mode is the app's spelling when it sets the mode, the expected text is what it reads back:
// the two directions use different words.
struct RepeatCase {
    const char *name;
    const char *mode;
    const char *expected;
};

class RepeatRoundTrip : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatRoundTrip, SetThenGet) {
    MusicHarness harness;
    // Starting from All makes an ignored call visible: a case that expects None would then read
    // back "MPMusicRepeatModeAll".
    harness.player.setRepeatMode(platform::RepeatMode::All);
    harness.call(QStringLiteral("setRepeat"), Value{{"mode", GetParam().mode}});
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getRepeatMode")).result),
              Value(GetParam().expected));
}

// Matching is exact. "REPEATSTATE.ONE" is not taken for "repeatstate.one" but ends up as None,
// just like a word that is no repeat mode at all.
INSTANTIATE_TEST_SUITE_P(
    Modes, RepeatRoundTrip,
    ::testing::Values(RepeatCase{"one", "repeatstate.one", "MPMusicRepeatModeOne"},
                      RepeatCase{"all", "repeatstate.all", "MPMusicRepeatModeAll"},
                      RepeatCase{"none", "repeatstate.none", "MPMusicRepeatModeNone"},
                      RepeatCase{"capitals", "REPEATSTATE.ONE", "MPMusicRepeatModeNone"},
                      RepeatCase{"other", "shuffle", "MPMusicRepeatModeNone"}),
    [](const ::testing::TestParamInfo<RepeatCase> &info) { return std::string(info.param.name); });

// An absent mode and an explicit None are different things with different names, so the optional
// must not be collapsed into the enum before naming it.
TEST(RepeatModeName, AnExplicitNoneIsTheDefaultMode) {
    EXPECT_EQ(repeatModeName(platform::RepeatMode::None),
              QStringLiteral("MPMusicRepeatModeDefault"));
    EXPECT_EQ(repeatModeName(std::nullopt), QStringLiteral("MPMusicRepeatModeNone"));
}

TEST(NowPlaying, DescribesTheCurrentSong) {
    MusicHarness harness;
    platform::Song plain = MusicHarness::song(QStringLiteral("42"), 200.5);
    // Two kinds of missing text: the absent album title is answered as an empty string, while the
    // empty ISRC drops its key from the answer altogether.
    plain.albumTitle.reset();
    plain.isrc = QString();
    harness.player.setQueue({plain});
    auto task = harness.startPlayback();
    // 1'500 milliseconds of playing give the position 1.5 checked further down.
    harness.scheduler.advance(1'500);

    const auto info = valueOf(harness.call(QStringLiteral("nowPlayingInfo")).result);
    ASSERT_TRUE(info.has_value());
    const Value expected{{"playbackEntryId", harness.player.currentEntry()->id.toStdString()},
                         {"MPMediaItemPropertyPlaybackStoreID", "42"},
                         {"MPMediaItemPropertyTitle", "Song 42"},
                         {"MPMediaItemPropertyArtist", "Artist 42"},
                         {"MPMediaItemPropertyAlbumTitle", ""},
                         {"MPMediaItemPropertyIsCloudItem", "True"}};
    // The whole object is compared, so an extra key such as "isrc" or "isPreview" would fail here
    // as well. The cloud flag is the text "True", not a boolean.
    EXPECT_EQ(*info, expected);
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentTrackDuration")).result), Value(200.5));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentPlayerState")).result), Value(1));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentPlaybackPosition")).result), Value(1.5));

    // The seconds may arrive as a whole number; the position is still answered as a floating-point
    // value.
    harness.call(QStringLiteral("seekTo"), Value{{"seconds", 100}});
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentPlaybackPosition")).result),
              Value(100.0));
}

TEST(NowPlaying, AddsTheIsrcWhenTheSongHasOne) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("7"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    const auto info = valueOf(harness.call(QStringLiteral("nowPlayingInfo")).result);
    ASSERT_TRUE(info.has_value());
    // The harness gives song "7" this ISRC and an album title, so both appear here, unlike in the
    // test above where they were taken away.
    EXPECT_EQ((*info)["isrc"], Value("ISRC7"));
    EXPECT_EQ((*info)["MPMediaItemPropertyAlbumTitle"], Value("Album"));
}

TEST(NowPlaying, SaysSoWhenThePlayerPlaysPreviewClips) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("7"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    const auto full = valueOf(harness.call(QStringLiteral("nowPlayingInfo")).result);
    ASSERT_TRUE(full.has_value());
    // For full playback the key is left out, not set to false, so a reader has to treat its
    // absence as "no preview".
    EXPECT_FALSE(full->contains("isPreview"));
    // Switched while the song is playing: the next query must show it without a restart or a new
    // queue.
    harness.player.setPlaysPreviews(true);
    const auto preview = valueOf(harness.call(QStringLiteral("nowPlayingInfo")).result);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ((*preview)["isPreview"], Value(true));
}

TEST(NowPlaying, AMusicVideoIsNoSong) {
    MusicHarness harness;
    harness.player.appendEntry(
        platform::MusicVideo{QStringLiteral("v"), QStringLiteral("Video"), 120.0});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    // The current entry has a title and lasts 120 seconds, yet the answers are null and 0.0: these
    // queries describe songs only, and anything else reads as if nothing were there.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("nowPlayingInfo")).result), Value(nullptr));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentTrackDuration")).result), Value(0.0));
}

TEST(ExternalApps, OpenOnlyWebLinksAndTheOfferThroughTheOpener) {
    MusicHarness harness;
    harness.call(QStringLiteral("openapp"), Value{{"appUrl", "https://example.com/x"}});
    // A link to a local file must never reach the opener. Its refusal shows in the count below:
    // three calls, two openings, with the offer in second place.
    harness.call(QStringLiteral("openapp"), Value{{"appUrl", "file:///bin/sh"}});
    harness.call(QStringLiteral("showAppleMusicSubscription"));
    ASSERT_EQ(harness.opener.opened.size(), 2);
    EXPECT_EQ(harness.opener.opened.at(0), QUrl(QStringLiteral("https://example.com/x")));
    // Compared as text, so the order of the query parameters matters as well as their values.
    EXPECT_EQ(
        harness.opener.opened.at(1).toString(),
        QStringLiteral(
            "https://music.example.com/deeplink?app=music&p=subscribe&at=campaign&ct=macos_trial"
            "&itscg=30200&itsct=subscription_toolbox"));
}

TEST(ExternalApps, OpeningTheMusicAppAnswersOnlyWhenTheOpenCompleted) {
    MusicHarness harness;
    harness.opener.musicAppInstalled = true;
    // send() hands back the outcome while the request is still open, which lets the test count
    // answers as time passes: none after 50 milliseconds, one after 150. An answer given at the
    // request itself would fail the first count.
    const auto outcome = harness.send(QStringLiteral("openAppleMusic"));
    harness.scheduler.advance(50);
    EXPECT_EQ(outcome->answers, 0);
    harness.scheduler.advance(100);
    EXPECT_EQ(outcome->answers, 1);
    EXPECT_EQ(valueOf(outcome->result), Value(true));

    // Makes the next opening fail. The app gets a fixed code it can test for, and the opener's own
    // message unchanged.
    harness.opener.openFailure = QStringLiteral("The application could not be launched.");
    const auto failed = harness.call(QStringLiteral("openAppleMusic"));
    const auto error = errorOf(failed.result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("apple_music_open_failed"));
    EXPECT_EQ(error->message, QStringLiteral("The application could not be launched."));
}

} // namespace
} // namespace lirva::host::music::test
