#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// The kind of a user playlist; note the capital L of "DisLike".
enum class UserPlaylistType {
    None,
    Love,
    Personal,
    NewLove,
    YourLoveSongs,
    New,
    NewLoveArtists,
    DisLike
};

template <>
struct EnumTraits<UserPlaylistType> {
    static constexpr std::string_view kTypeName = "UserPlaylistType";
    static constexpr std::array<std::string_view, 8> kWireTexts{
        "None", "Love", "Personal", "NewLove", "YourLoveSongs", "New", "NewLoveArtists", "DisLike"};
};

using UserPlaylistTypeTypeTransformer = EnumCodec<UserPlaylistType>;

} // namespace lirva::api::models
