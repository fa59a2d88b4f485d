/*
 * Joins a relationship's id and kind to a nested person and an update time, all optional and
 * listed in `fields()`.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/relationship_kind.h"
#include "api/models/relationship_person_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One relationship of the user.
struct RelationshipDto {
    std::optional<QString> id;
    std::optional<RelationshipKind> kind;
    // Optional on two levels: check person first, then its userId or displayName, as those can be
    // empty too.
    std::optional<RelationshipPersonDto> person;
    std::optional<Timestamp> updatedAt;

    LIRVA_API_MODEL(RelationshipDto);
    static constexpr auto fields() {
        return std::tuple{field("id", &RelationshipDto::id), field("kind", &RelationshipDto::kind),
                          field("person", &RelationshipDto::person),
                          field("updatedAt", &RelationshipDto::updatedAt)};
    }
};

} // namespace lirva::api::models
