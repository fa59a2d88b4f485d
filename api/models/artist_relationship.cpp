/*
 * Compiles the special members of ArtistRelationship where artist.h makes Artist complete; the
 * header only forward-declares it.
 */
#include "api/models/artist_relationship.h"

#include "api/models/artist.h"

namespace lirva::api::models {

// All six are defaulted here and not in the header, since handling a vector of Artist needs the
// full type from artist.h.
ArtistRelationship::ArtistRelationship() = default;
ArtistRelationship::ArtistRelationship(const ArtistRelationship &other) = default;
ArtistRelationship::ArtistRelationship(ArtistRelationship &&other) noexcept = default;
ArtistRelationship &ArtistRelationship::operator=(const ArtistRelationship &other) = default;
ArtistRelationship &ArtistRelationship::operator=(ArtistRelationship &&other) noexcept = default;
ArtistRelationship::~ArtistRelationship() = default;

LIRVA_API_MODEL_DEFINE(ArtistRelationship)

} // namespace lirva::api::models
