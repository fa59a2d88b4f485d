/*
 * Runs the catalogue search. A search event hands its query to four per-kind blocs, and each
 * queues a load event that asks the provider for one page, joins it to the results shown for the
 * same query and emits them. Loads of one kind may overlap, so each takes a number from its bloc's
 * counter before waiting and gives up if the counter has moved on when the page arrives.
 */
#include "app/catalogue/search_bloc.h"

#include "app/catalogue/search_provider.h"

namespace lirva::app::catalogue {

TypeSearchBloc::TypeSearchBloc(Deps deps)
    : QvBloc(TypeSearchState(0, true, std::nullopt, nullptr),
             [&deps]() {
                 // The base class is built before `deps_`, so `deps` has not been moved from yet
                 // when its type is read here.
                 switch (deps.type) {
                 case SearchType::artists:
                     return QStringLiteral("ArtistSearchDi");
                 case SearchType::albums:
                     return QStringLiteral("AlbumSearchDi");
                 case SearchType::songs:
                     return QStringLiteral("SongSearchDi");
                 case SearchType::playlists:
                     return QStringLiteral("PlaylistSearchDi");
                 }
                 return QStringLiteral("SearchDi");
             }())
    , deps_(std::move(deps)) {}

void TypeSearchBloc::load(const std::optional<QString> &query, bool nextPage) {
    auto event = std::make_shared<LoadTypeSearchEvent>(query, nextPage);
    event->type = deps_.type;
    add(std::move(event));
}

QString LoadTypeSearchEvent::toString() const {
    QString kind;
    switch (type) {
    case SearchType::artists:
        kind = QStringLiteral("Artist");
        break;
    case SearchType::albums:
        kind = QStringLiteral("Album");
        break;
    case SearchType::songs:
        kind = QStringLiteral("Song");
        break;
    case SearchType::playlists:
        kind = QStringLiteral("Playlist");
        break;
    }
    return QStringLiteral("Load") + kind + QStringLiteral("SearchEvent ") +
           query.value_or(QString()) + (nextPage ? QStringLiteral(" (next page)") : QString());
}

QCoro::Task<void> LoadTypeSearchEvent::applyAsync(TypeSearchBloc &bloc,
                                                  bloc::Emitter<TypeSearchState> emitter) {
    // Taken ahead of the empty-query exit, so clearing the query also makes a reply still under
    // way stale.
    const qint64 token = bloc.beginSearchRequest();
    const SearchType kind = bloc.type();
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    const std::optional<QString> q = query;
    if (!q || q->isEmpty()) {
        emitter(bloc.state().copyWithoutError(SearchViewModel{SearchModel{}, q}, false));
        co_return;
    }
    SearchModel working;
    const std::optional<SearchViewModel> &shown = bloc.state().data();
    // The query shown already goes on with its next page (a page opened
    // again, Return on unchanged text, a retry): what was paged stays.
    if (shown && shown->query == q) {
        // A copy, because `shown` refers into the bloc's state, which another load can replace
        // while this one waits.
        working = shown->model;
        if (working.isEnd(kind)) {
            emitter(bloc.state().copy({.isLoading = false}));
            co_return;
        }
    }
    const QString storeFront = bloc.deps().storeFront ? bloc.deps().storeFront() : QString();
    // For a new query `working` is still empty, which gives offset "0" and so the first page.
    const QString offset = working.nextOffset(kind);
    SearchProvider *provider = bloc.deps().provider;
    std::optional<SearchModel> page;
    try {
        auto task = provider->fetchSearchStateAsync(storeFront, *q, kind, offset);
        page = co_await std::move(task);
    } catch (...) {
        // A failure of an overtaken request is as stale as its reply.
        if (emitter.isDone() || token != bloc.requestCounter()) {
            co_return;
        }
        throw;
    }
    if (emitter.isDone() || token != bloc.requestCounter()) {
        co_return;
    }
    if (kind == SearchType::songs && bloc.deps().ratings && page->songs && page->songs->data &&
        !page->songs->data->empty()) {
        auto fill = bloc.deps().ratings(*page->songs->data);
        std::vector<apple::SongPtr> rated = co_await std::move(fill);
        if (emitter.isDone() || token != bloc.requestCounter()) {
            co_return;
        }
        // Replaced before the merge, so the length of the rated list decides whether the page is
        // short: a first page of 24 songs rated down to 6 would end the songs, as 6 is below 7.
        page->songs->data = std::move(rated);
    }
    // The merge also marks artists, songs and playlists as ended when the page lacks them, so only
    // the list of `kind` tells whether to go on. The query is stored for the next load to compare.
    emitter(
        bloc.state().copyWithoutError(SearchViewModel{std::move(working).addMore(page), q}, false));
}

// `blocs` must hold a bloc for each kind in SearchType order, artists at 0 to playlists at 3,
// because `typeBloc` indexes by the enum value.
SearchBloc::SearchBloc(std::array<std::shared_ptr<TypeSearchBloc>, kSearchTypeCount> blocs)
    : QvBloc(SearchState(0, true, std::nullopt, nullptr), QStringLiteral("SearchDi"))
    , blocs_(std::move(blocs)) {}

QCoro::Task<void> LoadSearchEvent::applyAsync(SearchBloc &bloc,
                                              bloc::Emitter<SearchState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    bloc.logger().i(query, QStringLiteral("LoadSearchEvent"));
    for (const SearchType type :
         {SearchType::artists, SearchType::albums, SearchType::songs, SearchType::playlists}) {
        bloc.typeBloc(type).load(query, false);
    }
    // The loads are only queued by now: loading ends here without waiting for results, which each
    // kind publishes in its own state. The stored query is what a retry reads.
    emitter(bloc.state().copyWithoutError(query, false));
    co_return;
}

QCoro::Task<void> ReLoadSearchEvent::applyAsync(SearchBloc &bloc,
                                                bloc::Emitter<SearchState> emitter) {
    Q_UNUSED(emitter);
    // Before the first query there is no data, so a retry then sends an empty query and each kind
    // publishes an empty result.
    bloc.add(std::make_shared<LoadSearchEvent>(bloc.state().data().value_or(QString())));
    co_return;
}

} // namespace lirva::app::catalogue
