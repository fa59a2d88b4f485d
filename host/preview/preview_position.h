#pragma once

#include <QtCore/QtGlobal>

#include <optional>

namespace lirva::host::preview {

// Where the loaded clip was last heard, from the output's position reports
// and the player's own moves (a load, a seek, a start again). A report that
// steps back without the player asking is held aside until playback goes on
// from it: as the sound server goes away, GStreamer reports a reset position
// just before its error, and the outage must resume where the song was, not
// near its start.
class PreviewPosition {
public:
    // The player moved the output itself.
    void moved(qint64 ms) {
        m_keptMs = ms;
        m_stepBackMs.reset();
    }

    // The output reports where it is.
    void reported(qint64 ms) {
        if (ms >= m_keptMs || (m_stepBackMs && ms > *m_stepBackMs)) {
            moved(ms);
            return;
        }
        m_stepBackMs = ms;
    }

    [[nodiscard]] qint64 keptMs() const { return m_keptMs; }

private:
    qint64 m_keptMs = 0;
    // A step back not yet followed by playback from there.
    std::optional<qint64> m_stepBackMs;
};

} // namespace lirva::host::preview
