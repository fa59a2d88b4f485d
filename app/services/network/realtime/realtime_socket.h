#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace lirva::app::services::network::realtime {

// The realtime client's WebSocket. Qt's QWebSocket reads the TLS
// configuration as it is made, even for ws://, which loads the TLS back-end
// and OpenSSL (about 4 MB resident, at start, where the owner's device
// session connects); a ws:// address gets a socket of its own over plain
// TCP instead, and only wss:// one of Qt's.
class RealtimeSocket : public QObject {
    Q_OBJECT
public:
    // The socket for `endpoint`'s scheme.
    [[nodiscard]] static RealtimeSocket *create(const QUrl &endpoint, QObject *parent);

    using QObject::QObject;

    // Opens the connection to `endpoint` asking for `subprotocol`; a
    // message longer than `maxMessageBytes` closes it with code 1009.
    virtual void open(const QUrl &endpoint, const QString &subprotocol, qint64 maxMessageBytes) = 0;
    // Sends one binary message; nothing unless connected.
    virtual void sendBinaryMessage(const QByteArray &message) = 0;
    // Starts the closing handshake (disconnected follows).
    virtual void close(quint16 code) = 0;
    // Drops the connection at once, with no signal.
    virtual void abort() = 0;
    // Neither connecting, connected nor closing.
    [[nodiscard]] virtual bool isUnconnected() const = 0;
    // Once disconnected: the code the connection closed with (the server's,
    // 1009 for a message too long, 1006 without a closing handshake).
    [[nodiscard]] virtual quint16 closeCode() const = 0;
    [[nodiscard]] virtual QString closeReason() const = 0;

signals:
    void connected();
    void binaryMessageReceived(const QByteArray &message);
    void textMessageReceived();
    void disconnected();
    // The connection failed or broke; disconnected may or may not follow.
    void errorOccurred();
};

} // namespace lirva::app::services::network::realtime
