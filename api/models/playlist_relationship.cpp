/*
 * Defines the special members of PlaylistRelationship where playlist.h has made Playlist complete,
 * as the vector in data requires.
 */
#include "api/models/playlist_relationship.h"

#include "api/models/playlist.h"

namespace lirva::api::models {

PlaylistRelationship::PlaylistRelationship() = default;
PlaylistRelationship::PlaylistRelationship(const PlaylistRelationship &other) = default;
// Takes over the vector's buffer; the source's data stays engaged but is left with an empty
// vector.
PlaylistRelationship::PlaylistRelationship(PlaylistRelationship &&other) noexcept = default;
PlaylistRelationship &PlaylistRelationship::operator=(const PlaylistRelationship &other) = default;
PlaylistRelationship &
PlaylistRelationship::operator=(PlaylistRelationship &&other) noexcept = default;
PlaylistRelationship::~PlaylistRelationship() = default;

LIRVA_API_MODEL_DEFINE(PlaylistRelationship)

} // namespace lirva::api::models
