#pragma once

#include "app/services/network/realtime/realtime_frame_codec.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>
#include <QtWebSockets/QWebSocketServer>

#include <deque>

class QWebSocket;

namespace lirva::test {

// A realtime server on 127.0.0.1 and an ephemeral port, at the path
// "/connection/websocket", speaking the protocol's Protobuf encoding. Each
// channel is a positioned stream with an epoch and a history, so clients can
// recover what they missed. Tests script it (tokens, errors, held replies,
// codes to close with) and read back what clients sent.
class FakeRealtimeServer : public QObject {
    Q_OBJECT
public:
    // Port 0 picks a free one; the local fake services pass a fixed port.
    explicit FakeRealtimeServer(quint16 port = 0, QObject *parent = nullptr);
    ~FakeRealtimeServer() override;

    [[nodiscard]] quint16 port() const { return m_listener.serverPort(); }
    [[nodiscard]] QUrl url() const;
    [[nodiscard]] int clientCount() const { return static_cast<int>(m_clients.size()); }

    // --- script ---
    // Only this token connects (any non-empty one when unset); tokens marked
    // expired get the error "token expired" (109), others a close with 3500.
    void setAcceptedToken(const QString &token) { m_acceptedToken = token; }
    void addExpiredToken(const QString &token) { m_expiredTokens.insert(token); }
    // The next `count` connect commands get this error instead of a result.
    void failNextConnects(int count, quint32 code, const QString &message, bool temporary);
    // Sent in the connect result: ping interval (0 = no pings) and the
    // connection's time to live (0 = it does not expire).
    void setPingIntervalSeconds(quint32 seconds) { m_pingSeconds = seconds; }
    void setConnectionTtlSeconds(quint32 seconds) { m_connectionTtl = seconds; }
    // A channel that needs a subscription token, and one that expired.
    void setChannelToken(const QString &channel, const QString &token);
    void addExpiredSubscriptionToken(const QString &token) { m_expiredSubTokens.insert(token); }
    void setSubscriptionTtlSeconds(quint32 seconds) { m_subscriptionTtl = seconds; }
    void failNextSubscribes(int count, quint32 code, const QString &message, bool temporary);
    // While held, commands are recorded but never answered.
    void setHoldReplies(bool hold) { m_holdReplies = hold; }
    // When false the server never recovers (as if its history had gone).
    void setRecoveryAllowed(bool allowed) { m_recoveryAllowed = allowed; }
    // Starts a new stream: a new epoch, an empty history, offsets from 1.
    void resetStream(const QString &channel, const QString &epoch);
    [[nodiscard]] QString epoch(const QString &channel);

    // --- pushes ---
    // Appends to the channel's history and pushes to its subscribers, one
    // frame per publication; returns the publication's offset.
    quint64 publish(const QString &channel, const QByteArray &data);
    // Several publications in a single frame.
    void publishBatch(const QString &channel, const QList<QByteArray> &data);
    void sendPing();
    void pushUnsubscribe(const QString &channel, quint32 code, const QString &reason);
    // A disconnect push followed by a close with the same code.
    void disconnectAll(quint32 code, const QString &reason);
    // A close frame with this code and nothing before it.
    void closeAll(quint16 code, const QString &reason);
    // The TCP connection goes without a close frame.
    void dropAll();
    void sendRawToAll(const QByteArray &frame);

    // --- what clients sent ---
    struct Received {
        QList<::lirva::app::services::network::realtime::wire::ConnectRequest> connects;
        QList<::lirva::app::services::network::realtime::wire::SubscribeRequest> subscribes;
        QList<QString> unsubscribes;
        QList<QString> refreshTokens;
        QList<::lirva::app::services::network::realtime::wire::SubRefreshRequest> subRefreshes;
        int pongs = 0;
        int commands = 0;
        int connections = 0;
    };
    [[nodiscard]] const Received &received() const { return m_received; }

signals:
    void commandReceived();
    // Every publication as it joins its channel's history, clients or none.
    void published(const QString &channel, const QByteArray &data, quint64 offset);
    void clientClosed();

private:
    struct Stream {
        QString epoch;
        quint64 offset = 0;
        std::deque<::lirva::app::services::network::realtime::wire::Publication> history;
    };
    struct Client {
        QWebSocket *socket = nullptr;
        bool connected = false;
        QSet<QString> channels;
    };
    struct Failure {
        int count = 0;
        quint32 code = 0;
        QString message;
        bool temporary = false;
    };

    void onNewTcpConnection();
    void onNewConnection();
    void onFrame(QWebSocket *socket, const QByteArray &frame);
    Client *clientOf(QWebSocket *socket);
    Stream &stream(const QString &channel);
    ::lirva::app::services::network::realtime::wire::Publication
    appendPublication(const QString &channel, const QByteArray &data);
    void sendPushes(const QString &channel, const QList<QByteArray> &data);
    static void setError(::lirva::app::services::network::realtime::wire::Reply &reply,
                         quint32 code, const QString &message, bool temporary);

    // Connections are taken here and handed to the WebSocket server with
    // Nagle's algorithm off, as a realtime server sends: otherwise a push
    // to a client that had nothing to send waits for the client's delayed
    // acknowledgement of the last reply, up to 40 ms of real time, which a
    // test on the virtual clock sees as the push never coming.
    QTcpServer m_listener;
    QWebSocketServer m_server;
    QList<Client> m_clients;
    QString m_acceptedToken;
    QSet<QString> m_expiredTokens;
    QSet<QString> m_expiredSubTokens;
    QHash<QString, QString> m_channelTokens;
    Failure m_connectFailure;
    Failure m_subscribeFailure;
    quint32 m_pingSeconds = 0;
    quint32 m_connectionTtl = 0;
    quint32 m_subscriptionTtl = 0;
    bool m_holdReplies = false;
    bool m_recoveryAllowed = true;
    int m_nextClient = 1;
    int m_nextEpoch = 1;
    QHash<QString, Stream> m_streams;
    Received m_received;
};

} // namespace lirva::test
