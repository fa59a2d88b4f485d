/*
 * Declares the logging category for the sources that write to it.
 */
#pragma once

#include <QtCore/QLoggingCategory>

namespace lirva::cache {

Q_DECLARE_LOGGING_CATEGORY(lcCache)

} // namespace lirva::cache
