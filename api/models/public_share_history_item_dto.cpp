/*
 * Expands the definition macro for PublicShareHistoryItemDto in a single translation unit.
 */
#include "api/models/public_share_history_item_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PublicShareHistoryItemDto)

} // namespace lirva::api::models
