#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of accepting an invitation; the token is a one-time credential.
struct AcceptRelationshipInviteRequest {
    QString token;

    LIRVA_API_MODEL(AcceptRelationshipInviteRequest);
    static constexpr auto fields() {
        return std::tuple{
            field("token", &AcceptRelationshipInviteRequest::token, field_option::kSecret)};
    }
};

} // namespace lirva::api::models
