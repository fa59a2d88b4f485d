/*
 * Expands the model definition macro for ShareLink in one source file.
 */
#include "api/models/share_link.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareLink)

} // namespace lirva::api::models
