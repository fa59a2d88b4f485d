#pragma once

#include <QtCore/QtGlobal>

namespace lirva::app::services::network::realtime {

// Where the reconnect jitter comes from (tests fix it).
class RealtimeRandom {
public:
    virtual ~RealtimeRandom() = default;
    // Uniform in [0, 1).
    [[nodiscard]] virtual double nextUnit() = 0;
};

class SystemRealtimeRandom final : public RealtimeRandom {
public:
    [[nodiscard]] double nextUnit() override;
};

// Delay before retry number `step` (0 for the first): the minimum plus a
// random part of up to min x 2^step, never more than `maxMs` in all. The
// random spread keeps many clients from coming back at the same moment after
// the server restarts.
[[nodiscard]] qint64 realtimeBackoffMs(int step, qint64 minMs, qint64 maxMs, double unit);

} // namespace lirva::app::services::network::realtime
