/*
 * Pins down how JSON values turn into typed ones and what is reported when they don't fit. The
 * lenient casts yield nothing on a mismatch, and may leave an entry in the "core" log; the
 * required ones, whose names begin with asr, raise RequiredException instead. Tables cover the
 * integer, real and boolean casts, and single tests cover exact kinds, maps, lists, enums and
 * message texts. Where logging matters, a LogCapture is created before the cast and its entries
 * are counted afterwards, so an extra entry fails a test just as a missing one does.
 */
#include "utils/dynamic_casts.h"

#include "tests/utils/log_capture.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirva::utils {
namespace {

using test::LogCapture;

// Inputs are written as JSON text because the kind decides the result: 3, 3.0 and "3" become an
// integer, a real and a string, which the casts treat differently.
Json j(std::string_view text) {
    return Json::parse(text);
}

// One table row, shared by the three parameterized suites below; T is the type that the cast under
// test yields.
template <typename T>
struct CastCase {
    std::string name;
    Json input;
    // Empty when the cast must yield nothing, which for booleans is a different result from false.
    std::optional<T> expected;
    // Kept apart from the expected value because a cast can yield nothing silently: an unreadable
    // text does so, while a wrong JSON kind is logged.
    bool logs;
};

// Supplies the last part of the test name. Googletest needs these unique within a suite and free
// of spaces and dashes, so row names have to follow that.
template <typename T>
std::string caseName(const testing::TestParamInfo<CastCase<T>> &info) {
    return info.param.name;
}

class AsIntTest : public testing::TestWithParam<CastCase<qint64>> {};

TEST_P(AsIntTest, ConvertsOnlyIntegersAndIntegerTexts) {
    // Must exist before the cast, or the entry would be missed.
    const LogCapture logs;
    EXPECT_EQ(DynamicCasts::asInt(GetParam().input), GetParam().expected);
    // A mismatch is logged exactly once; a second entry would fail here too.
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), GetParam().logs ? 1U : 0U);
}

// A real is refused even when it is whole, so 3.0 yields nothing and is logged like 4.5. The
// number 18446744073709551615 is the largest unsigned 64-bit value; forced into a signed one it
// would become -1, so it has to count as a mismatch. Null, the word "null" and letters yield
// nothing without an entry.
INSTANTIATE_TEST_SUITE_P(
    Casts, AsIntTest,
    testing::Values(CastCase<qint64>{"Integer", j("42"), 42, false},
                    CastCase<qint64>{"Negative", j("-3"), -3, false},
                    CastCase<qint64>{"Text", j(R"("42")"), 42, false},
                    CastCase<qint64>{"PaddedText", j(R"(" 7 ")"), 7, false},
                    CastCase<qint64>{"NullWord", j(R"("null")"), std::nullopt, false},
                    CastCase<qint64>{"Letters", j(R"("abc")"), std::nullopt, false},
                    CastCase<qint64>{"RealWithFraction", j("4.5"), std::nullopt, true},
                    CastCase<qint64>{"RealWithoutFraction", j("3.0"), std::nullopt, true},
                    CastCase<qint64>{"Boolean", j("true"), std::nullopt, true},
                    CastCase<qint64>{"List", j("[1]"), std::nullopt, true},
                    CastCase<qint64>{"TooLargeForInt64", j("18446744073709551615"), std::nullopt,
                                     true},
                    CastCase<qint64>{"Null", Json(), std::nullopt, false}),
    caseName<qint64>);

class AsDoubleTest : public testing::TestWithParam<CastCase<double>> {};

TEST_P(AsDoubleTest, WidensIntegersAndParsesTexts) {
    const LogCapture logs;
    EXPECT_EQ(DynamicCasts::asDouble(GetParam().input), GetParam().expected);
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), GetParam().logs ? 1U : 0U);
}

// Unlike the integer cast, this one takes both number kinds, so 3 becomes 3.0. Values that aren't
// finite yield nothing without an entry, whether they come as text or as a number. The largest
// finite double is there to show that this check doesn't cut off valid values near the limit.
INSTANTIATE_TEST_SUITE_P(
    Casts, AsDoubleTest,
    testing::Values(CastCase<double>{"Integer", j("3"), 3.0, false},
                    CastCase<double>{"Real", j("4.5"), 4.5, false},
                    CastCase<double>{"Text", j(R"(" 2.5 ")"), 2.5, false},
                    CastCase<double>{"NullWord", j(R"("null")"), std::nullopt, false},
                    CastCase<double>{"Letters", j(R"("x")"), std::nullopt, false},
                    CastCase<double>{"Boolean", j("false"), std::nullopt, true},
                    CastCase<double>{"Map", j("{}"), std::nullopt, true},
                    CastCase<double>{"Null", Json(), std::nullopt, false},
                    // Not a number, nor an infinity, reads as a value.
                    CastCase<double>{"NanText", j(R"("nan")"), std::nullopt, false},
                    CastCase<double>{"PaddedNanText", j(R"(" NaN ")"), std::nullopt, false},
                    CastCase<double>{"InfText", j(R"("inf")"), std::nullopt, false},
                    CastCase<double>{"NegativeInfText", j(R"("-inf")"), std::nullopt, false},
                    CastCase<double>{"NanNumber", Json(std::numeric_limits<double>::quiet_NaN()),
                                     std::nullopt, false},
                    CastCase<double>{"InfiniteNumber",
                                     Json(std::numeric_limits<double>::infinity()), std::nullopt,
                                     false},
                    CastCase<double>{"NegativeInfiniteNumber",
                                     Json(-std::numeric_limits<double>::infinity()), std::nullopt,
                                     false},
                    CastCase<double>{"LargestFiniteText", j(R"("1.7976931348623157e308")"),
                                     1.7976931348623157e308, false}),
    caseName<double>);

class AsBoolTest : public testing::TestWithParam<CastCase<bool>> {};

TEST_P(AsBoolTest, AcceptsBooleansOneAndTrueText) {
    const LogCapture logs;
    EXPECT_EQ(DynamicCasts::asBool(GetParam().input), GetParam().expected);
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), GetParam().logs ? 1U : 0U);
}

// For integers and texts the answer is always a boolean here: 1 and "TRUE" give true, while 2 and
// "yes" give false, not nothing. A real is a mismatch even when it equals 1, so 1.0 yields nothing
// and is logged.
INSTANTIATE_TEST_SUITE_P(Casts, AsBoolTest,
                         testing::Values(CastCase<bool>{"True", j("true"), true, false},
                                         CastCase<bool>{"False", j("false"), false, false},
                                         CastCase<bool>{"One", j("1"), true, false},
                                         CastCase<bool>{"Two", j("2"), false, false},
                                         CastCase<bool>{"Zero", j("0"), false, false},
                                         CastCase<bool>{"UpperCaseTrueText", j(R"("TRUE")"), true,
                                                        false},
                                         CastCase<bool>{"OtherText", j(R"("yes")"), false, false},
                                         CastCase<bool>{"RealOne", j("1.0"), std::nullopt, true},
                                         CastCase<bool>{"List", j("[]"), std::nullopt, true},
                                         CastCase<bool>{"Null", Json(), std::nullopt, false}),
                         caseName<bool>);

TEST(DynamicCastsTest, AsTKeepsJsonKinds) {
    const LogCapture logs;
    EXPECT_EQ(DynamicCasts::asT<QString>(j(R"("3")")), QStringLiteral("3"));
    EXPECT_EQ(DynamicCasts::asT<QString>(j("3")), std::nullopt);
    EXPECT_EQ(DynamicCasts::asT<qint64>(j(R"("3")")), std::nullopt);
    EXPECT_EQ(DynamicCasts::asT<qint64>(j("3")), 3);
    // No widening here: an integer isn't accepted as a double, although asDouble would take it.
    EXPECT_EQ(DynamicCasts::asT<double>(j("3")), std::nullopt);
    EXPECT_EQ(DynamicCasts::asT<double>(j("3.0")), 3.0);
    EXPECT_EQ(DynamicCasts::asT<bool>(j("1")), std::nullopt);
    // 4294967296 is 2 to the power of 32. Narrowed to a 32-bit int it would silently become 0, so
    // the range has to be checked.
    EXPECT_EQ(DynamicCasts::asT<int>(j("4294967296")), std::nullopt);
    EXPECT_EQ(DynamicCasts::asT<QString>(Json()), std::nullopt);
    // Six casts above yield nothing, but the one of null isn't logged, which leaves five entries.
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), 5U);
}

TEST(DynamicCastsTest, NonFiniteDoubleIsAMismatchOfAsTNamedInWords) {
    const LogCapture logs;
    // The same NaN that asDouble drops silently is a logged mismatch for asT.
    EXPECT_EQ(DynamicCasts::asT<double>(Json(std::numeric_limits<double>::quiet_NaN())),
              std::nullopt);
    EXPECT_EQ(DynamicCasts::asList<double>(j("[0.5]")),
              (std::optional<std::vector<std::optional<double>>>{{0.5}}));
    try {
        (void)DynamicCasts::asrDouble(Json(std::numeric_limits<double>::infinity()));
        FAIL() << "expected RequiredException";
    } catch (const RequiredException &error) {
        // The value is spelled out in words because the library dumps a number that isn't finite
        // as null, which would hide the cause.
        EXPECT_EQ(error.message().defaultValue(),
                  QStringLiteral("Cast exception as required for method = asrDouble - and type = "
                                 "double not applied for Infinity"));
    }
    const auto entries = logs.entriesOf(QStringLiteral("core"));
    // Stops the test before the entry is indexed. A count of one also shows that neither the
    // finite list element nor the required cast added an entry.
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].record.errorText,
              QStringLiteral(R"(as for method = "asT" - and type = "double" not applied for NaN)"));
}

TEST(DynamicCastsTest, CastErrorIsLoggedWithMethodTypeAndValue) {
    const LogCapture logs;
    (void)DynamicCasts::asT<QString>(j("5"), "asName");
    (void)DynamicCasts::asInt(j("4.5"));

    const auto entries = logs.entriesOf(QStringLiteral("core"));
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].record.call, LogCall::error);
    EXPECT_EQ(entries[0].record.message, QStringLiteral("Cast as exception"));
    EXPECT_EQ(entries[0].record.tag, QStringLiteral("DynamicCasts"));
    // The name passed as the second argument replaces the default method name, so an entry can
    // point to its caller. The type appears as String, not QString.
    EXPECT_EQ(
        entries[0].record.errorText,
        QStringLiteral(R"(as for method = "asName" - and type = "String" not applied for 5)"));
    // For a real, asInt words the entry differently from asT: it gives the kind as well as the
    // value.
    EXPECT_EQ(
        entries[1].record.errorText,
        QStringLiteral(
            R"(as for method = "asInt" - and type = "int" not applied for double, value = 4.5)"));
}

TEST(DynamicCastsTest, AsMapAcceptsObjectsOnly) {
    const LogCapture logs;
    const Json object = j(R"({"a": 1})");
    // Addresses are compared: the result points at the argument itself and not at a copy, so it is
    // valid only as long as that argument lives.
    EXPECT_EQ(DynamicCasts::asMap(object), &object);
    EXPECT_EQ(DynamicCasts::asMap(j("[1]")), nullptr);
    EXPECT_EQ(DynamicCasts::asMap(Json()), nullptr);
    // The array is logged and null isn't.
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), 1U);
}

TEST(DynamicCastsTest, FieldOfMissingKeyOrNonObjectIsNull) {
    const Json object = j(R"({"a": 1})");
    EXPECT_EQ(DynamicCasts::field(object, "a"), Json(1));
    // A missing key reads as null instead of raising, and so does a lookup in something that isn't
    // an object. The result can go straight into a lenient cast, which takes null as absent.
    EXPECT_TRUE(DynamicCasts::field(object, "b").is_null());
    EXPECT_TRUE(DynamicCasts::field(j("[1]"), "a").is_null());
}

TEST(DynamicCastsTest, AsListTurnsWrongElementsIntoNullAndLogsEach) {
    const LogCapture logs;
    const auto list = DynamicCasts::asList<qint64>(j(R"([1, "2", 3])"));
    ASSERT_TRUE(list.has_value());
    // The wrong element keeps its place as an empty entry, so positions still match the input.
    // Elements need the exact kind: the text "2" isn't read as 2.
    EXPECT_EQ(*list, (std::vector<std::optional<qint64>>{1, std::nullopt, 3}));
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), 1U);
    EXPECT_EQ(DynamicCasts::asList<qint64>(j("{}")), std::nullopt);
    // A value that isn't a list at all gives no list rather than an empty one, and adds one more
    // entry to the one from above.
    EXPECT_EQ(logs.entriesOf(QStringLiteral("core")).size(), 2U);
}

// The enumerators run from 0 to 2 in the same order as the name table below, so 2 means plum by
// value and by table position alike. Keep the two in step when adding one.
enum class Fruit {
    apple,
    pear,
    plum
};
constexpr std::array<EnumName<Fruit>, 3> kFruitNames{
    {{Fruit::apple, "apple"}, {Fruit::pear, "pear"}, {Fruit::plum, "plum"}}};

TEST(DynamicCastsTest, AsEnumMatchesNamesIgnoringCaseAndIndexes) {
    const LogCapture logs;
    const std::span<const EnumName<Fruit>> names(kFruitNames);
    EXPECT_EQ(DynamicCasts::asEnum<Fruit>(j(R"("PeAr")"), names), Fruit::pear);
    EXPECT_EQ(DynamicCasts::asEnum<Fruit>(j("2"), names), Fruit::plum);
    EXPECT_EQ(DynamicCasts::asEnum<Fruit>(j(R"("cherry")"), names), std::nullopt);
    EXPECT_EQ(DynamicCasts::asEnum<Fruit>(Json(), names), std::nullopt);
    // An unknown name and null yield nothing without a log entry in any category.
    EXPECT_TRUE(logs.entries().empty());

    // Numbers behave differently from names: an index out of range and a real are both logged.
    EXPECT_EQ(DynamicCasts::asEnum<Fruit>(j("99"), names), std::nullopt);
    EXPECT_EQ(DynamicCasts::asEnum<Fruit>(j("1.5"), names), std::nullopt);
    const auto entries = logs.entriesOf(QStringLiteral("core"));
    ASSERT_EQ(entries.size(), 2U);
    // The message ends in a colon here, unlike the one that the other casts log.
    EXPECT_EQ(entries[0].record.message, QStringLiteral("Cast as exception:"));
    // Just the beginning is compared for this entry, and just the end for the next, because the
    // text continues over several lines.
    EXPECT_TRUE(entries[0].record.errorText.startsWith(
        QStringLiteral("The value(99) cannot be converted to Enum Fruit (method asEnum),\n")));
    EXPECT_TRUE(entries[1].record.errorText.endsWith(QStringLiteral(
        R"(Details: value must be "int" or "String" type but it is "double" type)")));
}

TEST(DynamicCastsTest, RequiredCastOfNullRaisesRequiredError) {
    try {
        (void)DynamicCasts::asrT<QString>(Json());
        FAIL() << "expected RequiredException";
    } catch (const RequiredException &error) {
        EXPECT_EQ(error.message().l10NKey(), QStringLiteral("required_error"));
        // For null the text starts with "as required"; a value of the wrong kind gets "Cast
        // exception as required" and is quoted, as the test below shows for asrT.
        EXPECT_EQ(
            error.message().defaultValue(),
            QStringLiteral(
                "as required for method = asrT - and type = String not applied for null value"));
        EXPECT_FALSE(error.stackTrace().isEmpty());
        // The catalogue has no text for the key, so users see the description.
        EXPECT_EQ(error.message().value(), error.message().defaultValue());
    }
}

TEST(DynamicCastsTest, RequiredCastsRaiseForWrongKinds) {
    EXPECT_THROW((void)DynamicCasts::asrT<qint64>(j("3.0")), RequiredException);
    // Stricter than asInt, which would read this text as a number.
    EXPECT_THROW((void)DynamicCasts::asrInt(j(R"("3")")), RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrMap(j("[]")), RequiredException);
    // One wrong element fails the whole list, where asList would keep an empty entry in its place.
    EXPECT_THROW((void)DynamicCasts::asrList<qint64>(j(R"([1, "2"])")), RequiredException);
    // The safe variant still needs a list to start from; an object isn't treated as an empty one.
    EXPECT_THROW((void)DynamicCasts::asrSafeList<qint64>(j("{}")), RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrString(Json()), RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrDouble(j("true")), RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrDouble(Json(std::numeric_limits<double>::quiet_NaN())),
                 RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrDouble(Json(-std::numeric_limits<double>::infinity())),
                 RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrT<double>(Json(std::numeric_limits<double>::infinity())),
                 RequiredException);
    try {
        (void)DynamicCasts::asrT<bool>(j("1"));
        FAIL() << "expected RequiredException";
    } catch (const RequiredException &error) {
        EXPECT_EQ(error.message().defaultValue(),
                  QStringLiteral("Cast exception as required for method = asrT - and type = bool "
                                 "not applied for 1"));
    }
}

TEST(DynamicCastsTest, RequiredCastsReturnAcceptedValues) {
    const LogCapture logs;
    EXPECT_EQ(DynamicCasts::asrInt(j("7")), 7);
    EXPECT_EQ(DynamicCasts::asrDouble(j("7")), 7.0);
    // asrString accepts other kinds too and returns their JSON text, so 3 becomes "3" and an
    // object its compact dump. Null is the exception and raises, as checked above.
    EXPECT_EQ(DynamicCasts::asrString(j("3")), QStringLiteral("3"));
    EXPECT_EQ(DynamicCasts::asrString(j(R"("x")")), QStringLiteral("x"));
    EXPECT_EQ(DynamicCasts::asrString(j(R"({"a":1})")), QStringLiteral(R"({"a":1})"));
    EXPECT_TRUE(DynamicCasts::asrBool(j(R"("True")")));
    // An integer other than 1 is a valid false here, not a failed cast.
    EXPECT_FALSE(DynamicCasts::asrBool(j("2")));
    EXPECT_EQ(DynamicCasts::asrList<qint64>(j("[1, 2]")), (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(logs.entries().empty());
}

TEST(DynamicCastsTest, AsrBoolOfOtherKindNamesAsBool) {
    const LogCapture logs;
    try {
        (void)DynamicCasts::asrBool(j("[]"));
        FAIL() << "expected RequiredException";
    } catch (const RequiredException &error) {
        // The text names asBool and speaks of a null value although the input was a list, so don't
        // look for asrBool or for the value when searching for this message.
        EXPECT_EQ(
            error.message().defaultValue(),
            QStringLiteral(
                "as required for method = asBool - and type = bool not applied for null value"));
    }
}

TEST(DynamicCastsTest, AsrEnumRaisesForUnknownValues) {
    const std::span<const EnumName<Fruit>> names(kFruitNames);
    EXPECT_EQ(DynamicCasts::asrEnum<Fruit>(j(R"("plum")"), names), Fruit::plum);
    EXPECT_EQ(DynamicCasts::asrEnum<Fruit>(j("0"), names), Fruit::apple);
    EXPECT_THROW((void)DynamicCasts::asrEnum<Fruit>(j(R"("cherry")"), names), RequiredException);
    // 3 is the first index past the three names, which makes this the closest failing neighbour of
    // a valid index.
    EXPECT_THROW((void)DynamicCasts::asrEnum<Fruit>(j("3"), names), RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrEnum<Fruit>(Json(), names), RequiredException);
    EXPECT_THROW((void)DynamicCasts::asrEnum<Fruit>(j("true"), names), RequiredException);
}

} // namespace
} // namespace lirva::utils
