#pragma once

#include "host/platform/music_player.h"
#include "host/platform/player_error.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace lirva::host::platform {

// The music player of this platform: a queue that really plays on a
// monotonic clock. An entry ends after its duration and the queue moves on
// as the repeat mode says; entries without a duration play until told
// otherwise. No sound is made: the player keeps the state a real one would.
//
// Faults can be injected for the asynchronous operations: the next call can
// fail, be delayed, or never complete; and the player can be made to report
// a status outside the named ones.
class SimulatedMusicPlayer final : public MusicPlayer {
    Q_OBJECT
public:
    enum class Operation {
        Any,
        Play,
        PrepareToPlay,
        SkipToNext,
        SkipToPrevious,
        InsertAtTail
    };

    explicit SimulatedMusicPlayer(utils::Scheduler &scheduler, QObject *parent = nullptr);
    ~SimulatedMusicPlayer() override;

    [[nodiscard]] PlayerState state() const override;
    [[nodiscard]] QList<QueueEntry> entries() const override { return m_entries; }
    [[nodiscard]] std::optional<QueueEntry> currentEntry() const override;
    bool setCurrentEntry(const QString &entryId) override;

    [[nodiscard]] double playbackTime() const override;
    // Nothing to start: it is heard where it is at once.
    [[nodiscard]] double aimedPlaybackTime() const override { return playbackTime(); }
    void setPlaybackTime(double seconds) override;

    void setRepeatMode(std::optional<RepeatMode> mode) override;
    void setShuffleMode(ShuffleMode mode) override;

    void setQueue(const QList<Song> &songs) override;

    [[nodiscard]] bool canPlay(const Song &song) const override;
    [[nodiscard]] bool playsPreviews() const override { return m_playsPreviews; }
    // While set, the player behaves as one of preview clips towards the
    // queue rules: a song without a preview cannot be played.
    void setPlaysPreviews(bool previews) { m_playsPreviews = previews; }

    void pause() override;
    void stop() override;

    [[nodiscard]] QCoro::Task<void> playAsync() override;
    [[nodiscard]] QCoro::Task<void> prepareToPlayAsync() override;
    [[nodiscard]] QCoro::Task<void> skipToNextEntryAsync() override;
    [[nodiscard]] QCoro::Task<void> skipToPreviousEntryAsync() override;
    [[nodiscard]] QCoro::Task<void> insertAtTailAsync(Song song) override;

    // Puts any item (a music video, or nothing) at the tail, as another
    // application sharing the queue might.
    void appendEntry(QueueItem item);

    // What the player reports while a song plays; none = no variant known.
    void setAudioVariant(std::optional<AudioVariant> variant);

    // Fault injection: each applies to the next matching call only, in the
    // order injected.
    void failNext(Operation operation, PlayerError error);
    void delayNext(Operation operation, qint64 delayMs);
    void hangNext(Operation operation);
    // Reports `status` as if the player had moved there by itself (for
    // example an interruption, or a status the host does not know).
    void reportStatus(PlaybackStatus status);

    // Calls held by `hangNext`; releasing fails them with a cancellation.
    [[nodiscard]] int hungCallCount() const { return static_cast<int>(m_hung.size()); }
    void releaseHungCalls();

    // How long the player takes to be heard after a start (playing from a
    // stop or a pause, or another entry while it plays) and after a seek
    // while it plays, as a player that streams its sound: the position
    // stands still meanwhile. A start tells when it is heard (stateChanged),
    // as such a player tells when its loaded clip starts to run. None by
    // default.
    void setSoundDelays(qint64 startMs, qint64 seekMs) {
        m_startDelayMs = std::max<qint64>(startMs, 0);
        m_seekDelayMs = std::max<qint64>(seekMs, 0);
    }

    // While set, "stop" is taken but the player keeps its status, as a
    // player that never reports stopped.
    void setIgnoresStop(bool ignores) { m_ignoresStop = ignores; }

    // Names of the calls made, in order ("play", "pause", "setQueue" ...),
    // for tests and diagnostics.
    [[nodiscard]] const QStringList &callLog() const { return m_callLog; }
    // Each call with the scheduler's monotonic time when it was made and,
    // for "setQueue" and "insertAtTail", the song ids it was given.
    struct TracedCall {
        qint64 atMs = 0;
        QString name;
        QString songIds;

        bool operator==(const TracedCall &) const = default;
    };
    [[nodiscard]] const QList<TracedCall> &trace() const { return m_trace; }
    void clearCallLog() {
        m_callLog.clear();
        m_trace.clear();
    }

private:
    enum class FaultKind {
        Fail,
        Delay,
        Hang
    };
    struct Fault {
        Operation operation;
        FaultKind kind;
        std::optional<PlayerError> error;
        qint64 delayMs = 0;
    };

    // Records the call `name` (with the songs it names) and plays the fault
    // scripted for `operation`; raises the player-gone error when the player
    // went while the fault held the call.
    QCoro::Task<void> beginAsync(Operation operation, const char *name, QString songIds = {});
    QCoro::Task<void> applyFaultAsync(Operation operation);
    std::optional<Fault> takeFault(Operation operation);

    void doPlay();
    void doPrepare();
    void doSkipToNext();
    void doSkipToPrevious();

    void requireEntries() const;
    void setStatus(PlaybackStatus status);
    void moveTo(int index);
    void freezePosition();
    // The position runs from now, after `delayMs` of silence; a start
    // (`tellsWhenHeard`) says when that silence ends.
    void startClock(qint64 delayMs = 0, bool tellsWhenHeard = false);
    void armEndTimer();
    void onEntryEnded();
    [[nodiscard]] QString nextEntryId();
    void record(const QString &name, const QString &songIds = {});

    utils::Scheduler &m_scheduler;
    utils::Timer m_endTimer;
    utils::Timer m_heardTimer;
    QList<QueueEntry> m_entries;
    int m_current = -1;
    PlaybackStatus m_status = PlaybackStatus::Stopped;
    std::optional<RepeatMode> m_repeat;
    ShuffleMode m_shuffle = ShuffleMode::Off;
    std::optional<AudioVariant> m_variant = AudioVariant::LossyStereo;
    // Position = base, plus the time since `m_runningSinceMs` (once that has
    // come) while playing.
    double m_positionBase = 0.0;
    qint64 m_runningSinceMs = 0;
    qint64 m_startDelayMs = 0;
    qint64 m_seekDelayMs = 0;
    quint64 m_entryCounter = 0;
    std::deque<Fault> m_faults;
    std::vector<utils::SharedCompletion<bool>> m_hung;
    QStringList m_callLog;
    QList<TracedCall> m_trace;
    bool m_ignoresStop = false;
    bool m_playsPreviews = false;
};

} // namespace lirva::host::platform
