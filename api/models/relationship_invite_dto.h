/*
 * Describes one invitation with its kind, status, times, redeemer and link, all optional. The key
 * table gives the link a secret option that the other seven entries do not have.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/relationship_invite_status.h"
#include "api/models/relationship_kind.h"
#include "api/models/relationship_person_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An invitation the user created; `inviteUrl` is the one-time link and never shown in the text
// form.
struct RelationshipInviteDto {
    std::optional<QString> id;
    std::optional<RelationshipKind> kind;
    std::optional<RelationshipInviteStatus> status;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> expiresAt;
    // Nothing in the struct ties this to status or redeemedBy, so test each one instead of
    // inferring it from another.
    std::optional<Timestamp> redeemedAt;
    std::optional<RelationshipPersonDto> redeemedBy;
    std::optional<QString> inviteUrl;

    LIRVA_API_MODEL(RelationshipInviteDto);
    static constexpr auto fields() {
        // Keep kSecret on the inviteUrl entry: it is the only mark in this table that sets the
        // link apart from ordinary text.
        return std::tuple{
            field("id", &RelationshipInviteDto::id),
            field("kind", &RelationshipInviteDto::kind),
            field("status", &RelationshipInviteDto::status),
            field("createdAt", &RelationshipInviteDto::createdAt),
            field("expiresAt", &RelationshipInviteDto::expiresAt),
            field("redeemedAt", &RelationshipInviteDto::redeemedAt),
            field("redeemedBy", &RelationshipInviteDto::redeemedBy),
            field("inviteUrl", &RelationshipInviteDto::inviteUrl, field_option::kSecret)};
    }
};

} // namespace lirva::api::models
