#pragma once

#include <cstdint>

namespace lirva::host::preview {

// From now on, every GStreamer audio sink this process puts into a bin (the
// preview player's PulseAudio sink) follows the pipeline's clock by
// SinkSkewSlaving instead of its own skew slaving, which a wrong reading of
// the sound server's clock sent hours ahead. Initialises GStreamer if no one
// has yet; call it before the first pipeline is made. Once per process (the
// hook stays); false when GStreamer or its audio library cannot be had, and
// the sinks then slave as they always did.
bool slaveAudioSinksToThePipelineClock();

// How many times so far a sink's stream read the sound server's clock
// wrong (counted once between two resyncs of the sink). libpulse keeps a
// stream's time from going back, so that stream's clock stays wrong: the
// write point is kept where it was until the sink next calibrates on the
// pipeline's clock (its next play, or a seek while it plays), which would
// take the wrong time and write the clip hours ahead. A player whose stream
// has read wrong plays on into a new stream then.
[[nodiscard]] std::uint64_t audioSinkClockFaults();

// How many times so far a sink calibrated its clock on such a wrong time
// (read at its play, before a reading while it played showed it): its stream
// writes the clip hours ahead from then on and stands still, and the player
// loads the clip afresh at once instead of waiting to see it stand.
[[nodiscard]] std::uint64_t audioSinkWrongCalibrations();

// Sinks handed to SinkSkewSlaving so far in this process, for tests and
// diagnostics.
[[nodiscard]] int audioSinksSlaved();

} // namespace lirva::host::preview
