#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// What people who join a share link may do.
enum class SessionMode {
    Control,
    Listen
};

template <>
struct EnumTraits<SessionMode> {
    static constexpr std::string_view kTypeName = "SessionMode";
    static constexpr std::array<std::string_view, 2> kWireTexts{"Control", "Listen"};
};

using SessionModeTypeTransformer = EnumCodec<SessionMode>;

} // namespace lirva::api::models
