#pragma once

#include <vector>

namespace lirva::app::share_link {

// The view of each of the backend's records, in the backend's order.
template <typename View, typename Record>
[[nodiscard]] std::vector<View> viewsOf(const std::vector<Record> &records,
                                        View (*convert)(const Record &)) {
    std::vector<View> views;
    views.reserve(records.size());
    for (const Record &record : records) {
        views.push_back(convert(record));
    }
    return views;
}

} // namespace lirva::app::share_link
