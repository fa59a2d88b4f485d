#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

namespace lirva::test {

// A real WebSocket server on 127.0.0.1 and an ephemeral port. Every accepted
// client is kept (and owned) until the server goes; messages are re-emitted
// with the client that sent them.
class LoopbackWebSocketServer : public QObject {
    Q_OBJECT
public:
    explicit LoopbackWebSocketServer(QObject *parent = nullptr);
    ~LoopbackWebSocketServer() override;

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QUrl url(const QString &path = QStringLiteral("/")) const;
    [[nodiscard]] const QList<QWebSocket *> &clients() const { return m_clients; }

    void broadcastText(const QString &text);

signals:
    void clientConnected(QWebSocket *client);
    void textReceived(QWebSocket *client, const QString &text);
    void binaryReceived(QWebSocket *client, const QByteArray &data);
    void clientDisconnected(QWebSocket *client);

private:
    void onNewConnection();

    QWebSocketServer m_server;
    QList<QWebSocket *> m_clients;
};

} // namespace lirva::test
