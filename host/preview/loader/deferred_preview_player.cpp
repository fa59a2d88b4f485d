/*
 * Stands in for a player that is costly to make: each call goes to the real player if there is one
 * and is otherwise answered from a few held values. Only setQueue with songs and insertAtTailAsync
 * make the real player, through ensurePlayer, which hands over the held modes and seek and then
 * relays the player's signals. From then on the held values are no longer read or updated. A
 * failed load is kept and not tried again, and it surfaces as the error of a later play, prepare,
 * skip or insert.
 */
#include "host/preview/loader/deferred_preview_player.h"

#include "host/platform/player_error.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace lirva::host::preview {

namespace {

Q_LOGGING_CATEGORY(lcDeferredPreview, "lirva.host.preview")

platform::PlayerError notLoadedError(const QString &reason) {
    return {QString::fromLatin1(platform::error_domain::kPlayback), 2,
            QStringLiteral("The player could not be loaded."), reason};
}

} // namespace

DeferredPreviewPlayer::DeferredPreviewPlayer(Loader loader, QObject *parent)
    : MusicPlayer(parent), m_loader(std::move(loader)) {}

DeferredPreviewPlayer::~DeferredPreviewPlayer() = default;

platform::MusicPlayer *DeferredPreviewPlayer::ensurePlayer() {
    // One attempt only: after a failure this gives null without calling the loader again. The
    // optional counts as set even when the loader left the reason empty, so an empty reason does
    // not lead to a retry.
    if (m_player || m_loadFailure) {
        return m_player.get();
    }
    QString reason;
    std::unique_ptr<platform::MusicPlayer> made = m_loader(&reason);
    if (!made) {
        m_loadFailure = reason;
        qCWarning(lcDeferredPreview).noquote()
            << "the preview player cannot be loaded, nothing will play:" << reason;
        return nullptr;
    }
    // What was asked before it existed, told again; its own changes are not
    // news to whoever heard these from here.
    if (made->state().repeatMode != m_repeat) {
        made->setRepeatMode(m_repeat);
    }
    if (made->state().shuffleMode != m_shuffle) {
        made->setShuffleMode(m_shuffle);
    }
    if (m_heldSeekMs) {
        // The hold is in milliseconds and the player takes seconds, so 1500 is handed on as 1.5.
        made->setPlaybackTime(static_cast<double>(*m_heldSeekMs) / 1000.0);
        m_heldSeekMs.reset();
    }
    // Passed on from the thread they come from, as the player tells them.
    connect(made.get(), &MusicPlayer::stateChanged, this, &MusicPlayer::stateChanged,
            Qt::DirectConnection);
    connect(made.get(), &MusicPlayer::queueChanged, this, &MusicPlayer::queueChanged,
            Qt::DirectConnection);
    // Set last: until here this object still answers from its held values, so a half-prepared
    // player is not seen through it.
    m_player = std::move(made);
    return m_player.get();
}

// A failed load goes before the empty queue: songs may well have been asked for, and the reason
// they are not there is what the caller needs.
void DeferredPreviewPlayer::throwNothingToPlay() const {
    if (m_loadFailure) {
        throw notLoadedError(*m_loadFailure);
    }
    throw platform::emptyQueueError();
}

platform::PlayerState DeferredPreviewPlayer::state() const {
    if (m_player) {
        return m_player->state();
    }
    platform::PlayerState state;
    state.repeatMode = m_repeat;
    state.shuffleMode = m_shuffle;
    return state;
}

QList<platform::QueueEntry> DeferredPreviewPlayer::entries() const {
    return m_player ? m_player->entries() : QList<platform::QueueEntry>{};
}

std::optional<platform::QueueEntry> DeferredPreviewPlayer::currentEntry() const {
    return m_player ? m_player->currentEntry() : std::nullopt;
}

// Before the load there are no entries, so no id can match and the answer is false.
bool DeferredPreviewPlayer::setCurrentEntry(const QString &entryId) {
    return m_player && m_player->setCurrentEntry(entryId);
}

double DeferredPreviewPlayer::playbackTime() const {
    if (m_player) {
        return m_player->playbackTime();
    }
    return m_heldSeekMs ? static_cast<double>(*m_heldSeekMs) / 1000.0 : 0.0;
}

// The loaded player's own aim (its output's start delay ahead of the sound);
// before it is loaded nothing sounds, so the aim is the held position.
double DeferredPreviewPlayer::aimedPlaybackTime() const {
    return m_player ? m_player->aimedPlaybackTime() : playbackTime();
}

void DeferredPreviewPlayer::setPlaybackTime(double seconds) {
    if (m_player) {
        m_player->setPlaybackTime(seconds);
        return;
    }
    // With nothing queued there is no length to keep it within.
    const double position = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Negative and non-finite times have become 0 by here; the rest is rounded to the nearest
    // millisecond: 12.3456 s is held as 12346 and read back by playbackTime as 12.346.
    m_heldSeekMs = static_cast<qint64>(std::llround(position * 1000.0));
}

void DeferredPreviewPlayer::setRepeatMode(std::optional<platform::RepeatMode> mode) {
    if (m_player) {
        m_player->setRepeatMode(mode);
        return;
    }
    // Setting the mode it already has tells nobody, as in the preview player, so listeners see the
    // same signals before and after the load.
    if (m_repeat != mode) {
        m_repeat = mode;
        emit stateChanged();
    }
}

void DeferredPreviewPlayer::setShuffleMode(platform::ShuffleMode mode) {
    if (m_player) {
        m_player->setShuffleMode(mode);
        return;
    }
    if (m_shuffle != mode) {
        m_shuffle = mode;
        emit stateChanged();
    }
}

// With songs and a failed load this goes on as for an empty queue: the songs are dropped,
// entries() stays empty, and the failure is told by the next play. Once the player exists, an
// empty queue goes to it too, since it may have songs to clear.
void DeferredPreviewPlayer::setQueue(const QList<platform::Song> &songs) {
    if (!songs.isEmpty()) {
        (void)ensurePlayer();
    }
    if (m_player) {
        m_player->setQueue(songs);
        return;
    }
    // Still nothing queued; a new queue drops a held seek.
    m_heldSeekMs.reset();
    emit queueChanged();
}

// Both branches must give the same answer for a song, or a song offered as playable before the
// load could be refused after it.
bool DeferredPreviewPlayer::canPlay(const platform::Song &song) const {
    if (m_player) {
        return m_player->canPlay(song);
    }
    // The preview player's rule: a clip is what it plays.
    return song.hasPlayParameters && !song.previews.isEmpty();
}

// A held seek outlives a pause, while stop() drops it.
void DeferredPreviewPlayer::pause() {
    if (m_player) {
        m_player->pause();
    }
}

void DeferredPreviewPlayer::stop() {
    if (m_player) {
        m_player->stop();
        return;
    }
    m_heldSeekMs.reset();
}

// Being a coroutine, it carries the throw in the task it returns, so callers meet the error when
// they await and not at the call. The member pointer is called virtually and so reaches the real
// player's override.
QCoro::Task<void> DeferredPreviewPlayer::queueCallAsync(QCoro::Task<void> (MusicPlayer::*call)()) {
    if (!m_player) {
        throwNothingToPlay();
    }
    co_await (m_player.get()->*call)();
}

QCoro::Task<void> DeferredPreviewPlayer::playAsync() {
    return queueCallAsync(&MusicPlayer::playAsync);
}

QCoro::Task<void> DeferredPreviewPlayer::prepareToPlayAsync() {
    return queueCallAsync(&MusicPlayer::prepareToPlayAsync);
}

QCoro::Task<void> DeferredPreviewPlayer::skipToNextEntryAsync() {
    return queueCallAsync(&MusicPlayer::skipToNextEntryAsync);
}

QCoro::Task<void> DeferredPreviewPlayer::skipToPreviousEntryAsync() {
    return queueCallAsync(&MusicPlayer::skipToPreviousEntryAsync);
}

// The song is taken by value because the coroutine may outlast the caller's own copy.
QCoro::Task<void> DeferredPreviewPlayer::insertAtTailAsync(platform::Song song) {
    platform::MusicPlayer *player = ensurePlayer();
    if (player == nullptr) {
        throw notLoadedError(m_loadFailure.value_or(QString()));
    }
    co_await player->insertAtTailAsync(std::move(song));
}

} // namespace lirva::host::preview
