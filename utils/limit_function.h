#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {

class StringHelper {
public:
    // The present ids, in order, separated by commas.
    [[nodiscard]] static QString getIds(const std::vector<std::optional<QString>> &ids) {
        QStringList present;
        for (const auto &id : ids) {
            if (id) {
                present << *id;
            }
        }
        return present.join(QLatin1Char(','));
    }
};

// Requests in batches for services that accept a limited number of ids.
template <typename T>
class LimitFunction {
public:
    using Loader = std::function<QCoro::Task<std::vector<T>>(QString commaSeparatedIds)>;

    // Loads the present ids `limit` at a time, one batch after another, and
    // returns every item in batch order. A failing batch fails the whole call.
    [[nodiscard]] static QCoro::Task<std::vector<T>>
    getAsync(std::vector<std::optional<QString>> ids, Loader loader, int limit) {
        std::vector<T> items;
        std::vector<std::optional<QString>> present;
        for (const auto &id : ids) {
            if (id) {
                present.push_back(id);
            }
        }
        if (present.empty() || limit <= 0) {
            co_return items;
        }
        for (std::size_t start = 0; start < present.size();
             start += static_cast<std::size_t>(limit)) {
            const auto end = std::min(present.size(), start + static_cast<std::size_t>(limit));
            const std::vector<std::optional<QString>> batch(
                present.begin() + static_cast<std::ptrdiff_t>(start),
                present.begin() + static_cast<std::ptrdiff_t>(end));
            auto task = loader(StringHelper::getIds(batch));
            std::vector<T> loaded = co_await std::move(task);
            items.insert(items.end(), std::make_move_iterator(loaded.begin()),
                         std::make_move_iterator(loaded.end()));
        }
        co_return items;
    }
};

} // namespace lirva::utils
