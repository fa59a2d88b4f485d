/*
 * Expands the field list of EditorialNotes into its codec functions.
 */
#include "api/models/editorial_notes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(EditorialNotes)

} // namespace lirva::api::models
