/*
 * Supplies the codec and the copy, move and destroy operations of a genre page.
 */
#include "api/models/genre_relationship.h"

#include "api/models/genre.h"

namespace lirva::api::models {

// The vector of Genre needs the complete type to copy or destroy its elements, hence the include
// of genre.h above.
GenreRelationship::GenreRelationship() = default;
GenreRelationship::GenreRelationship(const GenreRelationship &other) = default;
GenreRelationship::GenreRelationship(GenreRelationship &&other) noexcept = default;
GenreRelationship &GenreRelationship::operator=(const GenreRelationship &other) = default;
GenreRelationship &GenreRelationship::operator=(GenreRelationship &&other) noexcept = default;
GenreRelationship::~GenreRelationship() = default;

LIRVA_API_MODEL_DEFINE(GenreRelationship)

} // namespace lirva::api::models
