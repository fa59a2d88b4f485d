// Date-times on the wire: integer milliseconds or ISO-8601 text in, UTC text
// with milliseconds (and microseconds when set) out.

#include "api/models/check_playlist_dto.h"
#include "api/models/share_command_status_dto.h"
#include "api/models/share_link.h"
#include "api/models/timestamp.h"
#include "tests/api/models/model_test_support.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <gtest/gtest.h>

#include <string>

namespace lirva::api::models::test {
namespace {

// One text for parseIso. The expected form is always the UTC text, whichever zone the input used.
struct ParseCase {
    std::string name;
    std::string input;
    // How to take text without a zone designator: true for UTC, false for local time. It does not
    // matter when the text has a "Z" or an offset.
    bool unzonedIsUtc;
    std::string expected; // the wire form, or "" when the text does not read
};

void PrintTo(const ParseCase &c, std::ostream *os) {
    *os << c.name;
}

class TimestampParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TimestampParseTest, ReadsTheWireForm) {
    const ParseCase &c = GetParam();
    const std::optional<Timestamp> parsed = Timestamp::parseIso(c.input, c.unzonedIsUtc);
    // Text that does not read is turned into an empty string, so success and failure go through
    // the same comparison.
    EXPECT_EQ(parsed ? parsed->toIsoString() : std::string(), c.expected);
    if (parsed) {
        // Every case that reads must give a UTC timestamp, so unzoned text with the flag set to
        // false does not belong here unless it is meant to fail. Local results have their own
        // tests below.
        EXPECT_TRUE(parsed->isUtc());
    }
}

// An offset is subtracted to reach UTC: 12:30 at +02:30 is 10:00Z. Digits past microseconds are
// cut, not rounded, so .1234569 gives .123456. The range is checked after the offset is applied:
// 23:00 at -01:00 on the day before the first one becomes midnight of that first day and reads,
// while midnight of the last day at -00:01 is a minute too late. Dates that do not exist, such as
// 29 February 2023, are refused instead of rolling over to the next month.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimestampParseTest,
    ::testing::Values(
        ParseCase{"Zulu", "2024-05-01T10:00:00Z", false, "2024-05-01T10:00:00.000Z"},
        ParseCase{"LowerCaseZulu", "2024-05-01T10:00:00z", false, "2024-05-01T10:00:00.000Z"},
        ParseCase{"BlankSeparator", "2024-05-01 10:00:00Z", false, "2024-05-01T10:00:00.000Z"},
        ParseCase{"PositiveOffset", "2024-05-01T12:30:00+02:30", false, "2024-05-01T10:00:00.000Z"},
        ParseCase{"NegativeOffsetNoColon", "2024-05-01T05:00:00-0500", false,
                  "2024-05-01T10:00:00.000Z"},
        ParseCase{"OffsetHoursOnly", "2024-05-01T11:00:00+01", false, "2024-05-01T10:00:00.000Z"},
        ParseCase{"OffsetCrossesDay", "2024-01-01T01:00:00+02:00", false,
                  "2023-12-31T23:00:00.000Z"},
        ParseCase{"Milliseconds", "2024-05-01T10:00:00.123Z", false, "2024-05-01T10:00:00.123Z"},
        ParseCase{"Microseconds", "2024-05-01T10:00:00.123456Z", false,
                  "2024-05-01T10:00:00.123456Z"},
        ParseCase{"MicrosecondsOnly", "2024-05-01T10:00:00.000001Z", false,
                  "2024-05-01T10:00:00.000001Z"},
        ParseCase{"NanosecondsCutOff", "2024-05-01T10:00:00.1234569Z", false,
                  "2024-05-01T10:00:00.123456Z"},
        ParseCase{"CommaFraction", "2024-05-01T10:00:00,5Z", false, "2024-05-01T10:00:00.500Z"},
        ParseCase{"MinutesOnly", "2024-05-01T10:07Z", false, "2024-05-01T10:07:00.000Z"},
        ParseCase{"UnzonedInUtcField", "2024-05-01T10:00:00", true, "2024-05-01T10:00:00.000Z"},
        ParseCase{"DateAloneInUtcField", "2024-05-01", true, "2024-05-01T00:00:00.000Z"},
        ParseCase{"LeapDay", "2024-02-29T00:00:00Z", false, "2024-02-29T00:00:00.000Z"},
        ParseCase{"Epoch", "1970-01-01T00:00:00Z", false, "1970-01-01T00:00:00.000Z"},
        ParseCase{"BeforeEpoch", "1969-12-31T23:59:59.999Z", false, "1969-12-31T23:59:59.999Z"},
        ParseCase{"YearZero", "0000-01-01T00:00:00Z", false, "0000-01-01T00:00:00.000Z"},
        ParseCase{"NegativeYear", "-0001-06-01T00:00:00Z", false, "-0001-06-01T00:00:00.000Z"},
        ParseCase{"SixDigitYear", "+010000-01-01T00:00:00Z", false, "+010000-01-01T00:00:00.000Z"},
        ParseCase{"RangeEndStillReads", "+275760-09-13T00:00:00Z", false,
                  "+275760-09-13T00:00:00.000Z"},
        ParseCase{"PastRangeEnd", "+275760-09-13T00:00:00.001Z", false, ""},
        ParseCase{"RangeStartStillReads", "-271821-04-20T00:00:00Z", false,
                  "-271821-04-20T00:00:00.000Z"},
        ParseCase{"BeforeRangeStart", "-271821-04-19T23:59:59.999Z", false, ""},
        ParseCase{"OffsetBringsDayBeforeRangeIn", "-271821-04-19T23:00:00-01:00", false,
                  "-271821-04-20T00:00:00.000Z"},
        ParseCase{"OffsetPushesLastDayOut", "+275760-09-13T00:00:00-00:01", false, ""},
        // Beyond about 106,751,991 days microseconds overflow 64 bits; these
        // once wrapped round to years -84555 and -134554.
        ParseCase{"FarFutureYear", "500000-01-01T00:00:00Z", false, ""},
        ParseCase{"FarPastYear", "-500000-01-01T00:00:00Z", false, ""},
        ParseCase{"FarYearUnzonedUtc", "450000-03-01 12:00", true, ""},
        ParseCase{"FarYearUnzonedLocal", "450000-03-01 12:00", false, ""},
        ParseCase{"LargestYear", "+999999-12-31T23:59:59Z", false, ""},
        ParseCase{"NotLeapYear", "2023-02-29T00:00:00Z", false, ""},
        ParseCase{"MonthThirteen", "2024-13-01T00:00:00Z", false, ""},
        ParseCase{"DayZero", "2024-05-00", true, ""},
        ParseCase{"HourTwentyFour", "2024-05-01T24:00:00Z", false, ""},
        ParseCase{"MinuteSixty", "2024-05-01T10:60:00Z", false, ""},
        ParseCase{"TrailingText", "2024-05-01T10:00:00Zulu", false, ""},
        ParseCase{"NoDigitsAfterPoint", "2024-05-01T10:00:00.Z", false, ""},
        ParseCase{"Words", "yesterday", false, ""}, ParseCase{"Empty", "", false, ""},
        ParseCase{"ShortYear", "24-05-01", true, ""}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return info.param.name; });

// Lets Qt work out the expected instant in the machine's own zone, so the tests that use it hold
// wherever they run.
QDateTime localDateTime(int y, int m, int d, int h, int min, int s, int ms) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}

TEST(TimestampTest, UnzonedTextIsLocalTime) {
    // With no second argument, unzoned text is taken as local time.
    const std::optional<Timestamp> parsed =
        Timestamp::parseIso(std::string_view("2024-05-01T10:00:00.250"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->isUtc());
    EXPECT_EQ(parsed->millisecondsSinceEpoch(),
              localDateTime(2024, 5, 1, 10, 0, 0, 250).toMSecsSinceEpoch());
    // The text form shows the local wall clock, without a zone designator.
    EXPECT_EQ(parsed->toString(), QStringLiteral("2024-05-01 10:00:00.250"));
}

TEST(TimestampTest, LocalKeepsMicrosecondsAndWritesUtc) {
    const std::optional<Timestamp> parsed =
        Timestamp::parseIso(std::string_view("2024-05-01T10:00:00.000007"));
    ASSERT_TRUE(parsed.has_value());
    // The milliseconds are zero in this text, so the remainder after whole milliseconds is the 7
    // microseconds alone.
    EXPECT_EQ(parsed->microsecondsSinceEpoch() % 1000, 7);
    const QDateTime utc = localDateTime(2024, 5, 1, 10, 0, 0, 0).toUTC();
    // QDateTime stops at milliseconds, so the expected text is built from two parts: Qt writes the
    // UTC time up to ".000", and "007Z" adds the microseconds and the zone.
    EXPECT_EQ(parsed->toIsoString(),
              utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toStdString() + "007Z");
}

// Whether a timestamp is UTC or local is part of its value, so the same instant in both forms
// compares unequal, even on a machine whose zone is UTC. Converting there and back restores
// equality and the hash.
TEST(TimestampTest, SameInstantUtcAndLocalAreNotEqual) {
    const Timestamp utc = *Timestamp::fromEpochMilliseconds(1000, true);
    EXPECT_NE(utc, utc.toLocal());
    EXPECT_EQ(utc, utc.toLocal().toUtc());
    EXPECT_EQ(utc.hash(), utc.toLocal().toUtc().hash());
}

// The limit is 100,000,000 days either side of the epoch, at 86,400,000 milliseconds a day. Both
// ends are included and one millisecond more gives no value.
TEST(TimestampTest, EpochCountsRespectTheRange) {
    EXPECT_TRUE(Timestamp::fromEpochMilliseconds(8'640'000'000'000'000).has_value());
    EXPECT_TRUE(Timestamp::fromEpochMilliseconds(-8'640'000'000'000'000).has_value());
    EXPECT_FALSE(Timestamp::fromEpochMilliseconds(8'640'000'000'000'001).has_value());
    EXPECT_EQ(Timestamp::fromEpochMilliseconds(-8'640'000'000'000'000)->toIsoString(),
              "-271821-04-20T00:00:00.000Z");
    EXPECT_EQ(Timestamp::fromEpochMilliseconds(-1)->toIsoString(), "1969-12-31T23:59:59.999Z");
    // One microsecond before the epoch belongs to millisecond -1. Plain integer division would cut
    // it to 0 and move the instant past the epoch.
    EXPECT_EQ(Timestamp::fromEpochMicroseconds(-1)->millisecondsSinceEpoch(), -1);
}

// Takes both ends of the range, their nearest neighbours inside or the epoch's surroundings, and a
// present-day value with microseconds. The ends, 8.64e18 microseconds, still fit in a signed
// 64-bit integer, whose limit is about 9.22e18.
TEST(TimestampTest, EveryInstantInRangeWritesTextThatReadsBack) {
    for (const std::int64_t us :
         {std::int64_t{-8'640'000'000'000'000'000}, std::int64_t{-8'639'999'999'999'999'999},
          std::int64_t{-1}, std::int64_t{0}, std::int64_t{1'714'557'600'123'456},
          std::int64_t{8'639'999'999'999'999'999}, std::int64_t{8'640'000'000'000'000'000}}) {
        const std::optional<Timestamp> instant = Timestamp::fromEpochMicroseconds(us);
        ASSERT_TRUE(instant.has_value()) << us;
        // Both sides are optionals, so text that does not read back counts as a mismatch. The
        // written text ends in "Z" and reads as UTC, which the instant must be as well to compare
        // equal.
        EXPECT_EQ(Timestamp::parseIso(instant->toIsoString()), instant) << instant->toIsoString();
    }
}

TEST(TimestampTest, LocalTextAtRangeEndsStaysInRange) {
    // Whatever the local zone, the last day either side reads as an instant
    // in range or not at all, never as a wrapped-round one.
    for (const char *text : {"+275760-09-13 12:00", "-271821-04-20 12:00", "+275760-09-14 00:00",
                             "-271821-04-19 00:00"}) {
        const std::optional<Timestamp> parsed = Timestamp::parseIso(std::string_view(text));
        // Both outcomes are accepted because they depend on the zone: noon on the last day is past
        // the end where local time is UTC, but is exactly the last instant where it runs twelve
        // hours ahead.
        if (parsed) {
            EXPECT_LE(parsed->microsecondsSinceEpoch(), 8'640'000'000'000'000'000) << text;
            EXPECT_GE(parsed->microsecondsSinceEpoch(), -8'640'000'000'000'000'000) << text;
            // The first seven characters are the sign and the six-digit year, "+275760" or
            // "-271821". No zone offset moves these days into another year, so a difference would
            // mean the value had wrapped round.
            EXPECT_EQ(parsed->toIsoString().substr(0, 7), std::string(text).substr(0, 7)) << text;
        }
    }
}

// The text form has a blank between date and time and a "Z" only for UTC. Milliseconds always take
// three digits; microseconds add three more when they are not zero.
TEST(TimestampTest, TextFormOfUtcInstant) {
    EXPECT_EQ(Timestamp::fromEpochMicroseconds(1'714'557'600'123'456)->toString(),
              QStringLiteral("2024-05-01 10:00:00.123456Z"));
    EXPECT_EQ(Timestamp::fromEpochMilliseconds(0)->toString(),
              QStringLiteral("1970-01-01 00:00:00.000Z"));
}

TEST(TimestampTest, ConvertsToAndFromQDateTime) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1'714'557'600'123, Qt::UTC);
    const Timestamp ts = Timestamp::fromDateTime(utc);
    EXPECT_TRUE(ts.isUtc());
    EXPECT_EQ(ts.toDateTime(), utc);
    // toLocalTime marks the QDateTime as local even where the zone equals UTC, so the flag follows
    // that mark and not the offset.
    EXPECT_FALSE(Timestamp::fromDateTime(utc.toLocalTime()).isUtc());
}

// A model's JSON and what decodeAndWrite must make of it, with "<error>" when the read throws.
struct FieldCase {
    std::string name;
    std::string type;
    std::string input;
    std::string expected;
};

void PrintTo(const FieldCase &c, std::ostream *os) {
    *os << c.name;
}

class DateFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(DateFieldTest, ReadsAndWritesBack) {
    const FieldCase &c = GetParam();
    EXPECT_EQ(decodeAndWrite(c.type, c.input), c.expected);
}

// Text that does not read, or lies out of range, leaves the field absent, and so do a fraction and
// a boolean. An integer out of range fails the whole read instead. The largest unsigned value must
// not wrap to -1, which would pass as the last millisecond of 1969, and the signed extremes would
// overflow if they were turned into microseconds before the range check. Fields that take unzoned
// text as UTC, such as expiresAtUtc, still honour an offset when there is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFieldTest,
    ::testing::Values(
        FieldCase{"IntegerZero", "ShareLink", R"({"createdAt":0})",
                  R"({"createdAt":"1970-01-01T00:00:00.000Z"})"},
        FieldCase{"IntegerMilliseconds", "ShareLink", R"({"createdAt":1714557600123})",
                  R"({"createdAt":"2024-05-01T10:00:00.123Z"})"},
        FieldCase{"NegativeMilliseconds", "ShareLink", R"({"createdAt":-1})",
                  R"({"createdAt":"1969-12-31T23:59:59.999Z"})"},
        FieldCase{"IsoWithOffset", "ShareLink", R"({"revokedAt":"2024-05-01T12:00:00+02:00"})",
                  R"({"revokedAt":"2024-05-01T10:00:00.000Z"})"},
        FieldCase{"UnreadableTextAbsent", "ShareLink", R"({"createdAt":"soon","name":"n"})",
                  R"({"name":"n"})"},
        FieldCase{"FloatAbsent", "ShareLink", R"({"createdAt":0.5})", "{}"},
        FieldCase{"BooleanAbsent", "ShareLink", R"({"createdAt":true})", "{}"},
        FieldCase{"IntegerPastRangeFails", "ShareLink", R"({"createdAt":8640000000000001})",
                  "<error>"},
        FieldCase{"IntegerAtRangeKept", "ShareLink", R"({"createdAt":8640000000000000})",
                  R"({"createdAt":"+275760-09-13T00:00:00.000Z"})"},
        FieldCase{"HugeUnsignedFails", "ShareLink", R"({"createdAt":18446744073709551615})",
                  "<error>"},
        FieldCase{"LargestSignedFails", "ShareLink", R"({"createdAt":9223372036854775807})",
                  "<error>"},
        FieldCase{"SmallestSignedFails", "ShareLink", R"({"createdAt":-9223372036854775808})",
                  "<error>"},
        FieldCase{"FarYearTextAbsent", "ShareLink", R"({"createdAt":"500000-01-01T00:00:00Z"})",
                  "{}"},
        FieldCase{"FarYearUnzonedUtcFieldAbsent", "ShareCommandStatusDto",
                  R"({"expiresAtUtc":"450000-03-01 12:00"})", "{}"},
        FieldCase{
            "UnzonedUtcFieldIsUtc", "ShareCommandStatusDto",
            R"({"expiresAtUtc":"2024-05-01T10:00:00","completedAtUtc":"2024-05-01 10:00:01.5"})",
            R"({"expiresAtUtc":"2024-05-01T10:00:00.000Z","completedAtUtc":"2024-05-01T10:00:01.500Z"})"},
        FieldCase{"UtcFieldWithOffset", "SpotifyPlaylistRefreshResponse",
                  R"({"nextRefreshAfterUtc":"2024-05-01T11:00:00+01:00"})",
                  R"({"nextRefreshAfterUtc":"2024-05-01T10:00:00.000Z"})"},
        FieldCase{"MicrosecondsSurviveRoundTrip", "PlaylistAttributes",
                  R"({"lastModifiedDate":"2024-05-01T10:00:00.000250Z"})",
                  R"({"lastModifiedDate":"2024-05-01T10:00:00.000250Z"})"}),
    [](const ::testing::TestParamInfo<FieldCase> &info) { return info.param.name; });

TEST(DateFieldTest, IntegerAndZuluTextGiveTheSameInstant) {
    const auto fromInteger = ShareLink::fromJson(parseJson(R"({"createdAt":1714557600000})"));
    const auto fromText = ShareLink::fromJson(parseJson(R"({"createdAt":"2024-05-01T10:00:00Z"})"));
    ASSERT_TRUE(fromInteger && fromText);
    // An integer is read as UTC, just like text with a "Z"; a local reading would make the two
    // unequal although the instant is the same.
    EXPECT_EQ(fromInteger->createdAt, fromText->createdAt);
    EXPECT_TRUE(fromInteger->createdAt->isUtc());
    EXPECT_EQ(*fromInteger, *fromText);
}

// The same unzoned text goes into two fields and is local in one and UTC in the other, so the rule
// belongs to the field. Checking the flag and not the instant keeps this valid on a machine
// running in UTC.
TEST(DateFieldTest, UnzonedTextInPlainFieldIsLocal) {
    const auto link = ShareLink::fromJson(parseJson(R"({"createdAt":"2024-05-01T10:00:00"})"));
    ASSERT_TRUE(link && link->createdAt);
    EXPECT_FALSE(link->createdAt->isUtc());
    const auto utcField =
        ShareCommandStatusDto::fromJson(parseJson(R"({"expiresAtUtc":"2024-05-01T10:00:00"})"));
    ASSERT_TRUE(utcField && utcField->expiresAtUtc);
    EXPECT_TRUE(utcField->expiresAtUtc->isUtc());
}

TEST(DateFieldTest, OutOfRangeNamesTheField) {
    // The error is caught by hand because its kind and field name are checked as well. The integer
    // is one millisecond below the lowest one allowed.
    try {
        (void)CheckPlaylistDto::fromJson(
            parseJson(R"({"id":"p","storeFront":"us","lastModifiedDate":-8640000000000001})"));
        // Reached only when nothing was thrown, so an accepted value cannot pass unnoticed.
        FAIL() << "expected a range error";
    } catch (const ModelReadError &error) {
        EXPECT_EQ(error.kind(), ModelReadError::Kind::OutOfRange);
        EXPECT_EQ(error.field(), "lastModifiedDate");
    }
}

} // namespace
} // namespace lirva::api::models::test
