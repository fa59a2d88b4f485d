#pragma once

#include "utils/random_source.h"

#include <QtCore/QtGlobal>

namespace lirva::app::services::network::realtime {

// The reconnect jitter's source (tests fix it).
using RealtimeRandom = utils::RandomSource;
using SystemRealtimeRandom = utils::SystemRandomSource;

// Delay before retry number `step` (0 for the first): the minimum plus a
// random part of up to min x 2^step, never more than `maxMs` in all. The
// random spread keeps many clients from coming back at the same moment after
// the server restarts.
[[nodiscard]] qint64 realtimeBackoffMs(int step, qint64 minMs, qint64 maxMs, double unit);

} // namespace lirva::app::services::network::realtime
