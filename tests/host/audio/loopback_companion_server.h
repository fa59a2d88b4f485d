#pragma once

#include "utils/json_sync.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QTcpServer>

#include <functional>

class QTcpSocket;

namespace lirva::test {

// A companion volume app for tests, on the loopback address: takes one
// connection at a time, collects the request lines it receives, and sends
// whatever bytes a test asks for (whole lines, pieces of lines, garbage).
// It answers nothing unless the test installs an answerer.
class LoopbackCompanionServer : public QObject {
    Q_OBJECT
public:
    explicit LoopbackCompanionServer(QObject *parent = nullptr);
    ~LoopbackCompanionServer() override;

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // A loopback port on which nobody listens.
    [[nodiscard]] static quint16 refusingPort();

    // Runs for every request line received; may call send().
    void setAnswerer(std::function<void(const utils::Json &request)> answerer) {
        m_answerer = std::move(answerer);
    }

    void send(const QByteArray &bytes);
    void sendLine(const utils::Json &message);
    // Closes the current connection from the companion's side.
    void closePeer();

    [[nodiscard]] bool hasPeer() const;
    [[nodiscard]] int connectionCount() const { return m_connections; }
    [[nodiscard]] const QList<utils::Json> &requests() const { return m_requests; }

    // Process events until it holds; false after the safety limit.
    bool waitForPeer();
    bool waitForRequests(qsizetype count);
    // The current connection was closed by the client.
    bool waitForPeerGone();

    // A state message as the companion sends it.
    [[nodiscard]] static utils::Json stateJson(const QString &outputId = QStringLiteral("out-1"),
                                               double volume = 0.5, bool muted = false);

private:
    void accept();
    void readPeer();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_partial;
    QList<utils::Json> m_requests;
    int m_connections = 0;
    std::function<void(const utils::Json &)> m_answerer;
};

} // namespace lirva::test
