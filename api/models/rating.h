#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// A personal rating; note the capital L of "DisLike".
enum class Rating {
    None,
    Like,
    Loading,
    DisLike
};

template <>
struct EnumTraits<Rating> {
    static constexpr std::string_view kTypeName = "Rating";
    static constexpr std::array<std::string_view, 4> kWireTexts{"None", "Like", "Loading",
                                                                "DisLike"};
};

using RatingTypeTransformer = EnumCodec<Rating>;

} // namespace lirva::api::models
