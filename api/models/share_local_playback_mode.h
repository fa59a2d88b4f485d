#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// Whether a participant's own device plays the audio or only controls.
enum class ShareLocalPlaybackMode {
    PlayOnThisDevice,
    RemoteOnly
};

template <>
struct EnumTraits<ShareLocalPlaybackMode> {
    static constexpr std::string_view kTypeName = "ShareLocalPlaybackMode";
    static constexpr std::array<std::string_view, 2> kWireTexts{"PlayOnThisDevice", "RemoteOnly"};
};

using ShareLocalPlaybackModeTypeTransformer = EnumCodec<ShareLocalPlaybackMode>;

} // namespace lirva::api::models
