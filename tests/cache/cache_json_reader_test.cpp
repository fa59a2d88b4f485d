#include "cache/cache_json_reader.h"

#include "utils/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace lirva::cache {
namespace {

using Json = nlohmann::ordered_json;

enum class Outcome {
    value,
    parseError,
    outOfRange,
    tooDeep,
};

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
    const char *name;
    std::string text;
    Outcome outcome;
    std::string written;
};

class CacheJsonReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(CacheJsonReaderTest, ReadsAStoredTextAsTheBoundedReaderDoes) {
    const ReaderCase &c = GetParam();
    Json read;
    const Outcome outcome = outcomeOf([&c] { return CacheJsonReader::read(c.text); }, read);
    ASSERT_EQ(outcome, c.outcome);
    if (outcome == Outcome::value) {
        EXPECT_EQ(read.dump(), c.written);
    }
    // The reader it stands in for agrees.
    Json bounded;
    ASSERT_EQ(
        outcomeOf([&c] { return utils::BoundedJson::parse(std::string_view(c.text)); }, bounded),
        c.outcome);
    if (outcome == Outcome::value) {
        EXPECT_EQ(bounded.dump(), read.dump());
    }
}

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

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

} // namespace
} // namespace lirva::cache
