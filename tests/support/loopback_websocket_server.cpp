/*
 * Runs a WebSocket endpoint inside the test process on Qt's event loop. Each accepted socket is
 * taken from the server's pending queue, put in the client list and wired so that its messages
 * come out as signals naming the socket. Listening starts in the constructor, so the port can be
 * read as soon as that returns.
 */
#include "tests/support/loopback_websocket_server.h"

#include <QtNetwork/QHostAddress>

#include <stdexcept>

namespace lirva::test {

LoopbackWebSocketServer::LoopbackWebSocketServer(QObject *parent)
    : QObject(parent), m_server(QStringLiteral("lirva-test"), QWebSocketServer::NonSecureMode) {
    // Port 0 lets the system pick a free port, which url() reads back through port().
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("loopback WebSocket server could not listen");
    }
    connect(&m_server, &QWebSocketServer::newConnection, this,
            &LoopbackWebSocketServer::onNewConnection);
}

LoopbackWebSocketServer::~LoopbackWebSocketServer() {
    m_server.close();
}

QUrl LoopbackWebSocketServer::url(const QString &path) const {
    QUrl result(QStringLiteral("ws://127.0.0.1:%1").arg(port()));
    result.setPath(path);
    return result;
}

void LoopbackWebSocketServer::broadcastText(const QString &text) {
    for (auto *client : std::as_const(m_clients)) {
        client->sendTextMessage(text);
    }
}

void LoopbackWebSocketServer::onNewConnection() {
    while (QWebSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString &text) { emit textReceived(client, text); });
        connect(client, &QWebSocket::binaryMessageReceived, this,
                [this, client](const QByteArray &data) { emit binaryReceived(client, data); });
        connect(client, &QWebSocket::disconnected, this, [this, client]() {
            // Leaves the list before the signal, so a broadcast made from a slot skips this
            // socket; deleteLater() keeps the pointer valid for slots that run directly.
            m_clients.removeOne(client);
            emit clientDisconnected(client);
            client->deleteLater();
        });
        emit clientConnected(client);
    }
}

} // namespace lirva::test
