/*
 * Gives each command status an enumerator and a wire text and offers the matching EnumCodec under
 * an alias.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// Where a playback command stands.
enum class PlaybackCommandStatus {
    Pending,
    Applied,
    Rejected,
    Expired
};

template <>
struct EnumTraits<PlaybackCommandStatus> {
    static constexpr std::string_view kTypeName = "PlaybackCommandStatus";
    // Position is the only link to the enumerators: Applied has the value 1, and its text is at
    // index 1.
    static constexpr std::array<std::string_view, 4> kWireTexts{"Pending", "Applied", "Rejected",
                                                                "Expired"};
};

using PlaybackCommandStatusTypeTransformer = EnumCodec<PlaybackCommandStatus>;

} // namespace lirva::api::models
