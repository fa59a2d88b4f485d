/*
 * Ties the three session states to the texts that stand for them in JSON.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// The state of a shared session.
enum class ShareSessionStatus {
    Active,
    WaitingForHost,
    Closed
};

template <>
struct EnumTraits<ShareSessionStatus> {
    static constexpr std::string_view kTypeName = "ShareSessionStatus";
    // The texts follow the order of the enumerators: WaitingForHost has the value 1, and index 1
    // holds "WaitingForHost".
    static constexpr std::array<std::string_view, 3> kWireTexts{"Active", "WaitingForHost",
                                                                "Closed"};
};

using ShareSessionStatusTypeTransformer = EnumCodec<ShareSessionStatus>;

} // namespace lirva::api::models
