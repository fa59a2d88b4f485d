// The argument maps as the app writes them and the host reads them: each
// struct comes back from its own map, keys keep their order on the wire, and
// a map the host cannot use reads as it always did.
#include "toolkit/channels/identity_methods.h"
#include "toolkit/channels/music_methods.h"
#include "toolkit/channels/remote_control_methods.h"
#include "toolkit/channels/volume_methods.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirva::toolkit::channels {
namespace {

// Reads `map` with the struct that `kind` names and writes that struct out again. Most of the
// readers return an optional that is dereferenced unchecked, so the map must be one they accept;
// the "cancel" and "appUrl" readers return the struct itself and need no such care.
Value roundTrip(const Value &map, const char *kind) {
    const std::string which(kind);
    if (which == "play") {
        return music::PlayArgs::fromMap(map)->toMap();
    }
    if (which == "addPlay") {
        return music::AddPlayArgs::fromMap(map)->toMap();
    }
    if (which == "cancel") {
        return music::CancelPlaybackOperationArgs::fromMap(map).toMap();
    }
    if (which == "seekTo") {
        return music::SeekToArgs::fromMap(map)->toMap();
    }
    if (which == "goTo") {
        return music::GoToArgs::fromMap(map)->toMap();
    }
    if (which == "setRepeat") {
        return music::SetRepeatArgs::fromMap(map)->toMap();
    }
    if (which == "playStation") {
        return music::PlayStationArgs::fromMap(map)->toMap();
    }
    if (which == "appUrl") {
        return music::AppUrlArgs::fromMap(map).toMap();
    }
    if (which == "volumeSet") {
        return volume::SetArgs::fromMap(map)->toMap();
    }
    if (which == "initialize") {
        return identity::InitializeArgs::fromMap(map)->toMap();
    }
    // "setToken" has no branch of its own: it ends here, and so would a misspelled kind. A new
    // kind needs its branch above this line.
    return identity::SetTokenArgs::fromMap(map)->toMap();
}

// `written` is what a struct's toMap produced, `wire` the exact JSON text it must dump to, and
// `kind` selects the branch of roundTrip that reads it back.
struct MapCase {
    const char *kind;
    Value written;
    const char *wire;
};

class ArgumentMapWire : public ::testing::TestWithParam<MapCase> {};

// The first check pins what the writer produces, the second what survives a read. An entry that
// the reader dropped or replaced by a default would pass the first and change the text in the
// second, as when "play":false came back as true.
TEST_P(ArgumentMapWire, WritesTheKeysInOrderAndReadsThemBack) {
    const MapCase &c = GetParam();
    EXPECT_EQ(c.written.dump(), c.wire);
    EXPECT_EQ(roundTrip(c.written, c.kind).dump(), c.wire);
}

// The rows also fix how an absent optional is written, which differs by struct: PlayArgs leaves
// "operationId" out and SetArgs leaves out "volume" or "muted", while PlayStationArgs writes
// "url":null and the identity maps write "token":null. A null QString inside `ids` still takes its
// place in the list, as "". Flags appear with both values, so that a reader stuck on its default
// is noticed.
const MapCase kMapCases[] = {
    {"play",
     music::PlayArgs{QStringLiteral("op-1"), {QStringLiteral("a"), QString()}, false}.toMap(),
     R"({"operationId":"op-1","ids":["a",""],"play":false})"},
    {"play", music::PlayArgs{std::nullopt, {QStringLiteral("a")}, true}.toMap(),
     R"({"ids":["a"],"play":true})"},
    {"addPlay", music::AddPlayArgs{{QStringLiteral("x")}, true}.toMap(),
     R"({"ids":["x"],"shouldPlay":true})"},
    {"addPlay", music::AddPlayArgs{{QStringLiteral("x")}, false}.toMap(),
     R"({"ids":["x"],"shouldPlay":false})"},
    {"cancel", music::CancelPlaybackOperationArgs{QStringLiteral("op-2")}.toMap(),
     R"({"operationId":"op-2"})"},
    {"seekTo", music::SeekToArgs{12.5}.toMap(), R"({"seconds":12.5})"},
    {"goTo", music::GoToArgs{-2}.toMap(), R"({"moveIndex":-2})"},
    {"setRepeat", music::SetRepeatArgs{QStringLiteral("repeatstate.all")}.toMap(),
     R"({"mode":"repeatstate.all"})"},
    {"playStation",
     music::PlayStationArgs{QStringLiteral("ra.1"), QStringLiteral("us"), std::nullopt, false}
         .toMap(),
     R"({"id":"ra.1","storefront":"us","url":null,"play":false})"},
    {"appUrl", music::AppUrlArgs{QStringLiteral("music://")}.toMap(), R"({"appUrl":"music://"})"},
    {"volumeSet", volume::SetArgs{QStringLiteral("out-1"), std::nullopt, true}.toMap(),
     R"({"outputId":"out-1","muted":true})"},
    {"volumeSet", volume::SetArgs{QStringLiteral("out-1"), 0.25, std::nullopt}.toMap(),
     R"({"outputId":"out-1","volume":0.25})"},
    {"initialize", identity::InitializeArgs{QStringLiteral("d"), std::nullopt}.toMap(),
     R"({"deviceId":"d","token":null})"},
    {"setToken", identity::SetTokenArgs{QStringLiteral("t")}.toMap(), R"({"token":"t"})"},
    {"setToken", identity::SetTokenArgs{}.toMap(), R"({"token":null})"},
};

// Tests are numbered by their row, so a row put in the middle of the table shifts the names of
// those after it.
INSTANTIATE_TEST_SUITE_P(Maps, ArgumentMapWire, ::testing::ValuesIn(kMapCases));

// A reader answers with an empty optional when it refuses a map; these are the inputs that must
// lead there.
TEST(ArgumentMapRead, MissingOrWrongRequiredEntriesReadAsNoArguments) {
    // "play" is required here, unlike in PlayStationArgs, where leaving it out means true.
    EXPECT_FALSE(music::PlayArgs::fromMap(Value{{"ids", {"a"}}}));
    // One id that is not text spoils the whole list; it is not skipped.
    EXPECT_FALSE(music::PlayArgs::fromMap(Value{{"ids", {"a", 1}}, {"play", true}}));
    EXPECT_FALSE(music::PlayArgs::fromMap(Value::array({1})));
    // A bare text is not taken as a list of one id.
    EXPECT_FALSE(music::AddPlayArgs::fromMap(Value{{"ids", "a"}}));
    // Numbers sent as text are not parsed, here or for "moveIndex" below.
    EXPECT_FALSE(music::SeekToArgs::fromMap(Value{{"seconds", "12"}}));
    EXPECT_FALSE(music::GoToArgs::fromMap(Value{{"moveIndex", "2"}}));
    // Infinity is refused outright, whereas a finite number beyond the range of int is clamped to
    // it (see -1e300 further down).
    EXPECT_FALSE(
        music::GoToArgs::fromMap(Value{{"moveIndex", std::numeric_limits<double>::infinity()}}));
    EXPECT_FALSE(music::SetRepeatArgs::fromMap(Value{{"mode", 1}}));
    // The storefront is missing here; in the next line it is present and the id has the wrong
    // type. Either one is enough to refuse the map.
    EXPECT_FALSE(music::PlayStationArgs::fromMap(Value{{"id", "ra.1"}}));
    EXPECT_FALSE(music::PlayStationArgs::fromMap(Value{{"id", 5}, {"storefront", "us"}}));
    EXPECT_FALSE(volume::SetArgs::fromMap(Value{{"outputId", 7}}));
    EXPECT_FALSE(volume::SetArgs::fromMap(Value::object()));
    EXPECT_FALSE(identity::InitializeArgs::fromMap(Value("d")));
    // The "token" key itself is required: a null value is a valid "no token", as the last row of
    // kMapCases shows, but a map without the key is refused, and so is a token that is a number.
    EXPECT_FALSE(identity::SetTokenArgs::fromMap(Value::object()));
    EXPECT_FALSE(identity::SetTokenArgs::fromMap(Value{{"token", 7}}));
}

// The "songs" entry holds a map and a null, so a reader that tried to interpret it would have
// something to trip over. It must neither cause a refusal nor show up when the struct is written
// again.
TEST(ArgumentMapRead, AnAppendReadsItsIdsAndFlagAndNoSongData) {
    // An earlier app sent each song's map along; the host never read it.
    const auto read = music::AddPlayArgs::fromMap(
        Value{{"ids", {"x", "y"}}, {"songs", {{{"id", "x"}}, nullptr}}, {"shouldPlay", true}});
    // ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ids, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(read->shouldPlay);
    EXPECT_EQ(read->toMap().dump(), R"({"ids":["x","y"],"shouldPlay":true})");
}

TEST(ArgumentMapRead, OptionalEntriesTakeTheHostsDefaults) {
    // A number counts as a flag; no "shouldPlay" is false, no "play" true.
    EXPECT_EQ(music::PlayArgs::fromMap(Value{{"ids", Value::array()}, {"play", 0}})->play, false);
    // The empty id list is accepted: only its type matters, not its length.
    EXPECT_EQ(music::AddPlayArgs::fromMap(Value{{"ids", Value::array()}})->shouldPlay, false);
    // An optional entry of the wrong type counts as absent and does not refuse the map: the number
    // 3 leaves `url` empty, and the text "no" leaves `play` at its default of true.
    const auto station = music::PlayStationArgs::fromMap(
        Value{{"id", "ra.1"}, {"storefront", "us"}, {"url", 3}, {"play", "no"}});
    ASSERT_TRUE(station);
    EXPECT_TRUE(station->play);
    EXPECT_FALSE(station->url);
    // Whole steps only, and no more than an int holds.
    EXPECT_EQ(music::GoToArgs::fromMap(Value{{"moveIndex", 2.9}})->moveIndex, 2);
    // 2.9 above loses its fraction and becomes 2. -1e300 is finite but far below what an int
    // holds, so it stops at the smallest int.
    EXPECT_EQ(music::GoToArgs::fromMap(Value{{"moveIndex", -1e300}})->moveIndex,
              std::numeric_limits<int>::min());
    // Only "outputId" decides whether this map is readable. The volume as text is dropped, and so
    // is the 1 for "muted": unlike "play" in PlayArgs, this flag does not accept a number.
    const auto change =
        volume::SetArgs::fromMap(Value{{"outputId", "o"}, {"volume", "0.5"}, {"muted", 1}});
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->volume);
    EXPECT_FALSE(change->muted);
    // A device id of the wrong type reads as no device id, and the missing token as no token. What
    // InitializeArgs refuses above is a value that is not a map at all.
    const auto legacy = identity::InitializeArgs::fromMap(Value{{"deviceId", 5}});
    ASSERT_TRUE(legacy);
    EXPECT_FALSE(legacy->deviceId);
    EXPECT_FALSE(legacy->token);
}

TEST(MethodNames, AreTheWireNames) {
    // Spelled out here: the host and the app both read the constants, so a
    // changed constant would not show anywhere else.
    const std::vector<std::string> musicNames = {
        "getSongIds",
        "getSongs",
        "init_player",
        "seekTo",
        "setRepeat",
        "getRepeatMode",
        "goTo",
        "addSong",
        "addPlay",
        "cancelPlaybackOperation",
        "playStation",
        "fetchUserToken",
        "fetchUserTokenSilently",
        "tryGetUserToken",
        "checkApp",
        "openapp",
        "getLoginRes",
        "play",
        "nowPlayingInfo",
        "currentPlayerState",
        "currentPlaybackPosition",
        "currentTrackDuration",
        "currentAudioQuality",
        "openAppleMusic",
        "resume",
        "forward",
        "previous",
        "stop",
        "pause",
        "showAppleMusicSubscription",
    };
    // Whole lists are compared, so a method that is added, removed or moved fails here until the
    // list above follows. begin() and end() come from two separate calls, which requires
    // allMethods() to return the same storage each time. Copying into std::string makes the
    // comparison one of text, not of pointers.
    EXPECT_EQ(std::vector<std::string>(music::allMethods().begin(), music::allMethods().end()),
              musicNames);
    EXPECT_EQ(std::vector<std::string>(volume::allMethods().begin(), volume::allMethods().end()),
              (std::vector<std::string>{"get", "set"}));
    EXPECT_EQ(
        std::vector<std::string>(identity::allMethods().begin(), identity::allMethods().end()),
        (std::vector<std::string>{"read", "initialize", "setToken"}));
    EXPECT_EQ(std::vector<std::string>(remote_controls::hostMethods().begin(),
                                       remote_controls::hostMethods().end()),
              (std::vector<std::string>{"update", "accessibilityPermission",
                                        "openAccessibilitySettings"}));
    // The two directions have separate lists: hostMethods and appMethods must not be merged, or
    // both checks fail.
    EXPECT_EQ(std::vector<std::string>(remote_controls::appMethods().begin(),
                                       remote_controls::appMethods().end()),
              (std::vector<std::string>{"status", "command"}));
    // The actions the host forwards and the app acts on, as both ends spell them.
    EXPECT_EQ((std::vector<std::string>{remote_controls::kVolumeUp, remote_controls::kVolumeDown,
                                        remote_controls::kMute, remote_controls::kTogglePlayPause,
                                        remote_controls::kNext, remote_controls::kPrevious}),
              (std::vector<std::string>{"volumeUp", "volumeDown", "mute", "togglePlayPause", "next",
                                        "previous"}));
}

} // namespace
} // namespace lirva::toolkit::channels
