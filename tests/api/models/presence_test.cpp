// The heartbeat's presence report, which has reading and writing rules of
// its own.

#include "api/models/share_session_presence_dto.h"
#include "tests/api/models/model_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace lirva::api::models::test {
namespace {

// The expected text is what decodeAndWrite returns, so it may also be "<null>" for no model or
// "<error>" for a failed read.
struct PresenceCase {
    std::string name;
    std::string input;
    std::string expected;
};

// googletest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const PresenceCase &c, std::ostream *os) {
    *os << c.name;
}

class PresenceTest : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(PresenceTest, ReadsAndWritesEveryKey) {
    EXPECT_EQ(decodeAndWrite("ShareSessionPresenceDto", GetParam().input), GetParam().expected);
}

// The comparison is on text, so the keys must stand in the order in which the report writes them.
constexpr const char *kAllNull =
    R"({"hostOnline":null,"requiresHostObservation":null,"remoteControllers":null,"listeningControllers":null,"listeners":null,"connectedClients":null,"visibility":null})";

// Absent and null keys are both written as null. Fractions are cut towards zero, so 2.9 gives 2
// and -1.5 gives -1, where rounding down would give -2. A value of the wrong kind fails the whole
// read here, whereas a boolean in a ShareLink's createdAt merely leaves that field absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresenceTest,
    ::testing::Values(
        PresenceCase{"EmptyObjectWritesSevenNulls", "{}", kAllNull},
        PresenceCase{"NullsStayNull", R"({"hostOnline":null,"listeners":null})", kAllNull},
        PresenceCase{
            "FullReport",
            R"({"visibility":"family","listeners":2,"hostOnline":true,"requiresHostObservation":false,"remoteControllers":0,"listeningControllers":1,"connectedClients":4})",
            R"({"hostOnline":true,"requiresHostObservation":false,"remoteControllers":0,"listeningControllers":1,"listeners":2,"connectedClients":4,"visibility":"family"})"},
        PresenceCase{
            "FractionalCountTruncated", R"({"listeners":2.9,"connectedClients":-1.5})",
            R"({"hostOnline":null,"requiresHostObservation":null,"remoteControllers":null,"listeningControllers":null,"listeners":2,"connectedClients":-1,"visibility":null})"},
        PresenceCase{"TextCountFails", R"({"listeners":"2"})", "<error>"},
        PresenceCase{"NumericFlagFails", R"({"hostOnline":1})", "<error>"},
        PresenceCase{"NumericVisibilityFails", R"({"visibility":3})", "<error>"},
        PresenceCase{"NotAnObject", "[]", "<null>"}),
    [](const ::testing::TestParamInfo<PresenceCase> &info) { return info.param.name; });

// Infinity has no spelling in JSON text, so the report is built in code. Both numbers lie beyond
// any 64-bit integer and must be refused before they are converted.
TEST(PresenceReportTest, CountNoIntegerHoldsFails) {
    Json report = Json::object();
    report["listeners"] = std::numeric_limits<double>::infinity();
    EXPECT_THROW((void)ShareSessionPresenceDto::fromJson(report), ModelReadError);
    report["listeners"] = 1e300;
    EXPECT_THROW((void)ShareSessionPresenceDto::fromJson(report), ModelReadError);
}

// The fraction is already gone after reading: 2.5 is held as 2, so the two reports are equal and
// must hash alike.
TEST(PresenceReportTest, ComparesByValue) {
    const auto a = ShareSessionPresenceDto::fromJson(parseJson(R"({"listeners":2})"));
    const auto b = ShareSessionPresenceDto::fromJson(parseJson(R"({"listeners":2.5})"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->hashCode(), b->hashCode());
    EXPECT_TRUE(
        a->toString().startsWith(QStringLiteral("ShareSessionPresenceDto[hostOnline=null")));
}

} // namespace
} // namespace lirva::api::models::test
