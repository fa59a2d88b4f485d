/*
 * Expands the definition macro for Preview in a single translation unit.
 */
#include "api/models/preview.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Preview)

} // namespace lirva::api::models
