#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace lirva::cache {

// A row of the table "cache".
struct CacheData {
    QString key;
    QString value;
    friend bool operator==(const CacheData &, const CacheData &) = default;
};

// A row of the table "cache_time": expireAt is whole seconds since the Unix
// epoch (UTC); absent means the entry never expires by time.
struct CacheTimeData {
    QString key;
    std::optional<std::int64_t> expireAt;
    friend bool operator==(const CacheTimeData &, const CacheTimeData &) = default;
};

} // namespace lirva::cache
