/*
 * Supplies the codec and the copy, move and destroy operations of a curator page.
 */
#include "api/models/curator_relationship.h"

#include "api/models/curator.h"

namespace lirva::api::models {

CuratorRelationship::CuratorRelationship() = default;
CuratorRelationship::CuratorRelationship(const CuratorRelationship &other) = default;
// Being noexcept, the move lets a growing std::vector of pages move them instead of copying.
CuratorRelationship::CuratorRelationship(CuratorRelationship &&other) noexcept = default;
CuratorRelationship &CuratorRelationship::operator=(const CuratorRelationship &other) = default;
CuratorRelationship &CuratorRelationship::operator=(CuratorRelationship &&other) noexcept = default;
CuratorRelationship::~CuratorRelationship() = default;

// Must stay below the include of curator.h, since reading and writing the list use the members of
// Curator.
LIRVA_API_MODEL_DEFINE(CuratorRelationship)

} // namespace lirva::api::models
