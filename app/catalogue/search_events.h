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
// when the page opens): every kind starts a new query from its first page
// and goes on with the next page of the query it already shows.
class LoadSearchEvent final : public SearchEvent {
public:
    explicit LoadSearchEvent(QString query) : query(std::move(query)) {}
    QCoro::Task<void> applyAsync(SearchBloc &bloc, bloc::Emitter<SearchState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadSearchEvent ") + query;
    }

    QString query;
};

// The retry of a failed search: the current query again (each kind goes on
// from what it shows).
class ReLoadSearchEvent final : public SearchEvent {
public:
    QCoro::Task<void> applyAsync(SearchBloc &bloc, bloc::Emitter<SearchState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("ReLoadSearchEvent"); }
};

class TypeSearchEvent : public bloc::QvBlocEvent<TypeSearchBloc, TypeSearchState> {};

// One kind's load: for the query it shows the kind appends the following
// page (nothing once that kind has ended); for any other query it starts
// over from its first page with a fresh result set. `nextPage` only names
// the request in the log (the list asking for more as it nears its end).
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
