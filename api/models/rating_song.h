/*
 * Models one rated song: four plain members, two optional ids and a key table over all six.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One song with its personal rating code (1 like, -1 dislike, 0 none).
struct RatingSong {
    QString isrc;
    QString storeFront;
    // Carries the code as a number, not as the Rating enum. Do not cast between them: dislike is
    // -1 here, while Rating::DisLike has the value 3.
    qint64 rating;
    std::optional<QString> trackId;
    std::optional<QString> playlistId;
    QStringList artistIds;

    LIRVA_API_MODEL(RatingSong);
    static constexpr auto fields() {
        return std::tuple{field("isrc", &RatingSong::isrc),
                          field("storeFront", &RatingSong::storeFront),
                          field("rating", &RatingSong::rating),
                          field("trackId", &RatingSong::trackId),
                          field("playlistId", &RatingSong::playlistId),
                          field("artistIds", &RatingSong::artistIds)};
    }
};

} // namespace lirva::api::models
