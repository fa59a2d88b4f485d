#pragma once

#include <cstdint>
#include <optional>

namespace lirva::host::preview {

// How far an audio sink moves its write point to keep the sound server's
// clock on the pipeline's: GStreamer's "skew" slaving (a running average of
// the two clocks' difference, corrected whole once it drifts past half the
// sink's 40 ms drift tolerance), except that a reading of the server's clock
// no skew can explain is left out. libpulse at times reads a flushed stream
// that was just uncorked as about 1,281,696 hours on, and the sink's clock
// then stays there; skew slaving took that for a skew and wrote the clip
// hours ahead, where the server dropped it, and the stream stood still.
//
// Times are in nanoseconds since the sink last calibrated its clock on the
// pipeline's, as the sink's custom slaving gives them. Not thread-safe.
class SinkSkewSlaving {
public:
    // Half of GStreamer's default drift tolerance: the average skew is
    // corrected once past it.
    static constexpr std::int64_t kDriftBoundNs = 20'000'000;
    // Calibrated at each play, the two clocks part by the server's latency
    // and its drift: a difference past this is a wrong reading, not a skew.
    static constexpr std::int64_t kPlausibleSkewNs = 10'000'000'000;

    // One reading of the pipeline's (external) and the server's (internal)
    // clock: how far to move the write point (positive: the server's clock
    // runs ahead, the write point moves on by as much), 0 to leave it.
    [[nodiscard]] std::int64_t observe(std::uint64_t externalNs, std::uint64_t internalNs);
    // The sink resynchronised (a flush, new caps, a play's calibration):
    // the average starts again from the next reading.
    void discont();

    // Readings left out so far.
    [[nodiscard]] std::uint64_t leftOut() const { return m_leftOut; }

private:
    std::optional<std::int64_t> m_averageSkewNs;
    std::uint64_t m_leftOut = 0;
};

} // namespace lirva::host::preview
