#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace lirva::app::catalogue {

// One ISRC resolved in one storefront: the main song and every catalogue id
// that carries the ISRC there, the main song's first.
struct IsrcSong {
    using Json = nlohmann::ordered_json;

    std::vector<QString> songsIds;
    apple::SongPtr song;
    QString isrc;
    std::optional<QString> storeFront;
    bool fromCache = false;

    IsrcSong() = default;
    // Without `songsIds`, the list holds the song's id alone.
    IsrcSong(QString isrcKey, apple::SongPtr mainSong, std::optional<QString> storefront,
             std::optional<std::vector<QString>> ids = std::nullopt);

    // Keys song, isrc, storeFront, songsIds, fromCache; nulls dropped. Throws
    // std::logic_error without a song.
    [[nodiscard]] Json toJson() const;
    // A cache row read back; `fromCache` is set. Throws for a row that is not
    // an object or whose song cannot be read.
    [[nodiscard]] static IsrcSong fromMap(const Json &map, const QString &storefront);
    [[nodiscard]] QString toString() const;
    bool operator==(const IsrcSong &other) const;
};

} // namespace lirva::app::catalogue
