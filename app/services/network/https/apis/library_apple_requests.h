/*
 * Declares the requests for reading and changing the user's library, each a constructor on top of
 * a common base. The template argument tells how the reply comes back: as an optional model, or as
 * a plain HttpResponse where no model is read. Bodies are taken by reference and turned into JSON
 * during construction, so they need not outlive the call.
 */
#pragma once

#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/apis/library_models.h"
#include "app/services/network/https/http_response.h"

namespace lirva::app::services::network {

// Library requests: authorised mode (developer and user token) under
// "me/library"; GETs always refresh, writes are never cached.
template <typename T>
class LibraryAppleRequest : public ApisRequest<T> {
public:
    using ApisRequest<T>::ApisRequest;
};

// One page of the library's playlists (100 a page).
class GetAllLibraryAppleRequest final
    : public LibraryAppleRequest<std::optional<LibraryPlaylistsResponse>> {
public:
    // Pass nullopt for the first page and the offset of the next link for later ones.
    GetAllLibraryAppleRequest(const Api &api, const std::optional<QString> &offset);
};

// Shares the list's response type, with the playlist inside data.
class GetLibraryPlaylistApple final
    : public LibraryAppleRequest<std::optional<LibraryPlaylistsResponse>> {
public:
    GetLibraryPlaylistApple(const Api &api, const QString &id);
};

// One page of a library playlist's tracks (100 a page).
class GetLibraryRelationshipAppleRequest final
    : public LibraryAppleRequest<std::optional<LibraryPlaylistsTracksRelationshipResponse>> {
public:
    GetLibraryRelationshipAppleRequest(const Api &api, const QString &id,
                                       const std::optional<QString> &offset);
};

// Not paged, hence no offset.
class GetFolderLibraryAppleRequest final
    : public LibraryAppleRequest<std::optional<LibraryPlaylistFoldersResponse>> {
public:
    explicit GetFolderLibraryAppleRequest(const Api &api);
};

// The reply is read like a playlist list.
class CreateLibraryPlaylistAppleRequest final
    : public LibraryAppleRequest<std::optional<LibraryPlaylistsResponse>> {
public:
    CreateLibraryPlaylistAppleRequest(const Api &api, const LibraryPlaylistCreationRequest &body);
};

// The reply is read like the folder list.
class CreateLibraryFolderAppleRequest final
    : public LibraryAppleRequest<std::optional<LibraryPlaylistFoldersResponse>> {
public:
    CreateLibraryFolderAppleRequest(const Api &api,
                                    const LibraryPlaylistFolderCreationRequest &body);
};

// Adds to an existing playlist; playlistId goes into the path, the tracks into the body.
class AddTracksLibraryPlaylistAppleRequest final : public LibraryAppleRequest<HttpResponse> {
public:
    AddTracksLibraryPlaylistAppleRequest(const Api &api, const QString &playlistId,
                                         const LibraryPlaylistTracksRequest &body);
};

// Has no body: the id travels in the query.
class AddResourceLibraryAppleRequest final : public LibraryAppleRequest<HttpResponse> {
public:
    AddResourceLibraryAppleRequest(const Api &api, const QString &playlistId);
};

} // namespace lirva::app::services::network
