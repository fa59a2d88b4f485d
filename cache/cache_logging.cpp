/*
 * Defines the category that cache messages are logged under, "lirva.cache".
 */
#include "cache/cache_logging.h"

namespace lirva::cache {

Q_LOGGING_CATEGORY(lcCache, "lirva.cache")

} // namespace lirva::cache
