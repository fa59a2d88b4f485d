/*
 * Computes a retry delay in milliseconds, adding to the minimum a random share of a spread that
 * doubles with each step.
 */
#include "app/services/network/realtime/realtime_random.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::services::network::realtime {

qint64 realtimeBackoffMs(int step, qint64 minMs, qint64 maxMs, double unit) {
    const int exponent = std::clamp(step, 0, 31);
    const double spread = std::min(static_cast<double>(maxMs),
                                   static_cast<double>(minMs) * std::ldexp(1.0, exponent));
    const double clampedUnit = std::clamp(unit, 0.0, 1.0);
    // With minMs 500, maxMs 20000, step 3 and unit 0.5, spread is 4000 and the result 2500.
    const auto randomPart = static_cast<qint64>(std::floor(clampedUnit * spread));
    return std::min(maxMs, minMs + randomPart);
}

} // namespace lirva::app::services::network::realtime
