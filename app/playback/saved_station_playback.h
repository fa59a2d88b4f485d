#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace lirva::app::playback {

// The station the primary bloc saved in place of a queue.
struct SavedStationPlayback {
    QString id;
    QString storefront;
    std::optional<QString> title{};
    std::optional<QString> url{};

    [[nodiscard]] nlohmann::ordered_json toMap() const;
    // None unless `value` is a map whose id ("ra." or "st." and letters,
    // digits or dashes) and storefront (two letters) check out. Never throws:
    // the value is read back from disk.
    [[nodiscard]] static std::optional<SavedStationPlayback>
    fromMap(const nlohmann::ordered_json &value);

    bool operator==(const SavedStationPlayback &) const = default;
};

} // namespace lirva::app::playback
