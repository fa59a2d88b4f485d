#pragma once

#include "utils/logger.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace lirva::app::services::network {

namespace next_detail {

template <typename E>
void appendPage(std::vector<E> &into, std::vector<E> &&from) {
    into.insert(into.end(), std::make_move_iterator(from.begin()),
                std::make_move_iterator(from.end()));
}

template <typename E>
void appendPage(std::optional<std::vector<E>> &into, std::optional<std::vector<E>> &&from) {
    if (!from) {
        return;
    }
    if (!into) {
        // A first page without a data list still collects the later pages.
        into.emplace();
    }
    appendPage(*into, std::move(*from));
}

// The offset as a number's digits without leading zeros, so "0100" and "100"
// name the same page.
[[nodiscard]] QString normalisedOffset(const QString &offset);

void logStop(utils::Logger &logger, const QString &why, const QString &tag);

} // namespace next_detail

// Follows the "next" links of a paged music-service response and merges every
// page into the first one. T is a ResponseRoot with a `data` list.
template <typename T>
class NextFunction {
public:
    using PageFetcher = std::function<QCoro::Task<std::optional<T>>(std::optional<QString> offset)>;

    // Fetches the pages one after another while the last one has a next link,
    // then appends their data in fetch order to `first`, clears its next link
    // and marks it fully loaded. Ends early, with what it has, on an absent
    // page, on a next link without an offset (it would fetch the first page
    // again) and on an offset already fetched (a server sending the same link
    // again would otherwise page forever); the two link faults are logged. A
    // failing page fails the call and leaves `first` unchanged.
    [[nodiscard]] static QCoro::Task<void> fillByNext(T *first, PageFetcher fetch,
                                                      utils::Logger *logger, QString tag) {
        std::vector<T> pages;
        // The first response is the page without an offset, that is offset 0.
        QSet<QString> fetched{QStringLiteral("0")};
        std::optional<QString> next = first->next;
        std::optional<QString> offset = first->offset();
        while (next) {
            if (!offset) {
                next_detail::logStop(*logger, QStringLiteral("without an offset"), tag);
                break;
            }
            const QString key = next_detail::normalisedOffset(*offset);
            if (fetched.contains(key)) {
                next_detail::logStop(*logger, QStringLiteral("repeating the offset ") + key, tag);
                break;
            }
            fetched.insert(key);
            QCoro::Task<std::optional<T>> fetching = fetch(offset);
            std::optional<T> page = co_await std::move(fetching);
            if (!page) {
                break;
            }
            next = page->next;
            offset = page->offset();
            pages.push_back(std::move(*page));
        }
        for (T &page : pages) {
            next_detail::appendPage(first->data, std::move(page.data));
        }
        first->next.reset();
        first->lastPageLoaded = true;
    }
};

} // namespace lirva::app::services::network
