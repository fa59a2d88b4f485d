/*
 * Expands LIRVA_API_MODEL_DEFINE for SharedQueueItemDto, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/shared_queue_item_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SharedQueueItemDto)

} // namespace lirva::api::models
