/*
 * Loads the playlist chart page by page into the bloc's state. An event reads the storefront from
 * the bloc, asks the provider for a page by offset, and emits a model that is either new or the
 * held one extended. The provider passes the call to its fetch function, which for the catalogue
 * service sends a request and parses the answer for that storefront. The number of playlists held
 * serves as the next offset, so adding or dropping entries in the model would shift the paging.
 */
#include "app/charts/top_playlist_bloc.h"

#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"

namespace lirva::app::charts {
namespace {

class TopPlaylistsCatalogRequest final
    : public services::network::ApisRequest<std::optional<TopPlaylistsResponse>> {
public:
    TopPlaylistsCatalogRequest(const base::config::Api &api, const QString &storeFront, int offset)
        : ApisRequest(makeDef(api, storeFront, offset)) {}

private:
    // Static because its result initialises the base class, before this object's own construction
    // has begun.
    static services::network::ApisRequestDef<std::optional<TopPlaylistsResponse>>
    makeDef(const base::config::Api &api, const QString &storeFront, int offset) {
        services::network::ApisRequestDef<std::optional<TopPlaylistsResponse>> def;
        def.className = QStringLiteral("TopPlaylistsCatalogRequest");
        // For storefront "us" and offset 100 this asks for "us/charts" with types "playlists",
        // limit 100 and offset 100, the second page.
        def.uri = api.getUrl(base::config::EndPoint::withoutParams(
                                 services::network::HttpsRequestBase::pathSegment(storeFront) +
                                 QStringLiteral("/charts")),
                             base::config::QueryParameters{
                                 {QStringLiteral("types"), "playlists"},
                                 {QStringLiteral("limit"),
                                  utils::Json(std::to_string(TopPlaylistProvider::kPageSize))},
                                 {QStringLiteral("offset"), utils::Json(std::to_string(offset))}});
        def.authorized = false;
        def.refresh = true;
        // The storefront is captured by copy, as the transform runs after this function has
        // returned and the reference parameter may be gone.
        def.transform = [storeFront](const utils::Json &map) {
            return TopPlaylistsResponse::fromJson(map, storeFront);
        };
        return def;
    }
};

} // namespace

// Only a pointer to the service is kept, so the service must outlive this provider.
TopPlaylistProvider::TopPlaylistProvider(services::network::CatalogAppleHttpsService &catalog) {
    services::network::CatalogAppleHttpsService *service = &catalog;
    // The parameters are taken by value so that they live in the coroutine's frame across the
    // await.
    m_fetch = [service](QString storeFront,
                        int offset) -> QCoro::Task<std::optional<TopPlaylistsResponse>> {
        auto request =
            std::make_shared<const TopPlaylistsCatalogRequest>(service->api(), storeFront, offset);
        co_return co_await service->invokeSingleResponse<std::optional<TopPlaylistsResponse>>(
            request);
    };
}

QCoro::Task<std::optional<TopPlaylists>> TopPlaylistProvider::fetchPlaylistAsync(QString storeFront,
                                                                                 int offset) {
    // Offsets 0 and 100 pass and 200 is refused, so full pages end after two requests.
    if (offset > kMaxOffset) {
        co_return std::nullopt;
    }
    std::optional<TopPlaylistsResponse> answer = co_await m_fetch(storeFront, offset);
    // The order matters: each test guards the dereference in the next one, and the last guards
    // front() below.
    if (!answer || !answer->results || answer->results->playlists.empty()) {
        co_return std::nullopt;
    }
    co_return answer->results->playlists.front();
}

// The provider is held by reference and must outlive the bloc.
TopPlaylistBloc::TopPlaylistBloc(TopPlaylistProvider &provider, std::function<QString()> storeFront)
    : QvBloc(TopPlaylistState(0, true, std::nullopt, {}), QStringLiteral("flowTopPlaylist"))
    , m_provider(provider)
    , m_storeFront(std::move(storeFront)) {}

TopPlaylistBloc::~TopPlaylistBloc() {
    close();
}

QCoro::Task<void> LoadTopPlaylistEvent::applyAsync(TopPlaylistBloc &bloc,
                                                   bloc::Emitter<TopPlaylistState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    // This may refer into the bloc's state, which can be replaced during an await, so it is read
    // only before one; the paging branch copies it into `model` first.
    const std::optional<TopPlaylistModel> &current = bloc.state().data();
    if (!reload && current && current->count() > TopPlaylistProvider::kMaxOffset) {
        emitter(bloc.state().copyWithoutError(std::nullopt, false));
        co_return;
    }
    // Read once, so that the comparison, the request and the stored model agree even if the
    // storefront changes during the await.
    const QString storeFront = bloc.storeFront();
    TopPlaylistModel model;
    // `model` is still empty here, so the fresh page replaces whatever was loaded before.
    if (reload || !current || current->storeFront != storeFront) {
        // A failure here is the bloc's error: the page shows the error panel
        // with its retry rather than placeholders for ever.
        std::optional<TopPlaylists> page =
            co_await bloc.provider().fetchPlaylistAsync(storeFront, 0);
        // The emitter can finish while the request is under way; the result is then dropped
        // without an emit.
        if (emitter.isDone()) {
            co_return;
        }
        model.storeFront = storeFront;
        // Counted before the page is moved from below. A size of 100 leaves paging open; 99, or no
        // page at all, closes it.
        const std::size_t size = page && page->data ? page->data->size() : 0;
        if (page && !page->data) {
            page->data = std::vector<apple::Playlist>{};
        }
        model.playlist = page ? std::move(page) : TopPlaylists{};
        if (!model.playlist->data) {
            model.playlist->data = std::vector<apple::Playlist>{};
        }
        model.hasReachedMax = size < static_cast<std::size_t>(TopPlaylistProvider::kPageSize);
    } else {
        model = *current;
        // Stays none when the fetch throws, which then takes the same path as an empty page.
        std::optional<TopPlaylists> page;
        try {
            page = co_await bloc.provider().fetchPlaylistAsync(storeFront,
                                                               static_cast<int>(current->count()));
        } catch (const std::exception &) {
            // A later page that fails ends the paging with what is loaded.
        }
        if (emitter.isDone()) {
            co_return;
        }
        if (page && page->data && !page->data->empty()) {
            if (!model.playlist) {
                model.playlist = TopPlaylists{};
            }
            if (!model.playlist->data) {
                model.playlist->data = std::vector<apple::Playlist>{};
            }
            // With 100 held, a page of 60 makes 160 and ends the paging. A full page makes 200 and
            // leaves the flag false; the next event without reload then stops at the offset limit.
            model.hasReachedMax =
                page->data->size() < static_cast<std::size_t>(TopPlaylistProvider::kPageSize);
            // Only the list grows; the name and chart stay those of the first page.
            model.playlist->data->insert(model.playlist->data->end(), page->data->begin(),
                                         page->data->end());
            model.storeFront = storeFront;
        } else {
            model.hasReachedMax = true;
        }
    }
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

QCoro::Task<void> RefreshTopPlaylistEvent::applyAsync(TopPlaylistBloc &bloc,
                                                      bloc::Emitter<TopPlaylistState> emitter) {
    // Setting reload fetches offset 0 again even after the paging has ended. `load` lives in this
    // coroutine's frame, and awaiting it here keeps it alive while its method runs.
    LoadTopPlaylistEvent load(true);
    co_await load.applyAsync(bloc, std::move(emitter));
}

} // namespace lirva::app::charts
