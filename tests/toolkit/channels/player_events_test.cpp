// The "/player" event as the host writes it and the app reads it: a full
// map, a bare state text of an earlier host, and every way a map can be
// wrong, each refused with the key at fault.
#include "toolkit/channels/player_events.h"
#include "toolkit/value.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace lirva::toolkit::channels::player {
namespace {

// A valid event that the tests below vary, built anew on each call so that changes stay with the
// caller. The "itemId" and the store id inside "item" are both "42" and have to agree, since a map
// describing another item is refused.
Value pushed() {
    return Value{{"state", "MPMusicPlaybackStatePlaying"},
                 {"itemId", "42"},
                 {"position", 12.5},
                 {"duration", 200.0},
                 {"generation", 3},
                 {"item",
                  {{"playbackEntryId", "e1"},
                   {"MPMediaItemPropertyPlaybackStoreID", "42"},
                   {"MPMediaItemPropertyTitle", "Song"}}}};
}

TEST(PlayerEventRead, AMapCarriesEveryField) {
    const PlayerEvent event = PlayerEvent::fromValue(pushed());
    EXPECT_TRUE(event.isPush);
    EXPECT_EQ(event.state, QStringLiteral("MPMusicPlaybackStatePlaying"));
    EXPECT_EQ(event.itemId, QStringLiteral("42"));
    EXPECT_EQ(event.position, 12.5);
    EXPECT_EQ(event.duration, 200.0);
    EXPECT_EQ(event.generation, 3);
    // The empty default turns a missing title into a failed comparison.
    EXPECT_EQ(event.item.value("MPMediaItemPropertyTitle", std::string()), "Song");
    // Writing the event back must give the same map, so a field that is read but not written, or
    // the reverse, shows up here.
    EXPECT_EQ(event.toValue(), pushed());
}

// `isPush` records which form came in, and toValue follows it: the state goes out again as bare
// text, not as a map with the other fields empty.
TEST(PlayerEventRead, AStateTextOfAnEarlierHostReadsAsTheStateAlone) {
    const PlayerEvent event = PlayerEvent::fromValue(Value("MPMusicPlaybackStatePaused"));
    EXPECT_FALSE(event.isPush);
    EXPECT_EQ(event.state, QStringLiteral("MPMusicPlaybackStatePaused"));
    EXPECT_FALSE(event.itemId);
    EXPECT_EQ(event.toValue(), Value("MPMusicPlaybackStatePaused"));
}

// "itemId" may be null but not absent (the "no item id" case below refuses that), while "item" may
// be left out altogether and then reads as null.
TEST(PlayerEventRead, NothingCurrentAndNoItemMapAreFine) {
    Value value = pushed();
    value["itemId"] = nullptr;
    value.erase("item");
    const PlayerEvent event = PlayerEvent::fromValue(value);
    EXPECT_FALSE(event.itemId);
    EXPECT_TRUE(event.item.is_null());
    // A huge generation that still fits a double's integers is a generation.
    value["generation"] = 9'007'199'254'740'991LL;
    // The number is 2^53 - 1. It must come back digit for digit, on a map that still has a null
    // item id and no item.
    EXPECT_EQ(PlayerEvent::fromValue(value).generation, 9'007'199'254'740'991LL);
}

// One map that must be refused. `fault` is a fragment of the expected message, not the whole of
// it.
struct BadCase {
    const char *name;
    Value value;
    // The message names this.
    const char *fault;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const BadCase &c, std::ostream *out) {
    *out << c.name;
}

// Starts from a valid event and replaces one entry, so the fault a case names is the only one in
// its map.
Value with(const char *key, Value replacement) {
    Value value = pushed();
    value[key] = std::move(replacement);
    return value;
}

// The counterpart for a missing key, which the reader reports differently from a key of the wrong
// type.
Value without(const char *key) {
    Value value = pushed();
    value.erase(key);
    return value;
}

class PlayerEventRefused : public ::testing::TestWithParam<BadCase> {};

// Only PlayerEventFormatError is caught; an exception of another type leaves the body and fails
// the test as well.
TEST_P(PlayerEventRefused, WithAnErrorNamingTheFault) {
    const BadCase &c = GetParam();
    try {
        (void)PlayerEvent::fromValue(c.value);
        // Reached only when the map was accepted; the dump shows which one.
        FAIL() << "read " << c.value.dump();
    } catch (const PlayerEventFormatError &error) {
        EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos) << error.what();
    }
}

// Several cases sit on either side of a distinction. 1e300 is finite and so "out of range", while
// infinity is "not finite". Ten days are 10 * 86,400 = 864,000 seconds, so 864,001 is one second
// too long. A generation of 1.5 is refused, not cut to 1, and 18,446,744,073,709,551,615 is 2^64 -
// 1, more than a signed 64-bit integer holds. An empty "item" map is refused although a missing
// one is fine, because it carries no id to match "42".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerEventRefused,
    ::testing::Values(
        BadCase{"number", Value(3), "neither a state text nor a map"},
        BadCase{"list", Value::array({"MPMusicPlaybackStatePlaying"}), "neither"},
        BadCase{"empty text", Value(""), "\"state\" is empty"},
        BadCase{"no state", without("state"), "\"state\" is missing"},
        BadCase{"state number", with("state", 1), "\"state\" is not a state text"},
        BadCase{"no item id", without("itemId"), "\"itemId\" is missing"},
        BadCase{"item id number", with("itemId", 42), "\"itemId\" is neither"},
        BadCase{"no position", without("position"), "\"position\" is missing"},
        BadCase{"position text", with("position", "12"), "\"position\" is not a number"},
        BadCase{"position negative", with("position", -0.5), "\"position\" is negative"},
        BadCase{"position huge", with("position", 1e300), "\"position\" is out of range"},
        BadCase{"position infinite", with("position", std::numeric_limits<double>::infinity()),
                "\"position\" is not finite"},
        BadCase{"duration missing", without("duration"), "\"duration\" is missing"},
        BadCase{"duration negative", with("duration", -1), "\"duration\" is negative"},
        BadCase{"duration past ten days", with("duration", 864'001.0),
                "\"duration\" is out of range"},
        BadCase{"generation missing", without("generation"), "\"generation\" is missing"},
        BadCase{"generation fraction", with("generation", 1.5), "\"generation\" is not an integer"},
        BadCase{"generation negative", with("generation", -2), "\"generation\" is negative"},
        BadCase{"generation huge", with("generation", 18'446'744'073'709'551'615ULL),
                "\"generation\" is out of range"},
        BadCase{"item list", with("item", Value::array({"42"})), "\"item\" is neither"},
        BadCase{"item of another id",
                with("item", Value{{"MPMediaItemPropertyPlaybackStoreID", "7"}}),
                "\"item\" does not describe"},
        BadCase{"item without id", with("item", Value::object()), "\"item\" does not describe"}));

} // namespace
} // namespace lirva::toolkit::channels::player
