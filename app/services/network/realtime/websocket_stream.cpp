/*
 * Builds and reads the bytes of a WebSocket connection from the client's end. The free functions
 * keep no state: handshakeRequest and readHandshakeAnswer must be given the same key, and the
 * answer is parsed afresh from everything received so far. Once it is accepted, its rest belongs
 * at the start of what goes to FrameReader::feed. There readFrame takes one frame after another
 * off m_buffer and appends events, until the data runs out or fail stops the reader for good.
 * Outgoing frames come from clientFrame, with closePayload making the body of a close.
 */
#include "app/services/network/realtime/websocket_stream.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QList>
#include <QtCore/QStringDecoder>

#include <array>
#include <utility>

namespace lirva::app::services::network::realtime::websocket {

namespace {

constexpr char kAcceptSuffix[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr qsizetype kMaxControlPayload = 125;

// The hash covers the key's base64 text as it was sent, not the 16 bytes it encodes; decoding it
// first would give a value no server answers with.
QByteArray acceptFor(const QByteArray &key) {
    return QCryptographicHash::hash(key + kAcceptSuffix, QCryptographicHash::Sha1).toBase64();
}

// Whether a header's comma-separated value names `token`, in any case.
bool listsToken(const QByteArray &value, const QByteArray &token) {
    // Splitting matters because Connection may carry several options: "keep-alive, Upgrade" still
    // names "upgrade", while "upgraded" does not, since each trimmed part is compared whole.
    const QList<QByteArray> parts = value.split(',');
    for (const QByteArray &part : parts) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray handshakeRequest(const QByteArray &host, const QByteArray &path, const QByteArray &key,
                            const QByteArray &subprotocol) {
    QByteArray request;
    request += "GET " + (path.isEmpty() ? QByteArray("/") : path) + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "Upgrade: websocket\r\n";
    request += "Connection: Upgrade\r\n";
    request += "Sec-WebSocket-Key: " + key + "\r\n";
    request += "Sec-WebSocket-Version: 13\r\n";
    // With an empty subprotocol the header is left out altogether, and readHandshakeAnswer then
    // does not look at what the server names.
    if (!subprotocol.isEmpty()) {
        request += "Sec-WebSocket-Protocol: " + subprotocol + "\r\n";
    }
    request += "\r\n";
    return request;
}

HandshakeAnswer readHandshakeAnswer(const QByteArray &received, const QByteArray &key,
                                    const QByteArray &subprotocol) {
    HandshakeAnswer answer;
    const qsizetype end = received.indexOf("\r\n\r\n");
    // The limit counts the closing blank line, so a head of exactly 16384 bytes passes and one of
    // 16385 is refused even though its end has arrived. Without an end, the answer stays
    // incomplete until more than 16384 bytes have come in.
    if (end < 0 || end + 4 > kMaxHandshakeBytes) {
        if (end >= 0 || received.size() > kMaxHandshakeBytes) {
            answer.status = HandshakeAnswer::Status::refused;
            answer.reason = QStringLiteral("the handshake's answer is too long");
        }
        return answer;
    }
    // From here the head is whole, so waiting cannot help: each return below is a refusal unless
    // the last branch turns it into an acceptance.
    answer.status = HandshakeAnswer::Status::refused;
    // Splitting at the line feed leaves a carriage return on the lines, which is why each is
    // trimmed before use.
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "101") {
        answer.reason = QStringLiteral("the server did not switch protocols: %1")
                            .arg(QString::fromLatin1(lines.value(0).trimmed().left(80)));
        return answer;
    }
    bool upgrade = false;
    bool connection = false;
    QByteArray accept;
    QByteArray protocol;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade") {
            upgrade = listsToken(value, "websocket");
        } else if (name == "connection") {
            connection = listsToken(value, "upgrade");
        } else if (name == "sec-websocket-accept") {
            accept = value;
        } else if (name == "sec-websocket-protocol") {
            protocol = value;
        }
    }
    if (!upgrade || !connection) {
        answer.reason = QStringLiteral("the server's answer does not upgrade to a WebSocket");
    } else if (accept != acceptFor(key)) {
        answer.reason = QStringLiteral("the server's accept key does not match");
    } else if (!subprotocol.isEmpty() && protocol != subprotocol) {
        answer.reason = QStringLiteral("the server did not take the subprotocol");
    } else {
        answer.status = HandshakeAnswer::Status::accepted;
        // The server may send frames right behind its answer, in the same read. They would be lost
        // if they were not handed on here.
        answer.rest = received.mid(end + 4);
    }
    return answer;
}

QByteArray clientFrame(Opcode opcode, const QByteArray &payload, std::uint32_t mask) {
    QByteArray frame;
    const auto size = static_cast<quint64>(payload.size());
    // 14 is the longest head: 2 bytes, 8 of extended length and 4 of mask.
    frame.reserve(payload.size() + 14);
    frame.append(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
    // The shortest length form that fits is used, high byte first, and 0x80 in the second byte
    // marks the frame as masked. A payload of 300 bytes gives 126, then 0x01 and 0x2C.
    if (size <= 125) {
        frame.append(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.append(static_cast<char>(0x80 | 126));
        frame.append(static_cast<char>(size >> 8));
        frame.append(static_cast<char>(size & 0xFF));
    } else {
        frame.append(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame.append(static_cast<char>((size >> shift) & 0xFF));
        }
    }
    // The key bytes go out in the order they are applied: mask 0x01020304 sends 1, 2, 3, 4, and
    // payload byte 4 is combined with 1 again. The payload is masked in the frame's own copy, so
    // the caller's bytes stay as they were.
    const std::array<char, 4> key{
        static_cast<char>(mask >> 24), static_cast<char>((mask >> 16) & 0xFF),
        static_cast<char>((mask >> 8) & 0xFF), static_cast<char>(mask & 0xFF)};
    frame.append(key.data(), 4);
    const qsizetype start = frame.size();
    frame.append(payload);
    char *data = frame.data() + start;
    for (qsizetype i = 0; i < payload.size(); ++i) {
        data[i] = static_cast<char>(data[i] ^ key[static_cast<std::size_t>(i % 4)]);
    }
    return frame;
}

QByteArray closePayload(quint16 code, const QString &reason) {
    QByteArray payload;
    payload.append(static_cast<char>(code >> 8));
    payload.append(static_cast<char>(code & 0xFF));
    QByteArray text = reason.toUtf8();
    // Cut whole characters only: a continuation byte never starts the cut.
    qsizetype room = kMaxControlPayload - 2;
    // text[room] is the first byte to be dropped; if it continues a character, the cut moves back
    // to that character's lead byte. With 122 ASCII bytes followed by a three-byte character, room
    // goes from 123 to 122 and the whole character is left out.
    if (text.size() > room) {
        while (room > 0 && (static_cast<std::uint8_t>(text[room]) & 0xC0) == 0x80) {
            --room;
        }
        text.truncate(room);
    }
    payload.append(text);
    return payload;
}

std::vector<Event> FrameReader::feed(const QByteArray &bytes) {
    std::vector<Event> events;
    // Events read before a failure in the same call are still returned, so failure() has to be
    // checked after feed even when it gave events.
    if (m_failure) {
        return events;
    }
    m_buffer.append(bytes);
    while (readFrame(events)) {
    }
    // Consumed bytes are removed once per call rather than per frame, so many small frames in one
    // piece do not shift the buffer each time. An unfinished frame stays at the front for the next
    // call.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return events;
}

// Clearing the buffer invalidates the data pointer in readFrame, which therefore returns right
// after calling this. The zeroed offset keeps feed from removing anything afterwards.
void FrameReader::fail(quint16 code, const QString &reason) {
    m_failure = Failure{code, reason};
    m_buffer.clear();
    m_offset = 0;
    m_message.clear();
}

bool FrameReader::readFrame(std::vector<Event> &events) {
    const qsizetype available = m_buffer.size() - m_offset;
    if (m_failure || available < 2) {
        return false;
    }
    const auto *data = reinterpret_cast<const std::uint8_t *>(m_buffer.constData() + m_offset);
    const bool final = (data[0] & 0x80) != 0;
    const auto opcode = static_cast<std::uint8_t>(data[0] & 0x0F);
    if ((data[0] & 0x70) != 0) {
        fail(kCloseProtocolError, QStringLiteral("a frame uses reserved bits"));
        return false;
    }
    if ((data[1] & 0x80) != 0) {
        fail(kCloseProtocolError, QStringLiteral("the server masked a frame"));
        return false;
    }
    quint64 length = data[1] & 0x7F;
    qsizetype head = 2;
    // 126 and 127 are markers for a length in the next 2 or 8 bytes. Until those are here the
    // frame is left untouched, and a later call parses it again from its first byte.
    if (length == 126) {
        if (available < 4) {
            return false;
        }
        length = (quint64{data[2]} << 8) | data[3];
        head = 4;
    } else if (length == 127) {
        if (available < 10) {
            return false;
        }
        length = 0;
        for (int i = 2; i < 10; ++i) {
            length = (length << 8) | data[i];
        }
        // A length below 2^63 keeps the sum with m_message's size from wrapping around in the
        // limit check.
        if ((length >> 63) != 0) {
            fail(kCloseProtocolError, QStringLiteral("a frame's length is out of range"));
            return false;
        }
        head = 10;
    }
    const bool control = (opcode & 0x8) != 0;
    if (control) {
        if (opcode != 0x8 && opcode != 0x9 && opcode != 0xA) {
            fail(kCloseProtocolError, QStringLiteral("a frame has an unknown opcode"));
            return false;
        }
        if (!final || length > kMaxControlPayload) {
            fail(kCloseProtocolError, QStringLiteral("a control frame is fragmented or long"));
            return false;
        }
    } else {
        if (opcode > 0x2) {
            fail(kCloseProtocolError, QStringLiteral("a frame has an unknown opcode"));
            return false;
        }
        // A continuation is right only inside a message, and text or binary only outside one.
        // Control frames skip this test, so a ping between two fragments leaves the joining
        // undisturbed.
        if ((opcode == 0x0) != m_inMessage) {
            fail(kCloseProtocolError, m_inMessage
                                          ? QStringLiteral("a message began inside another")
                                          : QStringLiteral("a continuation began no message"));
            return false;
        }
        const auto joined = static_cast<quint64>(m_message.size()) + length;
        // Judged from the head alone, before the payload is waited for. With a limit of 1000 and
        // 900 bytes already joined, a fragment of 100 passes and one of 101 fails.
        if (joined > static_cast<quint64>(m_maxMessageBytes)) {
            fail(kCloseTooMuchData, QStringLiteral("a message is longer than allowed"));
            return false;
        }
    }
    if (static_cast<quint64>(available - head) < length) {
        return false;
    }
    const QByteArray payload = m_buffer.mid(m_offset + head, static_cast<qsizetype>(length));
    // The offset moves only once the whole frame is present, and payload is a copy that outlives
    // the removal in feed.
    m_offset += head + static_cast<qsizetype>(length);
    if (control) {
        Event event;
        if (opcode == 0x9) {
            event.kind = Event::Kind::ping;
            event.payload = payload;
        } else if (opcode == 0xA) {
            event.kind = Event::Kind::pong;
            event.payload = payload;
        } else {
            event.kind = Event::Kind::close;
            // An empty payload is a valid close and keeps the default kCloseNoStatus; a single
            // byte cannot hold a code. The bytes 0x03 0xE8 read as 1000.
            if (payload.size() == 1) {
                fail(kCloseProtocolError, QStringLiteral("a close frame's code is cut short"));
                return false;
            }
            if (payload.size() >= 2) {
                event.code = static_cast<quint16>((static_cast<std::uint8_t>(payload[0]) << 8) |
                                                  static_cast<std::uint8_t>(payload[1]));
                QStringDecoder utf8(QStringDecoder::Utf8);
                event.reason = utf8(payload.mid(2));
                if (utf8.hasError()) {
                    fail(kCloseBadPayload, QStringLiteral("a close frame's reason is not UTF-8"));
                    return false;
                }
            }
        }
        events.push_back(std::move(event));
        return true;
    }
    if (opcode != 0x0) {
        m_inMessage = true;
        // Kept for the final fragment, whose own opcode may be continuation and so does not tell
        // text from binary.
        m_messageOpcode = static_cast<Opcode>(opcode);
        m_message.clear();
    }
    m_message.append(payload);
    if (final) {
        Event event;
        event.kind = m_messageOpcode == Opcode::text ? Event::Kind::text : Event::Kind::binary;
        event.payload = std::exchange(m_message, {});
        m_inMessage = false;
        events.push_back(std::move(event));
    }
    // True means a frame was consumed, not that an event was added: a fragment that is not final
    // gives none, yet feed must go on to the next frame.
    return true;
}

} // namespace lirva::app::services::network::realtime::websocket
