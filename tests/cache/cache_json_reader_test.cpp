/*
 * Runs stored texts through CacheJsonReader and checks what comes back. Whole reads are reduced by
 * outcomeOf to an Outcome, then held against the expected text and against utils::BoundedJson
 * reading the same bytes. Reads with a ListTaker hand the list at a path over element by element
 * and return the rest, and the two put together must equal a whole read. The closing tests cover a
 * taker that throws and the depth bound inside a taken list.
 */
#include "cache/cache_json_reader.h"

#include "utils/bounded_json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lirva::cache {
namespace {

using Json = nlohmann::ordered_json;

// Folds the ways a read can end into one comparable value, so that two readers can be held to the
// same expectation.
enum class Outcome {
    value,
    parseError,
    outOfRange,
    tooDeep,
};

// An exception of another kind passes through and fails the test. On a throw, value keeps what it
// held, because the assignment is not reached.
template <class Read>
Outcome outcomeOf(Read read, Json &value) {
    try {
        value = read();
        return Outcome::value;
    } catch (const utils::JsonTooDeepError &) {
        return Outcome::tooDeep;
    } catch (const Json::parse_error &) {
        return Outcome::parseError;
    } catch (const Json::out_of_range &) {
        return Outcome::outOfRange;
    }
}

// A stored text, what the reader must make of it and, for a value, its text
// as the JSON library writes it (so that the kinds of numbers and the order
// of members count, not only what compares equal).
struct ReaderCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char *name;
    // A string with its own length, not a pointer, because some texts hold a NUL byte: "[1] \0x"
    // is built with length 6 to keep the byte and the x after it.
    std::string text;
    Outcome outcome;
    // Compared for Outcome::value alone; the failing rows leave it empty.
    std::string written;
};

class CacheJsonReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(CacheJsonReaderTest, ReadsAStoredTextAsTheBoundedReaderDoes) {
    const ReaderCase &c = GetParam();
    Json read;
    const Outcome outcome = outcomeOf([&c] { return CacheJsonReader::read(c.text); }, read);
    // Stops here on a mismatch, since a failed read leaves nothing worth dumping.
    ASSERT_EQ(outcome, c.outcome);
    if (outcome == Outcome::value) {
        EXPECT_EQ(read.dump(), c.written);
    }
    // The reader it stands in for agrees.
    Json bounded;
    // The view takes the string's full length, so this reader too sees the bytes after a NUL.
    ASSERT_EQ(
        outcomeOf([&c] { return utils::BoundedJson::parse(std::string_view(c.text)); }, bounded),
        c.outcome);
    if (outcome == Outcome::value) {
        EXPECT_EQ(bounded.dump(), read.dump());
    }
}

// nested(3) is "[[[]]]": the depth counts the arrays, and the innermost is empty. Cutting
// nested(300) to 300 characters leaves just the opening brackets, so the depth bound is hit at the
// 257th, before the missing end could be noticed.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// The number row walks the edges of the integer types: 18446744073709551615 still fits 64 unsigned
// bits, one more becomes a double, and the same happens one below -9223372036854775808. 1E2 is a
// double and so is written 100.0, while -0 is an integer and loses its sign. 1e-400 sinks to 0.0,
// but 1e400 is out of range. A repeated name keeps its first place and takes its last value. A NUL
// byte ends the text after a complete value, yet is an error inside an array.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, CacheJsonReaderTest,
    ::testing::Values(
        ReaderCase{"object", R"( {"b":1, "a":[true,false,null,"x"]} )", Outcome::value,
                   R"({"b":1,"a":[true,false,null,"x"]})"},
        ReaderCase{"laterDuplicateWinsInPlace", R"({"a":1,"b":2,"a":{"c":3}})", Outcome::value,
                   R"({"a":{"c":3},"b":2})"},
        ReaderCase{"numbersOfEachKind",
                   "[0,-0,18446744073709551615,18446744073709551616,-9223372036854775808,"
                   "-9223372036854775809,1.5,-2.5e-3,1E2,1e-400]",
                   Outcome::value,
                   "[0,0,18446744073709551615,1.8446744073709552e+19,-9223372036854775808,"
                   "-9.223372036854776e+18,1.5,-0.0025,100.0,0.0]"},
        ReaderCase{"escapesAndSurrogates",
                   R"(["\"\\\/\b\f\n\r\t","\u00e9\u6771\ud83c\udfb5\u0000"])", Outcome::value,
                   "[\"\\\"\\\\/\\b\\f\\n\\r\\t\",\"é東🎵\\u0000\"]"},
        ReaderCase{"rawUtf8", "\"Ça ira — 東京 🎵\"", Outcome::value, "\"Ça ira — 東京 🎵\""},
        ReaderCase{"byteOrderMark", "\xEF\xBB\xBF{}", Outcome::value, "{}"},
        ReaderCase{"deepestAllowed", nested(256), Outcome::value, nested(256)},
        ReaderCase{"oneTooDeep", nested(257), Outcome::tooDeep, ""},
        ReaderCase{"tooDeepBeforeItsBadEnd", nested(300).substr(0, 300), Outcome::tooDeep, ""},
        ReaderCase{"numberBeyondADouble", "[1e400]", Outcome::outOfRange, ""},
        ReaderCase{"nothing", "  ", Outcome::parseError, ""},
        ReaderCase{"textAfterTheValue", "{} {}", Outcome::parseError, ""},
        ReaderCase{"trailingComma", "[1,]", Outcome::parseError, ""},
        ReaderCase{"leadingZero", "[01]", Outcome::parseError, ""},
        ReaderCase{"bareFraction", "[1.]", Outcome::parseError, ""},
        ReaderCase{"plusSign", "[+1]", Outcome::parseError, ""},
        ReaderCase{"unquotedName", "{a:1}", Outcome::parseError, ""},
        ReaderCase{"controlCharacter", "[\"a\tb\"]", Outcome::parseError, ""},
        ReaderCase{"loneLowSurrogate", R"(["\udc00"])", Outcome::parseError, ""},
        ReaderCase{"highSurrogateAlone", R"(["\ud800x"])", Outcome::parseError, ""},
        ReaderCase{"overlongUtf8", "[\"\xC0\xAF\"]", Outcome::parseError, ""},
        ReaderCase{"encodedSurrogate", "[\"\xED\xA0\x80\"]", Outcome::parseError, ""},
        ReaderCase{"cutUtf8", "[\"\xE6\x9D\"]", Outcome::parseError, ""},
        ReaderCase{"cutText", R"({"a":"b)", Outcome::parseError, ""},
        ReaderCase{"halfAWord", "[tru]", Outcome::parseError, ""},
        ReaderCase{"halfAByteOrderMark", "\xEF\xBB{}", Outcome::parseError, ""},
        ReaderCase{"endsAtANulByte", std::string("[1] \0x", 6), Outcome::value, "[1]"},
        ReaderCase{"nulByteInAnArray", std::string("[1\0]", 4), Outcome::parseError, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A stored text read with a list taker: whether the list was handed over,
// the elements as written, and the rest of the value.
struct TakerCase {
    const char *name;
    std::string text;
    // True when the list at the path was delivered and its elements stand.
    bool taken;
    // True when a name on the path comes again after elements were handed over. With
    // "data":[1,2],"data":[3] the elements 1 and 2 no longer count, and the rest carries [3]
    // itself.
    bool restarted;
    // Not compared for a restarted read.
    std::vector<std::string> elements;
    // A taken list stays behind as an empty array, which keeps its place among the members.
    std::string rest;
};

class CacheJsonListTakerTest : public ::testing::TestWithParam<TakerCase> {};

TEST_P(CacheJsonListTakerTest, HandsTheListOverAndReadsTheRestAsAWholeRead) {
    const TakerCase &c = GetParam();
    std::vector<std::string> elements;
    CacheJsonReader::ListTaker taker;
    // Names from the outermost object inwards. The same names deeper down, or behind an array, do
    // not match.
    taker.path = {"relationships", "tracks", "data"};
    // Dumps the element during the call, so nothing refers to it afterwards. The vector is
    // captured by reference and must outlive the read.
    taker.take = [&elements](Json &element) { elements.push_back(element.dump()); };
    const Json rest = CacheJsonReader::read(c.text, taker);
    EXPECT_EQ(taker.taken, c.taken);
    EXPECT_EQ(taker.restarted, c.restarted);
    EXPECT_FALSE(taker.error);
    // After a restart the collected elements are obsolete, and the test does not fix which ones
    // arrived.
    if (!c.restarted) {
        EXPECT_EQ(elements, c.elements);
    }
    EXPECT_EQ(rest.dump(), c.rest);
    // Put back, the list makes the value a whole read makes.
    Json whole = rest;
    // Without a taken list the rest is already the whole value, so there is nothing to put back.
    if (taker.taken) {
        // Finds the empty array left in place, so filling it does not change the order of the
        // members.
        Json &list = whole["relationships"]["tracks"]["data"];
        for (const std::string &element : elements) {
            list.push_back(Json::parse(element));
        }
    }
    EXPECT_EQ(whole.dump(), CacheJsonReader::read(c.text).dump());
}

// In the last row the second "relationships" has no list at all, so the restart leaves nothing of
// the first one behind.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, CacheJsonListTakerTest,
    ::testing::Values(
        TakerCase{"theListHandedOverInOrder",
                  R"({"id":"p","relationships":{"tracks":{"data":[{"id":"1"},"ISRC2",3],)"
                  R"("href":"/t"}},"z":[]})",
                  true,
                  false,
                  {R"({"id":"1"})", R"("ISRC2")", "3"},
                  R"({"id":"p","relationships":{"tracks":{"data":[],"href":"/t"}},"z":[]})"},
        TakerCase{"anEmptyList",
                  R"({"relationships":{"tracks":{"data":[ ]}}})",
                  true,
                  false,
                  {},
                  R"({"relationships":{"tracks":{"data":[]}}})"},
        TakerCase{"notAList",
                  R"({"relationships":{"tracks":{"data":{"a":[1]}}}})",
                  false,
                  false,
                  {},
                  R"({"relationships":{"tracks":{"data":{"a":[1]}}}})"},
        TakerCase{"noList",
                  R"({"relationships":{"tracks":{"next":"x"}}})",
                  false,
                  false,
                  {},
                  R"({"relationships":{"tracks":{"next":"x"}}})"},
        TakerCase{"aListOnTheWay",
                  R"({"relationships":[{"tracks":{"data":[1]}}]})",
                  false,
                  false,
                  {},
                  R"({"relationships":[{"tracks":{"data":[1]}}]})"},
        TakerCase{"theSameNamesElsewhere",
                  R"({"x":{"relationships":{"tracks":{"data":[1]}}},"tracks":{"data":[2]}})",
                  false,
                  false,
                  {},
                  R"({"x":{"relationships":{"tracks":{"data":[1]}}},"tracks":{"data":[2]}})"},
        TakerCase{"theListWrittenTwice",
                  R"({"relationships":{"tracks":{"data":[1,2],"data":[3]}}})",
                  false,
                  true,
                  {},
                  R"({"relationships":{"tracks":{"data":[3]}}})"},
        TakerCase{"aMemberOnThePathWrittenTwice",
                  R"({"relationships":{"tracks":{"data":[1]}},"relationships":{"curator":{}}})",
                  false,
                  true,
                  {},
                  R"({"relationships":{"curator":{}}})"}),
    [](const auto &info) { return std::string(info.param.name); });

// What the taker throws waits for the whole text: a text that then fails to
// read fails as it does without a taker, and no element is handed over after
// the one that threw.
TEST(CacheJsonListTakerErrorTest, AnElementsErrorWaitsForTheWholeText) {
    int handed = 0;
    CacheJsonReader::ListTaker taker;
    taker.path = {"list"};
    taker.take = [&handed](Json &) {
        // Counts before it throws, so a call for the third element would show as 3.
        if (++handed == 2) {
            throw std::runtime_error("the second element");
        }
    };
    const Json rest = CacheJsonReader::read(R"({"list":[1,2,3],"after":true})", taker);
    EXPECT_EQ(handed, 2);
    // The list counts as taken although its taker threw.
    EXPECT_TRUE(taker.taken);
    // Must hold before the rethrow, which is undefined for an empty exception pointer.
    ASSERT_TRUE(taker.error);
    EXPECT_THROW(std::rethrow_exception(taker.error), std::runtime_error);
    // The member after the list shows that reading went on to the end of the text.
    EXPECT_EQ(rest.dump(), R"({"list":[],"after":true})");

    Json read;
    EXPECT_EQ(
        outcomeOf([&taker] { return CacheJsonReader::read(R"({"list":[1,2,3],)", taker); }, read),
        Outcome::parseError);
}

// An element is read under the nesting bound a whole read has.
TEST(CacheJsonListTakerErrorTest, ElementsKeepTheNestingBound) {
    CacheJsonReader::ListTaker taker;
    taker.path = {"list"};
    taker.take = [](Json &) {};
    // The object and the list are two of the 256 levels.
    Json read;
    // 254 nested arrays plus those two make exactly 256, the deepest allowed.
    EXPECT_EQ(
        outcomeOf(
            [&taker] { return CacheJsonReader::read("{\"list\":[" + nested(254) + "]}", taker); },
            read),
        Outcome::value);
    // One more array makes 257.
    EXPECT_EQ(
        outcomeOf(
            [&taker] { return CacheJsonReader::read("{\"list\":[" + nested(255) + "]}", taker); },
            read),
        Outcome::tooDeep);
    // The same text without a taker ends the same way.
    EXPECT_EQ(
        outcomeOf([] { return CacheJsonReader::read("{\"list\":[" + nested(255) + "]}"); }, read),
        Outcome::tooDeep);
}

} // namespace
} // namespace lirva::cache
