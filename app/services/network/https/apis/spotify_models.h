#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

// The second streaming service's albums, track pages and tracks as its Web API
// answers them. Read leniently: a value of the wrong type at a key is logged
// and read as absent; a list element that is no object fails the whole parse
// (apple::ResourceReadError), since a page with holes cannot be trusted.
namespace lirva::app::services::network::spotify {

using Json = utils::Json;

struct Image {
    qint64 height = 0;
    QString url;
    qint64 width = 0;

    [[nodiscard]] static Image fromMap(const Json &map);
};

struct ExternalIds {
    std::optional<QString> isrc;
};

struct AlbumSpotify;
struct TracksSpotify;

struct TrackSpotify {
    std::shared_ptr<const AlbumSpotify> album;
    std::optional<bool> explicit_;
    std::optional<ExternalIds> externalIds;
    std::optional<QString> href;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<qint64> popularity;
    std::optional<QString> previewUrl;
    std::optional<bool> track;
    std::optional<qint64> trackNumber;
    std::optional<QString> uri;

    // None for null.
    [[nodiscard]] static std::optional<TrackSpotify> fromMap(const Json &map);
};

// One entry of a track page. Album-track pages carry the track's own fields
// here (so `id` is the track id); playlist pages carry it under "track".
struct Item {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> addedAt;
    std::optional<bool> isLocal;
    Json primaryColor;
    std::shared_ptr<const TrackSpotify> track;

    [[nodiscard]] static std::optional<Item> fromMap(const Json &map);
};

// The largest offset, limit or total a page may carry; a page beyond it is
// malformed (its read fails with the resource read error).
inline constexpr qint64 kMaxPageCount = 1'000'000'000;

// A page of tracks.
struct TracksSpotify {
    QString href;
    std::vector<Item> items;
    std::optional<qint64> limit;
    // As it came; absent on the last page.
    Json next;
    std::optional<qint64> offset;
    Json previous;
    std::optional<qint64> total;

    [[nodiscard]] static std::optional<TracksSpotify> fromMap(const Json &map);
};

struct AlbumSpotify {
    std::optional<QString> href;
    std::optional<QString> id;
    std::vector<Image> images;
    std::optional<QString> name;
    std::optional<QString> releaseDate;
    std::optional<qint64> totalTracks;
    std::optional<QString> uri;
    // The album's first page of tracks.
    std::shared_ptr<const TracksSpotify> tracks;

    [[nodiscard]] static std::optional<AlbumSpotify> fromMap(const Json &map);
};

// The answer of the several-tracks request.
struct TracksResponseSpotify {
    std::vector<TrackSpotify> tracks;

    [[nodiscard]] static std::optional<TracksResponseSpotify> fromMap(const Json &map);
};

} // namespace lirva::app::services::network::spotify
