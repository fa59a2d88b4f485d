#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace lirva::app::services::network::realtime {

enum class RealtimeClientState {
    Disconnected,
    Connecting,
    Connected
};
enum class RealtimeSubscriptionState {
    Unsubscribed,
    Subscribing,
    Subscribed
};

// Codes of the client's own events. Codes from the server (3000 and up for
// disconnects, 2000 and up for unsubscribes) pass through unchanged.
namespace RealtimeCodes {
// connecting
inline constexpr quint32 kConnectCalled = 0;
inline constexpr quint32 kTransportClosed = 1;
inline constexpr quint32 kNoPing = 2;
inline constexpr quint32 kSubscribeTimeout = 3;
inline constexpr quint32 kUnsubscribeError = 4;
// disconnected
inline constexpr quint32 kDisconnectCalled = 0;
inline constexpr quint32 kUnauthorized = 1;
inline constexpr quint32 kBadProtocol = 2;
inline constexpr quint32 kMessageSizeLimit = 3;
// subscribing
inline constexpr quint32 kSubscribeCalled = 0;
// unsubscribed
inline constexpr quint32 kUnsubscribeCalled = 0;
inline constexpr quint32 kClientClosed = 2;
// errors of the client itself (server errors are 100 and up)
inline constexpr quint32 kTimeout = 1;
// the server's "token expired"
inline constexpr quint32 kTokenExpired = 109;
} // namespace RealtimeCodes

// Where a stream stands: the offset of the last publication seen and the
// epoch of the stream it belongs to (a new epoch means a new stream).
struct RealtimeStreamPosition {
    quint64 offset = 0;
    QString epoch;
    bool operator==(const RealtimeStreamPosition &) const = default;
};

struct RealtimeConnectedEvent {
    QString clientId;
    QString version;
    QByteArray data;
};

struct RealtimeSubscribedEvent {
    QString channel;
    bool recovered = false;
    bool wasRecovering = false;
    bool positioned = false;
    bool recoverable = false;
    // Present for positioned or recoverable subscriptions.
    std::optional<RealtimeStreamPosition> streamPosition;
    QByteArray data;
};

struct RealtimePublicationEvent {
    QString channel;
    QByteArray data;
    // 0 and empty when the stream is not positioned.
    quint64 offset = 0;
    QString epoch;
    QMap<QString, QString> tags;
    QString user;
    QString client;
};

struct RealtimeError {
    // What failed: "transport", "connect", "refresh", "subscribe",
    // "subscribeToken", "subRefresh", "unsubscribe", "protocol".
    QString type;
    quint32 code = 0;
    QString message;
    bool temporary = false;
};

} // namespace lirva::app::services::network::realtime
