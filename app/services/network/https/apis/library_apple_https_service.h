#pragma once

#include "app/services/network/https/apis/library_models.h"
#include "app/services/network/https/base_https_service.h"

#include <optional>

namespace lirva::app::services::network {

// The user's own library at the music service: every library playlist (all
// pages), one playlist, all tracks of a playlist (all pages), the folders,
// and the writes. Every request carries the developer and the user token;
// reads always reach the network, writes are never cached.
class LibraryAppleHttpsService final : public BaseHttpsService {
public:
    LibraryAppleHttpsService(std::shared_ptr<const ApiResolverService> apiResolver,
                             std::unique_ptr<HttpClient> client, QString tag,
                             utils::Logger &logger);

    // One response holding the playlists of every page, next link cleared
    // and marked fully loaded; as it came when it had no next link.
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylistsResponse>> getAllLibraryApple();
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylistsResponse>>
    getLibraryPlaylistApple(QString id);
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylistsTracksRelationshipResponse>>
    getLibraryRelationshipApple(QString id);
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylistFoldersResponse>>
    getFolderLibraryAppleRequest();
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylistsResponse>>
    createLibraryPlaylist(LibraryPlaylistCreationRequest request);
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylistFoldersResponse>>
    createLibraryFolder(LibraryPlaylistFolderCreationRequest request);
    [[nodiscard]] QCoro::Task<void> addTracksLibraryPlaylist(QString playlistId,
                                                             LibraryPlaylistTracksRequest request);
    // Adds a catalogue playlist to the library.
    [[nodiscard]] QCoro::Task<void> addResourceLibraryAppleRequest(QString playlistId);

    [[nodiscard]] Api api() const;

private:
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::network
