#include "host/preview/preview_music_player.h"

#include "host/audio/sound_server_probe.h"
#include "host/platform/player_error.h"
#include "host/preview/audio_sink_slaving.h"
#include "utils/spawn.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>

#include <qcoro/qcorofuture.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace lirva::host::preview {

namespace {

Q_LOGGING_CATEGORY(lcPreview, "lirva.host.preview")

using platform::PlaybackStatus;
using platform::PlayerError;
using platform::QueueEntry;
using platform::Song;

// What the queue rules say of a song that cannot be played.
QString unplayableReason() {
    return QStringLiteral("The item cannot be played.");
}

PlayerError unplayableError() {
    return {QString::fromLatin1(platform::error_domain::kPlayer), 3, unplayableReason()};
}

// GStreamer's PulseAudio sink names its client, and so the stream the
// desktop's mixer lists, after the GLib application name. Set once, before
// the first sink is made; the process keeps it.
void nameTheSoundStream() {
    static std::once_flag once;
    std::call_once(once, []() {
        const char *current = g_get_application_name();
        if (current == nullptr || qstrcmp(current, PreviewMusicPlayer::kStreamName) != 0) {
            g_set_application_name(PreviewMusicPlayer::kStreamName);
        }
    });
}

QString songIdOf(const QueueEntry &entry) {
    return entry.itemId().value_or(entry.id);
}

} // namespace

PreviewMusicPlayer::PreviewMusicPlayer(utils::Scheduler &scheduler, Options options,
                                       QObject *parent)
    : MusicPlayer(parent)
    , m_scheduler(scheduler)
    , m_options(std::move(options))
    , m_retry(scheduler)
    , m_stallCheck(scheduler) {}

PreviewMusicPlayer::~PreviewMusicPlayer() {
    // The stream ends with the player, before its output goes.
    m_media.reset();
    m_output.reset();
}

void PreviewMusicPlayer::ensureOutput() {
    if (m_media) {
        return;
    }
    nameTheSoundStream();
    // Before Qt's back end makes its first sink: a sink made before keeps
    // its own slaving, which a wrong reading of the sound server's clock
    // stalls.
    (void)slaveAudioSinksToThePipelineClock();
    m_output = std::make_unique<QAudioOutput>();
    m_media = std::make_unique<QMediaPlayer>();
    m_media->setAudioOutput(m_output.get());
    connect(m_media.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { onMediaStatus(static_cast<int>(status)); });
    connect(m_media.get(), &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { onDuration(ms); });
    // The moment a clip is heard is not told: the position the app is told
    // (aimedPlaybackTime) runs on from the moment the clip was asked to
    // play, and from its sound on is where it is heard plus the output's
    // start, with no step to tell of.
    connect(m_media.get(), &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (m_loaded) {
            (void)m_position.reported(ms, m_scheduler.monotonicMs());
        }
    });
    connect(m_media.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { onError(text); });
}

platform::PlayerState PreviewMusicPlayer::state() const {
    platform::PlayerState state;
    state.status = m_status;
    state.repeatMode = m_repeat;
    state.shuffleMode = m_shuffle;
    const auto entry = currentEntry();
    if (entry && entry->song() != nullptr) {
        // The previews are AAC in stereo.
        state.audioVariant = platform::AudioVariant::LossyStereo;
    }
    return state;
}

std::optional<QueueEntry> PreviewMusicPlayer::currentEntry() const {
    if (m_current < 0 || m_current >= m_entries.size()) {
        return std::nullopt;
    }
    return m_entries.at(m_current);
}

bool PreviewMusicPlayer::setCurrentEntry(const QString &entryId) {
    const auto it =
        std::find_if(m_entries.cbegin(), m_entries.cend(),
                     [&entryId](const QueueEntry &entry) { return entry.id == entryId; });
    if (it == m_entries.cend()) {
        return false;
    }
    moveTo(static_cast<int>(std::distance(m_entries.cbegin(), it)));
    return true;
}

bool PreviewMusicPlayer::currentClipLoaded() const {
    const auto entry = currentEntry();
    return m_media && m_loaded && entry && entry->id == m_loadedEntryId;
}

double PreviewMusicPlayer::playbackTime() const {
    return positionSeconds(false);
}

double PreviewMusicPlayer::aimedPlaybackTime() const {
    return positionSeconds(true);
}

double PreviewMusicPlayer::positionSeconds(bool aimed) const {
    const auto entry = currentEntry();
    double position = 0.0;
    if (m_outage && entry && entry->id == m_outage->entryId) {
        position = m_outage->position;
    } else if (m_pendingSeekMs) {
        position = static_cast<double>(heldSeekMs()) / 1000.0;
    } else if (currentClipLoaded()) {
        const qint64 reportMs = m_media->position();
        const qint64 atMs = m_scheduler.monotonicMs();
        position = static_cast<double>(aimed ? m_position.aimedMs(reportMs, atMs)
                                             : m_position.nowMs(reportMs, atMs)) /
                   1000.0;
    }
    if (entry) {
        if (const auto duration = entry->durationSeconds()) {
            position = std::min(position, *duration);
        }
    }
    return position;
}

void PreviewMusicPlayer::setPlaybackTime(double seconds) {
    double position = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const auto entry = currentEntry();
    if (entry) {
        if (const auto duration = entry->durationSeconds()) {
            position = std::min(position, *duration);
        }
    }
    if (m_outage && entry && entry->id == m_outage->entryId) {
        m_outage->position = position;
        return;
    }
    const auto ms = static_cast<qint64>(std::llround(position * 1000.0));
    if (currentClipLoaded() && !m_pendingSeekMs) {
        movePlaying(ms);
    } else {
        holdSeek(ms);
    }
}

void PreviewMusicPlayer::holdSeek(qint64 ms) {
    m_pendingSeekMs = ms;
    // Asked while playing, the position is where the song is to be now: the
    // clip takes its time to load (on a busy machine 150 ms for the first of
    // a process), and the song goes on meanwhile. Someone listening along
    // would otherwise stay behind by the load for the rest of the song.
    m_pendingSeekSinceMs.reset();
    if (m_status == PlaybackStatus::Playing) {
        m_pendingSeekSinceMs = m_scheduler.monotonicMs();
    }
}

qint64 PreviewMusicPlayer::heldSeekMs() const {
    if (!m_pendingSeekMs) {
        return 0;
    }
    qint64 ms = *m_pendingSeekMs;
    if (m_pendingSeekSinceMs) {
        ms += std::max<qint64>(0, m_scheduler.monotonicMs() - *m_pendingSeekSinceMs);
    }
    return ms;
}

void PreviewMusicPlayer::clearHeldSeek() {
    m_pendingSeekMs.reset();
    m_pendingSeekSinceMs.reset();
}

void PreviewMusicPlayer::setRepeatMode(std::optional<platform::RepeatMode> mode) {
    if (m_repeat == mode) {
        return;
    }
    m_repeat = mode;
    emit stateChanged();
}

void PreviewMusicPlayer::setShuffleMode(platform::ShuffleMode mode) {
    if (m_shuffle == mode) {
        return;
    }
    m_shuffle = mode;
    emit stateChanged();
}

bool PreviewMusicPlayer::canPlay(const Song &song) const {
    return song.hasPlayParameters && !song.previews.isEmpty();
}

std::optional<QUrl> PreviewMusicPlayer::clipOf(const QueueEntry &entry) {
    const Song *song = entry.song();
    if (song == nullptr || !song->hasPlayParameters || song->previews.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(song->previews.front().url);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return std::nullopt;
    }
    return url;
}

QueueEntry PreviewMusicPlayer::entryFor(Song song) {
    // Until its clip has loaded the entry's length is not known: the song's
    // own is not what plays.
    song.durationSeconds.reset();
    if (!song.previews.isEmpty()) {
        const auto known = m_durations.constFind(song.previews.front().url);
        if (known != m_durations.cend()) {
            song.durationSeconds = *known;
        }
    }
    return QueueEntry{QStringLiteral("preview-%1").arg(++m_entryCounter), std::move(song)};
}

void PreviewMusicPlayer::setQueue(const QList<Song> &songs) {
    m_outage.reset();
    m_retry.stop();
    clearHeldSeek();
    if (m_media) {
        m_media->stop();
    }
    m_entries.clear();
    for (const Song &song : songs) {
        m_entries.append(entryFor(song));
    }
    m_current = -1;
    if (m_status != PlaybackStatus::Stopped) {
        setStatus(PlaybackStatus::Stopped);
    }
    emit queueChanged();
}

void PreviewMusicPlayer::pause() {
    if (m_status != PlaybackStatus::Playing && m_status != PlaybackStatus::Interrupted &&
        m_status != PlaybackStatus::SeekingForward && m_status != PlaybackStatus::SeekingBackward) {
        return;
    }
    if (m_outage) {
        m_outage->resume = false;
    } else if (m_media) {
        m_media->pause();
        m_position.stood(m_media->position());
    }
    if (m_pendingSeekMs) {
        // A held position stops where the pause found it.
        m_pendingSeekMs = heldSeekMs();
        m_pendingSeekSinceMs.reset();
    }
    setStatus(PlaybackStatus::Paused);
    if (!m_outage && !m_pendingSeekMs && currentClipLoaded() && outputClockFaulted()) {
        // The stream's clock read wrong while it played, and its next play
        // would calibrate on it and stall. Loaded into a new stream now, the
        // clip is ready where it stands by the play, which is then an
        // ordinary one: loaded again at the play it took its load and two
        // starts, and a listener put where the host is played 140 ms behind.
        const qint64 ms = m_media->position();
        qCInfo(lcPreview) << "the output's clock read wrong: the paused clip is loaded again at"
                          << ms << "ms";
        reloadAt(ms);
    }
}

void PreviewMusicPlayer::stop() {
    m_outage.reset();
    m_retry.stop();
    clearHeldSeek();
    if (m_media) {
        m_media->stop();
        m_position.moved(0);
    }
    setStatus(PlaybackStatus::Stopped);
}

QCoro::Task<void> PreviewMusicPlayer::playAsync() {
    requireEntries();
    if (m_current < 0) {
        moveTo(0);
    }
    if (m_outage) {
        // Goes on once the sound server is back.
        m_outage->resume = true;
        setStatus(PlaybackStatus::Interrupted);
        co_return;
    }
    if (m_pendingSeekMs && !m_pendingSeekSinceMs && m_status != PlaybackStatus::Playing) {
        m_pendingSeekSinceMs = m_scheduler.monotonicMs();
    }
    if (m_status != PlaybackStatus::Playing && currentClipLoaded() && !m_pendingSeekMs) {
        // A play after a pause: the loaded clip goes on from where it stood.
        m_position.runsFrom(m_scheduler.monotonicMs());
    }
    setStatus(PlaybackStatus::Playing);
    loadCurrentOrSkip();
    co_return;
}

QCoro::Task<void> PreviewMusicPlayer::prepareToPlayAsync() {
    requireEntries();
    if (m_current < 0) {
        moveTo(0);
    }
    co_return;
}

QCoro::Task<void> PreviewMusicPlayer::skipToNextEntryAsync() {
    requireEntries();
    const int next = m_current + 1;
    if (next < m_entries.size()) {
        moveTo(next);
    } else if (m_repeat == platform::RepeatMode::All) {
        moveTo(0);
    } else {
        // Past the end: the queue has run out.
        stopAtEnd();
    }
    co_return;
}

QCoro::Task<void> PreviewMusicPlayer::skipToPreviousEntryAsync() {
    requireEntries();
    if (m_current > 0) {
        moveTo(m_current - 1);
    } else if (m_repeat == platform::RepeatMode::All) {
        moveTo(static_cast<int>(m_entries.size()) - 1);
    } else {
        moveTo(0);
    }
    co_return;
}

QCoro::Task<void> PreviewMusicPlayer::insertAtTailAsync(Song song) {
    if (!canPlay(song)) {
        throw unplayableError();
    }
    m_entries.append(entryFor(std::move(song)));
    emit queueChanged();
    co_return;
}

QUrl PreviewMusicPlayer::loadedClip() const {
    return m_media ? m_media->source() : QUrl();
}

void PreviewMusicPlayer::requireEntries() const {
    if (m_entries.isEmpty()) {
        throw PlayerError(QString::fromLatin1(platform::error_domain::kPlayer), 2,
                          QStringLiteral("There is nothing in the queue to play."));
    }
}

void PreviewMusicPlayer::setStatus(PlaybackStatus status) {
    if (m_status == status) {
        return;
    }
    m_status = status;
    // The stall check matters only while a clip plays: a paused or stopped
    // player is not woken four times a second for nothing.
    if (status == PlaybackStatus::Playing) {
        m_stallCheck.startPeriodic(kStallCheckMs, this, [this]() { recoverFromStall(); });
    } else {
        m_stallCheck.stop();
    }
    emit stateChanged();
}

bool PreviewMusicPlayer::load(const QueueEntry &entry) {
    // Only what plays is loaded (loadCurrentOrSkip says why).
    const auto clip = clipOf(entry);
    if (!clip) {
        return false;
    }
    ensureOutput();
    if (m_loadedEntryId != entry.id || m_media->source() != *clip) {
        ++m_generation;
        m_loaded = false;
        m_position.moved(0);
        m_loadedEntryId = entry.id;
        setSource(*clip);
    } else if (m_status == PlaybackStatus::Playing && m_loaded && outputClockFaulted()) {
        // A play after a pause, which calibrates the sink's clock again.
        // Loaded and then moved, it takes a start more than a play would.
        const qint64 target = aheadOfTheSongMs();
        qCInfo(lcPreview) << "the output's clock read wrong: the clip plays on loaded again at"
                          << target << "ms";
        reloadAt(target);
        return true;
    }
    if (m_status == PlaybackStatus::Playing) {
        m_media->play();
    }
    return true;
}

void PreviewMusicPlayer::setSource(const QUrl &clip) {
    // What the output says while it lets go of the last clip is not about
    // this one.
    m_settingSource = true;
    if (m_media->source() == clip) {
        // The same address again (a second entry of the song, the same one
        // after a failure, or a stream loaded afresh): loaded anew.
        m_media->setSource(QUrl());
    }
    m_media->setSource(clip);
    m_settingSource = false;
    // A new stream: what earlier ones read is not this one's.
    m_clockFaultsAtLoad = audioSinkClockFaults();
    m_wrongCalibrationsAtLoad = audioSinkWrongCalibrations();
}

bool PreviewMusicPlayer::outputClockFaulted() const {
    return audioSinkClockFaults() != m_clockFaultsAtLoad;
}

void PreviewMusicPlayer::loadCurrentOrSkip() {
    const auto entry = currentEntry();
    if (!entry) {
        return;
    }
    if (clipOf(*entry) && m_status != PlaybackStatus::Playing) {
        // A clip is loaded when it is to play: one loaded ahead and started
        // later is heard only as much later as it waited (the output's
        // clock runs from the load), which is worse than loading it then.
        if (m_media && m_loadedEntryId != entry->id) {
            m_media->stop();
        }
        return;
    }
    if (load(*entry)) {
        return;
    }
    // Nothing of another entry may go on sounding meanwhile.
    if (m_media) {
        m_media->stop();
    }
    if (m_status != PlaybackStatus::Playing) {
        return;
    }
    // On the next turn, so that whoever moved here hears of it first.
    const QString entryId = entry->id;
    m_scheduler.schedule(0, this, [this, entryId]() {
        const auto current = currentEntry();
        if (current && current->id == entryId && m_status == PlaybackStatus::Playing) {
            qCWarning(lcPreview).noquote()
                << "skipped" << songIdOf(*current) << "(no preview):" << unplayableReason();
            skipUnplayable();
        }
    });
}

void PreviewMusicPlayer::moveTo(int index) {
    const bool changed = index != m_current;
    m_current = index;
    m_outage.reset();
    m_retry.stop();
    clearHeldSeek();
    if (!changed && currentClipLoaded()) {
        // The same entry again: from its start.
        movePlaying(0);
    }
    if (changed) {
        emit queueChanged();
    }
    loadCurrentOrSkip();
}

void PreviewMusicPlayer::advance() {
    const int next = m_current + 1;
    if (next < m_entries.size()) {
        moveTo(next);
    } else if (m_repeat == platform::RepeatMode::All && !m_entries.isEmpty()) {
        moveTo(0);
    } else {
        stopAtEnd();
    }
}

void PreviewMusicPlayer::skipUnplayable() {
    // A queue of nothing playable stops after one round.
    if (++m_skipsInARow > m_entries.size()) {
        m_skipsInARow = 0;
        stopAtEnd();
        return;
    }
    advance();
}

void PreviewMusicPlayer::stopAtEnd() {
    clearHeldSeek();
    if (m_media) {
        m_media->stop();
        m_position.moved(0);
    }
    setStatus(PlaybackStatus::Stopped);
}

void PreviewMusicPlayer::movePlaying(qint64 ms) {
    if (m_status == PlaybackStatus::Playing && outputClockFaulted()) {
        // A seek while playing calibrates the sink's clock again. Loaded and
        // then moved, it takes a start more than the seek would.
        const qint64 target = ms + m_position.startMs();
        qCInfo(lcPreview) << "the output's clock read wrong: the clip is loaded again at" << target
                          << "ms";
        reloadAt(target);
        return;
    }
    // Where it stands first: the output reports the target as it takes the
    // seek, which is no sign of playing on.
    m_position.moved(ms);
    if (m_status == PlaybackStatus::Playing) {
        m_position.runsFrom(m_scheduler.monotonicMs());
    }
    m_media->setPosition(ms);
}

void PreviewMusicPlayer::endClip() {
    const auto entry = currentEntry();
    if (!entry || entry->id != m_loadedEntryId || m_status != PlaybackStatus::Playing) {
        return;
    }
    if (m_repeat == platform::RepeatMode::One) {
        movePlaying(0);
        m_media->play();
        return;
    }
    advance();
}

void PreviewMusicPlayer::recoverFromStall() {
    if (m_status != PlaybackStatus::Playing || m_outage || m_pendingSeekMs ||
        !currentClipLoaded()) {
        return;
    }
    if (audioSinkWrongCalibrations() != m_wrongCalibrationsAtLoad) {
        // It stands still from now on: put where the song is, a start ahead.
        const qint64 target = aheadOfTheSongMs();
        qCInfo(lcPreview).noquote()
            << "the output's clock was calibrated wrong while playing: loaded again at" << target
            << "ms";
        reloadAt(target);
        return;
    }
    const auto at = m_position.stalledMs(m_scheduler.monotonicMs());
    if (!at) {
        return;
    }
    const auto entry = currentEntry();
    const auto duration = entry ? entry->durationSeconds() : std::nullopt;
    if (duration && static_cast<double>(*at) >= *duration * 1000.0) {
        // Stalled, the output does not tell its end either: the clip has
        // run out by now, and the queue goes on as at its end.
        qCWarning(lcPreview).noquote() << "the output stood still at" << m_media->position()
                                       << "ms while playing, past its clip's end by now";
        endClip();
        return;
    }
    // Heard its start later: put that far ahead, as another player would be.
    const qint64 target = *at + m_position.startMs();
    qCWarning(lcPreview).noquote() << "the output stood still at" << m_media->position()
                                   << "ms while playing: loaded again at" << target << "ms";
    reloadAt(target);
}

void PreviewMusicPlayer::reloadAt(qint64 ms) {
    const auto entry = currentEntry();
    const auto clip = entry ? clipOf(*entry) : std::nullopt;
    if (!clip) {
        return;
    }
    // A stream whose clock read wrong stalls at its next calibration, and a
    // stalled one again after every seek (audio_sink_slaving.h): the clip
    // loaded again plays into a new stream, from where the song is by the
    // time it has loaded.
    ++m_generation;
    m_loaded = false;
    m_position.moved(0);
    setSource(*clip);
    holdSeek(ms);
    if (m_status == PlaybackStatus::Playing) {
        m_media->play();
    }
}

qint64 PreviewMusicPlayer::aheadOfTheSongMs() const {
    return std::llround(positionSeconds(false) * 1000.0) + m_position.startMs();
}

void PreviewMusicPlayer::applyPendingSeek() {
    if (m_pendingSeekMs && currentClipLoaded()) {
        const qint64 ms = heldSeekMs();
        movePlaying(ms);
        clearHeldSeek();
    }
}

void PreviewMusicPlayer::onMediaStatus(int status) {
    if (m_settingSource) {
        return;
    }
    switch (static_cast<QMediaPlayer::MediaStatus>(status)) {
    case QMediaPlayer::LoadedMedia:
        // Ready to seek: a clip from the network may report buffering
        // before that, which is not yet enough.
        if (!m_loaded) {
            m_loaded = true;
            m_skipsInARow = 0;
            if (m_status == PlaybackStatus::Playing && !m_pendingSeekMs) {
                // It starts from where it stands, and the song runs from
                // now: whoever took its position while it loaded (standing,
                // on a busy machine for 200 ms) as running reads it again.
                m_position.runsFrom(m_scheduler.monotonicMs());
                emit stateChanged();
            }
            // The output takes a seek only once it has finished saying so.
            const quint64 generation = m_generation;
            m_scheduler.schedule(0, this, [this, generation]() {
                if (generation == m_generation) {
                    applyPendingSeek();
                }
            });
        }
        return;
    case QMediaPlayer::EndOfMedia:
        endClip();
        return;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::InvalidMedia:
        return;
    }
}

void PreviewMusicPlayer::onDuration(qint64 ms) {
    if (ms <= 0 || m_loadedEntryId.isEmpty()) {
        return;
    }
    const double seconds = static_cast<double>(ms) / 1000.0;
    for (int i = 0; i < m_entries.size(); ++i) {
        Song *song = std::get_if<Song>(&m_entries[i].item);
        if (m_entries.at(i).id != m_loadedEntryId || song == nullptr) {
            continue;
        }
        if (!song->previews.isEmpty()) {
            m_durations.insert(song->previews.front().url, seconds);
        }
        if (song->durationSeconds == seconds) {
            return;
        }
        song->durationSeconds = seconds;
        if (i == m_current) {
            emit stateChanged();
        }
        return;
    }
}

void PreviewMusicPlayer::onError(const QString &text) {
    // One load reports its failure several times over.
    if (m_failedGeneration == m_generation) {
        return;
    }
    m_failedGeneration = m_generation;
    // The output's position reports are not to be relied on to the last:
    // at times none comes for more than a second while the clip plays on.
    // Where it says it is at its error counts too (held aside like any
    // step back, should that be a reset one).
    if (m_loaded && m_media) {
        (void)m_position.reported(m_media->position(), m_scheduler.monotonicMs());
    }
    m_loaded = false;
    utils::spawn(handleFailureAsync(m_generation, text));
}

QCoro::Task<bool> PreviewMusicPlayer::askSoundServerAsync() {
    std::function<bool()> ask = m_options.soundServerAnswers;
    if (!ask) {
        ask = []() { return audio::soundServerAnswers(QString(), kSoundServerCallLimitMs); };
    }
    QFuture<bool> answer = QtConcurrent::run(std::move(ask));
    const bool answers = co_await std::move(answer);
    co_return answers;
}

QCoro::Task<void> PreviewMusicPlayer::handleFailureAsync(quint64 generation, QString text) {
    QPointer<PreviewMusicPlayer> self(this);
    const QString entryId = m_loadedEntryId;
    // Where it was heard, as the position read said until now.
    const double position =
        static_cast<double>(m_position.nowMs(m_position.keptMs(), m_scheduler.monotonicMs())) /
        1000.0;
    const bool answers = co_await askSoundServerAsync();
    // Another clip was loaded meanwhile: this failure is past.
    if (!self || m_generation != generation) {
        co_return;
    }
    const auto entry = currentEntry();
    if (!entry || entry->id != entryId) {
        // A clip loaded ahead of its turn: tried again when the turn comes.
        m_loadedEntryId.clear();
        co_return;
    }
    if (!answers) {
        qCWarning(lcPreview).noquote()
            << "the sound server cannot be reached (" + text + "); trying again every second";
        const bool resume =
            m_status == PlaybackStatus::Playing || m_status == PlaybackStatus::Interrupted;
        m_outage = Outage{entryId, position, resume};
        if (resume) {
            setStatus(PlaybackStatus::Interrupted);
        }
        m_retry.startSingleShot(kSoundServerRetryMs, this,
                                [this]() { utils::spawn(retrySoundServerAsync()); });
        co_return;
    }
    qCWarning(lcPreview).noquote()
        << "skipped" << songIdOf(*entry) << "(its preview cannot be played: " + text + ")";
    m_loadedEntryId.clear();
    if (m_status == PlaybackStatus::Playing) {
        skipUnplayable();
    }
}

QCoro::Task<void> PreviewMusicPlayer::retrySoundServerAsync() {
    QPointer<PreviewMusicPlayer> self(this);
    if (!m_outage) {
        co_return;
    }
    const bool answers = co_await askSoundServerAsync();
    if (!self || !m_outage) {
        co_return;
    }
    if (!answers) {
        m_retry.startSingleShot(kSoundServerRetryMs, this,
                                [this]() { utils::spawn(retrySoundServerAsync()); });
        co_return;
    }
    const Outage outage = *m_outage;
    m_outage.reset();
    qCInfo(lcPreview) << "the sound server is back";
    // The output was made for the server that went away: a new one finds
    // the server's default output as it is now.
    m_media.reset();
    m_output.reset();
    m_loadedEntryId.clear();
    m_loaded = false;
    const auto entry = currentEntry();
    if (!entry || entry->id != outage.entryId) {
        co_return;
    }
    // Where it was: the song did not go on while the server was away.
    m_pendingSeekMs = static_cast<qint64>(std::llround(outage.position * 1000.0));
    m_pendingSeekSinceMs.reset();
    if (outage.resume) {
        setStatus(PlaybackStatus::Playing);
    }
    loadCurrentOrSkip();
}

} // namespace lirva::host::preview
