#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::catalogue {

// A list a screen already holds, filtered by a typed query without any
// request. Generic over the item type T; the all-playlists list is the one
// user (T = apple::Playlist).

template <typename T>
using LookupFilter = std::function<bool(const T &item, const QString &query)>;

// The full list, the query and the filters; the visible items are computed
// once, when the view model is made, so views only read them.
template <typename T>
class LookupViewModel {
public:
    LookupViewModel() = default;
    LookupViewModel(std::optional<QString> query, std::optional<std::vector<T>> items,
                    std::vector<LookupFilter<T>> filters)
        : query_(std::move(query))
        , items_(std::make_shared<const std::optional<std::vector<T>>>(std::move(items)))
        , filters_(std::make_shared<const std::vector<LookupFilter<T>>>(std::move(filters))) {
        computeVisible();
    }

    [[nodiscard]] const std::optional<QString> &query() const { return query_; }
    [[nodiscard]] const std::optional<std::vector<T>> &items() const { return *items_; }
    [[nodiscard]] const std::vector<LookupFilter<T>> &filters() const { return *filters_; }
    // The items every filter accepts with this query, in item order; absent
    // when the items are absent.
    [[nodiscard]] const std::optional<std::vector<T>> &visibleItems() const { return visible_; }

    // The same items and filters (shared, not copied) with a new query.
    [[nodiscard]] LookupViewModel copyWith(std::optional<QString> query) const {
        LookupViewModel next;
        next.query_ = std::move(query);
        next.items_ = items_;
        next.filters_ = filters_;
        next.computeVisible();
        return next;
    }

    // Equal queries over the very same item list and filters.
    bool operator==(const LookupViewModel &other) const {
        return query_ == other.query_ && items_ == other.items_ && filters_ == other.filters_;
    }
    [[nodiscard]] QString toString() const {
        const auto count = [](const std::optional<std::vector<T>> &list) {
            return QString::number(list ? list->size() : 0);
        };
        return QStringLiteral("InLookupState ") + query_.value_or(QStringLiteral("null")) +
               QLatin1Char(' ') + count(items()) + QLatin1Char(' ') + count(visible_);
    }

private:
    void computeVisible() {
        visible_.reset();
        if (!items_ || !*items_) {
            return;
        }
        const QString query = query_.value_or(QString());
        std::vector<T> visible;
        for (const T &item : **items_) {
            bool passes = true;
            for (const LookupFilter<T> &filter : *filters_) {
                if (!filter(item, query)) {
                    passes = false;
                    break;
                }
            }
            if (passes) {
                visible.push_back(item);
            }
        }
        visible_ = std::move(visible);
    }

    std::optional<QString> query_;
    std::shared_ptr<const std::optional<std::vector<T>>> items_ =
        std::make_shared<const std::optional<std::vector<T>>>();
    std::shared_ptr<const std::vector<LookupFilter<T>>> filters_ =
        std::make_shared<const std::vector<LookupFilter<T>>>();
    std::optional<std::vector<T>> visible_;
};

template <typename T>
class LookupState final : public bloc::QvStateBase<LookupState<T>, LookupViewModel<T>> {
public:
    using bloc::QvStateBase<LookupState<T>, LookupViewModel<T>>::QvStateBase;
};

template <typename T>
class LookupBloc;

template <typename T>
class LookupEvent : public bloc::QvBlocEvent<LookupBloc<T>, LookupState<T>> {};

// The owner's list (and its current query and filters): loading, then the
// new view model.
template <typename T>
class LoadLookupEvent final : public LookupEvent<T> {
public:
    LoadLookupEvent(std::optional<QString> query, std::optional<std::vector<T>> items,
                    std::vector<LookupFilter<T>> filters)
        : query(std::move(query)), items(std::move(items)), filters(std::move(filters)) {}
    QCoro::Task<void> applyAsync(LookupBloc<T> &bloc,
                                 bloc::Emitter<LookupState<T>> emitter) override {
        emitter(bloc.state().copy({.isLoading = true}));
        emitter(bloc.state().copyWithoutError(LookupViewModel<T>(query, items, filters), false));
        co_return;
    }
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadLookupEvent"); }

    std::optional<QString> query;
    std::optional<std::vector<T>> items;
    std::vector<LookupFilter<T>> filters;
};

// A new query; before any list was loaded it does nothing.
template <typename T>
class ChangeLookupEvent final : public LookupEvent<T> {
public:
    explicit ChangeLookupEvent(QString query) : query(std::move(query)) {}
    QCoro::Task<void> applyAsync(LookupBloc<T> &bloc,
                                 bloc::Emitter<LookupState<T>> emitter) override {
        const std::optional<LookupViewModel<T>> &shown = bloc.state().data();
        if (shown) {
            emitter(bloc.state().copyWithoutError(shown->copyWith(query), false));
        }
        co_return;
    }
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("ChangeLookupEvent ") + query;
    }

    QString query;
};

// The lookup of one owner's list; events one at a time. A failing filter
// leaves the previous data, ends loading and carries the error.
template <typename T>
class LookupBloc final : public bloc::QvGenericBloc<LookupEvent<T>, LookupState<T>> {
public:
    explicit LookupBloc(const QString &loggerName)
        : bloc::QvGenericBloc<LookupEvent<T>, LookupState<T>>(
              LookupState<T>(0, true, std::nullopt, nullptr), loggerName) {}

    // The owner's current load event, replayed by the lookup views while
    // the bloc holds no data; set by the owner, never by the bloc.
    std::shared_ptr<LoadLookupEvent<T>> loadData;
};

// The filter of the all-playlists lookup and of lists narrowed by name: the
// query trimmed and lower-cased is contained in the lower-cased text; an
// empty query keeps every item.
[[nodiscard]] bool lookupTextMatches(const QString &text, const QString &query);

} // namespace lirva::app::catalogue
