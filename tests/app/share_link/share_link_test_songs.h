#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::app::share_link::test_songs {

// A catalogue song of the tests: `catalogId` none (and no id) makes a song
// that cannot be named in a shared queue yet.
inline apple::SongPtr song(std::optional<QString> catalogId, std::optional<QString> isrc = {},
                           std::optional<QString> name = {}, std::optional<QString> artist = {}) {
    auto made = std::make_shared<apple::Song>();
    made->id = catalogId;
    made->type = QStringLiteral("songs");
    made->href = QStringLiteral("/v1/catalog/us/songs/") + catalogId.value_or(QString());
    made->attributes.emplace();
    made->attributes->name =
        name ? name
             : (catalogId ? std::optional<QString>(QStringLiteral("Song ") + *catalogId)
                          : std::nullopt);
    made->attributes->artistName =
        artist ? artist : std::optional<QString>(QStringLiteral("Artist"));
    made->attributes->isrc = isrc;
    made->attributes->durationInMillis = 180'000;
    if (catalogId) {
        apple::PlayParameters params;
        params.id = catalogId;
        params.catalogId = catalogId;
        params.kind = QStringLiteral("song");
        made->attributes->playParams = params;
    }
    return made;
}

} // namespace lirva::app::share_link::test_songs
