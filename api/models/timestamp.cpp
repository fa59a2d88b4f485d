/*
 * Converts between ISO text, epoch counts, QDateTime and the single microsecond count that a
 * Timestamp stores. Parsing walks the text with IsoReader, turns the date into a day number, and
 * passes the resulting instant through the range-checked factories. Formatting runs the other way:
 * fieldsOf splits the count into calendar and clock fields, and format writes them. Calendar
 * arithmetic is done here in 64-bit integers, and Qt is consulted just for the local zone.
 * Divisions of instants round down, so times before 1970 split correctly.
 */
#include "api/models/timestamp.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <array>
#include <functional>

namespace lirva::api::models {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// Julian day number of 1970-01-01.
constexpr std::int64_t kJulianDayOfEpoch = 2'440'588;

// Month and day count from 1. Year 0 exists and precedes year 1, so negative years are shifted by
// one against BC numbering.
struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Proleptic Gregorian calendar with a year 0, as ISO-8601 counts.
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end: January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: y = -1 gives era -1, and yoe becomes 399 rather than -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days before a month counted from March: April is index 1, (153 + 2) / 5 = 31, and May is
    // index 2, (306 + 2) / 5 = 61.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146,097 days, and the last term moves day 0 from 0000-03-01 to
    // 1970-01-01. For 1970-01-01: era 4, yoe 369, doy 306, doe 135,080, so 584,388 + 135,080 -
    // 719,468 = 0.
    return era * 146'097 + doe - 719'468;
}

// Inverse of daysFromCivil: shifts back to 0000-03-01, finds the era, then the year, month and day
// inside it.
constexpr CivilDate civilFromDays(std::int64_t z) {
    z += 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t doe = z - era * 146'097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: for doe 146,096 the sum is 145,999, giving year 399, where without it 146,000 would
    // give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Turns the March-based index back into a month: 9 is December, 10 is January. January and
    // February then get the year added back below.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Pins the epoch in both directions at compile time, plus the day before it, so a slip in the
// constants fails the build.
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(civilFromDays(0).year == 1970);
static_assert(civilFromDays(-1).year == 1969 && civilFromDays(-1).day == 31);

// Works for year 0 and negative years, since only a zero remainder is tested: 0 and 2000 are leap
// years, 1900 is not.
constexpr bool isLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table directly.
constexpr int daysInMonth(std::int64_t y, int m) {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[static_cast<std::size_t>(m - 1)];
}

// Plain division truncates toward zero, so -1 / 1000 would be 0; this gives -1. The divisor must
// not be 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Both ends are included.
bool inRange(std::int64_t us) {
    return us >= -Timestamp::kMaxAbsMicroseconds && us <= Timestamp::kMaxAbsMicroseconds;
}

// Wall-clock fields of an instant, either in UTC or in the local zone.
struct Fields {
    CivilDate date;
    int hour;
    int minute;
    int second;
    // Two separate parts of 0 to 999 each: a fraction of .123456 is 123 and 456.
    int millisecond;
    int microsecond;
};

Fields fieldsOf(std::int64_t us, bool utc) {
    // Never negative thanks to the floor: for us = -1 the millisecond is -1 and the remainder 999.
    // It is kept aside because QDateTime carries milliseconds at most.
    const std::int64_t subMilli = us - floorDiv(us, kMicrosPerMilli) * kMicrosPerMilli;
    if (!utc) {
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(floorDiv(us, kMicrosPerMilli), Qt::LocalTime);
        if (local.isValid()) {
            const QTime t = local.time();
            // Goes through the Julian day instead of QDate's own year, because QDate has no year 0
            // and this calendar does.
            return {civilFromDays(local.date().toJulianDay() - kJulianDayOfEpoch),
                    t.hour(),
                    t.minute(),
                    t.second(),
                    t.msec(),
                    static_cast<int>(subMilli)};
        }
        // Past what the zone database can place: show the UTC fields rather
        // than nothing.
    }
    // With the day rounded down, the rest lies within one day. For us = -1 the day is -1 and the
    // fields read 23:59:59, 999 ms and 999 µs on 1969-12-31.
    const std::int64_t days = floorDiv(us, kMicrosPerDay);
    std::int64_t rest = us - days * kMicrosPerDay;
    const int hour = static_cast<int>(rest / (3600 * kMicrosPerSecond));
    rest %= 3600 * kMicrosPerSecond;
    const int minute = static_cast<int>(rest / (60 * kMicrosPerSecond));
    rest %= 60 * kMicrosPerSecond;
    const int second = static_cast<int>(rest / kMicrosPerSecond);
    rest %= kMicrosPerSecond;
    return {civilFromDays(days),
            hour,
            minute,
            second,
            static_cast<int>(rest / kMicrosPerMilli),
            static_cast<int>(rest % kMicrosPerMilli)};
}

// Expects a value that is not negative. Pads with zeros but does not truncate: 7 at width 3 gives
// 007, and 12345 at width 4 keeps its five digits.
void appendPadded(std::string &out, std::int64_t value, int width) {
    std::array<char, 24> digits{};
    int n = 0;
    // Digits come out last one first; running the body at least once makes 0 yield a digit.
    do {
        digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) {
        out.push_back('0');
    }
    while (n > 0) {
        out.push_back(digits[static_cast<std::size_t>(--n)]);
    }
}

// Year -5 becomes -0005 and 12000 becomes +012000. The explicit plus sign marks the long form,
// which parseIso also reads.
void appendYear(std::string &out, std::int64_t year) {
    const std::int64_t magnitude = year < 0 ? -year : year;
    if (magnitude <= 9999) {
        if (year < 0) {
            out.push_back('-');
        }
        appendPadded(out, magnitude, 4);
        return;
    }
    out.push_back(year < 0 ? '-' : '+');
    appendPadded(out, magnitude, 6);
}

std::string format(const Fields &f, char dateTimeSeparator, bool zoneDesignator) {
    std::string out;
    out.reserve(32);
    appendYear(out, f.date.year);
    out.push_back('-');
    appendPadded(out, f.date.month, 2);
    out.push_back('-');
    appendPadded(out, f.date.day, 2);
    out.push_back(dateTimeSeparator);
    appendPadded(out, f.hour, 2);
    out.push_back(':');
    appendPadded(out, f.minute, 2);
    out.push_back(':');
    appendPadded(out, f.second, 2);
    out.push_back('.');
    appendPadded(out, f.millisecond, 3);
    // Directly follows the milliseconds without a separator, so 5 ms and 7 µs read .005007.
    if (f.microsecond != 0) {
        appendPadded(out, f.microsecond, 3);
    }
    if (zoneDesignator) {
        out.push_back('Z');
    }
    return out;
}

// A small cursor over the ISO text; every reader leaves the position alone
// when it does not match.
class IsoReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit IsoReader(std::string_view text) : m_text(text) {}

    [[nodiscard]] bool atEnd() const { return m_pos == m_text.size(); }
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool accept(char c) {
        if (peek() != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    // Reads between `minDigits` and `maxDigits` digits.
    bool digits(int minDigits, int maxDigits, std::int64_t &value, int *count = nullptr) {
        // Works on local copies and stores them only on success, so a failed read leaves the
        // caller's value as well as the position unchanged. Callers ask for six digits at most,
        // far from overflowing v.
        std::size_t p = m_pos;
        std::int64_t v = 0;
        int n = 0;
        while (p < m_text.size() && n < maxDigits && m_text[p] >= '0' && m_text[p] <= '9') {
            v = v * 10 + (m_text[p] - '0');
            ++p;
            ++n;
        }
        if (n < minDigits) {
            return false;
        }
        m_pos = p;
        value = v;
        if (count != nullptr) {
            *count = n;
        }
        return true;
    }
    void skipDigits() {
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            ++m_pos;
        }
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

std::optional<Timestamp> Timestamp::fromEpochMilliseconds(std::int64_t ms, bool utc) {
    // Checked before multiplying, since a large count times 1000 would not fit 64 bits.
    if (ms < -kMaxAbsMilliseconds || ms > kMaxAbsMilliseconds) {
        return std::nullopt;
    }
    return Timestamp(ms * kMicrosPerMilli, utc);
}

std::optional<Timestamp> Timestamp::fromEpochMicroseconds(std::int64_t us, bool utc) {
    if (!inRange(us)) {
        return std::nullopt;
    }
    return Timestamp(us, utc);
}

// The instant is taken from the epoch count, so an offset or a named zone is already applied. Such
// times are flagged UTC; just Qt::LocalTime gives a local one.
Timestamp Timestamp::fromDateTime(const QDateTime &dateTime) {
    return Timestamp(dateTime.toMSecsSinceEpoch() * kMicrosPerMilli,
                     dateTime.timeSpec() != Qt::LocalTime);
}

std::optional<Timestamp> Timestamp::parseIso(const QString &text, bool unzonedIsUtc) {
    // Must stay alive during the call, because the view points into its bytes.
    const QByteArray utf8 = text.toUtf8();
    return parseIso(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                    unzonedIsUtc);
}

std::optional<Timestamp> Timestamp::parseIso(std::string_view text, bool unzonedIsUtc) {
    IsoReader in(text);

    std::int64_t sign = 1;
    if (in.accept('-')) {
        sign = -1;
    } else {
        in.accept('+');
    }
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    if (!in.digits(4, 6, year)) {
        return std::nullopt;
    }
    year *= sign;
    in.accept('-');
    if (!in.digits(2, 2, month)) {
        return std::nullopt;
    }
    in.accept('-');
    if (!in.digits(2, 2, day)) {
        return std::nullopt;
    }
    // The month is tested first, and short-circuiting keeps a bad one from reaching the table in
    // daysInMonth.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month))) {
        return std::nullopt;
    }

    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t micros = 0;
    bool zoned = false;
    std::int64_t offsetMinutes = 0;
    if (in.accept('T') || in.accept(' ')) {
        if (!in.digits(2, 2, hour)) {
            return std::nullopt;
        }
        // Minutes and seconds may be left out, but a colon promises digits: "10" and "10:30" read,
        // "10:" and "10:30:" do not.
        const bool colon = in.accept(':');
        if (in.digits(2, 2, minute)) {
            const bool colon2 = in.accept(':');
            if (in.digits(2, 2, second)) {
                if (in.accept('.') || in.accept(',')) {
                    int count = 0;
                    if (!in.digits(1, 6, micros, &count)) {
                        return std::nullopt;
                    }
                    // Scales a short fraction to microseconds: .5 reads as 5 with count 1, and
                    // five rounds make it 500,000.
                    for (; count < 6; ++count) {
                        micros *= 10;
                    }
                    in.skipDigits();
                }
            } else if (colon2) {
                return std::nullopt;
            }
        } else if (colon) {
            return std::nullopt;
        }
        // Hour 24 and second 60 are therefore rejected, not rolled over.
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
        in.accept(' ');
        if (in.accept('Z') || in.accept('z')) {
            zoned = true;
        } else if (in.peek() == '+' || in.peek() == '-') {
            std::int64_t offsetSign = 1;
            if (in.accept('-')) {
                offsetSign = -1;
            } else {
                in.accept('+');
            }
            std::int64_t offsetHour = 0;
            std::int64_t offsetMinute = 0;
            if (!in.digits(2, 2, offsetHour)) {
                return std::nullopt;
            }
            in.accept(':');
            // The result is ignored on purpose: with +05 the minutes stay 0, so +05, +0530 and
            // +05:30 all read.
            in.digits(2, 2, offsetMinute);
            if (offsetHour > 23 || offsetMinute > 59) {
                return std::nullopt;
            }
            zoned = true;
            offsetMinutes = offsetSign * (offsetHour * 60 + offsetMinute);
        }
    }
    // Leftover text fails the whole parse instead of being dropped.
    if (!in.atEnd()) {
        return std::nullopt;
    }

    const std::int64_t days = daysFromCivil(year, static_cast<int>(month), static_cast<int>(day));
    // Rejected before any multiplication: past about 106,751,991 days the
    // microseconds no longer fit 64 bits. One day of slack lets a zone offset
    // or the local zone bring the last day either side into range; the exact
    // bound is checked on the instant itself.
    if (days < -(kMaxAbsDays + 1) || days > kMaxAbsDays + 1) {
        return std::nullopt;
    }
    const std::int64_t wallClock =
        days * kMicrosPerDay + ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + micros;
    if (zoned || unzonedIsUtc) {
        // The offset is what local time runs ahead of UTC, so it is subtracted: 10:00+02:00 is
        // 08:00 UTC. Unzoned text has offset 0 here.
        const std::int64_t us = wallClock - offsetMinutes * 60 * kMicrosPerSecond;
        return fromEpochMicroseconds(us, true);
    }
    // Local text needs the zone rules, so Qt turns the wall clock into an instant. Passing the
    // Julian day avoids QDate's different year numbering.
    const QDate date = QDate::fromJulianDay(days + kJulianDayOfEpoch);
    const QTime time(static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                     static_cast<int>(micros / kMicrosPerMilli));
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) {
        return std::nullopt;
    }
    const std::optional<Timestamp> wholeMilliseconds =
        fromEpochMilliseconds(local.toMSecsSinceEpoch(), false);
    if (!wholeMilliseconds) {
        return std::nullopt;
    }
    // Puts back what QTime could not hold: for .123456 it got 123 ms, and 456 µs are added here.
    // The range is checked again because this can step past the upper limit.
    return fromEpochMicroseconds(wholeMilliseconds->m_us + micros % kMicrosPerMilli, false);
}

std::int64_t Timestamp::millisecondsSinceEpoch() const noexcept {
    return floorDiv(m_us, kMicrosPerMilli);
}

std::string Timestamp::toIsoString() const {
    // Asks for UTC fields whatever the flag says, so a local instant is converted and the Z is
    // right.
    return format(fieldsOf(m_us, true), 'T', true);
}

QString Timestamp::toString() const {
    return QString::fromStdString(format(fieldsOf(m_us, m_utc), ' ', m_utc));
}

QDateTime Timestamp::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(),
                                          m_utc ? Qt::UTC : Qt::LocalTime);
}

std::size_t Timestamp::hash() const noexcept {
    // Covers the same two members as operator==, so equal values hash alike; the added bit tells a
    // UTC instant from a local one.
    return std::hash<std::int64_t>{}(m_us)*31 + (m_utc ? 1 : 0);
}

} // namespace lirva::api::models
