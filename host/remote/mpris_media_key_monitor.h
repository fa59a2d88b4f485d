#pragma once

#include "host/remote/mpris_bus.h"
#include "host/remote/remote_media_key_monitor.h"
#include "toolkit/value.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <memory>

namespace lirva::host::remote {

// Media keys on a Linux desktop: the desktop hands them to the media player
// it knows on the session bus (MPRIS). While running, this monitor owns
// "org.mpris.MediaPlayer2.lirva"; each player call becomes the press (key
// down, then key up) of the matching media key, and a change of the volume
// the desktop sets becomes a volume key press. It publishes the playback
// status and the song's title and artist from the app's last "update".
// The media keys of the focused window count too.
// Without a session bus it cannot start.
class MprisMediaKeyMonitor final
    : public QObject
    , public RemoteMediaKeyMonitor {
    Q_OBJECT
public:
    static constexpr auto kServiceName = mpris_bus::kServiceName;
    static constexpr auto kObjectPath = mpris_bus::kObjectPath;

    // `connection` is the bus to register on (the session bus in the program).
    explicit MprisMediaKeyMonitor(std::function<QDBusConnection()> connection,
                                  QObject *parent = nullptr);
    ~MprisMediaKeyMonitor() override;

    // Where the playback status and metadata come from.
    void setStateSource(std::function<toolkit::Value()> state) { m_state = std::move(state); }

    [[nodiscard]] bool isRunning() const override { return m_player != nullptr; }
    bool start(MediaKeyHandler handler) override;
    void stop() override;
    // Sends org.freedesktop.DBus.Properties.PropertiesChanged for the
    // playback status and metadata that differ from what was last published.
    void stateChanged() override;

    // Called by the player object.
    void press(quint16 keyCode);
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] toolkit::Value state() const;
    // "Playing" or "Paused", and the song's title and artist.
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] double volume() const { return m_volume; }
    void setVolume(double volume);

private:
    std::function<QDBusConnection()> m_connectionFactory;
    std::function<toolkit::Value()> m_state;
    std::optional<QDBusConnection> m_connection;
    QObject *m_player = nullptr;    // carries the adaptors while registered
    QObject *m_keyFilter = nullptr; // the window's media keys while running
    MediaKeyHandler m_handler;
    double m_volume = 0.5;
    // What listeners were last told (or read at registration).
    mpris_bus::Published m_published;
};

} // namespace lirva::host::remote
