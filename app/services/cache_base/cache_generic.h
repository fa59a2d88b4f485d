#pragma once

#include <QtCore/QStringList>

#include <vector>

namespace lirva::app::services::cache_base {

// A batch lookup: the items found in the cache, in lookup order, and the ids
// still to fetch, in the order they were met.
template <typename Item>
struct CacheGeneric {
    std::vector<Item> items;
    QStringList missingIds;
};

} // namespace lirva::app::services::cache_base
