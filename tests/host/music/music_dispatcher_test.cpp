/*
 * Checks what the music channel answers to each method name and argument map, when the usage gate
 * shuts calls out, and what becomes of exceptions. Each test builds its own MusicHarness, sends
 * calls by name through it and takes the outcome apart with valueOf() and errorOf(). The table
 * kCases drives the normal answers, and a separate test makes sure that each method has a row in
 * it. Other tests compare the method enum with the names and call limits that the toolkit
 * declares. A new method therefore needs a row, a name and new counts here.
 */
#include "tests/host/music/music_harness.h"

#include "host/music/music_channel_method.h"
#include "host/platform/player_error.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/call_limits.h"
#include "toolkit/channels/music_methods.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

namespace lirva::host::music::test {
namespace {

using toolkit::Value;

// Expected answer: a value, or an error code.
struct Case {
    // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    const char *method;
    Value arguments;
    Value expected;
    // Null means that expected is compared. Otherwise the call must fail with this code and
    // expected is ignored.
    const char *errorCode = nullptr;
};

Value emptyLists() {
    // What addPlay answers when it has nothing to add: both lists are present and empty, not null.
    return Value{{"acceptedIds", Value::array()}, {"processedIds", Value::array()}};
}

class MusicDispatcherTable : public ::testing::TestWithParam<Case> {};

TEST_P(MusicDispatcherTable, AnswersOnceAsSpecified) {
    // A new harness for each row, so no row depends on what an earlier one played or set.
    MusicHarness harness;
    const Case &c = GetParam();
    const CallOutcome outcome = harness.call(QString::fromUtf8(c.method), c.arguments);
    if (c.errorCode != nullptr) {
        const auto error = errorOf(outcome.result);
        // An ASSERT, because the next line reads the error.
        ASSERT_TRUE(error.has_value()) << "expected the error " << c.errorCode;
        EXPECT_EQ(error->code, QString::fromUtf8(c.errorCode));
    } else {
        const auto value = valueOf(outcome.result);
        // Null is a value here: a row that expects null still fails on an error or on "not
        // implemented".
        ASSERT_TRUE(value.has_value()) << "expected a value, got an error or not-implemented";
        EXPECT_EQ(*value, c.expected) << "got " << value->dump();
    }
}

// Unusable arguments mostly get the method's neutral answer: null, false, "false" or empty lists.
// For "play" the type of the flag decides: the text "yes" is no flag and gives null, while the
// number 0 is one, so the call goes on and ends in play_failed. The moveIndex 1e300 fits no
// integer type and must not be converted unchecked. An error code stands where a well-formed
// request could not be carried out or the link's scheme is refused.
const Case kCases[] = {
    // Conventions.
    {"unknownMethod", "nope", Value::object(), nullptr},
    {"methodNameIsCaseSensitive", "Play", Value{{"ids", {"1"}}, {"play", true}}, nullptr},
    {"argumentsAList", "currentPlayerState", Value::array({1, 2}), nullptr},
    {"noArguments", "getRepeatMode", nullptr, nullptr},
    {"argumentsAText", "checkApp", "https://example.com", nullptr},
    // Simple answers.
    {"initPlayer", "init_player", Value::object(), nullptr},
    {"seekToWithoutSeconds", "seekTo", Value::object(), nullptr},
    {"seekToWithText", "seekTo", Value{{"seconds", "12"}}, nullptr},
    {"seekToWithNumber", "seekTo", Value{{"seconds", 12.5}}, nullptr},
    {"setRepeatWithNumber", "setRepeat", Value{{"mode", 1}}, nullptr},
    {"setRepeatOne", "setRepeat", Value{{"mode", "repeatstate.one"}}, nullptr},
    {"getRepeatModeUnset", "getRepeatMode", Value::object(), "MPMusicRepeatModeNone"},
    {"goToWithoutIndex", "goTo", Value::object(), nullptr},
    {"goToWithText", "goTo", Value{{"moveIndex", "2"}}, nullptr},
    {"goToHuge", "goTo", Value{{"moveIndex", 1e300}}, nullptr},
    {"addSong", "addSong", Value{{"id", "1"}}, nullptr},
    {"addSongWithoutId", "addSong", Value::object(), nullptr},
    {"addPlayWithoutIds", "addPlay", Value::object(), emptyLists()},
    {"addPlayIdsNotAList", "addPlay", Value{{"ids", "1"}}, emptyLists()},
    {"addPlayIdsNotTexts", "addPlay", Value{{"ids", {1, 2}}}, emptyLists()},
    {"addPlayOnlyEmptyIds", "addPlay", Value{{"ids", {"", ""}}}, emptyLists()},
    {"cancelWithoutId", "cancelPlaybackOperation", Value::object(), nullptr},
    {"cancelUnknownId", "cancelPlaybackOperation", Value{{"operationId", "x"}}, nullptr},
    {"playStationWithoutStorefront", "playStation", Value{{"id", "ra.1"}}, false},
    {"playStationWithoutId", "playStation", Value{{"storefront", "us"}}, false},
    {"playStationIdNotText", "playStation", Value{{"id", 5}, {"storefront", "us"}}, false},
    {"playStationUnknown", "playStation", Value{{"id", "ra.1"}, {"storefront", "us"}}, false},
    {"fetchUserToken", "fetchUserToken", Value{{"developer", "dev"}}, nullptr},
    {"fetchUserTokenSilently", "fetchUserTokenSilently", Value::object(), nullptr},
    {"tryGetUserToken", "tryGetUserToken", Value::object(), nullptr},
    {"getLoginRes", "getLoginRes", Value::object(), Value::object()},
    {"checkAppWithoutUrl", "checkApp", Value::object(), "false"},
    {"checkAppWeb", "checkApp", Value{{"appUrl", "https://example.com"}}, "true"},
    {"checkAppNotAUrl", "checkApp", Value{{"appUrl", "http://exa mple.com/%zz"}}, "false"},
    {"checkAppFile", "checkApp", Value{{"appUrl", "file:///bin/sh"}}, "false"},
    {"openappWithoutUrl", "openapp", Value::object(), nullptr},
    {"openappWeb", "openapp", Value{{"appUrl", "https://example.com"}}, nullptr},
    {"openappFile", "openapp", Value{{"appUrl", "file:///bin/sh"}}, nullptr, "unsupported_url"},
    {"openappCustomScheme", "openapp", Value{{"appUrl", "someapp://run"}}, nullptr,
     "unsupported_url"},
    {"playWithoutPlayFlag", "play", Value{{"ids", {"1"}}}, nullptr},
    {"playWithoutIds", "play", Value{{"play", true}}, nullptr},
    {"playFlagText", "play", Value{{"ids", {"1"}}, {"play", "yes"}}, nullptr},
    {"playIdsNotTexts", "play", Value{{"ids", {1}}, {"play", true}}, nullptr},
    // The harness catalogue is empty: nothing can start, and the app is told.
    {"playNothingPlayable", "play", Value{{"ids", {"1", "", "2"}}, {"play", true}}, nullptr,
     "play_failed"},
    {"playFlagNumberNothingPlayable", "play", Value{{"ids", {"1"}}, {"play", 0}}, nullptr,
     "play_failed"},
    {"playOnlyEmptyIds", "play", Value{{"ids", {"", ""}}, {"play", true}}, nullptr, "play_failed"},
    {"nowPlayingInfoEmpty", "nowPlayingInfo", Value::object(), nullptr},
    {"currentPlayerState", "currentPlayerState", Value::object(), 0},
    {"currentPlaybackPosition", "currentPlaybackPosition", Value::object(), 0.0},
    {"currentTrackDuration", "currentTrackDuration", Value::object(), 0.0},
    {"currentAudioQuality", "currentAudioQuality", Value::object(), "notPlaying"},
    {"openAppleMusicMissing", "openAppleMusic", Value::object(), nullptr,
     "apple_music_unavailable"},
    {"resumeEmptyQueue", "resume", Value::object(), nullptr, "resume_failed"},
    {"forward", "forward", Value::object(), nullptr},
    {"previous", "previous", Value::object(), nullptr},
    {"stop", "stop", Value::object(), nullptr},
    {"pause", "pause", Value::object(), nullptr},
    {"showAppleMusicSubscription", "showAppleMusicSubscription", Value::object(), nullptr},
    {"getSongIds", "getSongIds", Value::object(), Value::array()},
    {"getSongs", "getSongs", Value::object(), Value::array()},
};

INSTANTIATE_TEST_SUITE_P(Calls, MusicDispatcherTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             // googletest refuses duplicate names and names with other characters
                             // than letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(MusicDispatcherTable, CoversEveryMethod) {
    std::set<std::string> covered;
    for (const Case &c : kCases) {
        covered.insert(c.method);
    }
    // Goes from the methods to the rows, so extra rows such as "nope" do no harm, while a method
    // without a row is named in the failure.
    for (const auto method : allMusicChannelMethods()) {
        EXPECT_TRUE(covered.count(methodName(method).toStdString()) == 1)
            << methodName(method).toStdString() << " has no case";
    }
    // Fixes the number, so that a method dropped from the list is noticed as well; the loop alone
    // would pass.
    EXPECT_EQ(allMusicChannelMethods().size(), 30U);
}

TEST(MusicChannelMethod, NamesRoundTripAndOnlyThreeAreUngated) {
    int ungated = 0;
    for (const auto method : allMusicChannelMethods()) {
        // Fails if two methods share a name or if a name is missing in one direction.
        EXPECT_EQ(musicChannelMethodFromName(methodName(method)), method);
        ungated += isUsageGated(method) ? 0 : 1;
    }
    // The count together with the three checks below leaves no room for a fourth ungated method.
    EXPECT_EQ(ungated, 3);
    EXPECT_FALSE(isUsageGated(MusicChannelMethod::checkApp));
    EXPECT_FALSE(isUsageGated(MusicChannelMethod::openapp));
    EXPECT_FALSE(isUsageGated(MusicChannelMethod::openAppleMusic));
    // Names match by exact case: "PLAY" and "addsong" are unknown, not other spellings of play and
    // addSong.
    EXPECT_FALSE(musicChannelMethodFromName(QStringLiteral("PLAY")).has_value());
    EXPECT_FALSE(musicChannelMethodFromName(QStringLiteral("addsong")).has_value());
}

// The dispatcher decodes every name the toolkit declares, and so every
// method the app calls with a time limit.
TEST(MusicChannelMethod, EveryDeclaredNameIsAMethod) {
    for (const char *name : toolkit::channels::music::allMethods()) {
        const auto method = musicChannelMethodFromName(QString::fromLatin1(name));
        // An ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(method.has_value()) << name;
        EXPECT_EQ(methodName(*method), QString::fromLatin1(name));
    }
    int called = 0;
    for (const auto &limit : toolkit::channels::callLimits()) {
        // The std::string makes this a comparison of the text, not of two pointers.
        if (std::string(limit.channelSuffix) == toolkit::channel_suffix::kMusic) {
            ++called;
            EXPECT_TRUE(musicChannelMethodFromName(QString::fromLatin1(limit.method)).has_value())
                << limit.method;
        }
    }
    // Guards the loop itself: if no limit matched the music suffix, no check inside it would run
    // and the test would pass empty. It has to change with the table of limits.
    EXPECT_EQ(called, 22);
}

// The parameter is a link for checkApp, which has to work although the gate is closed.
class ClosedUsageGate : public ::testing::TestWithParam<const char *> {};

TEST_P(ClosedUsageGate, AnswersEveryGatedMethodNullWithoutEffect) {
    MusicHarness harness;
    // The key is present but its text is empty, which closes the gate as well.
    harness.bundleInfo.setValue(QString::fromLatin1(platform::kMusicUsageDescriptionKey),
                                QString());
    // A song that could be played is in the catalogue, so it is the gate that stops "play" and not
    // a lack of songs.
    harness.addCatalogSongs({QStringLiteral("1")});
    for (const auto method : allMusicChannelMethods()) {
        if (!isUsageGated(method)) {
            continue;
        }
        // One map with the keys of all the methods, so that a null answer is not owed to a missing
        // argument.
        const Value arguments{{"ids", {"1"}},       {"play", true},     {"id", "1"},
                              {"storefront", "us"}, {"developer", "d"}, {"mode", "repeatstate.one"},
                              {"seconds", 3},       {"moveIndex", 1}};
        const CallOutcome outcome = harness.call(methodName(method), arguments);
        // Null even where the open gate answers otherwise, such as the empty list of getSongs or
        // the 0 of currentPlayerState.
        EXPECT_EQ(valueOf(outcome.result), Value(nullptr)) << methodName(method).toStdString();
    }
    // The answers alone would not show work started in the background. No queue is being built,
    // and the player's log below is empty.
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
    EXPECT_TRUE(harness.player.callLog().isEmpty())
        << harness.player.callLog().join(u',').toStdString();
    // The three ungated methods still work.
    EXPECT_EQ(
        valueOf(harness.call(QStringLiteral("checkApp"), Value{{"appUrl", GetParam()}}).result),
        Value("true"));
}

// A mail address counts as a link that can be opened, just like a web page.
INSTANTIATE_TEST_SUITE_P(WebLinks, ClosedUsageGate,
                         ::testing::Values("https://example.com", "mailto:a@example.com"));

TEST(MusicDispatcher, ANonTextUsageDescriptionClosesTheGate) {
    MusicHarness harness;
    // The number 42 is no description. With the gate open, getRepeatMode answers
    // "MPMusicRepeatModeNone", so null can only come from the closed gate.
    harness.bundleInfo.setValue(QString::fromLatin1(platform::kMusicUsageDescriptionKey), 42);
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getRepeatMode")).result), Value(nullptr));
    // A missing key closes the gate just as a value of the wrong type does.
    harness.bundleInfo.remove(QString::fromLatin1(platform::kMusicUsageDescriptionKey));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getRepeatMode")).result), Value(nullptr));
}

// A type outside the std::exception family, as a platform library may throw.
struct MusicCallFailureOddity {
    int code = 7;
};

struct MusicCallFailureCase {
    const char *name;
    // Throws when called. The harness runs it in the middle of a call, at the point where the
    // platform is asked for its status.
    std::function<void()> raise;
    const char *message;
};

class MusicCallFailureTest : public ::testing::TestWithParam<MusicCallFailureCase> {};

TEST_P(MusicCallFailureTest, AnythingThrownAnswersOneErrorEnvelope) {
    MusicHarness harness;
    // The hook stays in place until it is cleared, so each status read before that throws.
    harness.authorization.beforeStatus = GetParam().raise;
    // The audio quality reads the authorisation status on the spot.
    const CallOutcome outcome = harness.call(QStringLiteral("currentAudioQuality"));
    const auto error = errorOf(outcome.result);
    ASSERT_TRUE(error.has_value()) << "expected an error envelope";
    // One code for every kind of exception; the message is what differs.
    EXPECT_EQ(error->code, QStringLiteral("music_call_failed"));
    EXPECT_EQ(error->message, QString::fromUtf8(GetParam().message));

    // The handler goes on answering once the platform recovers.
    harness.authorization.beforeStatus = nullptr;
    // The exception left nothing half done in the handler: the same call on the same harness gets
    // its normal answer.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentAudioQuality")).result),
              Value("notPlaying"));
}

// Exceptions of known types pass on their text. Whatever else is thrown, an int or a struct, has
// no text to ask for and becomes "unknown error", which takes a catch-all behind the typed
// handlers.
INSTANTIATE_TEST_SUITE_P(
    Thrown, MusicCallFailureTest,
    ::testing::Values(MusicCallFailureCase{"standardException",
                                           []() {
                                               throw std::runtime_error("service unreachable");
                                           },
                                           "service unreachable"},
                      MusicCallFailureCase{"playerError",
                                           []() {
                                               // Just the description reaches the message; the
                                               // domain and the code 2 are not part of it.
                                               throw platform::PlayerError(
                                                   QStringLiteral("LirvaMusicServiceErrorDomain"),
                                                   2, QStringLiteral("Not signed in."));
                                           },
                                           "Not signed in."},
                      MusicCallFailureCase{"integer", []() { throw 42; }, "unknown error"},
                      MusicCallFailureCase{"customType", []() { throw MusicCallFailureOddity{}; },
                                           "unknown error"}),
    [](const ::testing::TestParamInfo<MusicCallFailureCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::host::music::test
