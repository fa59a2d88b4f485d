#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/playlist/playlist.h"

#include <optional>
#include <vector>

namespace lirva::app::charts {

using apple::Json;

// One page of a chart's playlists.
struct TopPlaylists : apple::ResponseRoot {
    std::optional<QString> name;
    std::optional<QString> chart;
    std::optional<std::vector<apple::Playlist>> data;

    [[nodiscard]] static TopPlaylists fromMap(const Json &map, const QString &storeFront);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct TopPlaylistsResults {
    // One per chart of the answer.
    std::vector<TopPlaylists> playlists;
};

struct TopPlaylistsResponse {
    std::optional<TopPlaylistsResults> results;

    // None for no map. "results" must be an object when present.
    [[nodiscard]] static std::optional<TopPlaylistsResponse> fromJson(const Json &map,
                                                                      const QString &storeFront);
};

// The playlists loaded so far, the storefront they were loaded for, and
// whether no further page is to be asked.
struct TopPlaylistModel {
    std::optional<TopPlaylists> playlist;
    bool hasReachedMax = false;
    QString storeFront;

    [[nodiscard]] std::size_t count() const {
        return playlist && playlist->data ? playlist->data->size() : 0;
    }
    // The loaded playlists with the All tile first ("id.all" of type
    // "personal-mix" carrying them all); as they are when there is none.
    [[nodiscard]] std::vector<apple::Playlist> dataPlaylistsWithAll(const QString &title) const;
    bool operator==(const TopPlaylistModel &other) const;
    [[nodiscard]] QString toString() const;
};

} // namespace lirva::app::charts
