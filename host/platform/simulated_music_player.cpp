/*
 * Plays a queue without sound, on the scheduler's clock. The position is never ticked forward: it
 * is a base in seconds plus the time since the clock began to run, and one timer is set for the
 * moment the entry ends. Asynchronous calls are logged, then meet any fault queued for them, and
 * only then change the queue or the status. Changes of status and entry go through setStatus() and
 * moveTo(), which freeze the position before they alter anything and restart the clock while
 * playing.
 */
#include "host/platform/simulated_music_player.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace lirva::host::platform {

namespace {

PlayerError playerGoneError() {
    return {QString::fromLatin1(error_domain::kPlayback), 2, QStringLiteral("The player is gone.")};
}

QString operationName(SimulatedMusicPlayer::Operation operation) {
    using Operation = SimulatedMusicPlayer::Operation;
    switch (operation) {
    case Operation::Play:
        return QStringLiteral("play");
    case Operation::PrepareToPlay:
        return QStringLiteral("prepareToPlay");
    case Operation::SkipToNext:
        return QStringLiteral("skipToNextEntry");
    case Operation::SkipToPrevious:
        return QStringLiteral("skipToPreviousEntry");
    case Operation::InsertAtTail:
        return QStringLiteral("insertAtTail");
    case Operation::Any:
        break;
    }
    return QStringLiteral("any");
}

} // namespace

SimulatedMusicPlayer::SimulatedMusicPlayer(utils::Scheduler &scheduler, QObject *parent)
    : MusicPlayer(parent), m_scheduler(scheduler), m_endTimer(scheduler), m_heardTimer(scheduler) {}

SimulatedMusicPlayer::~SimulatedMusicPlayer() = default;

PlayerState SimulatedMusicPlayer::state() const {
    PlayerState state;
    state.status = m_status;
    state.repeatMode = m_repeat;
    state.shuffleMode = m_shuffle;
    const auto entry = currentEntry();
    // The variant set is kept but shown only while the current entry is a song.
    if (entry && entry->song() != nullptr) {
        state.audioVariant = m_variant;
    }
    return state;
}

// The index is -1 after setQueue() until a call selects an entry, so a filled queue can have no
// current one.
std::optional<QueueEntry> SimulatedMusicPlayer::currentEntry() const {
    if (m_current < 0 || m_current >= m_entries.size()) {
        return std::nullopt;
    }
    return m_entries.at(m_current);
}

bool SimulatedMusicPlayer::setCurrentEntry(const QString &entryId) {
    record(QStringLiteral("setCurrentEntry"));
    const auto it =
        std::find_if(m_entries.cbegin(), m_entries.cend(),
                     [&entryId](const QueueEntry &entry) { return entry.id == entryId; });
    if (it == m_entries.cend()) {
        return false;
    }
    // Choosing the entry that is already current restarts it from 0, without queueChanged.
    moveTo(static_cast<int>(std::distance(m_entries.cbegin(), it)));
    return true;
}

double SimulatedMusicPlayer::playbackTime() const {
    double position = m_positionBase;
    if (m_status == PlaybackStatus::Playing) {
        // During a start delay m_runningSinceMs lies in the future, and the maximum holds the
        // position still. With a base of 30 s and a clock running since 10000 ms, the result is 30
        // at 9000 ms and 32.5 at 12500 ms.
        position +=
            static_cast<double>(std::max<qint64>(m_scheduler.monotonicMs() - m_runningSinceMs, 0)) /
            1000.0;
    }
    if (const auto entry = currentEntry()) {
        if (const auto duration = entry->durationSeconds()) {
            // The end timer may fire a little late; the position must not pass the duration until
            // then.
            position = std::min(position, *duration);
        }
    }
    return position;
}

void SimulatedMusicPlayer::setPlaybackTime(double seconds) {
    record(QStringLiteral("setPlaybackTime"));
    double position = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (const auto entry = currentEntry()) {
        if (const auto duration = entry->durationSeconds()) {
            position = std::min(position, *duration);
        }
    }
    // Enough while not playing, since the base alone is the position then.
    m_positionBase = position;
    if (m_status == PlaybackStatus::Playing) {
        // A seek during a start is heard when the start is, at the soonest,
        // and tells it as the start would have.
        startClock(std::max(m_seekDelayMs, m_runningSinceMs - m_scheduler.monotonicMs()),
                   m_heardTimer.isActive());
    }
}

void SimulatedMusicPlayer::setRepeatMode(std::optional<RepeatMode> mode) {
    record(QStringLiteral("setRepeatMode"));
    if (m_repeat == mode) {
        return;
    }
    m_repeat = mode;
    emit stateChanged();
}

void SimulatedMusicPlayer::setShuffleMode(ShuffleMode mode) {
    record(QStringLiteral("setShuffleMode"));
    if (m_shuffle == mode) {
        return;
    }
    m_shuffle = mode;
    emit stateChanged();
}

void SimulatedMusicPlayer::setQueue(const QList<Song> &songs) {
    QStringList ids;
    for (const Song &song : songs) {
        ids << song.id;
    }
    record(QStringLiteral("setQueue"), ids.join(QLatin1Char(',')));
    // Stops the timers of the old queue, so that its entry's end cannot move the new one on.
    freezePosition();
    m_entries.clear();
    for (const Song &song : songs) {
        // Each entry gets its own id, so the same song queued twice can be told apart.
        m_entries.append(QueueEntry{nextEntryId(), song});
    }
    m_current = -1;
    m_positionBase = 0.0;
    if (m_status == PlaybackStatus::Playing || m_status == PlaybackStatus::Paused) {
        // Emits stateChanged when the new entries are already in place, and before queueChanged.
        setStatus(PlaybackStatus::Stopped);
    }
    emit queueChanged();
}

bool SimulatedMusicPlayer::canPlay(const Song &song) const {
    return song.hasPlayParameters && (!m_playsPreviews || !song.previews.isEmpty());
}

// The entry that follows is worked out when the current one ends, so one appended during the last
// entry is still played.
void SimulatedMusicPlayer::appendEntry(QueueItem item) {
    m_entries.append(QueueEntry{nextEntryId(), std::move(item)});
    emit queueChanged();
}

void SimulatedMusicPlayer::pause() {
    record(QStringLiteral("pause"));
    if (m_status == PlaybackStatus::Playing || m_status == PlaybackStatus::SeekingForward ||
        m_status == PlaybackStatus::SeekingBackward) {
        setStatus(PlaybackStatus::Paused);
    }
}

void SimulatedMusicPlayer::stop() {
    record(QStringLiteral("stop"));
    if (m_ignoresStop) {
        return;
    }
    // The position is reset here because setStatus() returns early when already stopped. The
    // current entry stays selected, so the next play starts it from the beginning.
    freezePosition();
    m_positionBase = 0.0;
    setStatus(PlaybackStatus::Stopped);
}

// The pattern of all the asynchronous calls: beginAsync() either returns with the player still
// alive or throws, and in the second case the action is not carried out.
QCoro::Task<void> SimulatedMusicPlayer::playAsync() {
    co_await beginAsync(Operation::Play, "play");
    doPlay();
}

QCoro::Task<void> SimulatedMusicPlayer::prepareToPlayAsync() {
    co_await beginAsync(Operation::PrepareToPlay, "prepareToPlay");
    doPrepare();
}

QCoro::Task<void> SimulatedMusicPlayer::skipToNextEntryAsync() {
    co_await beginAsync(Operation::SkipToNext, "skipToNextEntry");
    doSkipToNext();
}

QCoro::Task<void> SimulatedMusicPlayer::skipToPreviousEntryAsync() {
    co_await beginAsync(Operation::SkipToPrevious, "skipToPreviousEntry");
    doSkipToPrevious();
}

QCoro::Task<void> SimulatedMusicPlayer::insertAtTailAsync(Song song) {
    co_await beginAsync(Operation::InsertAtTail, "insertAtTail", song.id);
    // Checked after the fault, so an injected failure is what the caller sees even for a song that
    // cannot be played.
    if (!canPlay(song)) {
        throw PlayerError(QString::fromLatin1(error_domain::kPlayer), 3,
                          QStringLiteral("The item cannot be played."));
    }
    appendEntry(std::move(song));
}

void SimulatedMusicPlayer::setAudioVariant(std::optional<AudioVariant> variant) {
    if (m_variant == variant) {
        return;
    }
    m_variant = variant;
    emit stateChanged();
}

// Faults are used up one per call, so queueing two makes the next two matching calls meet one
// each.
void SimulatedMusicPlayer::failNext(Operation operation, PlayerError error) {
    m_faults.push_back(Fault{operation, FaultKind::Fail, std::move(error), 0});
}

void SimulatedMusicPlayer::delayNext(Operation operation, qint64 delayMs) {
    m_faults.push_back(Fault{operation, FaultKind::Delay, std::nullopt, delayMs});
}

void SimulatedMusicPlayer::hangNext(Operation operation) {
    m_faults.push_back(Fault{operation, FaultKind::Hang, std::nullopt, 0});
}

// Takes the same way as a real change, so reporting Playing starts the clock and the end timer;
// unlike a call, it is not logged.
void SimulatedMusicPlayer::reportStatus(PlaybackStatus status) {
    setStatus(status);
}

void SimulatedMusicPlayer::releaseHungCalls() {
    // The list is taken out first, because a caller woken by the failure may hang a new call and
    // add to m_hung during the loop.
    auto hung = std::move(m_hung);
    m_hung.clear();
    for (auto &completion : hung) {
        completion.fail(
            std::make_exception_ptr(PlayerError(QString::fromLatin1(error_domain::kPlayback), 3,
                                                QStringLiteral("The call was abandoned."))));
    }
}

std::optional<SimulatedMusicPlayer::Fault> SimulatedMusicPlayer::takeFault(Operation operation) {
    // The oldest matching fault wins, and one for another operation stays in place. With a failure
    // for Play and then a delay for Any queued, a skip takes the delay and the next play still
    // fails.
    const auto it = std::find_if(m_faults.begin(), m_faults.end(), [operation](const Fault &fault) {
        return fault.operation == Operation::Any || fault.operation == operation;
    });
    if (it == m_faults.end()) {
        return std::nullopt;
    }
    Fault fault = *it;
    m_faults.erase(it);
    return fault;
}

QCoro::Task<void> SimulatedMusicPlayer::beginAsync(Operation operation, const char *name,
                                                   QString songIds) {
    // The player may be destroyed during a delay or a hang. The check has to come before the
    // caller's next step, which uses members.
    QPointer<SimulatedMusicPlayer> self(this);
    record(QString::fromLatin1(name), songIds);
    co_await applyFaultAsync(operation);
    if (!self) {
        throw playerGoneError();
    }
}

QCoro::Task<void> SimulatedMusicPlayer::applyFaultAsync(Operation operation) {
    const auto fault = takeFault(operation);
    if (!fault) {
        co_return;
    }
    switch (fault->kind) {
    case FaultKind::Fail:
        record(QStringLiteral("failed:") + operationName(operation));
        throw *fault->error;
    case FaultKind::Delay: {
        auto &scheduler = m_scheduler;
        // Nothing after the sleep touches a member, as the player may be gone by then;
        // beginAsync() makes that check.
        co_await scheduler.sleepAsync(fault->delayMs);
        co_return;
    }
    case FaultKind::Hang: {
        utils::SharedCompletion<bool> never;
        // The list holds a copy that shares its state with the one awaited here. No time limit
        // applies: the wait ends when releaseHungCalls() fails it.
        m_hung.push_back(never);
        co_await never.waitAsync();
        co_return;
    }
    }
}

void SimulatedMusicPlayer::requireEntries() const {
    if (m_entries.isEmpty()) {
        throw emptyQueueError();
    }
}

void SimulatedMusicPlayer::doPlay() {
    requireEntries();
    // The entry is chosen before the status changes, so the clock starts with its duration known.
    // When already playing, setStatus() does nothing and the position runs on.
    if (m_current < 0) {
        moveTo(0);
    }
    setStatus(PlaybackStatus::Playing);
}

void SimulatedMusicPlayer::doPrepare() {
    requireEntries();
    if (m_current < 0) {
        moveTo(0);
    }
}

void SimulatedMusicPlayer::doSkipToNext() {
    requireEntries();
    // With nothing selected this is -1 + 1 = 0, so the first skip lands on the first entry.
    // RepeatMode::One does not hold a skip back.
    const int next = m_current + 1;
    if (next < m_entries.size()) {
        moveTo(next);
    } else if (m_repeat == RepeatMode::All) {
        moveTo(0);
    } else {
        // Past the end: the queue has run out.
        freezePosition();
        m_positionBase = 0.0;
        // The last entry stays current: with three entries the index remains 2.
        setStatus(PlaybackStatus::Stopped);
    }
}

void SimulatedMusicPlayer::doSkipToPrevious() {
    requireEntries();
    // The position plays no part: even late in a song this goes to the entry before it. On the
    // first entry, it wraps with RepeatMode::All and otherwise restarts that entry.
    if (m_current > 0) {
        moveTo(m_current - 1);
    } else if (m_repeat == RepeatMode::All) {
        moveTo(static_cast<int>(m_entries.size()) - 1);
    } else {
        moveTo(0);
    }
}

void SimulatedMusicPlayer::setStatus(PlaybackStatus status) {
    if (m_status == status) {
        return;
    }
    // Must precede the assignment, because playbackTime() counts running time only under the old
    // status: pausing after 12.5 s would otherwise fall back to the old base.
    freezePosition();
    m_status = status;
    if (m_status == PlaybackStatus::Playing) {
        startClock(m_startDelayMs, true);
    }
    emit stateChanged();
}

// Keeps the status, so a paused player stays paused on the new entry, at position 0.
void SimulatedMusicPlayer::moveTo(int index) {
    const bool changed = index != m_current;
    freezePosition();
    m_current = index;
    m_positionBase = 0.0;
    if (m_status == PlaybackStatus::Playing) {
        startClock(m_startDelayMs, true);
    }
    if (changed) {
        emit queueChanged();
    }
}

void SimulatedMusicPlayer::freezePosition() {
    // Reads the old start of the clock, so it must come before that is moved to now. Together they
    // make a second call harmless: it adds no elapsed time.
    m_positionBase = playbackTime();
    m_runningSinceMs = m_scheduler.monotonicMs();
    m_endTimer.stop();
    m_heardTimer.stop();
}

// Set m_positionBase before calling this, since the end timer is computed from it. With a delay,
// stateChanged can follow a second time once the start is heard.
void SimulatedMusicPlayer::startClock(qint64 delayMs, bool tellsWhenHeard) {
    m_runningSinceMs = m_scheduler.monotonicMs() + delayMs;
    armEndTimer();
    m_heardTimer.stop();
    if (tellsWhenHeard && delayMs > 0) {
        m_heardTimer.startSingleShot(delayMs, this, [this]() {
            if (m_status == PlaybackStatus::Playing) {
                emit stateChanged();
            }
        });
    }
}

void SimulatedMusicPlayer::armEndTimer() {
    m_endTimer.stop();
    const auto entry = currentEntry();
    if (!entry) {
        return;
    }
    const auto duration = entry->durationSeconds();
    // An entry of unknown length never ends by itself; a skip or a stop has to end it.
    if (!duration) {
        return;
    }
    // A start not yet heard ends that much later.
    const qint64 silentMs = std::max<qint64>(m_runningSinceMs - m_scheduler.monotonicMs(), 0);
    // Rounded up so the timer does not fire before the end. For 200 s with a base of 30 s and a
    // start 500 ms away, this gives 170000 + 500 = 170500.
    const auto remainingMs =
        static_cast<qint64>(std::ceil((*duration - m_positionBase) * 1000.0)) + silentMs;
    m_endTimer.startSingleShot(std::max<qint64>(remainingMs, 0), this,
                               [this]() { onEntryEnded(); });
}

void SimulatedMusicPlayer::onEntryEnded() {
    if (m_status != PlaybackStatus::Playing) {
        return;
    }
    // Restarts without moveTo(), as the entry does not change.
    if (m_repeat == RepeatMode::One) {
        m_positionBase = 0.0;
        startClock();
        return;
    }
    const int next = m_current + 1;
    if (next < m_entries.size()) {
        moveTo(next);
    } else if (m_repeat == RepeatMode::All && !m_entries.isEmpty()) {
        // In a queue of one entry this is the same index, so it starts over without queueChanged.
        moveTo(0);
    } else {
        freezePosition();
        m_positionBase = 0.0;
        setStatus(PlaybackStatus::Stopped);
    }
}

// Writes two logs in step: bare names in m_callLog, and the same names with time and song ids in
// m_trace.
void SimulatedMusicPlayer::record(const QString &name, const QString &songIds) {
    m_callLog << name;
    m_trace.append(TracedCall{m_scheduler.monotonicMs(), name, songIds});
}

QString SimulatedMusicPlayer::nextEntryId() {
    // The counter is not reset by setQueue(), so an id from an earlier queue cannot match an entry
    // of the present one.
    return QStringLiteral("entry-%1").arg(++m_entryCounter);
}

} // namespace lirva::host::platform
