/*
 * Defines the content kinds and, through an EnumTraits specialization, the type name and wire text
 * of each one.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// The kind of content a push update points to.
enum class ContentTypeResource {
    None,
    Artist,
    Album,
    Song,
    ArtistRecom,
    PlaylistRecom
};

template <>
struct EnumTraits<ContentTypeResource> {
    static constexpr std::string_view kTypeName = "ContentTypeResource";
    // Listed in enumerator order: Song has the value 3 and kWireTexts[3] is "Song". Add or move a
    // constant in both places and adjust the 6, since a missing text would leave an empty entry at
    // the end.
    static constexpr std::array<std::string_view, 6> kWireTexts{
        "None", "Artist", "Album", "Song", "ArtistRecom", "PlaylistRecom"};
};

using ContentTypeResourceTypeTransformer = EnumCodec<ContentTypeResource>;

} // namespace lirva::api::models
