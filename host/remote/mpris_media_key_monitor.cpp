/*
 * Puts a media player on the session bus and turns the calls it gets into media-key events for the
 * handler given to start(). Player calls go through press(), which sends a key down and a key up.
 * Playback status and metadata are worked out from the state source on each read, and
 * stateChanged() announces how they differ from m_published. stop() is the one teardown, shared by
 * restarts, failed starts and destruction.
 */
#include "host/remote/mpris_media_key_monitor.h"

#include "host/remote/media_key_event_filter.h"
#include "host/remote/mpris_adaptors.h"
#include "host/remote/mpris_bus.h"

#include <QtCore/QCoreApplication>

#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>

#include <algorithm>

namespace lirva::host::remote {

namespace {

Q_LOGGING_CATEGORY(lcMpris, "lirva.host.mpris")

std::optional<QString> textOf(const toolkit::Value &state, const char *key) {
    // A missing key and a value that is not text both give none, and metadata() then leaves the
    // entry out.
    const auto it = state.find(key);
    if (it == state.end() || !it->is_string()) {
        return std::nullopt;
    }
    return toolkit::toQString(it->get<std::string>());
}

} // namespace

QString MprisPlayerAdaptor::playbackStatus() const {
    return m_monitor.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return m_monitor.metadata();
}

QString MprisMediaKeyMonitor::playbackStatus() const {
    return isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap MprisMediaKeyMonitor::metadata() const {
    const toolkit::Value state = this->state();
    QVariantMap map;
    // The path is the same for every song, so a change of song shows only in the title and artist.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/lirva/track/current"))));
    if (const auto title = textOf(state, "title")) {
        map.insert(QStringLiteral("xesam:title"), *title);
    }
    if (const auto artist = textOf(state, "artist")) {
        // MPRIS defines the artist as a list, so the single text is wrapped in one.
        map.insert(QStringLiteral("xesam:artist"), QStringList{*artist});
    }
    return map;
}

double MprisPlayerAdaptor::volume() const {
    return m_monitor.volume();
}

void MprisPlayerAdaptor::setVolume(double volume) {
    m_monitor.setVolume(volume);
}

void MprisPlayerAdaptor::Play() {
    // The key toggles: pressed while the song already plays, it would pause it. Pause() has the
    // mirrored check.
    if (!m_monitor.isPlaying()) {
        m_monitor.press(media_key::kPlay);
    }
}

void MprisPlayerAdaptor::Pause() {
    if (m_monitor.isPlaying()) {
        m_monitor.press(media_key::kPlay);
    }
}

void MprisPlayerAdaptor::PlayPause() {
    m_monitor.press(media_key::kPlay);
}

void MprisPlayerAdaptor::Stop() {
    Pause();
}

void MprisPlayerAdaptor::Next() {
    m_monitor.press(media_key::kNext);
}

void MprisPlayerAdaptor::Previous() {
    m_monitor.press(media_key::kPrevious);
}

MprisMediaKeyMonitor::MprisMediaKeyMonitor(std::function<QDBusConnection()> connection,
                                           QObject *parent)
    : QObject(parent), m_connectionFactory(std::move(connection)) {}

MprisMediaKeyMonitor::~MprisMediaKeyMonitor() {
    stop();
}

bool MprisMediaKeyMonitor::start(MediaKeyHandler handler) {
    // Has to come before the handler is stored, because stop() clears m_handler.
    stop();
    m_handler = std::move(handler);
    QDBusConnection connection = m_connectionFactory();
    if (!connection.isConnected()) {
        qCInfo(lcMpris) << "no session bus: media keys cannot reach the program";
        stop();
        return false;
    }
    QObject *player = mpris_bus::publish(
        connection, this, [this](QObject *on) { new MprisPlayerAdaptor(on, *this); }, &lcMpris);
    if (player == nullptr) {
        stop();
        return false;
    }
    m_connection = connection;
    m_player = player;
    // The starting point for stateChanged(): only what differs from these values is announced
    // later.
    m_published = {playbackStatus(), metadata()};
    // The focused window gets the keys no player took.
    if (QCoreApplication::instance() != nullptr) {
        m_keyFilter = new MediaKeyEventFilter(m_handler, this);
        QCoreApplication::instance()->installEventFilter(m_keyFilter);
    }
    return true;
}

void MprisMediaKeyMonitor::stop() {
    // Also runs when nothing was registered, from the start of start() or after its failures; the
    // connection may then be empty and the pointers null.
    mpris_bus::release(m_connection);
    delete m_keyFilter; // also leaves the application's filter list
    m_keyFilter = nullptr;
    delete m_player;
    m_player = nullptr;
    m_handler = nullptr;
}

void MprisMediaKeyMonitor::stateChanged() {
    if (!m_connection || m_player == nullptr) {
        return;
    }
    mpris_bus::announce(*m_connection, m_published.changes(playbackStatus(), metadata()), &lcMpris);
}

void MprisMediaKeyMonitor::press(quint16 keyCode) {
    // A player call is one press: the key goes down and comes up again.
    for (const quint8 keyState : {MediaKeyEvent::kKeyDown, MediaKeyEvent::kKeyUp}) {
        // Checked before each half of the press, since calling an empty std::function throws.
        if (!m_handler) {
            return;
        }
        static_cast<void>(m_handler(MediaKeyEvent::pack(keyCode, keyState, false)));
    }
}

bool MprisMediaKeyMonitor::isPlaying() const {
    const toolkit::Value current = state();
    const auto playing = current.find("playing");
    // A missing or non-boolean "playing" counts as paused, so Play() then presses the key.
    return playing != current.end() && playing->is_boolean() && playing->get<bool>();
}

toolkit::Value MprisMediaKeyMonitor::state() const {
    return m_state ? m_state() : toolkit::Value::object();
}

void MprisMediaKeyMonitor::setVolume(double volume) {
    // Only the direction of the change matters, not its size. From 0.5, a set to 0.8 gives one
    // press up; 0.8 again gives none; 1.5 is clamped to 1.0 and gives one more.
    const double clamped = std::clamp(volume, 0.0, 1.0);
    if (clamped > m_volume) {
        press(media_key::kSoundUp);
    } else if (clamped < m_volume) {
        press(media_key::kSoundDown);
    }
    m_volume = clamped;
}

} // namespace lirva::host::remote
