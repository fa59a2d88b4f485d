/*
 * Declares the lcToolkit logging category for sources that log to it.
 */
#pragma once

#include <QtCore/QLoggingCategory>

namespace lirva::toolkit {
Q_DECLARE_LOGGING_CATEGORY(lcToolkit)
}
