/*
 * Builds the JSON body for sending song ratings, one object per row inside a "data" array.
 */
#include "app/apple/rating/rating_song.h"

#include <nlohmann/json.hpp>

namespace lirva::app::apple {

nlohmann::ordered_json RatingSong::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Unset fields are left out instead of written as null, so a row with nothing set becomes an
    // empty object.
    if (isrc) {
        json["isrc"] = isrc->toStdString();
    }
    if (storeFront) {
        json["storeFront"] = storeFront->toStdString();
    }
    if (rating) {
        json["rating"] = *rating;
    }
    return json;
}

nlohmann::ordered_json RatingResponseDto::toJson() const {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const RatingSong &row : data) {
        rows.push_back(row.toJson());
    }
    return {{"data", rows}};
}

} // namespace lirva::app::apple
