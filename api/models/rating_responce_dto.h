#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating_song.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A list of song ratings (the contract spells it "Responce").
struct RatingResponceDto {
    std::vector<RatingSong> data;

    LIRVA_API_MODEL(RatingResponceDto);
    static constexpr auto fields() { return std::tuple{field("data", &RatingResponceDto::data)}; }
};

} // namespace lirva::api::models
