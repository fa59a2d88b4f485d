/*
 * Compiles the special members of StationRelationship, then expands LIRVA_API_MODEL_DEFINE for it.
 */
#include "api/models/station_relationship.h"

#include "api/models/station.h"

namespace lirva::api::models {

// Copying or destroying a std::vector<Station> needs the complete type, which the header only
// declares; the include of station.h above supplies it.
StationRelationship::StationRelationship() = default;
StationRelationship::StationRelationship(const StationRelationship &other) = default;
StationRelationship::StationRelationship(StationRelationship &&other) noexcept = default;
StationRelationship &StationRelationship::operator=(const StationRelationship &other) = default;
StationRelationship &StationRelationship::operator=(StationRelationship &&other) noexcept = default;
StationRelationship::~StationRelationship() = default;

LIRVA_API_MODEL_DEFINE(StationRelationship)

} // namespace lirva::api::models
