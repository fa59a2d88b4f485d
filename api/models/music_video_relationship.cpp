/*
 * Defines the special members of MusicVideoRelationship where music_video.h has made MusicVideo
 * complete, because the vector in data needs the full element type to copy or destroy its
 * elements.
 */
#include "api/models/music_video_relationship.h"

#include "api/models/music_video.h"

namespace lirva::api::models {

MusicVideoRelationship::MusicVideoRelationship() = default;
// A deep copy: the videos in data are duplicated together with their own relationships.
MusicVideoRelationship::MusicVideoRelationship(const MusicVideoRelationship &other) = default;
MusicVideoRelationship::MusicVideoRelationship(MusicVideoRelationship &&other) noexcept = default;
MusicVideoRelationship &
MusicVideoRelationship::operator=(const MusicVideoRelationship &other) = default;
MusicVideoRelationship &
MusicVideoRelationship::operator=(MusicVideoRelationship &&other) noexcept = default;
MusicVideoRelationship::~MusicVideoRelationship() = default;

LIRVA_API_MODEL_DEFINE(MusicVideoRelationship)

} // namespace lirva::api::models
