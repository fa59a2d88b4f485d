/*
 * Lets the desktop control the program's own player over MPRIS and by media keys in its window,
 * and hands the shared bus name to the capture while that runs. start() publishes the object and
 * installs the key filter; player signals then lead to announce(), which sends only differences
 * from m_published. Bus calls and keys end in the same guarded methods, which do nothing without a
 * song. SharedNameMediaKeyMonitor brackets the capture with suspend() and resume(), so the two
 * never hold the name together.
 */
#include "host/remote/mpris_local_player.h"

#include "host/platform/music_player.h"
#include "host/platform/player_error.h"
#include "host/remote/media_key_event_filter.h"
#include "host/remote/mpris_adaptors.h"
#include "host/remote/mpris_bus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtDBus/QDBusAbstractAdaptor>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirva::host::remote {

namespace {

Q_LOGGING_CATEGORY(lcLocalMpris, "lirva.host.mpris.local")

// A player call the player may refuse (no queue yet): logged, never thrown
// across the bus.
QCoro::Task<void> mprisLocalRun(QCoro::Task<void> task, const char *what) {
    // The task is a by-value parameter, so it lives in this coroutine's frame until the wait is
    // over. The text in `what` is not copied and has to outlive the call; the callers pass
    // literals.
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCInfo(lcLocalMpris) << what << "was refused:" << error.what();
    }
}

void mprisLocalSpawn(QCoro::Task<void> task, const char *what) {
    // Dropping a QCoro task does not cancel it: the coroutine runs on by itself, and
    // mprisLocalRun() deals with a refusal.
    auto running = mprisLocalRun(std::move(task), what);
    Q_UNUSED(running);
}

// An object path segment from an entry id: letters, digits and "_" only.
QString mprisTrackSegment(const QString &id) {
    QString segment;
    for (const QChar c : id) {
        // isLetterOrNumber() also accepts letters outside ASCII, which an object path may not
        // hold, hence the second test. "i.Ab-12" becomes "i_Ab_12".
        segment += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
    }
    // A path may not end in a slash, so an empty id still needs a segment.
    return segment.isEmpty() ? QStringLiteral("none") : segment;
}

} // namespace

MprisLocalPlayer::MprisLocalPlayer(std::function<QDBusConnection()> connection,
                                   platform::MusicPlayer &player, QObject *parent)
    : QObject(parent), m_connectionFactory(std::move(connection)), m_player(player) {
    // The player may tell from any thread: read it on this one.
    connect(
        &m_player, &platform::MusicPlayer::stateChanged, this, [this]() { announce(); },
        Qt::QueuedConnection);
    connect(
        &m_player, &platform::MusicPlayer::queueChanged, this, [this]() { announce(); },
        Qt::QueuedConnection);
}

MprisLocalPlayer::~MprisLocalPlayer() {
    stop();
}

bool MprisLocalPlayer::start() {
    // Recorded before anything can fail: a start that is suspended or refused is tried again by
    // resume().
    m_started = true;
    if (m_suspended || m_object != nullptr) {
        return m_object != nullptr;
    }
    QDBusConnection connection = m_connectionFactory();
    if (!connection.isConnected()) {
        qCInfo(lcLocalMpris) << "no session bus: the desktop's media controls cannot reach us";
        return false;
    }
    QObject *object = mpris_bus::publish(
        connection, this, [this](QObject *on) { new MprisLocalPlayerAdaptor(on, *this); },
        &lcLocalMpris);
    if (object == nullptr) {
        return false;
    }
    m_connection = connection;
    m_object = object;
    // Clients read the current values when they find the player, so these count as told and the
    // first announce() sends only later changes.
    m_published = {playbackStatus(), metadata(), canSeek()};
    installKeys();
    return true;
}

void MprisLocalPlayer::installKeys() {
    if (QCoreApplication::instance() == nullptr || m_keyFilter != nullptr) {
        return;
    }
    // The filter is a child of this object and stop() deletes it; the guarded pointer keeps the
    // handler from reaching a player that is gone.
    const QPointer<MprisLocalPlayer> self(this);
    m_keyFilter = new MediaKeyEventFilter(
        [self](const MediaKeyEvent &event) -> std::optional<MediaKeyEvent> {
            // Releases pass on, so one key stroke acts once, on its press. Volume and the other
            // keys go on as well, through the default case.
            if (!self || event.keyState() != MediaKeyEvent::kKeyDown) {
                return event;
            }
            switch (event.keyCode()) {
            case media_key::kPlay:
                self->playPause();
                return std::nullopt;
            case media_key::kNext:
                self->next();
                return std::nullopt;
            case media_key::kPrevious:
                self->previous();
                return std::nullopt;
            default:
                return event;
            }
        },
        this);
    QCoreApplication::instance()->installEventFilter(m_keyFilter);
}

void MprisLocalPlayer::stop() {
    m_started = false;
    // Off the bus before the object is deleted, so no call can arrive for an object that is gone.
    // Safe to repeat: an empty connection and null pointers are left alone.
    mpris_bus::release(m_connection);
    delete m_keyFilter; // also leaves the application's filter list
    m_keyFilter = nullptr;
    delete m_object;
    m_object = nullptr;
}

void MprisLocalPlayer::suspend() {
    // stop() clears the wish to run, which has to survive the pause for resume() to act on it.
    const bool wasStarted = m_started;
    stop();
    m_started = wasStarted;
    m_suspended = true;
}

void MprisLocalPlayer::resume() {
    // Cleared first, as start() publishes nothing while it is set.
    m_suspended = false;
    if (m_started) {
        start();
    }
}

QString MprisLocalPlayer::playbackStatus() const {
    using platform::PlaybackStatus;
    switch (m_player.state().status) {
    case PlaybackStatus::Playing:
    case PlaybackStatus::SeekingForward:
    case PlaybackStatus::SeekingBackward:
        return QStringLiteral("Playing");
    case PlaybackStatus::Paused:
    case PlaybackStatus::Interrupted:
        return QStringLiteral("Paused");
    case PlaybackStatus::Stopped:
    case PlaybackStatus::Other:
        break;
    }
    // A stopped player that still has a song counts as paused, which tells clients that play would
    // have something to resume.
    return hasSong() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

bool MprisLocalPlayer::hasSong() const {
    const auto entry = m_player.currentEntry();
    return entry && entry->song() != nullptr;
}

QVariantMap MprisLocalPlayer::metadata() const {
    QVariantMap map;
    const auto entry = m_player.currentEntry();
    const platform::Song *song = entry ? entry->song() : nullptr;
    if (song == nullptr) {
        // MPRIS reserves this path for "no track"; it is the only entry sent without a song.
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(
                       QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackPath())));
    map.insert(QStringLiteral("xesam:title"), song->title);
    if (!song->artistName.isEmpty()) {
        map.insert(QStringLiteral("xesam:artist"), QStringList{song->artistName});
    }
    if (song->albumTitle && !song->albumTitle->isEmpty()) {
        map.insert(QStringLiteral("xesam:album"), *song->albumTitle);
    }
    if (song->artworkUrl) {
        map.insert(QStringLiteral("mpris:artUrl"), *song->artworkUrl);
    }
    // Left out when unknown, so clients see no length instead of a zero one.
    if (const auto length = lengthUs()) {
        map.insert(QStringLiteral("mpris:length"), *length);
    }
    return map;
}

QString MprisLocalPlayer::trackPath() const {
    const auto entry = m_player.currentEntry();
    if (!entry || entry->song() == nullptr) {
        return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    }
    return QString::fromLatin1(kTrackPrefix) + mprisTrackSegment(entry->id);
}

std::optional<qlonglong> MprisLocalPlayer::lengthUs() const {
    const auto entry = m_player.currentEntry();
    const platform::Song *song = entry ? entry->song() : nullptr;
    // Missing, infinite, NaN, zero and negative durations all count as unknown, which also keeps
    // them out of llround(). 215.5 seconds gives 215,500,000.
    if (song == nullptr || !song->durationSeconds || !std::isfinite(*song->durationSeconds) ||
        *song->durationSeconds <= 0) {
        return std::nullopt;
    }
    return static_cast<qlonglong>(std::llround(*song->durationSeconds * 1'000'000.0));
}

qlonglong MprisLocalPlayer::positionUs() const {
    const double seconds = m_player.playbackTime();
    // seekBy() relies on this never being negative for its overflow test.
    if (!std::isfinite(seconds) || seconds < 0) {
        return 0;
    }
    return static_cast<qlonglong>(std::llround(seconds * 1'000'000.0));
}

void MprisLocalPlayer::play() {
    // A song already playing is left alone, so a repeated play call does not start it again.
    if (playbackStatus() != QLatin1String("Playing") && hasSong()) {
        mprisLocalSpawn(m_player.playAsync(), "play");
    }
}

void MprisLocalPlayer::pause() {
    if (playbackStatus() == QLatin1String("Playing")) {
        m_player.pause();
    }
}

void MprisLocalPlayer::playPause() {
    if (playbackStatus() == QLatin1String("Playing")) {
        pause();
    } else {
        play();
    }
}

void MprisLocalPlayer::next() {
    if (!hasSong()) {
        return;
    }
    // When set, this replaces the player's own skip entirely, for the key, the bus call and a seek
    // past the end alike.
    if (m_skipForward) {
        m_skipForward();
        return;
    }
    mprisLocalSpawn(m_player.skipToNextEntryAsync(), "next");
}

void MprisLocalPlayer::previous() {
    if (hasSong()) {
        mprisLocalSpawn(m_player.skipToPreviousEntryAsync(), "previous");
    }
}

void MprisLocalPlayer::seekBy(qlonglong offsetUs) {
    if (!hasSong()) {
        return;
    }
    const qlonglong now = positionUs(); // never negative
    // A client may send any offset: the sum saturates instead of wrapping.
    const qlonglong target = offsetUs > std::numeric_limits<qlonglong>::max() - now
                                 ? std::numeric_limits<qlonglong>::max()
                                 : now + offsetUs;
    const auto length = lengthUs();
    // At 170 s of a 180 s song, +15 s makes 185,000,000, past the length, and skips on. At 4 s,
    // -10 s makes -6,000,000 and is raised to 0. With no known length, the target is passed on
    // unbounded above.
    if (length && target > *length) {
        next();
        return;
    }
    seekTo(std::max<qlonglong>(target, 0));
}

void MprisLocalPlayer::setPosition(const QString &trackPath, qlonglong positionUs) {
    // The path names the track the client believed was playing. If the song has changed since, the
    // request is dropped and does not move the new one.
    if (!hasSong() || trackPath != this->trackPath() || positionUs < 0) {
        return;
    }
    const auto length = lengthUs();
    // Unlike seekBy(), a position past the end is ignored and does not skip.
    if (length && positionUs > *length) {
        return;
    }
    seekTo(positionUs);
}

void MprisLocalPlayer::seekTo(qlonglong positionUs) {
    m_player.setPlaybackTime(static_cast<double>(positionUs) / 1'000'000.0);
    // The player has moved by now even when unpublished; only the signal needs the bus.
    if (!m_connection || m_object == nullptr) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(mpris_bus::kObjectPath),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"));
    // Read back from the player, so listeners get the position it reports and not the one
    // requested. MPRIS clients count on from here, as position is not among the announced changes.
    signal << this->positionUs();
    m_connection->send(signal);
}

void MprisLocalPlayer::announce() {
    // Player signals arrive queued, so one may land after stop() or while suspended.
    if (!m_connection || m_object == nullptr) {
        return;
    }
    mpris_bus::announce(*m_connection, m_published.changes(playbackStatus(), metadata(), canSeek()),
                        &lcLocalMpris);
}

// ---- the capture shares the name ----

SharedNameMediaKeyMonitor::SharedNameMediaKeyMonitor(std::unique_ptr<RemoteMediaKeyMonitor> capture,
                                                     MprisLocalPlayer *local)
    : m_capture(std::move(capture)), m_local(local) {}

// The capture is used unchecked here and in start() and stop(), so it has to be non-null; the
// local player may be null.
SharedNameMediaKeyMonitor::~SharedNameMediaKeyMonitor() {
    m_capture->stop();
}

bool SharedNameMediaKeyMonitor::start(MediaKeyHandler handler) {
    // The local player lets go of the name first, or the capture would find it taken.
    if (m_local != nullptr) {
        m_local->suspend();
    }
    if (m_capture->start(std::move(handler))) {
        return true;
    }
    if (m_local != nullptr) {
        // The capture did not start, so the local player takes the name back if it was started
        // before.
        m_local->resume();
    }
    return false;
}

void SharedNameMediaKeyMonitor::stop() {
    // The capture stops before the local player publishes again under the same name.
    m_capture->stop();
    if (m_local != nullptr) {
        m_local->resume();
    }
}

} // namespace lirva::host::remote
