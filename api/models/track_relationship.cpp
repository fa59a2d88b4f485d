/*
 * Compiles the special members of TrackRelationship with song.h included, because copying or
 * destroying its vector of Song needs the complete type.
 */
#include "api/models/track_relationship.h"

#include "api/models/song.h"

namespace lirva::api::models {

TrackRelationship::TrackRelationship() = default;
TrackRelationship::TrackRelationship(const TrackRelationship &other) = default;
// With noexcept, a growing std::vector moves its elements instead of copying them.
TrackRelationship::TrackRelationship(TrackRelationship &&other) noexcept = default;
TrackRelationship &TrackRelationship::operator=(const TrackRelationship &other) = default;
TrackRelationship &TrackRelationship::operator=(TrackRelationship &&other) noexcept = default;
TrackRelationship::~TrackRelationship() = default;

LIRVA_API_MODEL_DEFINE(TrackRelationship)

} // namespace lirva::api::models
