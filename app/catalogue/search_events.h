#pragma once

#include "app/catalogue/search_state.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

class SearchBloc;
class TypeSearchBloc;

class SearchEvent : public bloc::QvBlocEvent<SearchBloc, SearchState> {};

// A query from the search field (after its debounce, on Return, on clear,
// when the page opens): every kind starts it over from its first page.
class LoadSearchEvent final : public SearchEvent {
public:
    explicit LoadSearchEvent(QString query) : query(std::move(query)) {}
    QCoro::Task<void> applyAsync(SearchBloc &bloc, bloc::Emitter<SearchState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadSearchEvent ") + query;
    }

    QString query;
};

// The retry of a failed search: the current query again, from the start.
class ReLoadSearchEvent final : public SearchEvent {
public:
    QCoro::Task<void> applyAsync(SearchBloc &bloc, bloc::Emitter<SearchState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("ReLoadSearchEvent"); }
};

class TypeSearchEvent : public bloc::QvBlocEvent<TypeSearchBloc, TypeSearchState> {};

// One kind's load: `nextPage` appends the following page of the query shown
// (nothing once that kind has ended); otherwise, and for any other query,
// the kind starts over from its first page with a fresh result set.
class LoadTypeSearchEvent final : public TypeSearchEvent {
public:
    LoadTypeSearchEvent(std::optional<QString> query, bool nextPage)
        : query(std::move(query)), nextPage(nextPage) {}
    QCoro::Task<void> applyAsync(TypeSearchBloc &bloc,
                                 bloc::Emitter<TypeSearchState> emitter) override;
    [[nodiscard]] QString toString() const override;

    std::optional<QString> query;
    bool nextPage;
    // Set by the bloc when the event arrives: its name in the logs.
    SearchType type = SearchType::songs;
};

} // namespace lirva::app::catalogue
