#pragma once

#include "app/catalogue/search_events.h"
#include "bloc/qv_bloc.h"

#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace lirva::app::catalogue {

class SearchProvider;

// The catalogue search of one kind (artists, albums, songs or playlists).
// Its loads run concurrently; each takes a request number and publishes its
// page only while that number is still the latest, so a reply that a newer
// load has overtaken is dropped, whatever order the replies arrive in.
class TypeSearchBloc final : public bloc::QvBloc<TypeSearchEvent, TypeSearchState> {
public:
    // Fills in the user's personal ratings of found songs.
    using RatingFill =
        std::function<QCoro::Task<std::vector<apple::SongPtr>>(std::vector<apple::SongPtr>)>;

    struct Deps {
        SearchType type = SearchType::songs;
        SearchProvider *provider = nullptr;
        // The account's own storefront (not the one chosen for browsing).
        std::function<QString()> storeFront;
        // Songs only; none leaves the songs as found.
        RatingFill ratings;
    };

    explicit TypeSearchBloc(Deps deps);

    [[nodiscard]] SearchType type() const { return deps_.type; }
    // Takes the next request number.
    qint64 beginSearchRequest() { return ++counter_; }
    [[nodiscard]] qint64 requestCounter() const { return counter_; }
    [[nodiscard]] const Deps &deps() const { return deps_; }

    // The kind's load event for a query: from the start, or its next page.
    void load(const std::optional<QString> &query, bool nextPage);

protected:
    [[nodiscard]] bloc::EventTransformer<TypeSearchEvent> transform() override {
        return bloc::EventTransformer<TypeSearchEvent>::concurrent();
    }

private:
    Deps deps_;
    qint64 counter_ = 0;
};

// The search: holds the query and fans each one out to the four kinds, in
// the order artists, albums, songs, playlists. One event at a time.
class SearchBloc final : public bloc::QvBloc<SearchEvent, SearchState> {
public:
    explicit SearchBloc(std::array<std::shared_ptr<TypeSearchBloc>, kSearchTypeCount> blocs);

    [[nodiscard]] TypeSearchBloc &typeBloc(SearchType type) const {
        return *blocs_[static_cast<std::size_t>(type)];
    }

private:
    std::array<std::shared_ptr<TypeSearchBloc>, kSearchTypeCount> blocs_;
};

} // namespace lirva::app::catalogue
