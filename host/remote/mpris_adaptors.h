/*
 * Puts a media player on D-Bus through two Qt adaptors: one gives fixed answers about who the
 * player is, the other offers playback properties and calls and keeps a reference to an
 * MprisMediaKeyMonitor. Qt builds each bus interface from the class info, the properties and the
 * public slots, so their spelling is what clients see and call.
 */
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusAbstractAdaptor>
#include <QtDBus/QDBusObjectPath>

namespace lirva::host::remote {

class MprisMediaKeyMonitor;

// org.mpris.MediaPlayer2: who the player is. It cannot be raised or quit
// from outside.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // The parent is the object that gets exported, and it deletes the adaptor with itself, so an
    // adaptor is made with new.
    explicit MprisRootAdaptor(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    [[nodiscard]] bool canQuit() const { return false; }
    [[nodiscard]] bool canRaise() const { return false; }
    [[nodiscard]] bool hasTrackList() const { return false; }
    [[nodiscard]] QString identity() const { return QStringLiteral("Lirva"); }
    [[nodiscard]] QString desktopEntry() const { return QStringLiteral("lirva"); }
    [[nodiscard]] QStringList supportedUriSchemes() const { return {}; }
    [[nodiscard]] QStringList supportedMimeTypes() const { return {}; }
public slots:
    // Empty in step with canRaise() and canQuit(): a client that calls anyway gets a normal reply
    // and nothing happens.
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: the transport calls and the volume the
// desktop's media keys and sound menu use.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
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
    // The monitor is held by reference and has to outlive the adaptor.
    MprisPlayerAdaptor(QObject *parent, MprisMediaKeyMonitor &monitor)
        : QDBusAbstractAdaptor(parent), m_monitor(monitor) {}

    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] double volume() const;
    void setVolume(double volume);
    // Fixed, in step with canSeek(): Seek() and SetPosition() below ignore their arguments.
    [[nodiscard]] qlonglong position() const { return 0; }
    // Serves Rate, MinimumRate and MaximumRate, so the range offered is the single value 1.0.
    [[nodiscard]] double rate() const { return 1.0; }
    [[nodiscard]] bool canSeek() const { return false; }
    // Answers five properties at once: CanGoNext, CanGoPrevious, CanPlay, CanPause and CanControl.
    [[nodiscard]] bool canControl() const { return true; }

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

private:
    MprisMediaKeyMonitor &m_monitor;
};

} // namespace lirva::host::remote
