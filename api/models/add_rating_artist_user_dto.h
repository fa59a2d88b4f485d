/*
 * Carries one rating with its artist id, storefront and time, and maps the four members to JSON
 * keys.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One artist rating to be stored (1 like, -1 dislike).
struct AddRatingArtistUserDto {
    QString id;
    QString storeFront;
    // Has no default initializer here and the type does not limit it to 1 and -1, so whoever fills
    // the struct must set a proper value.
    qint64 rating;
    Timestamp dateTime;

    LIRVA_API_MODEL(AddRatingArtistUserDto);
    static constexpr auto fields() {
        return std::tuple{field("id", &AddRatingArtistUserDto::id),
                          field("storeFront", &AddRatingArtistUserDto::storeFront),
                          field("rating", &AddRatingArtistUserDto::rating),
                          field("dateTime", &AddRatingArtistUserDto::dateTime)};
    }
};

} // namespace lirva::api::models
