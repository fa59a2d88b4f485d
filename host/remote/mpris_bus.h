#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <optional>

namespace lirva::host::remote {

// What the program's MPRIS players share: the program's own player and the
// capture's media-key monitor take the same bus name and object path, one at
// a time.
namespace mpris_bus {

inline constexpr auto kServiceName = "org.mpris.MediaPlayer2.lirva";
inline constexpr auto kObjectPath = "/org/mpris/MediaPlayer2";

// Where a player's messages are logged (a Q_LOGGING_CATEGORY function).
using LogCategory = const QLoggingCategory &(*)();

// A new object, child of `owner`, that says who the player is
// (org.mpris.MediaPlayer2) and carries the player adaptor `addPlayer` makes
// on it, put at the object path under the name. When either is refused the
// refusal is logged, the object goes again and the answer is null.
QObject *publish(QDBusConnection &connection, QObject *owner,
                 const std::function<void(QObject *)> &addPlayer, LogCategory log);
// Gives the name and the object path back and forgets the bus.
void release(std::optional<QDBusConnection> &connection);

// What listeners were last told of a player's status and song.
struct Published {
    QString status;
    QVariantMap metadata;
    // Whether the program's player could seek (the capture's never seeks, so
    // never says).
    bool canSeek = false;

    // The properties among these that differ from what listeners were told,
    // which they become.
    QVariantMap changes(const QString &nowStatus, const QVariantMap &nowMetadata,
                        std::optional<bool> nowCanSeek = std::nullopt);
};

// Tells listeners of the player interface's properties in `changed`
// (org.freedesktop.DBus.Properties.PropertiesChanged); nothing when empty.
void announce(QDBusConnection &connection, const QVariantMap &changed, LogCategory log);

} // namespace mpris_bus

} // namespace lirva::host::remote
