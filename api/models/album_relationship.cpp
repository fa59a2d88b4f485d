/*
 * Compiles the special members of AlbumRelationship where album.h makes Album complete; the header
 * only forward-declares it.
 */
#include "api/models/album_relationship.h"

#include "api/models/album.h"

namespace lirva::api::models {

// These defaults create, copy and destroy a vector of Album, which needs the full type, so the
// album.h include above must stay.
AlbumRelationship::AlbumRelationship() = default;
AlbumRelationship::AlbumRelationship(const AlbumRelationship &other) = default;
AlbumRelationship::AlbumRelationship(AlbumRelationship &&other) noexcept = default;
AlbumRelationship &AlbumRelationship::operator=(const AlbumRelationship &other) = default;
AlbumRelationship &AlbumRelationship::operator=(AlbumRelationship &&other) noexcept = default;
AlbumRelationship::~AlbumRelationship() = default;

LIRVA_API_MODEL_DEFINE(AlbumRelationship)

} // namespace lirva::api::models
