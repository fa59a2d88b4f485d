/*
 * Listens on a loopback port picked by the system, keeps one client socket at a time and cuts its
 * bytes into newline-ended JSON requests, each stored and then handed to the answerer if one is
 * installed. The wait methods run the event loop until that state satisfies them, so server and
 * test share one thread.
 */
#include "tests/host/audio/loopback_companion_server.h"

#include "tests/support/run_task.h"

#include <QtNetwork/QTcpSocket>

namespace lirva::test {

LoopbackCompanionServer::LoopbackCompanionServer(QObject *parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this]() { accept(); });
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackCompanionServer::~LoopbackCompanionServer() {
    if (m_peer) {
        // Signals are cut first, so that abort cannot call back into an object being destroyed.
        m_peer->disconnect(this);
        m_peer->abort();
    }
}

quint16 LoopbackCompanionServer::refusingPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The system has just granted this port; once released, it refuses connections until something
    // else binds it.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackCompanionServer::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_peer) {
            m_peer->disconnect(this);
            m_peer->abort();
            m_peer->deleteLater();
        }
        m_peer = socket;
        // Half a line from the previous client must not be joined to the new client's first bytes.
        m_partial.clear();
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this]() { readPeer(); });
    }
}

void LoopbackCompanionServer::readPeer() {
    if (!m_peer) {
        return;
    }
    m_partial.append(m_peer->readAll());
    qsizetype feed = 0;
    // TCP may split or join lines: with one and a half lines buffered, the first is decoded and
    // the half waits for the next read.
    while ((feed = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(feed);
        // Removed before the answerer runs, so the buffer is already consistent if that call leads
        // back here.
        m_partial.remove(0, feed + 1);
        const utils::Json request = utils::JsonSync::decode(line);
        m_requests.append(request);
        if (m_answerer) {
            m_answerer(request);
        }
    }
}

void LoopbackCompanionServer::send(const QByteArray &bytes) {
    if (m_peer) {
        m_peer->write(bytes);
        m_peer->flush();
    }
}

void LoopbackCompanionServer::sendLine(const utils::Json &message) {
    send(utils::JsonSync::encodeBytes(message) + '\n');
}

void LoopbackCompanionServer::closePeer() {
    if (m_peer) {
        // Unlike abort, this lets bytes still waiting be written before closing.
        m_peer->disconnectFromHost();
    }
}

bool LoopbackCompanionServer::hasPeer() const {
    return m_peer && m_peer->state() == QAbstractSocket::ConnectedState;
}

bool LoopbackCompanionServer::waitForPeer() {
    return pumpUntil([this]() { return hasPeer(); });
}

bool LoopbackCompanionServer::waitForRequests(qsizetype count) {
    // Counts requests over all connections, since the list is not cleared when a client is
    // replaced.
    return pumpUntil([this, count]() { return m_requests.size() >= count; });
}

bool LoopbackCompanionServer::waitForPeerGone() {
    return pumpUntil([this]() { return !hasPeer(); });
}

utils::Json LoopbackCompanionServer::stateJson(const QString &outputId, double volume, bool muted) {
    utils::Json state = utils::Json::object();
    state["outputId"] = outputId.toStdString();
    state["coreAudioDeviceId"] = 73;
    state["outputName"] = "iD14 \xC2\xB7 Speakers \xC2\xB7 Pexa";
    state["volume"] = volume;
    state["muted"] = muted;
    state["canSetVolume"] = true;
    state["canMute"] = true;
    return state;
}

} // namespace lirva::test
