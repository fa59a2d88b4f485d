#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QtGlobal>

namespace lirva::utils {

// Time source of all time-dependent logic. Production code takes a Clock (or
// a Scheduler, which is one) by reference so tests can drive time by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in milliseconds since the Unix epoch (UTC).
    [[nodiscard]] virtual qint64 nowMs() const = 0;
    // Monotonic milliseconds from an arbitrary origin; never goes backwards.
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;

    [[nodiscard]] QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }
};

} // namespace lirva::utils
