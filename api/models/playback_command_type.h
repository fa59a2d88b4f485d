/*
 * Gives each playback command an enumerator and a wire text and offers the matching EnumCodec
 * under an alias.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// What a playback command asks the host to do.
enum class PlaybackCommandType {
    Play,
    Pause,
    Seek,
    SelectTrack,
    ReplaceQueue,
    SetShuffle,
    SetRepeat,
    Forward
};

template <>
struct EnumTraits<PlaybackCommandType> {
    static constexpr std::string_view kTypeName = "PlaybackCommandType";
    // Keep the order of the enumerators: ReplaceQueue is 4, and so is the index of its text. With
    // too few texts the array still compiles and ends in empty ones.
    static constexpr std::array<std::string_view, 8> kWireTexts{
        "Play",         "Pause",      "Seek",      "SelectTrack",
        "ReplaceQueue", "SetShuffle", "SetRepeat", "Forward"};
};

using PlaybackCommandTypeTypeTransformer = EnumCodec<PlaybackCommandType>;

} // namespace lirva::api::models
