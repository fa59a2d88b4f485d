/*
 * Checks that JSON nested deeper than 256 arrays and objects is refused, and that up to this bound
 * the parser agrees with the plain library one. Helpers generate texts and values of an exact
 * depth, and two tables feed them to the parser and to the depth measure. Further tests send the
 * same kind of deep text through the other decoders, including the path that hands large bodies to
 * a worker. Depth counts containers that are open at once, not how many there are in total.
 */
#include "utils/bounded_json.h"
#include "utils/computer_di.h"
#include "utils/json_sync.h"
#include "utils/transformer_json.h"

#include "tests/support/run_task.h"

#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <string>

namespace lirva::utils {
namespace bounded_json_test {

// `depth` arrays, one inside the next, around `inner`.
std::string nestedArrays(std::size_t depth, const std::string &inner = "1") {
    // A depth of 2 gives [[1]]. An object passed as the inner text adds one level of its own to
    // the depth.
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// An array of `count` empty arrays: wide, two deep.
std::string siblingArrays(std::size_t count) {
    // The first element is written before the loop so that a comma precedes just the later ones: a
    // count of 3 gives [[],[],[]].
    std::string text = "[[]";
    for (std::size_t i = 1; i < count; ++i) {
        text += ",[]";
    }
    return text + "]";
}

// A value `depth` arrays deep, built without recursion as no outside text
// could build it once parsing is bounded.
Json builtNestedArrays(std::size_t depth) {
    // The root is already level one, which is why the loop starts at 1: a depth of 3 adds two
    // arrays and gives [[[]]].
    Json root = Json::array();
    Json *innermost = &root;
    for (std::size_t level = 1; level < depth; ++level) {
        innermost->push_back(Json::array());
        // The pointer moves to the child just added. It stays valid because the parent array gets
        // no further element that could move its storage.
        innermost = &innermost->back();
    }
    return root;
}

// How a parse is expected to end. Each failure has its own exception type, so a text refused for
// the wrong reason fails its case.
enum class Outcome {
    Value,
    TooDeep,
    SyntaxError,
    NumberTooLarge
};

struct BoundedJsonParseCase {
    std::string name;
    std::string text;
    Outcome outcome;
};

class BoundedJsonParseTest : public ::testing::TestWithParam<BoundedJsonParseCase> {};

TEST_P(BoundedJsonParseTest, ReadsAsTheLibraryDoesUpToTheBound) {
    const BoundedJsonParseCase &c = GetParam();
    switch (c.outcome) {
    case Outcome::Value:
        EXPECT_EQ(BoundedJson::parse(c.text), Json::parse(c.text));
        // Equality alone is too weak, since the library treats 3 and 3.0 as equal. The dumped text
        // also shows the number kind and the order of members.
        EXPECT_EQ(BoundedJson::parse(c.text).dump(), Json::parse(c.text).dump());
        break;
    case Outcome::TooDeep:
        EXPECT_THROW((void)BoundedJson::parse(c.text), JsonTooDeepError);
        break;
    case Outcome::SyntaxError:
        EXPECT_THROW((void)BoundedJson::parse(c.text), Json::parse_error);
        break;
    case Outcome::NumberTooLarge:
        EXPECT_THROW((void)BoundedJson::parse(c.text), Json::out_of_range);
        break;
    }
}

// The bound is inclusive: 256 levels parse and 257 don't. An object counts like an array, so 255
// arrays around {"k":null} just fit, while 256 arrays around {"k":1} make 257. The 300 sibling
// arrays prove that closing a container gives its level back. The 300 unclosed brackets are also
// bad syntax, yet must be reported as too deep, so the bound has to act before the end of the text
// is reached.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoundedJsonParseTest,
    ::testing::Values(
        BoundedJsonParseCase{"Scalar", "17", Outcome::Value},
        BoundedJsonParseCase{
            "KindsAndOrder",
            R"({"z":1,"a":[true,null,-2,3.0,18446744073709551615,"\u00e9\ud83c\udfb5"],"m":{}})",
            Outcome::Value},
        BoundedJsonParseCase{"LaterDuplicateKeyWins", R"({"a":1,"b":2,"a":3})", Outcome::Value},
        BoundedJsonParseCase{"WideButShallow", siblingArrays(300), Outcome::Value},
        BoundedJsonParseCase{"ArraysAtTheBound", nestedArrays(256), Outcome::Value},
        BoundedJsonParseCase{"EmptyArraysAtTheBound", nestedArrays(256, ""), Outcome::Value},
        BoundedJsonParseCase{"ObjectsAndArraysAtTheBound", nestedArrays(255, R"({"k":null})"),
                             Outcome::Value},
        BoundedJsonParseCase{"ArraysPastTheBound", nestedArrays(257), Outcome::TooDeep},
        BoundedJsonParseCase{"ObjectPastTheBound", nestedArrays(256, R"({"k":1})"),
                             Outcome::TooDeep},
        BoundedJsonParseCase{"TwentyThousandArrays", nestedArrays(20'000), Outcome::TooDeep},
        BoundedJsonParseCase{"UnclosedPastTheBound", std::string(300, '['), Outcome::TooDeep},
        BoundedJsonParseCase{"Empty", "", Outcome::SyntaxError},
        BoundedJsonParseCase{"Unclosed", R"({"a":)", Outcome::SyntaxError},
        BoundedJsonParseCase{"TrailingText", "[1] x", Outcome::SyntaxError},
        BoundedJsonParseCase{"Comment", "[1] // no", Outcome::SyntaxError},
        BoundedJsonParseCase{"InvalidUtf8", "\"\xc3\x28\"", Outcome::SyntaxError},
        BoundedJsonParseCase{"NumberBeyondDouble", "[1e999]", Outcome::NumberTooLarge}),
    [](const ::testing::TestParamInfo<BoundedJsonParseCase> &info) { return info.param.name; });

TEST(BoundedJsonTest, ErrorNamesTheBoundAndIsAJsonError) {
    try {
        (void)BoundedJson::parse(nestedArrays(257));
        FAIL() << "expected JsonTooDeepError";
    } catch (const Json::exception &error) {
        EXPECT_EQ(std::string(error.what()), "JSON nested deeper than 256 arrays and objects");
        // The error is caught by the library's base type first, as code that handles JSON errors
        // in general would do, and then narrowed to read the limit.
        const auto *tooDeep = dynamic_cast<const JsonTooDeepError *>(&error);
        ASSERT_NE(tooDeep, nullptr);
        EXPECT_EQ(tooDeep->limit(), 256U);
    }
}

TEST(BoundedJsonTest, EveryTextDecodeOfUtilsIsBounded) {
    const QByteArray deep = QByteArray::fromStdString(nestedArrays(20'000));
    EXPECT_THROW((void)JsonSync::decode(deep), JsonTooDeepError);
    EXPECT_THROW((void)JsonSync::decode(QString::fromUtf8(deep)), JsonTooDeepError);
    EXPECT_THROW((void)TransformerJson::decodeStatic(deep), JsonTooDeepError);
    // The counterpart at exactly 256 levels shows that the decoder refuses for depth and not for
    // nesting as such.
    EXPECT_EQ(JsonSync::decode(QByteArray::fromStdString(nestedArrays(256))),
              Json::parse(nestedArrays(256)));
}

TEST(BoundedJsonTest, DeepHttpBodyFailsOnEitherSideOfTheWorkerThreshold) {
    ComputerDi computer(1);
    TransformerJson::setComputer(&computer);
    // The guard is declared after the computer, so it runs first on every way out and clears the
    // shared pointer before the computer is destroyed.
    const auto restore = qScopeGuard([] { TransformerJson::setComputer(nullptr); });
    // 20,000 levels are 40,000 characters, decoded inline; padding inside the
    // innermost array takes the second body past 51,200, to the pool.
    const QByteArray inlineBody = QByteArray::fromStdString(nestedArrays(20'000));
    // The length is 40,000 brackets plus 20,000 letters and two quotes, 60,002 characters in all,
    // with the depth unchanged.
    const QByteArray pooledBody =
        QByteArray::fromStdString(nestedArrays(20'000, "\"" + std::string(20'000, 'x') + "\""));
    // These two stop the test when they fail: if both bodies took the same route, the checks below
    // would no longer cover both sides.
    ASSERT_FALSE(TransformerJson::decodesOnWorker(inlineBody));
    ASSERT_TRUE(TransformerJson::decodesOnWorker(pooledBody));
    EXPECT_THROW((void)test::runTask(TransformerJson::decodeHttp(inlineBody)), JsonTooDeepError);
    // Here the error arises in the pool and still has to come out of the awaited task with its
    // type intact.
    EXPECT_THROW((void)test::runTask(TransformerJson::decodeHttp(pooledBody)), JsonTooDeepError);
    EXPECT_THROW((void)test::runTask(TransformerJson::decode(pooledBody)), JsonTooDeepError);
}

// Values are built inside the test: a table copies its cases, and copying a
// value recurses once per level.
struct BoundedJsonDepthCase {
    std::string name;
    std::string text;       // the value as JSON text, unless built
    // Takes precedence over the text, which those cases leave empty.
    std::size_t builtDepth; // when not 0: that many nested arrays, built
    std::size_t limit;
    bool exceeds;
};

class BoundedJsonDepthTest : public ::testing::TestWithParam<BoundedJsonDepthCase> {};

TEST_P(BoundedJsonDepthTest, MeasuresArraysAndObjects) {
    const BoundedJsonDepthCase &c = GetParam();
    const Json value = c.builtDepth != 0 ? builtNestedArrays(c.builtDepth) : Json::parse(c.text);
    // A limit equal to the depth is not exceeded.
    EXPECT_EQ(BoundedJson::exceedsDepth(value, c.limit), c.exceeds);
}

// A scalar has depth 0 and an empty array depth 1. In {"a":[],"b":{"c":[[]]}} the outer object is
// level 1, the object under b level 2 and the two arrays levels 3 and 4, so a limit of 3 is
// exceeded; the shallow first member must not end the search. The case of 100,000 levels asks for
// an answer far beyond the bound.
INSTANTIATE_TEST_SUITE_P(
    Values, BoundedJsonDepthTest,
    ::testing::Values(
        BoundedJsonDepthCase{"ScalarAtZero", "3", 0, 0, false},
        BoundedJsonDepthCase{"EmptyArrayPastZero", "[]", 0, 0, true},
        BoundedJsonDepthCase{"EmptyArrayAtOne", "[]", 0, 1, false},
        BoundedJsonDepthCase{"ObjectInArrayAtTwo", R"([1,{"a":"b"},2])", 0, 2, false},
        BoundedJsonDepthCase{"ObjectInArrayPastOne", R"([1,{"a":"b"},2])", 0, 1, true},
        BoundedJsonDepthCase{"DeepestInLastMember", R"({"a":[],"b":{"c":[[]]}})", 0, 3, true},
        BoundedJsonDepthCase{"BuiltAtTheBound", "", 256, 256, false},
        BoundedJsonDepthCase{"BuiltPastTheBound", "", 257, 256, true},
        BoundedJsonDepthCase{"BuiltHundredThousandDeep", "", 100'000, 256, true}),
    [](const ::testing::TestParamInfo<BoundedJsonDepthCase> &info) { return info.param.name; });

} // namespace bounded_json_test
} // namespace lirva::utils
