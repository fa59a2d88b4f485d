/*
 * Pairs five optional values about an invitation with their key texts. Unlike
 * RelationshipInviteDto, it carries neither the invitation's id nor its link.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/relationship_invite_status.h"
#include "api/models/relationship_kind.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// What the invited person sees before accepting.
struct RelationshipInvitePreviewDto {
    std::optional<QString> inviterDisplayName;
    std::optional<RelationshipKind> kind;
    std::optional<RelationshipInviteStatus> status;
    std::optional<Timestamp> expiresAt;
    // Arrives as a value of its own and is not worked out here from status or expiresAt; empty
    // means neither yes nor no.
    std::optional<bool> canAccept;

    LIRVA_API_MODEL(RelationshipInvitePreviewDto);
    static constexpr auto fields() {
        return std::tuple{
            field("inviterDisplayName", &RelationshipInvitePreviewDto::inviterDisplayName),
            field("kind", &RelationshipInvitePreviewDto::kind),
            field("status", &RelationshipInvitePreviewDto::status),
            field("expiresAt", &RelationshipInvitePreviewDto::expiresAt),
            field("canAccept", &RelationshipInvitePreviewDto::canAccept)};
    }
};

} // namespace lirva::api::models
