#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lirva::api::models {

// An instant with microsecond precision plus the flag that says whether it was
// given as UTC or as local wall-clock time. QDateTime stops at milliseconds,
// and the backend sends (and compares) microseconds, so the wire models keep
// their own type and convert at the edges.
class Timestamp {
public:
    // The widest instant accepted: 100,000,000 days either side of the epoch
    // (-271821-04-20 to +275760-09-13). In microseconds that is 8.64e18, which
    // a 64-bit count holds (it stops at 9.22e18, about 106,751,991 days), and
    // every instant in it writes with a year of at most six digits, which
    // `parseIso` reads back: whatever is accepted round-trips.
    static constexpr std::int64_t kMaxAbsDays = 100'000'000;
    static constexpr std::int64_t kMaxAbsMilliseconds = kMaxAbsDays * 86'400'000;
    static constexpr std::int64_t kMaxAbsMicroseconds = kMaxAbsMilliseconds * 1000;

    constexpr Timestamp() = default;

    // nullopt when the count lies outside the allowed range.
    [[nodiscard]] static std::optional<Timestamp> fromEpochMilliseconds(std::int64_t ms,
                                                                        bool utc = true);
    [[nodiscard]] static std::optional<Timestamp> fromEpochMicroseconds(std::int64_t us,
                                                                        bool utc = true);
    [[nodiscard]] static Timestamp fromDateTime(const QDateTime &dateTime);

    // Reads an ISO-8601 date or date-time: date alone, or date and time joined
    // by "T" or a blank, an optional fraction of a second (digits past the
    // microseconds are cut off) and an optional "Z" or numeric offset. Text
    // with a zone gives a UTC instant; text without one gives local time, or
    // UTC when `unzonedIsUtc` says the field is defined in UTC. Anything that
    // does not read (bad calendar values included) gives nullopt.
    [[nodiscard]] static std::optional<Timestamp> parseIso(std::string_view text,
                                                           bool unzonedIsUtc = false);
    [[nodiscard]] static std::optional<Timestamp> parseIso(const QString &text,
                                                           bool unzonedIsUtc = false);

    [[nodiscard]] constexpr std::int64_t microsecondsSinceEpoch() const noexcept { return m_us; }
    // Rounded down, so an instant before the epoch stays before it.
    [[nodiscard]] std::int64_t millisecondsSinceEpoch() const noexcept;
    [[nodiscard]] constexpr bool isUtc() const noexcept { return m_utc; }

    [[nodiscard]] constexpr Timestamp toUtc() const noexcept { return Timestamp(m_us, true); }
    [[nodiscard]] constexpr Timestamp toLocal() const noexcept { return Timestamp(m_us, false); }

    // The wire form: the instant in UTC as 2024-05-01T10:00:00.000Z, with three
    // more digits when the microseconds are not zero; years outside
    // -9999..9999 get a sign and six digits.
    [[nodiscard]] std::string toIsoString() const;
    // The text form of a model field: date, blank, time with milliseconds
    // (and microseconds when not zero), then "Z" for a UTC instant; a local
    // instant is shown in local wall-clock time.
    [[nodiscard]] QString toString() const;
    // Drops the sub-millisecond part.
    [[nodiscard]] QDateTime toDateTime() const;

    [[nodiscard]] std::size_t hash() const noexcept;

    // Equal when both denote the same instant and both are UTC or both local.
    friend constexpr bool operator==(const Timestamp &a, const Timestamp &b) noexcept {
        return a.m_us == b.m_us && a.m_utc == b.m_utc;
    }

private:
    constexpr Timestamp(std::int64_t us, bool utc) noexcept : m_us(us), m_utc(utc) {}

    std::int64_t m_us = 0;
    bool m_utc = true;
};

} // namespace lirva::api::models
