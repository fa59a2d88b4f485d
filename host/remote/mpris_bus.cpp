/*
 * Takes and gives back the player's bus name and object path, and tells listeners what changed. A
 * player calls publish() first, then passes what Published::changes() returns to announce(), and
 * ends with release().
 */
#include "host/remote/mpris_bus.h"

#include "host/remote/mpris_adaptors.h"

#include <QtCore/QStringList>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>

namespace lirva::host::remote::mpris_bus {

QObject *publish(QDBusConnection &connection, QObject *owner,
                 const std::function<void(QObject *)> &addPlayer, LogCategory log) {
    auto *object = new QObject(owner);
    new MprisRootAdaptor(object);
    addPlayer(object);
    const QString path = QString::fromLatin1(kObjectPath);
    // The object goes up before the name, so a client that sees the name appear finds the player
    // already there.
    if (!connection.registerObject(path, object) ||
        !connection.registerService(QString::fromLatin1(kServiceName))) {
        qCInfo(log) << "the media player name is taken:" << connection.lastError().message();
        connection.unregisterObject(path);
        // Takes both adaptors along, since they are its children.
        delete object;
        return nullptr;
    }
    return object;
}

void release(std::optional<QDBusConnection> &connection) {
    if (connection) {
        // The reverse of publish(): the name goes first, so it never points at an empty path.
        connection->unregisterService(QString::fromLatin1(kServiceName));
        connection->unregisterObject(QString::fromLatin1(kObjectPath));
        connection.reset();
    }
}

// Comparing also records, so a result has to be announced or it is lost. With "Playing" on record,
// changes("Paused", same metadata) returns PlaybackStatus alone; the same call again returns an
// empty map.
QVariantMap Published::changes(const QString &nowStatus, const QVariantMap &nowMetadata,
                               std::optional<bool> nowCanSeek) {
    QVariantMap changed;
    if (nowStatus != status) {
        status = nowStatus;
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    }
    if (nowMetadata != metadata) {
        metadata = nowMetadata;
        changed.insert(QStringLiteral("Metadata"), metadata);
    }
    if (nowCanSeek && *nowCanSeek != canSeek) {
        canSeek = *nowCanSeek;
        changed.insert(QStringLiteral("CanSeek"), canSeek);
    }
    return changed;
}

void announce(QDBusConnection &connection, const QVariantMap &changed, LogCategory log) {
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The last argument lists properties named without a value; it is empty because each change
    // carries its new value.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    if (!connection.send(signal)) {
        qCInfo(log) << "the player's changes could not be announced:"
                    << connection.lastError().message();
    }
}

} // namespace lirva::host::remote::mpris_bus
