#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace lirva::app::services::network::realtime {

// The client's side of a WebSocket (RFC 6455) over a plain connection, as
// bytes: the opening handshake, the frames it writes and the reading of the
// server's frames. No sockets, no timers: the realtime socket for ws://
// (realtime_socket.h) moves the bytes.
namespace websocket {

inline constexpr quint16 kCloseNormal = 1000;
inline constexpr quint16 kCloseProtocolError = 1002;
inline constexpr quint16 kCloseNoStatus = 1005;
inline constexpr quint16 kCloseAbnormal = 1006;
inline constexpr quint16 kCloseBadPayload = 1007;
inline constexpr quint16 kCloseTooMuchData = 1009;
// The longest answer to the handshake that is read.
inline constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;

// The request that opens the connection to `path` (with its query) at
// `host` ("name:port"), asking for `subprotocol`; `key` is the base64 of 16
// random bytes.
[[nodiscard]] QByteArray handshakeRequest(const QByteArray &host, const QByteArray &path,
                                          const QByteArray &key, const QByteArray &subprotocol);

// The answer to the handshake, read from the start of what the server sent.
struct HandshakeAnswer {
    enum class Status {
        incomplete,
        accepted,
        refused
    };
    Status status = Status::incomplete;
    // Accepted: the bytes after the answer's head (the first frames).
    QByteArray rest;
    // Refused: why.
    QString reason;
};

// Accepted only for "101" with the upgrade to websocket, the accept key that
// `key` asks for and, when `subprotocol` is not empty, that subprotocol.
// Incomplete while the head has not ended and is within kMaxHandshakeBytes.
[[nodiscard]] HandshakeAnswer readHandshakeAnswer(const QByteArray &received, const QByteArray &key,
                                                  const QByteArray &subprotocol);

enum class Opcode : std::uint8_t {
    continuation = 0x0,
    text = 0x1,
    binary = 0x2,
    close = 0x8,
    ping = 0x9,
    pong = 0xA,
};

// One whole frame from the client: final, masked with `mask`.
[[nodiscard]] QByteArray clientFrame(Opcode opcode, const QByteArray &payload, std::uint32_t mask);
// A close frame's payload: the code, then the reason in UTF-8 (cut to fit a
// control frame).
[[nodiscard]] QByteArray closePayload(quint16 code, const QString &reason);

// What the server's frames said, in order.
struct Event {
    enum class Kind {
        binary,
        text,
        ping,
        pong,
        close
    };
    Kind kind = Kind::binary;
    // The message (binary, text), the ping's or pong's payload.
    QByteArray payload;
    // close: the server's code (kCloseNoStatus without one) and reason.
    quint16 code = kCloseNoStatus;
    QString reason;
};

// Reads the server's frames as they arrive, in pieces of any size. A
// message's fragments are joined; a message longer than `maxMessageBytes`,
// or a frame that breaks the protocol, ends the reading with a failure
// (its close code and reason), after which nothing more is read.
class FrameReader {
public:
    explicit FrameReader(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    // The events of the whole frames that `bytes` completes.
    [[nodiscard]] std::vector<Event> feed(const QByteArray &bytes);

    struct Failure {
        quint16 code = kCloseProtocolError;
        QString reason;
    };
    [[nodiscard]] const std::optional<Failure> &failure() const { return m_failure; }

private:
    // One frame from the front of the buffer into `events`; false when the
    // buffer does not hold a whole frame yet or the reading failed.
    bool readFrame(std::vector<Event> &events);
    void fail(quint16 code, const QString &reason);

    qint64 m_maxMessageBytes;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    // The message whose fragments are being joined.
    bool m_inMessage = false;
    Opcode m_messageOpcode = Opcode::binary;
    QByteArray m_message;
    std::optional<Failure> m_failure;
};

} // namespace websocket
} // namespace lirva::app::services::network::realtime
