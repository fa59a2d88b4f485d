/*
 * Holds a person's id and display name, both optional, with their key texts.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A person as the relationships API shows them.
struct RelationshipPersonDto {
    std::optional<QString> userId;
    // Can be empty while userId is set, so have a fallback ready before showing it.
    std::optional<QString> displayName;

    LIRVA_API_MODEL(RelationshipPersonDto);
    static constexpr auto fields() {
        return std::tuple{field("userId", &RelationshipPersonDto::userId),
                          field("displayName", &RelationshipPersonDto::displayName)};
    }
};

} // namespace lirva::api::models
