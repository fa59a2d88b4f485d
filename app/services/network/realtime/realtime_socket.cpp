/*
 * Implements the realtime WebSocket twice behind one interface, and the factory at the end picks
 * by URL scheme. One class forwards to QWebSocket; the other speaks the protocol itself over a
 * QTcpSocket. The plain one sends its upgrade request once TCP connects, becomes open when the
 * answer is accepted, then turns incoming bytes into frame events and those into signals. Its
 * m_state also decides who reports the end: whoever sets it to unconnected first either emits the
 * signals or means to stay silent, and later TCP signals are then ignored.
 */
#include "app/services/network/realtime/realtime_socket.h"

#include "app/services/network/realtime/websocket_stream.h"

#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

#include <array>
#include <optional>

namespace lirva::app::services::network::realtime {

namespace {

// Qt's WebSocket, for wss://: it brings the TLS back-end with it.
class QtRealtimeSocket final : public RealtimeSocket {
public:
    explicit QtRealtimeSocket(QObject *parent)
        : RealtimeSocket(parent)
        , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
        connect(m_socket, &QWebSocket::connected, this, &RealtimeSocket::connected);
        connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                &RealtimeSocket::binaryMessageReceived);
        connect(m_socket, &QWebSocket::textMessageReceived, this,
                [this](const QString &) { emit textMessageReceived(); });
        connect(m_socket, &QWebSocket::disconnected, this, &RealtimeSocket::disconnected);
        // error names both a getter and a signal in QWebSocket, so the overload has to be picked
        // by its argument.
        connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError) { emit errorOccurred(); });
    }

    void open(const QUrl &endpoint, const QString &subprotocol, qint64 maxMessageBytes) override {
        m_socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(maxMessageBytes));
        QWebSocketHandshakeOptions handshake;
        handshake.setSubprotocols({subprotocol});
        m_socket->open(QNetworkRequest(endpoint), handshake);
    }
    void sendBinaryMessage(const QByteArray &message) override {
        m_socket->sendBinaryMessage(message);
    }
    void close(quint16 code) override {
        m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
    }
    void abort() override { m_socket->abort(); }
    [[nodiscard]] bool isUnconnected() const override {
        return m_socket->state() == QAbstractSocket::UnconnectedState;
    }
    [[nodiscard]] quint16 closeCode() const override {
        return static_cast<quint16>(m_socket->closeCode());
    }
    [[nodiscard]] QString closeReason() const override { return m_socket->closeReason(); }

private:
    QWebSocket *m_socket;
};

// A WebSocket over plain TCP for ws://, as the realtime client uses one:
// binary messages, the server's pings answered, the closing handshake.
class PlainRealtimeSocket final : public RealtimeSocket {
public:
    explicit PlainRealtimeSocket(QObject *parent)
        : RealtimeSocket(parent), m_tcp(new QTcpSocket(this)), m_reader(0) {
        connect(m_tcp, &QTcpSocket::connected, this, [this]() { onTcpConnected(); });
        connect(m_tcp, &QTcpSocket::readyRead, this, [this]() { onReadyRead(); });
        connect(m_tcp, &QTcpSocket::disconnected, this, [this]() { onTcpDisconnected(); });
        connect(m_tcp, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { onTcpError(error); });
    }

    void open(const QUrl &endpoint, const QString &subprotocol, qint64 maxMessageBytes) override {
        // A new reader for each connection, so that half a frame left from an earlier one cannot
        // run into the new stream. The limit of 0 given in the constructor is replaced here.
        m_reader = websocket::FrameReader(maxMessageBytes);
        m_state = State::connecting;
        m_closeSent = false;
        m_closeCode.reset();
        m_closeReason.clear();
        m_received.clear();
        // Four 32-bit numbers make the 16 random bytes that RFC 6455 asks for as the handshake
        // key, 24 characters in base64. The key is kept because the server's answer is read
        // against it.
        std::array<quint32, 4> random{};
        QRandomGenerator::global()->fillRange(random.data(), random.size());
        m_key = QByteArray(reinterpret_cast<const char *>(random.data()), 16).toBase64();
        m_subprotocol = subprotocol.toUtf8();
        const QString host = endpoint.host();
        const int port = endpoint.port(80);
        // QUrl gives an IPv6 host without brackets, but the Host header needs them to tell address
        // from port: host ::1 with port 8000 becomes [::1]:8000.
        m_hostHeader =
            (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                .toUtf8() +
            ':' + QByteArray::number(port);
        m_path = endpoint.path(QUrl::FullyEncoded).toUtf8();
        if (endpoint.hasQuery()) {
            m_path += '?' + endpoint.query(QUrl::FullyEncoded).toUtf8();
        }
        m_tcp->connectToHost(host, static_cast<quint16>(port));
    }

    void sendBinaryMessage(const QByteArray &message) override {
        if (m_state == State::open && !m_closeSent) {
            m_tcp->write(websocket::clientFrame(websocket::Opcode::binary, message, mask()));
        }
    }

    // An open connection sends its close frame and reports disconnected later, when TCP ends.
    // While still connecting there is no handshake to carry out, so the connection is dropped and
    // disconnected is emitted before this returns. In the other states the call does nothing.
    void close(quint16 code) override {
        if (m_state == State::open) {
            sendClose(code, QString());
            m_tcp->flush();
            return;
        }
        if (m_state == State::connecting) {
            m_closeCode = code;
            // Set before the abort, so that a disconnected signal from m_tcp finds the state
            // unconnected and the end is reported once, by the emit below.
            m_state = State::unconnected;
            m_tcp->abort();
            emit disconnected();
        }
    }

    void abort() override {
        // With the state already unconnected, the TCP handlers return early, which keeps the abort
        // silent.
        m_state = State::unconnected;
        m_tcp->abort();
    }

    [[nodiscard]] bool isUnconnected() const override { return m_state == State::unconnected; }
    [[nodiscard]] quint16 closeCode() const override {
        // No recorded code means the connection ended without a close frame from either side,
        // including a refused handshake.
        return m_closeCode.value_or(websocket::kCloseAbnormal);
    }
    [[nodiscard]] QString closeReason() const override { return m_closeReason; }

private:
    enum class State {
        unconnected,
        connecting,
        open,
        closing
    };

    // RFC 6455 wants each client frame masked with a fresh, unpredictable value, so callers ask
    // for a new one per frame.
    static std::uint32_t mask() { return QRandomGenerator::global()->generate(); }

    void onTcpConnected() {
        // Turns off Nagle's algorithm, so small frames do not wait for earlier data to be
        // acknowledged.
        m_tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_tcp->write(websocket::handshakeRequest(m_hostHeader, m_path, m_key, m_subprotocol));
    }

    void onReadyRead() {
        // Read in every state: once closing, the bytes are taken and dropped. A server's answer to
        // our own close frame is therefore not parsed, and closeCode() keeps the code we sent.
        const QByteArray bytes = m_tcp->readAll();
        if (m_state == State::connecting) {
            // The answer can arrive in pieces, so it is collected and read again from its start
            // until it is whole.
            m_received += bytes;
            const websocket::HandshakeAnswer answer =
                websocket::readHandshakeAnswer(m_received, m_key, m_subprotocol);
            if (answer.status == websocket::HandshakeAnswer::Status::incomplete) {
                return;
            }
            m_received.clear();
            if (answer.status == websocket::HandshakeAnswer::Status::refused) {
                m_closeReason = answer.reason;
                fail();
                return;
            }
            m_state = State::open;
            const QPointer<PlainRealtimeSocket> self(this);
            emit connected();
            // The server may send frames right behind its answer, in the same read. They have to
            // be handled now, since no further readyRead announces them. A slot of connected() may
            // have closed or deleted this socket, hence the checks.
            if (self && m_state == State::open && !answer.rest.isEmpty()) {
                readFrames(answer.rest);
            }
            return;
        }
        if (m_state == State::open) {
            readFrames(bytes);
        }
    }

    void readFrames(const QByteArray &bytes) {
        const QPointer<PlainRealtimeSocket> self(this);
        // The events are held in a local list, so they outlive this object if a slot deletes it
        // during the loop.
        const std::vector<websocket::Event> events = m_reader.feed(bytes);
        for (const websocket::Event &event : events) {
            switch (event.kind) {
            case websocket::Event::Kind::binary:
                emit binaryMessageReceived(event.payload);
                break;
            case websocket::Event::Kind::text:
                emit textMessageReceived();
                break;
            case websocket::Event::Kind::ping:
                // A pong has to carry the ping's own payload back.
                m_tcp->write(
                    websocket::clientFrame(websocket::Opcode::pong, event.payload, mask()));
                break;
            case websocket::Event::Kind::pong:
                break;
            case websocket::Event::Kind::close:
                if (!m_closeSent) {
                    sendClose(event.code, event.reason);
                }
                m_closeCode = event.code;
                m_closeReason = event.reason;
                m_state = State::closing;
                // Closes after the pending writes, so the close frame still goes out. It can raise
                // the disconnected signal at once, so nothing of this object is touched
                // afterwards.
                m_tcp->disconnectFromHost();
                return;
            }
            // A slot may have deleted, closed or aborted the socket; the events left from this
            // read are then dropped.
            if (!self || m_state != State::open) {
                return;
            }
        }
        // Looked at after the loop, so messages that were complete before the bad frame are still
        // delivered.
        if (const auto &failure = m_reader.failure()) {
            if (!m_closeSent) {
                sendClose(failure->code, failure->reason);
            }
            m_closeCode = failure->code;
            m_closeReason = failure->reason;
            m_state = State::closing;
            m_tcp->disconnectFromHost();
        }
    }

    void sendClose(quint16 code, const QString &reason) {
        m_closeSent = true;
        // Without a code the server's close is answered with an empty one.
        const QByteArray payload = code == websocket::kCloseNoStatus
                                       ? QByteArray()
                                       : websocket::closePayload(code, reason);
        m_tcp->write(websocket::clientFrame(websocket::Opcode::close, payload, mask()));
        if (m_state == State::open) {
            m_state = State::closing;
            // Keeps a code that is already recorded. When we start the close, this is the code
            // that closeCode() reports.
            if (!m_closeCode) {
                m_closeCode = code;
            }
        }
    }

    // The handshake failed: the connection ends without one.
    void fail() {
        // The state goes first to mute the TCP handlers during the abort; the two signals are then
        // emitted here, error before disconnected. The second one needs the object to have
        // survived the first.
        m_state = State::unconnected;
        m_tcp->abort();
        const QPointer<PlainRealtimeSocket> self(this);
        emit errorOccurred();
        if (self) {
            emit disconnected();
        }
    }

    void onTcpDisconnected() {
        if (m_state == State::unconnected) {
            return;
        }
        m_state = State::unconnected;
        emit disconnected();
    }

    void onTcpError(QAbstractSocket::SocketError error) {
        if (m_state == State::unconnected) {
            return;
        }
        // The server's end of a closing handshake.
        if (error == QAbstractSocket::RemoteHostClosedError && m_state == State::closing) {
            return;
        }
        // While TCP is not yet down, its own disconnected signal is still to come and
        // onTcpDisconnected() reports the end. A connection that was never made, such as a refused
        // one, gives no such signal, so the code below emits both.
        if (m_tcp->state() != QAbstractSocket::UnconnectedState) {
            emit errorOccurred();
            return;
        }
        m_state = State::unconnected;
        const QPointer<PlainRealtimeSocket> self(this);
        emit errorOccurred();
        if (self) {
            emit disconnected();
        }
    }

    QTcpSocket *m_tcp;
    websocket::FrameReader m_reader;
    State m_state = State::unconnected;
    bool m_closeSent = false;
    std::optional<quint16> m_closeCode;
    QString m_closeReason;
    // Holds handshake bytes only; it is emptied once the answer is accepted or refused.
    QByteArray m_received;
    QByteArray m_key;
    QByteArray m_subprotocol;
    QByteArray m_hostHeader;
    QByteArray m_path;
};

} // namespace

// The result belongs to `parent`. Every scheme other than ws, in upper or lower case, gets Qt's
// socket.
RealtimeSocket *RealtimeSocket::create(const QUrl &endpoint, QObject *parent) {
    if (endpoint.scheme().compare(QLatin1String("ws"), Qt::CaseInsensitive) == 0) {
        return new PlainRealtimeSocket(parent);
    }
    return new QtRealtimeSocket(parent);
}

} // namespace lirva::app::services::network::realtime
