#pragma once

#include <QtCore/QtGlobal>

#include <algorithm>
#include <array>
#include <optional>

namespace lirva::host::preview {

// Where the loaded clip is, from the output's position reports and the
// player's own moves (a load, a seek, a start again, a pause).
//
// Two things are kept. Where the clip was last heard (`keptMs`): a report
// that steps back without the player asking is held aside until playback
// goes on from it, because as the sound server goes away GStreamer reports a
// reset position just before its error, and the outage must resume where the
// song was, not near its start.
//
// And where it is now (`nowMs`): once a clip is heard to play on from where
// it was moved, its position runs with the clock for the first seconds. For
// about a second after a process's first clip starts, GStreamer's reports
// stand still for a third of a second and then catch up in bursts (measured:
// up to 390 ms behind, and the reports came back to the line the sound had
// run on evenly from the first report that moved, as the sound server's
// timing of a new stream is late to come); a position read then, and a
// shared session's anchor taken from it, would be that far off for the rest
// of the song. Within kStartSettleMs of that first move a report behind the
// clock is taken for a late one; after it the reports are the position
// again, ahead or behind.
//
// And where another player would have to be put now to be heard with this
// one (`aimedMs`): a clip asked to play from where it stands is heard only
// some time later (the output's start: about 130 ms on a PulseAudio null
// sink, the same for a start once loaded, a seek and a play after a pause
// with a seek while paused), and a player put where this one is heard would
// stand as long again before its own sound, and so play that far behind.
// Until heard, the song runs on from the moment it was asked to; once heard,
// it is where it is heard plus how long this output's recent starts took
// (their median, so that one start slowed by a busy machine does not count
// for all; a median of two is the shorter). A play after a pause that did
// not move the clip is no such start: the output still holds the sound that
// follows and is heard within a few milliseconds (6 ms in the preview
// bench), so from the play on it is where another player put now would have
// to stand its whole start ahead, and its time to sound is not counted among
// the starts. A host's anchor taken at that play was otherwise a start
// behind the host, and a listener put there played 125-150 ms behind it
// until the next song.
class PreviewPosition {
public:
    static constexpr qint64 kStartSettleMs = 3'000;
    // A start heard later than this stalled: it says nothing of the output.
    static constexpr qint64 kLongestStartMs = 1'000;
    // A clip heard playing whose reports have not moved for this long has
    // stalled (they come every 100 ms; a process's first clip stands still
    // up to 390 ms).
    static constexpr qint64 kStalledMs = 1'500;

    // The player moved the output itself: the clip stands there until it is
    // heard to play on.
    void moved(qint64 ms) {
        m_keptMs = ms;
        m_stepBackMs.reset();
        stood(ms);
        m_keepsSound = false;
    }

    // The output stopped playing (paused) where it says it is: it stands
    // there, and the clock waits for it to play on again. Stopped while it
    // was heard, it keeps the sound that follows for a play.
    void stood(qint64 ms) {
        m_keepsSound = m_heardMs.has_value();
        m_standsAtMs = ms;
        m_heardMs.reset();
        m_heardAtMs.reset();
        m_startedAtMs.reset();
        m_askedAtMs.reset();
        m_startSlot.reset();
        m_movedAtMs.reset();
    }

    // The output was asked at `atMs` to play on from where it stands (a
    // clip started once loaded, a seek while playing, a play after a pause).
    void runsFrom(qint64 atMs) {
        if (!m_heardMs) {
            m_askedAtMs = atMs;
        }
    }

    // The output reports where it is, at `atMs` on the monotonic clock.
    // True for the first report that shows the clip playing on from where
    // it stood: the moment it is heard.
    bool reported(qint64 ms, qint64 atMs) {
        if (ms < m_keptMs && !(m_stepBackMs && ms > *m_stepBackMs)) {
            // Held aside, and no move of the clock either.
            m_stepBackMs = ms;
            return false;
        }
        m_keptMs = ms;
        m_stepBackMs.reset();
        if (!m_heardMs) {
            if (ms <= m_standsAtMs) {
                return false;
            }
            m_heardMs = ms;
            m_heardAtMs = atMs;
            m_startedAtMs = atMs;
            m_movedMs = ms;
            m_movedAtMs = atMs;
            if (m_askedAtMs && !m_keepsSound) {
                noteStart(ms, atMs);
            }
            return true;
        }
        if (ms > m_movedMs) {
            m_movedMs = ms;
            m_movedAtMs = atMs;
        }
        if (m_askedAtMs && !m_keepsSound && starting(atMs)) {
            noteStart(ms, atMs);
        }
        if (ms >= runningMs(atMs) || !starting(atMs)) {
            m_heardMs = ms;
            m_heardAtMs = atMs;
        }
        return false;
    }

    [[nodiscard]] qint64 keptMs() const { return m_keptMs; }

    // Where the clip is at `atMs`, given what the output says now
    // (`reportMs`): the running clock while the output only lags it.
    [[nodiscard]] qint64 nowMs(qint64 reportMs, qint64 atMs) const {
        if (!m_heardMs || !starting(atMs)) {
            return reportMs;
        }
        return qMax(reportMs, runningMs(atMs));
    }

    // Where a clip put now would sound with this one at `atMs`.
    [[nodiscard]] qint64 aimedMs(qint64 reportMs, qint64 atMs) const {
        if (!m_heardMs) {
            if (!m_askedAtMs) {
                return reportMs;
            }
            const qint64 running = m_standsAtMs + qMax<qint64>(0, atMs - *m_askedAtMs);
            return m_keepsSound ? running + startMs() : running;
        }
        return nowMs(reportMs, atMs) + startMs();
    }

    // A clip heard playing whose reports stopped moving kStalledMs ago:
    // where it would be at `atMs` had it played on. A flushing seek of the
    // paused or just resumed stream at times leaves GStreamer's stream
    // without sound some 400 ms on while it says it plays (a listener put
    // where its host is as both resume); the clock above carries the
    // position over that for its first seconds and then falls back to where
    // it stood. A seek there gets it going again.
    [[nodiscard]] std::optional<qint64> stalledMs(qint64 atMs) const {
        if (!m_heardMs || !m_movedAtMs || atMs - *m_movedAtMs < kStalledMs) {
            return std::nullopt;
        }
        return m_movedMs + (atMs - *m_movedAtMs);
    }

    // How long this output takes from a start to its sound, as its recent
    // starts were heard (0 before the first).
    [[nodiscard]] qint64 startMs() const {
        if (m_starts == 0) {
            return 0;
        }
        const int count = std::min<int>(m_starts, kStartsKept);
        // At most five: sorted in place by insertion (GCC 12 at -O3 takes
        // std::sort's sixteen-element step for a read past the array).
        std::array<qint64, kStartsKept> sorted{};
        for (int i = 0; i < count; ++i) {
            const qint64 value = m_startMs.at(static_cast<std::size_t>(i));
            int at = i;
            for (; at > 0 && sorted.at(static_cast<std::size_t>(at - 1)) > value; --at) {
                sorted.at(static_cast<std::size_t>(at)) =
                    sorted.at(static_cast<std::size_t>(at - 1));
            }
            sorted.at(static_cast<std::size_t>(at)) = value;
        }
        return sorted.at(static_cast<std::size_t>((count - 1) / 2));
    }

private:
    static constexpr int kStartsKept = 5;

    // A report `ms` at `atMs` of the start under way: it took at most as
    // long as the report shows, since a report lags the sound and never
    // leads it (the first one that moves after a process's first clip
    // starts can itself be a late one: in a journey 272 ms shown, where
    // the other program's same start took 134 ms), so the start counts the
    // least its reports show within their first seconds.
    void noteStart(qint64 ms, qint64 atMs) {
        const qint64 start = (atMs - *m_askedAtMs) - (ms - m_standsAtMs);
        if (start < 0 || start > kLongestStartMs) {
            return;
        }
        if (!m_startSlot) {
            m_startSlot = m_starts % kStartsKept;
            ++m_starts;
            m_startMs.at(*m_startSlot) = start;
            return;
        }
        m_startMs.at(*m_startSlot) = std::min(m_startMs.at(*m_startSlot), start);
    }

    [[nodiscard]] qint64 runningMs(qint64 atMs) const {
        return *m_heardMs + qMax<qint64>(0, atMs - *m_heardAtMs);
    }
    [[nodiscard]] bool starting(qint64 atMs) const {
        return m_startedAtMs && atMs - *m_startedAtMs <= kStartSettleMs;
    }

    qint64 m_keptMs = 0;
    // A step back not yet followed by playback from there.
    std::optional<qint64> m_stepBackMs;
    // Where the clip stands until it is heard to play on.
    qint64 m_standsAtMs = 0;
    // The clock: a position heard and when (monotonic), while playing.
    std::optional<qint64> m_heardMs;
    std::optional<qint64> m_heardAtMs;
    // When it was first heard to move after standing.
    std::optional<qint64> m_startedAtMs;
    // When the standing clip was asked to play on (monotonic), and where
    // in the ring its start is counted once heard.
    std::optional<qint64> m_askedAtMs;
    std::optional<int> m_startSlot;
    // The last report that moved on, and when, while heard playing.
    qint64 m_movedMs = 0;
    std::optional<qint64> m_movedAtMs;
    // Paused while heard, and not moved since: a play is heard at once.
    bool m_keepsSound = false;
    // The recent starts' times to sound, in a ring, and how many were heard.
    std::array<qint64, kStartsKept> m_startMs{};
    int m_starts = 0;
};

} // namespace lirva::host::preview
