/*
 * Defines the states of an invitation and the text for each, joined through EnumCodec.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <array>
#include <string_view>

namespace lirva::api::models {

// Where a relationship invitation stands.
enum class RelationshipInviteStatus {
    Pending,
    Redeeming,
    Accepted,
    Revoked,
    Expired
};

template <>
struct EnumTraits<RelationshipInviteStatus> {
    static constexpr std::string_view kTypeName = "RelationshipInviteStatus";
    // Keep the texts in enumerator order: Revoked has the value 3 and its text sits at index 3.
    static constexpr std::array<std::string_view, 5> kWireTexts{"Pending", "Redeeming", "Accepted",
                                                                "Revoked", "Expired"};
};

using RelationshipInviteStatusTypeTransformer = EnumCodec<RelationshipInviteStatus>;

} // namespace lirva::api::models
