/*
 * Maps each foreground-return reason to the text of its enumerator; the return after the switch
 * gives "unknown" for a value outside the enum.
 */
#include "app/base/foreground/foreground_returns.h"

namespace lirva::app::base::foreground {

QString foregroundReturnReasonName(ForegroundReturnReason reason) {
    switch (reason) {
    case ForegroundReturnReason::resumedFromSleep:
        return QStringLiteral("resumedFromSleep");
    case ForegroundReturnReason::networkBack:
        return QStringLiteral("networkBack");
    case ForegroundReturnReason::longInactivity:
        return QStringLiteral("longInactivity");
    }
    return QStringLiteral("unknown");
}

} // namespace lirva::app::base::foreground
