#pragma once

#include <QtCore/QString>

#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace lirva::utils {

// Helpers on a collection (any range with begin/end and a value_type).
class XNIterable {
public:
    template <typename C>
    [[nodiscard]] static std::optional<typename C::value_type> firstOrDefault(const C &items) {
        if (std::begin(items) == std::end(items)) {
            return std::nullopt;
        }
        return *std::begin(items);
    }

    template <typename C>
    [[nodiscard]] static std::optional<typename C::value_type> lastOrDefault(const C &items) {
        std::optional<typename C::value_type> last;
        for (const auto &item : items) {
            last = item;
        }
        return last;
    }

    template <typename C>
    [[nodiscard]] static bool notEmpty(const C &items) {
        return std::begin(items) != std::end(items);
    }

    // The first element for which `test` holds; otherwise `orElse` is called
    // (when given) and the result is nothing.
    template <typename C, typename Test>
    [[nodiscard]] static std::optional<typename C::value_type>
    firstOrNullWhere(const C &items, Test test, const std::function<void()> &orElse = {}) {
        for (const auto &item : items) {
            if (test(item)) {
                return item;
            }
        }
        if (orElse) {
            orElse();
        }
        return std::nullopt;
    }

    // Element by key text, in order; a later element with the same key wins.
    // (A std::map orders by key; use the elements' order where it matters.)
    template <typename C, typename KeyOf>
    [[nodiscard]] static std::map<QString, typename C::value_type> toDictionary(const C &items,
                                                                                KeyOf keyOf) {
        std::map<QString, typename C::value_type> map;
        for (const auto &item : items) {
            map.insert_or_assign(keyOf(item), item);
        }
        return map;
    }
};

// Helpers on a collection that may be absent and whose elements may be.
class OptXIterable {
public:
    template <typename C>
    [[nodiscard]] static bool empty(const std::optional<C> &items) {
        return !items || std::begin(*items) == std::end(*items);
    }

    template <typename C>
    [[nodiscard]] static std::optional<typename C::value_type>
    firstOrDefault(const std::optional<C> &items) {
        return empty(items) ? std::nullopt : XNIterable::firstOrDefault(*items);
    }

    template <typename C, typename Test>
    [[nodiscard]] static std::optional<typename C::value_type>
    firstOrNullWhere(const std::optional<C> &items, Test test) {
        return empty(items) ? std::nullopt : XNIterable::firstOrNullWhere(*items, test);
    }

    // The mapper's present results for the present elements, in order.
    template <typename T, typename Mapper>
    [[nodiscard]] static auto
    safeCompactMap(const std::optional<std::vector<std::optional<T>>> &items, Mapper mapper) {
        using Result = typename std::invoke_result_t<Mapper, const T &>::value_type;
        std::vector<Result> out;
        if (!items) {
            return out;
        }
        for (const auto &item : *items) {
            if (!item) {
                continue;
            }
            if (auto mapped = mapper(*item)) {
                out.push_back(std::move(*mapped));
            }
        }
        return out;
    }

    // The present elements (an empty list for an absent collection).
    template <typename T>
    [[nodiscard]] static std::vector<T>
    safeList(const std::optional<std::vector<std::optional<T>>> &items) {
        std::vector<T> out;
        if (items) {
            for (const auto &item : *items) {
                if (item) {
                    out.push_back(*item);
                }
            }
        }
        return out;
    }
};

class XMap {
public:
    // A copy without the entries whose value is absent.
    template <typename K, typename V>
    [[nodiscard]] static std::map<K, V> compact(const std::map<K, std::optional<V>> &map) {
        std::map<K, V> out;
        for (const auto &[key, value] : map) {
            if (value) {
                out.emplace(key, *value);
            }
        }
        return out;
    }
};

} // namespace lirva::utils
