#pragma once

#include "app/services/cache_base/base_repository.h"
#include "app/services/network/https/apis/https_apis_fwd.h"
#include "app/services/network/https/apis/library_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace lirva::app::library {

using services::network::LibraryPlaylist;

// Single library playlists with their tracks, under storefront + "." + id
// in the library cache; nothing there expires.
class LibraryRepository final : public services::cache_base::BaseRepository<LibraryPlaylist> {
public:
    LibraryRepository(cache::DriftManager &cache,
                      const services::cache_base::SelectedStorefront &storefront,
                      utils::Logger *logger = nullptr)
        : BaseRepository(cache, storefront, logger), m_selected(storefront) {}

    // None when it is missing or cannot be read (logged).
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylist>>
    getPlaylistCacheAsync(QString id, std::optional<QString> storeFront);
    // Not awaited.
    void savePlaylistCacheAsync(const LibraryPlaylist &playlist,
                                const std::optional<QString> &storeFront);

protected:
    [[nodiscard]] LibraryPlaylist fromMap(const Json &map,
                                          const QString &storefrontId) const override;

private:
    // The given storefront, else the selected one.
    [[nodiscard]] QString storeFrontOr(const std::optional<QString> &storeFront) const;

    const services::cache_base::SelectedStorefront &m_selected;
};

// The library's network and cache: all playlists (every page), one playlist
// with every page of its tracks.
class LibraryProvider {
public:
    LibraryProvider(services::network::LibraryAppleHttpsService &service,
                    LibraryRepository &repository);

    // None when the service gave no answer; an answer without "data" is an
    // empty library.
    [[nodiscard]] QCoro::Task<std::optional<std::vector<LibraryPlaylist>>> getAllPlaylistsAsync();

    // The cached copy when `useCache` finds one; else the playlist with only
    // its tracks as relationships (no type, no href), cached for next time
    // without waiting. Fails when the answer holds no playlist.
    [[nodiscard]] QCoro::Task<std::optional<LibraryPlaylist>>
    fetchAsync(QString id, std::optional<QString> storeFront = std::nullopt, bool useCache = true);

private:
    services::network::LibraryAppleHttpsService &m_service;
    LibraryRepository &m_repository;
};

} // namespace lirva::app::library
