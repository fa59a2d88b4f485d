/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for ConnectionHistoryItem in one translation unit.
 */
#include "api/models/connection_history_item.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ConnectionHistoryItem)

} // namespace lirva::api::models
