#include "host/audio/pexa_volume_client.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpSocket>

namespace lirva::host::audio {

namespace {

using Kind = PexaVolumeFailure::Kind;

} // namespace

PexaVolumeClient::PexaVolumeClient(utils::Scheduler &scheduler, quint16 port, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_port(port)
    , m_timer(scheduler)
    , m_lastReadMs(scheduler.monotonicMs()) {}

PexaVolumeClient::~PexaVolumeClient() {
    m_timer.stop();
    // No completion runs and no signal comes once the client is gone.
    dropSocket();
}

void PexaVolumeClient::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    connectToCompanion();
    m_timer.startPeriodic(kTickMs, this, [this]() { tick(); });
}

void PexaVolumeClient::connectToCompanion() {
    dropSocket();
    m_frames.clear();
    m_lastReadMs = m_scheduler.monotonicMs();
    m_connected = false;
    auto *socket = new QTcpSocket(this);
    // The companion runs on this computer: a proxy configured for the
    // application must never carry this connection elsewhere.
    socket->setProxy(QNetworkProxy::NoProxy);
    // Qt stops reading from the system once this much waits, so a flood
    // never piles up here.
    socket->setReadBufferSize(kPexaVolumeMaxLineBytes);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket]() { handleConnected(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { receive(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError) { handleSocketError(socket); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket]() { handleDisconnected(socket); });
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
}

void PexaVolumeClient::tick() {
    if (m_socket == nullptr) {
        connectToCompanion();
        return;
    }
    if (m_scheduler.monotonicMs() - m_lastReadMs > kSilenceLimitMs) {
        fail(PexaVolumeFailure(Kind::timedOut));
    }
}

void PexaVolumeClient::refresh(std::function<void()> completion) {
    m_refreshCallbacks.push_back(std::move(completion));
    if (m_refreshId) {
        return;
    }
    const QString id = newPexaVolumeRequestId();
    m_refreshId = id;
    start();
    if (m_socket != nullptr && m_connected) {
        send(PexaVolumeRequest::get(id), m_socket);
    } else if (m_socket == nullptr) {
        // The "get" goes out with this id once the connection is ready.
        connectToCompanion();
    }
    m_scheduler.schedule(kDeadlineMs, this, [this, id]() { expireRefresh(id); });
}

void PexaVolumeClient::request(const PexaVolumeRequest &request, Completion completion) {
    const QPointer<QTcpSocket> socket(m_socket);
    m_pending.insert(request.requestId, std::move(completion));
    send(request, m_socket);
    const QString id = request.requestId;
    m_scheduler.schedule(kDeadlineMs, this, [this, id, socket]() { expireRequest(id, socket); });
}

void PexaVolumeClient::send(const PexaVolumeRequest &request, QTcpSocket *socket) {
    const std::optional<QByteArray> line = encodePexaVolumeRequest(request);
    if (!line) {
        fail(PexaVolumeFailure(Kind::protocolError));
        return;
    }
    if (socket == nullptr) {
        // Only a caller that skipped its checks gets here; its deadline
        // ends it.
        return;
    }
    // A failed write shows as the socket's error.
    socket->write(*line);
}

void PexaVolumeClient::handleConnected(QTcpSocket *socket) {
    if (socket != m_socket) {
        return;
    }
    // Only a program on this computer may speak for the companion.
    if (!socket->peerAddress().isLoopback()) {
        fail(PexaVolumeFailure(Kind::unavailable));
        return;
    }
    m_connected = true;
    const QString id = m_refreshId.value_or(newPexaVolumeRequestId());
    send(PexaVolumeRequest::get(id), socket);
    if (socket == m_socket && socket->bytesAvailable() > 0) {
        receive(socket);
    }
}

void PexaVolumeClient::handleSocketError(QTcpSocket *socket) {
    if (socket != m_socket) {
        return;
    }
    const QAbstractSocket::SocketError error = socket->error();
    if (!m_connected || error == QAbstractSocket::RemoteHostClosedError) {
        fail(PexaVolumeFailure(Kind::unavailable));
    } else {
        fail(PexaVolumeFailure(Kind::transport, socket->errorString()));
    }
}

void PexaVolumeClient::handleDisconnected(QTcpSocket *socket) {
    if (socket != m_socket) {
        return;
    }
    fail(PexaVolumeFailure(Kind::unavailable));
}

void PexaVolumeClient::receive(QTcpSocket *socket) {
    const QPointer<PexaVolumeClient> self(this);
    while (self && socket == m_socket && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kPexaVolumeMaxLineBytes);
        if (chunk.isEmpty()) {
            return;
        }
        const PexaVolumeFrames::Cut cut = m_frames.append(chunk);
        if (cut.overflow) {
            fail(PexaVolumeFailure(Kind::protocolError));
            return;
        }
        for (const QByteArray &line : cut.lines) {
            if (!handleLine(socket, line)) {
                return;
            }
            // A completion or a listener may have destroyed or reset us.
            if (!self || socket != m_socket) {
                return;
            }
        }
    }
}

bool PexaVolumeClient::handleLine(QTcpSocket *socket, const QByteArray &line) {
    PexaVolumeMessage message;
    try {
        message = PexaVolumeMessage::decode(line);
    } catch (const PexaVolumeDecodeError &error) {
        fail(PexaVolumeFailure(Kind::decoding, QString::fromUtf8(error.what())));
        return false;
    }
    if (!message.isAccepted()) {
        fail(PexaVolumeFailure(Kind::protocolError));
        return false;
    }
    m_lastReadMs = m_scheduler.monotonicMs();
    const QPointer<PexaVolumeClient> self(this);
    // A refusal without a state says nothing about the output: the known
    // state stays.
    if (message.state || !message.error) {
        setState(message.state);
        if (!self || socket != m_socket) {
            return false;
        }
    }
    if (!message.requestId) {
        return true;
    }
    const QString &id = *message.requestId;
    if (m_refreshId == id) {
        finishRefresh();
        if (!self || socket != m_socket) {
            return false;
        }
    }
    const auto found = m_pending.find(id);
    if (found == m_pending.end()) {
        return true;
    }
    const Completion completion = found.value();
    m_pending.erase(found);
    if (message.error) {
        completion(PexaVolumeFailure::rejected(*message.error));
    } else if (message.state) {
        completion(*message.state);
    } else {
        completion(PexaVolumeFailure(Kind::unavailable));
    }
    return true;
}

void PexaVolumeClient::expireRefresh(const QString &id) {
    // A refresh that outlives its deadline ends on its own: requests waiting
    // on the same connection keep their own deadlines.
    if (m_refreshId == id) {
        finishRefresh();
    }
}

void PexaVolumeClient::expireRequest(const QString &id, const QPointer<QTcpSocket> &socket) {
    if (socket.isNull() || socket != m_socket) {
        return;
    }
    const auto found = m_pending.find(id);
    if (found == m_pending.end()) {
        return;
    }
    // Only this request ends: the others keep waiting for their answers,
    // and the silence limit still drops a connection that went dead.
    const Completion completion = found.value();
    m_pending.erase(found);
    completion(PexaVolumeFailure(Kind::timedOut));
}

void PexaVolumeClient::setState(const std::optional<PexaVolumeState> &state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    emit stateChanged();
}

void PexaVolumeClient::finishRefresh() {
    m_refreshId.reset();
    const std::vector<std::function<void()>> callbacks = std::exchange(m_refreshCallbacks, {});
    for (const auto &callback : callbacks) {
        callback();
    }
}

void PexaVolumeClient::dropSocket() {
    if (m_socket == nullptr) {
        return;
    }
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    m_connected = false;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void PexaVolumeClient::fail(const PexaVolumeFailure &failure) {
    dropSocket();
    m_frames.clear();
    const QHash<QString, Completion> pending = std::exchange(m_pending, {});
    const QPointer<PexaVolumeClient> self(this);
    setState(std::nullopt);
    if (!self) {
        return;
    }
    finishRefresh();
    if (!self) {
        return;
    }
    for (const Completion &completion : pending) {
        completion(failure);
    }
}

} // namespace lirva::host::audio
