/*
 * Defines the three session roles and their texts for EnumCodec.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// A participant's role in a shared session.
enum class SessionRole {
    Owner,
    Controller,
    Listener
};

template <>
struct EnumTraits<SessionRole> {
    static constexpr std::string_view kTypeName = "SessionRole";
    // Keep the texts in enumerator order: Listener has the value 2 and sits at index 2.
    static constexpr std::array<std::string_view, 3> kWireTexts{"Owner", "Controller", "Listener"};
};

using SessionRoleTypeTransformer = EnumCodec<SessionRole>;

} // namespace lirva::api::models
