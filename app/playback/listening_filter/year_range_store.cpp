/*
 * Keeps the release-year range, stores it as one cache row and tests songs against it. The
 * repository turns the range into a map with "start" and "end" and back, while the store holds the
 * current range in memory. Until `init` or `update` has completed there is no range from the
 * cache, and every song passes.
 */
#include "app/playback/listening_filter/year_range_store.h"

#include "cache/drift_manager.h"
#include "utils/dynamic_casts.h"
#include "utils/logger.h"

namespace lirva::app::playback::listening_filter {

namespace {

// A year outside the range of int, such as 3000000000, counts as not set instead of being cut to a
// wrong number; the other bound is still read.
std::optional<int> yearRangeRead(const nlohmann::ordered_json &map, std::string_view key) {
    const std::optional<qint64> value =
        utils::DynamicCasts::asInt(utils::DynamicCasts::field(map, key));
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// An open bound is written as a JSON null, so both keys are present in the stored map.
nlohmann::ordered_json yearRangeValue(const std::optional<int> &year) {
    return year ? nlohmann::ordered_json(*year) : nlohmann::ordered_json();
}

QString yearRangeText(const std::optional<int> &year) {
    return year ? QString::number(*year) : QStringLiteral("null");
}

} // namespace

nlohmann::ordered_json YearRangeViewModel::toMap() const {
    return nlohmann::ordered_json{{"start", yearRangeValue(start)}, {"end", yearRangeValue(end)}};
}

std::optional<YearRangeViewModel> YearRangeViewModel::fromMap(const nlohmann::ordered_json &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    return YearRangeViewModel{yearRangeRead(map, "start"), yearRangeRead(map, "end")};
}

QString YearRangeViewModel::toString() const {
    return QStringLiteral("YearRangeViewModel(start: ") + yearRangeText(start) +
           QStringLiteral(", end: ") + yearRangeText(end) + QLatin1Char(')');
}

YearRangeRepository::YearRangeRepository(cache::DriftManager &cache, utils::Logger &logger)
    : cache_(cache), logger_(logger) {}

// No stored row and a row that is not a map both give no range.
QCoro::Task<std::optional<YearRangeViewModel>> YearRangeRepository::getAsync() {
    const std::optional<nlohmann::ordered_json> stored =
        co_await cache_.getItemAsync(QString::fromLatin1(kKey));
    if (!stored) {
        co_return std::nullopt;
    }
    co_return YearRangeViewModel::fromMap(*stored);
}

QCoro::Task<void> YearRangeRepository::update(YearRangeViewModel range) {
    logger_.i(QStringLiteral("yearRange ") + range.toString(), QString::fromLatin1(kTag));
    nlohmann::ordered_json value = range.toMap();
    co_await cache_.putItemAsync(QString::fromLatin1(kKey), std::move(value));
}

// A read that finds nothing clears the range held so far; one that throws leaves it as it was.
QCoro::Task<void> YearRangeStore::init() {
    current_ = co_await repository_.getAsync();
}

QCoro::Task<void> YearRangeStore::update(YearRangeViewModel range) {
    // The write comes first: songs are tested against the old range until it finishes, and a
    // failed write keeps that range.
    co_await repository_.update(range);
    current_ = range;
}

bool YearRangeStore::isValidTime(const apple::Song &song) const {
    if (!current_ || (!current_->start && !current_->end)) {
        return true;
    }
    // The year of the release date, parsed once in the song's checks.
    const apple::SongChecks &checks = song.checks();
    // A song whose release year is unknown is let through.
    if (!checks.hasAttributes || !checks.hasReleaseYear) {
        return true;
    }
    const int year = checks.releaseYear;
    // Both bounds are inclusive: with 1990 to 1999, songs of 1990 and 1999 pass, while 1989 and
    // 2000 do not. An open bound limits nothing.
    if (current_->start && year < *current_->start) {
        return false;
    }
    return !(current_->end && year > *current_->end);
}

} // namespace lirva::app::playback::listening_filter
