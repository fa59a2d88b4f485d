/*
 * Defines the requests for the user's Apple library and the service that runs them. Each request
 * constructor builds its URL, body and reader into one definition; each service method resolves
 * the API, creates a request, awaits its response and returns the typed result or, for two of the
 * writes, nothing. The playlist list and the tracks of a playlist may span pages: the first page
 * is fetched directly, and NextFunction then adds the others to that same response through a
 * fetcher that creates one request per offset.
 */
#include "app/services/network/https/apis/library_apple_https_service.h"

#include "app/services/network/https/apis/library_apple_requests.h"
#include "app/services/network/https/apis/next_function.h"

namespace lirva::app::services::network {

namespace {

using base::config::EndPoint;
using base::config::QueryParameters;

// Common start of every library request. The caller still sets transform when the reply is to be
// read into a model, and data when there is a body.
template <typename T>
ApisRequestDef<T> libraryDef(const char *className, QUrl uri, HttpsMethod method) {
    // method is passed on and also decides the refresh flag below, so a post ends up with refresh
    // false.
    auto def = authorizedDef<T>(className, std::move(uri), method);
    // Reads are fetched afresh and stored for later cache-first reads.
    def.refresh = method == HttpsMethod::get;
    return def;
}

// Entries whose value is null are not sent.
Json libraryCompact(Json map) {
    // erase returns the entry after the removed one, so the iterator moves on by itself in that
    // case and is advanced by hand only when the entry is kept. Only the top level is looked at:
    // {"attributes": {"name": null}, "relationships": null} becomes {"attributes": {"name":
    // null}}.
    for (auto it = map.begin(); it != map.end();) {
        it = it->is_null() ? map.erase(it) : std::next(it);
    }
    return map;
}

// Query shared by the two paged reads. The first page is asked for with nullopt, which puts a JSON
// null in place of the offset; the limit must stay the same for all pages of one list.
QueryParameters libraryPage(const std::optional<QString> &offset) {
    return QueryParameters{
        {QStringLiteral("limit"), "100"},
        {QStringLiteral("offset"), offset ? Json(offset->toStdString()) : Json()}};
}

// Shared by the list, the single playlist and the creation of a playlist, whose replies are all
// read as the same type.
std::optional<LibraryPlaylistsResponse> libraryPlaylists(const Json &map) {
    return LibraryPlaylistsResponse::fromMap(map);
}

// Reads the replies of both the folder list and the creation of a folder.
std::optional<LibraryPlaylistFoldersResponse> libraryFolders(const Json &map) {
    return LibraryPlaylistFoldersResponse::fromMap(map);
}

} // namespace

// The base class takes a finished definition, so it is put together in a lambda that is called on
// the spot, inside the initialiser. This leaves room to set transform first; the other
// constructors with extra fields do the same.
GetAllLibraryAppleRequest::GetAllLibraryAppleRequest(const Api &api,
                                                     const std::optional<QString> &offset)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<std::optional<LibraryPlaylistsResponse>>(
            "GetAllLibraryAppleRequest",
            api.getUrl(EndPoint::withoutParams(QStringLiteral("playlists")), libraryPage(offset)),
            HttpsMethod::get);
        def.transform = libraryPlaylists;
        return def;
    }()) {}

// The reply is read as a list response even though one playlist is asked for, so callers look for
// it in data.
GetLibraryPlaylistApple::GetLibraryPlaylistApple(const Api &api, const QString &id)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<std::optional<LibraryPlaylistsResponse>>(
            "GetLibraryPlaylistApple",
            api.getUrl(EndPoint::withParamListInTheEnd(QStringLiteral("playlists"), {id})),
            HttpsMethod::get);
        def.transform = libraryPlaylists;
        return def;
    }()) {}

// Here the id and the fixed word "tracks" are both given as trailing parts of the path, and the
// query pages through the tracks.
GetLibraryRelationshipAppleRequest::GetLibraryRelationshipAppleRequest(
    const Api &api, const QString &id, const std::optional<QString> &offset)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<std::optional<LibraryPlaylistsTracksRelationshipResponse>>(
            "GetLibraryRelationshipAppleRequest",
            api.getUrl(EndPoint::withParamListInTheEnd(QStringLiteral("playlists"),
                                                       {id, QStringLiteral("tracks")}),
                       libraryPage(offset)),
            HttpsMethod::get);
        def.transform = [](const Json &map) {
            return LibraryPlaylistsTracksRelationshipResponse::fromMap(map);
        };
        return def;
    }()) {}

// Sends neither limit nor offset, so there is no paging for folders.
GetFolderLibraryAppleRequest::GetFolderLibraryAppleRequest(const Api &api)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<std::optional<LibraryPlaylistFoldersResponse>>(
            "GetFolderLibraryAppleRequest",
            api.getUrl(EndPoint::withoutParams(QStringLiteral("playlist-folders"))),
            HttpsMethod::get);
        def.transform = libraryFolders;
        return def;
    }()) {}

// Posts to the same path that lists the playlists; the method and the body make it a creation.
CreateLibraryPlaylistAppleRequest::CreateLibraryPlaylistAppleRequest(
    const Api &api, const LibraryPlaylistCreationRequest &body)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<std::optional<LibraryPlaylistsResponse>>(
            "CreateLibraryPlaylistAppleRequest",
            api.getUrl(EndPoint::withoutParams(QStringLiteral("playlists"))), HttpsMethod::post);
        // The body is turned into JSON here, so the request keeps no reference to the caller's
        // object. Its two top-level entries are always objects, so nothing is removed from them.
        def.data = libraryCompact(body.toMap());
        def.transform = libraryPlaylists;
        return def;
    }()) {}

CreateLibraryFolderAppleRequest::CreateLibraryFolderAppleRequest(
    const Api &api, const LibraryPlaylistFolderCreationRequest &body)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<std::optional<LibraryPlaylistFoldersResponse>>(
            "CreateLibraryFolderAppleRequest",
            api.getUrl(EndPoint::withoutParams(QStringLiteral("playlist-folders"))),
            HttpsMethod::post);
        // This is where compacting matters: the folder body carries a null "relationships", and
        // without this step it would be sent along. A folder "Rock" is sent as {"attributes":
        // {"name": "Rock"}}.
        def.data = libraryCompact(body.toMap());
        def.transform = libraryFolders;
        return def;
    }()) {}

// The result type is the plain HttpResponse, so no transform is set and the reply is not read into
// a model.
AddTracksLibraryPlaylistAppleRequest::AddTracksLibraryPlaylistAppleRequest(
    const Api &api, const QString &playlistId, const LibraryPlaylistTracksRequest &body)
    : LibraryAppleRequest([&]() {
        auto def = libraryDef<HttpResponse>(
            "AddTracksLibraryPlaylistAppleRequest",
            api.getUrl(EndPoint::withParamListInTheEnd(QStringLiteral("playlists"),
                                                       {playlistId, QStringLiteral("tracks")})),
            HttpsMethod::post);
        def.data = libraryCompact(body.toMap());
        return def;
    }()) {}

// Everything the call needs is in the query: the endpoint adds nothing to the base path, and there
// is no body. That is why the definition can be passed on directly, without a lambda.
AddResourceLibraryAppleRequest::AddResourceLibraryAppleRequest(const Api &api,
                                                               const QString &playlistId)
    : LibraryAppleRequest(libraryDef<HttpResponse>(
          "AddResourceLibraryAppleRequest",
          api.getUrl(EndPoint::emptyParams(),
                     QueryParameters{{QStringLiteral("ids[playlists]"), playlistId.toStdString()}}),
          HttpsMethod::post)) {}

// The logger is kept as a pointer for the paging helper, so it must outlive the service.
LibraryAppleHttpsService::LibraryAppleHttpsService(
    std::shared_ptr<const ApiResolverService> apiResolver, std::unique_ptr<HttpClient> client,
    QString tag, utils::Logger &logger)
    : BaseHttpsService(std::move(apiResolver), std::move(client), std::move(tag), logger)
    , m_logger(&logger) {}

// Resolved anew on each call instead of being stored; the paged reads take one copy and use it for
// all the pages that follow the first.
Api LibraryAppleHttpsService::api() const {
    // Registered with its resolver, so a missing one is a programming error.
    return getApi(ApiPath::meLibrary).value();
}

// Fetches the first page and is done if there is no response or no next link. Otherwise the
// remaining pages are added to that first response, which is then returned.
QCoro::Task<std::optional<LibraryPlaylistsResponse>>
LibraryAppleHttpsService::getAllLibraryApple() {
    std::shared_ptr<const HttpsRequest<std::optional<LibraryPlaylistsResponse>>> request =
        std::make_shared<const GetAllLibraryAppleRequest>(api(), std::nullopt);
    std::optional<LibraryPlaylistsResponse> first =
        co_await invokeSingleResponse<std::optional<LibraryPlaylistsResponse>>(request);
    if (!first || !first->next) {
        co_return first;
    }
    const Api pages = api();
    // Creates the request for one further page; fillByNext supplies the offset. The service itself
    // is captured by pointer, so it must stay alive until the whole list has been read.
    NextFunction<LibraryPlaylistsResponse>::PageFetcher fetch =
        [this, pages](std::optional<QString> offset) {
            std::shared_ptr<const HttpsRequest<std::optional<LibraryPlaylistsResponse>>> page =
                std::make_shared<const GetAllLibraryAppleRequest>(pages, offset);
            return invokeSingleResponse<std::optional<LibraryPlaylistsResponse>>(page);
        };
    // Fills first in place. Both first and fetch are locals of this coroutine and live on in its
    // frame while it is suspended, so the pointer stays valid during the await.
    co_await NextFunction<LibraryPlaylistsResponse>::fillByNext(&*first, fetch, m_logger, tag());
    co_return first;
}

// The id is taken by value, as in the other methods here, because a reference could dangle once
// the coroutine is suspended.
QCoro::Task<std::optional<LibraryPlaylistsResponse>>
LibraryAppleHttpsService::getLibraryPlaylistApple(QString id) {
    std::shared_ptr<const HttpsRequest<std::optional<LibraryPlaylistsResponse>>> request =
        std::make_shared<const GetLibraryPlaylistApple>(api(), id);
    co_return co_await invokeSingleResponse<std::optional<LibraryPlaylistsResponse>>(request);
}

// Pages through tracks just as getAllLibraryApple does through playlists; the difference is that
// the playlist id goes into every request.
QCoro::Task<std::optional<LibraryPlaylistsTracksRelationshipResponse>>
LibraryAppleHttpsService::getLibraryRelationshipApple(QString id) {
    using Response = LibraryPlaylistsTracksRelationshipResponse;
    std::shared_ptr<const HttpsRequest<std::optional<Response>>> request =
        std::make_shared<const GetLibraryRelationshipAppleRequest>(api(), id, std::nullopt);
    std::optional<Response> first = co_await invokeSingleResponse<std::optional<Response>>(request);
    if (!first || !first->next) {
        co_return first;
    }
    const Api pages = api();
    // id is copied into the lambda because each further page needs it again for its path.
    NextFunction<Response>::PageFetcher fetch = [this, pages, id](std::optional<QString> offset) {
        std::shared_ptr<const HttpsRequest<std::optional<Response>>> page =
            std::make_shared<const GetLibraryRelationshipAppleRequest>(pages, id, offset);
        return invokeSingleResponse<std::optional<Response>>(page);
    };
    co_await NextFunction<Response>::fillByNext(&*first, fetch, m_logger, tag());
    co_return first;
}

// A single request is enough, since the folder request knows no offset.
QCoro::Task<std::optional<LibraryPlaylistFoldersResponse>>
LibraryAppleHttpsService::getFolderLibraryAppleRequest() {
    std::shared_ptr<const HttpsRequest<std::optional<LibraryPlaylistFoldersResponse>>> request =
        std::make_shared<const GetFolderLibraryAppleRequest>(api());
    co_return co_await invokeSingleResponse<std::optional<LibraryPlaylistFoldersResponse>>(request);
}

// The body is serialised while the request is being constructed, before the first await.
QCoro::Task<std::optional<LibraryPlaylistsResponse>>
LibraryAppleHttpsService::createLibraryPlaylist(LibraryPlaylistCreationRequest body) {
    std::shared_ptr<const HttpsRequest<std::optional<LibraryPlaylistsResponse>>> request =
        std::make_shared<const CreateLibraryPlaylistAppleRequest>(api(), body);
    co_return co_await invokeSingleResponse<std::optional<LibraryPlaylistsResponse>>(request);
}

// Returns the service's reply read as a folder response, so a new folder is found in its data
// list.
QCoro::Task<std::optional<LibraryPlaylistFoldersResponse>>
LibraryAppleHttpsService::createLibraryFolder(LibraryPlaylistFolderCreationRequest body) {
    std::shared_ptr<const HttpsRequest<std::optional<LibraryPlaylistFoldersResponse>>> request =
        std::make_shared<const CreateLibraryFolderAppleRequest>(api(), body);
    co_return co_await invokeSingleResponse<std::optional<LibraryPlaylistFoldersResponse>>(request);
}

// The response is awaited but dropped: callers learn that the call has finished, not what was
// answered.
QCoro::Task<void>
LibraryAppleHttpsService::addTracksLibraryPlaylist(QString playlistId,
                                                   LibraryPlaylistTracksRequest body) {
    std::shared_ptr<const HttpsRequest<HttpResponse>> request =
        std::make_shared<const AddTracksLibraryPlaylistAppleRequest>(api(), playlistId, body);
    (void)co_await invokeSingleResponse<HttpResponse>(request);
}

// Goes through the query-only request and, like adding tracks, returns no response content.
QCoro::Task<void> LibraryAppleHttpsService::addResourceLibraryAppleRequest(QString playlistId) {
    std::shared_ptr<const HttpsRequest<HttpResponse>> request =
        std::make_shared<const AddResourceLibraryAppleRequest>(api(), playlistId);
    (void)co_await invokeSingleResponse<HttpResponse>(request);
}

} // namespace lirva::app::services::network
