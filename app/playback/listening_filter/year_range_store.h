#pragma once

#include "app/playback/listening_filter_checks.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::utils {
class Logger;
}

namespace lirva::app::playback::listening_filter {

// The years a song may be released in; either end may be open (none). Both
// ends are inclusive.
struct YearRangeViewModel {
    std::optional<int> start;
    std::optional<int> end;

    // {"start", "end"}, an open end as null.
    [[nodiscard]] nlohmann::ordered_json toMap() const;
    // None for a value that is no map; an end that is neither an integer nor
    // an integer text is open (and logged as a cast error).
    [[nodiscard]] static std::optional<YearRangeViewModel>
    fromMap(const nlohmann::ordered_json &map);
    [[nodiscard]] QString toString() const;
    bool operator==(const YearRangeViewModel &) const = default;
};

// The stored range: one row "yearRange" of the settings cache.
class YearRangeRepository {
public:
    static constexpr auto kKey = "yearRange";
    static constexpr auto kTag = "YearRangeRepository";

    YearRangeRepository(cache::DriftManager &cache, utils::Logger &logger);

    [[nodiscard]] QCoro::Task<std::optional<YearRangeViewModel>> getAsync();
    QCoro::Task<void> update(YearRangeViewModel range);

private:
    cache::DriftManager &cache_;
    utils::Logger &logger_;
};

// The release-year filter of the whole app.
class YearRangeStore final : public playback::SongYearFilter {
public:
    explicit YearRangeStore(YearRangeRepository &repository) : repository_(repository) {}

    QCoro::Task<void> init();
    // Stored first, then current: the old range applies until the write ends.
    QCoro::Task<void> update(YearRangeViewModel range);

    [[nodiscard]] const std::optional<YearRangeViewModel> &current() const { return current_; }
    [[nodiscard]] bool isValidTime(const apple::Song &song) const override;

private:
    YearRangeRepository &repository_;
    std::optional<YearRangeViewModel> current_;
};

} // namespace lirva::app::playback::listening_filter
