#pragma once

#include "host/remote/mpris_bus.h"
#include "host/remote/remote_media_key_monitor.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusAbstractAdaptor>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::host::platform {
class MusicPlayer;
}

namespace lirva::host::remote {

class MprisMediaKeyMonitor;

// The program's own player on the desktop's media controls (MPRIS), as the
// system player of other desktops has them: while the app runs it owns
// "org.mpris.MediaPlayer2.lirva" and drives the player directly (play,
// pause, next, previous, seeking; the app hears the new states on "/player"
// as from any other control), and publishes the playing song (title, artist,
// album, cover address, length) and position. The media keys of the focused
// window drive it too.
//
// The remote-controls capture of shared sessions uses the same bus name:
// while it monitors, this player steps off the bus (`suspend`) and the
// capture's player holds the name; when the capture stops, this one takes
// the name back (`resume`).
class MprisLocalPlayer final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kTrackPrefix = "/org/lirva/track/";

    MprisLocalPlayer(std::function<QDBusConnection()> connection, platform::MusicPlayer &player,
                     QObject *parent = nullptr);
    ~MprisLocalPlayer() override;

    // What Next does instead of skipping the player directly: the program's
    // own skip, which knows a queue still being put into the player (a
    // direct skip on its first song would run off the queue's end).
    void setSkipForward(std::function<void()> skip) { m_skipForward = std::move(skip); }

    // Takes the bus name; false without a session bus or when it is taken.
    bool start();
    void stop();
    void suspend();
    void resume();
    [[nodiscard]] bool isRegistered() const { return m_object != nullptr; }

    // What the adaptor reads and does.
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] qlonglong positionUs() const;
    [[nodiscard]] bool hasSong() const;
    [[nodiscard]] bool canSeek() const { return hasSong(); }
    void play();
    void pause();
    void playPause();
    void next();
    void previous();
    // Moves by an offset in microseconds: before the start is the start, past
    // the end is the next song.
    void seekBy(qlonglong offsetUs);
    // Moves to a position of the named song; a stale song or a position
    // outside it is ignored.
    void setPosition(const QString &trackPath, qlonglong positionUs);

private:
    void announce();
    void installKeys();
    void seekTo(qlonglong positionUs);
    [[nodiscard]] QString trackPath() const;
    [[nodiscard]] std::optional<qlonglong> lengthUs() const;

    std::function<QDBusConnection()> m_connectionFactory;
    platform::MusicPlayer &m_player;
    std::function<void()> m_skipForward;
    std::optional<QDBusConnection> m_connection;
    QObject *m_object = nullptr;
    QObject *m_keyFilter = nullptr;
    bool m_suspended = false;
    bool m_started = false;
    mpris_bus::Published m_published;
};

// org.mpris.MediaPlayer2.Player over the program's own player.
class MprisLocalPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    MprisLocalPlayerAdaptor(QObject *parent, MprisLocalPlayer &player)
        : QDBusAbstractAdaptor(parent), m_player(player) {}

    [[nodiscard]] QString playbackStatus() const { return m_player.playbackStatus(); }
    [[nodiscard]] QVariantMap metadata() const { return m_player.metadata(); }
    // The output volume is the sound server's; the player plays at full.
    [[nodiscard]] double volume() const { return 1.0; }
    [[nodiscard]] qlonglong position() const { return m_player.positionUs(); }
    [[nodiscard]] double rate() const { return 1.0; }
    [[nodiscard]] bool canSeek() const { return m_player.canSeek(); }
    [[nodiscard]] bool canControl() const { return true; }

public slots:
    void Play() { m_player.play(); }
    void Pause() { m_player.pause(); }
    void PlayPause() { m_player.playPause(); }
    void Stop() { m_player.pause(); }
    void Next() { m_player.next(); }
    void Previous() { m_player.previous(); }
    void Seek(qlonglong offset) { m_player.seekBy(offset); }
    void SetPosition(const QDBusObjectPath &track, qlonglong position) {
        m_player.setPosition(track.path(), position);
    }
    void OpenUri(const QString &) {}

signals:
    // A jump of the position, in microseconds, as the controls must hear it.
    void Seeked(qlonglong Position);

private:
    MprisLocalPlayer &m_player;
};

// The capture's media-key monitor that shares the bus name with the local
// player: the local player steps aside while the capture runs.
class SharedNameMediaKeyMonitor final : public RemoteMediaKeyMonitor {
public:
    SharedNameMediaKeyMonitor(std::unique_ptr<RemoteMediaKeyMonitor> capture,
                              MprisLocalPlayer *local);
    ~SharedNameMediaKeyMonitor() override;
    [[nodiscard]] bool isRunning() const override { return m_capture->isRunning(); }
    bool start(MediaKeyHandler handler) override;
    void stop() override;
    void stateChanged() override { m_capture->stateChanged(); }

private:
    std::unique_ptr<RemoteMediaKeyMonitor> m_capture;
    // Watched: at quit the local player (an earlier child of the same
    // owner) goes before the remote controls that stop this monitor.
    QPointer<MprisLocalPlayer> m_local;
};

} // namespace lirva::host::remote
