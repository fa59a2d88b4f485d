#pragma once

#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lirva::utils {
class Clock;
}

namespace lirva::app::shared_playback {

// One answer of the clock endpoint: the server's times when the request
// arrived and when the answer left, in ms since the Unix epoch.
struct ShareClockSample {
    qint64 serverReceiveTimeMs = 0;
    qint64 serverSendTimeMs = 0;

    // Numbers are truncated; another kind is a type error. A missing time is
    // refused too (a format error): read as 0 it would skew the offset by
    // decades and could still win with the smallest round trip.
    [[nodiscard]] static ShareClockSample fromJson(const Json &json);
};

// The estimate of the backend's clock, NTP-style, over a monotonic local
// stopwatch so that changes of the wall clock do not move it.
class SharedPlaybackClock {
public:
    using SampleSource = std::function<QCoro::Task<ShareClockSample>()>;

    // The stopwatch starts now, on the injected clock's monotonic time.
    explicit SharedPlaybackClock(const utils::Clock &clock);

    [[nodiscard]] qint64 monotonicNowMs() const;
    [[nodiscard]] qint64 serverNowMs() const { return monotonicNowMs() + m_offsetMs; }
    [[nodiscard]] qint64 offsetMs() const { return m_offsetMs; }
    [[nodiscard]] qint64 uncertaintyMs() const { return m_uncertaintyMs; }

    // Three samples one after another; the one with the strictly smallest
    // round trip sets offset and uncertainty together. A failing sample
    // fails the whole call and keeps the previous estimate.
    [[nodiscard]] QCoro::Task<void> synchronize(SampleSource source);

    // One sample's estimate from its four times.
    struct Estimate {
        qint64 offsetMs = 0;
        qint64 roundTripMs = 0;
        qint64 uncertaintyMs = 0;
    };
    [[nodiscard]] static Estimate estimateFromSample(qint64 t0, const ShareClockSample &sample,
                                                     qint64 t3);

private:
    const utils::Clock *m_clock;
    qint64 m_startMs;
    qint64 m_offsetMs = 0;
    qint64 m_uncertaintyMs = 0;
};

} // namespace lirva::app::shared_playback
