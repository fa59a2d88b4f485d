/*
 * Defines the lcToolkit logging category under the name "lirva.toolkit".
 */
#include "toolkit/toolkit_log.h"

namespace lirva::toolkit {
Q_LOGGING_CATEGORY(lcToolkit, "lirva.toolkit")
}
