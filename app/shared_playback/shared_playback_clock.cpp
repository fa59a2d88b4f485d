/*
 * Turns the two server times of a clock answer into an offset that maps a local stopwatch to
 * server time. synchronize asks its source three times, stamps each request and answer with the
 * stopwatch, lets estimateFromSample combine the four times and stores the best result. Offset and
 * uncertainty are written after the last sample, so a throwing source leaves the former pair in
 * place.
 */
#include "app/shared_playback/shared_playback_clock.h"

#include "utils/clock.h"

#include <cmath>
#include <optional>

namespace lirva::app::shared_playback {

ShareClockSample ShareClockSample::fromJson(const Json &json) {
    const std::optional<qint64> receive = decode::integer(json, "serverReceiveTimeMs");
    const std::optional<qint64> send = decode::integer(json, "serverSendTimeMs");
    if (!receive || !send) {
        throw SharedPlaybackFormatError("Clock response without server times");
    }
    return ShareClockSample{*receive, *send};
}

SharedPlaybackClock::SharedPlaybackClock(const utils::Clock &clock)
    : m_clock(&clock), m_startMs(clock.monotonicMs()) {}

qint64 SharedPlaybackClock::monotonicNowMs() const {
    return m_clock->monotonicMs() - m_startMs;
}

SharedPlaybackClock::Estimate
SharedPlaybackClock::estimateFromSample(qint64 t0, const ShareClockSample &sample, qint64 t3) {
    // With t0=100, r=1000, s=1010 and t3=150 the offset is (900 + 860) / 2 = 880, the round trip
    // 50 - 10 = 40 and the uncertainty 41 / 2 = 20.
    const qint64 r = sample.serverReceiveTimeMs;
    const qint64 s = sample.serverSendTimeMs;
    // Halves round away from zero (std::llround does).
    const double offset = (static_cast<double>(r - t0) + static_cast<double>(s - t3)) / 2.0;
    Estimate estimate;
    estimate.offsetMs = std::llround(offset);
    estimate.roundTripMs = std::max<qint64>(0, (t3 - t0) - (s - r));
    estimate.uncertaintyMs = (estimate.roundTripMs + 1) / 2;
    return estimate;
}

QCoro::Task<void> SharedPlaybackClock::synchronize(SampleSource source) {
    std::optional<Estimate> best;
    for (int sample = 0; sample < 3; ++sample) {
        const qint64 t0 = monotonicNowMs();
        const ShareClockSample answer = co_await source();
        const qint64 t3 = monotonicNowMs();
        const Estimate estimate = estimateFromSample(t0, answer, t3);
        if (!best || estimate.roundTripMs < best->roundTripMs) {
            best = estimate;
        }
    }
    m_offsetMs = best->offsetMs;
    m_uncertaintyMs = best->uncertaintyMs;
}

} // namespace lirva::app::shared_playback
