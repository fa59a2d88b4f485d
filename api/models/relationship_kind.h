#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// A relationship between two people: friends share libraries, family also playback devices.
enum class RelationshipKind {
    Friend,
    Family
};

template <>
struct EnumTraits<RelationshipKind> {
    static constexpr std::string_view kTypeName = "RelationshipKind";
    static constexpr std::array<std::string_view, 2> kWireTexts{"Friend", "Family"};
};

using RelationshipKindTypeTransformer = EnumCodec<RelationshipKind>;

} // namespace lirva::api::models
