/*
 * Carries a single optional choice, the kind of relationship, under the JSON key "kind".
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/relationship_kind.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a new invitation.
struct CreateRelationshipInviteRequest {
    // Unset is a state of its own, so a request can be built without choosing a kind.
    std::optional<RelationshipKind> kind;

    LIRVA_API_MODEL(CreateRelationshipInviteRequest);
    static constexpr auto fields() {
        return std::tuple{field("kind", &CreateRelationshipInviteRequest::kind)};
    }
};

} // namespace lirva::api::models
