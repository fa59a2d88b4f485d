/*
 * Checks the byte level of a WebSocket client without opening a socket: the upgrade request, the
 * reading of the server's answer, the decoding of server frames and the building of client frames.
 * answerHead and serverFrame build the server's side by hand, so a test can bend a single header
 * or bit. The parts meet in the order of a connection: readHandshakeAnswer hands on whatever
 * follows the answer's head, and such bytes are what FrameReader turns into events. A reader keeps
 * its state between calls to feed, and after a failure it yields no more events.
 */
#include "app/services/network/realtime/websocket_stream.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network::realtime::websocket {
namespace {

// The example of RFC 6455, section 1.3.
const QByteArray kKey = QByteArrayLiteral("dGhlIHNhbXBsZSBub25jZQ==");
// Belongs to kKey: the standard derives it from the key with a fixed GUID, SHA-1 and Base64.
// Changing one means computing the other again.
const QByteArray kAccept = QByteArrayLiteral("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
const QByteArray kProtocol = QByteArrayLiteral("centrifuge-protobuf");

QByteArray answerHead(const QByteArray &status, const QByteArray &accept,
                      const QByteArray &protocol) {
    // Deliberately not the spelling of the request: "WebSocket" has capitals and Connection holds
    // a list. That such an answer is accepted shows that case is ignored and the list is searched.
    QByteArray head = status + "\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n";
    head += "Sec-WebSocket-Accept: " + accept + "\r\n";
    // An empty protocol leaves the header out altogether, which is not the same as sending it
    // without a value.
    if (!protocol.isEmpty()) {
        head += "Sec-WebSocket-Protocol: " + protocol + "\r\n";
    }
    return head + "\r\n";
}

// A server's frame: never masked.
QByteArray serverFrame(std::uint8_t first, const QByteArray &payload) {
    QByteArray frame;
    frame.append(static_cast<char>(first));
    // Up to 125 the length fits into the second byte. The top bit of that byte is the mask flag,
    // and it stays clear here.
    if (payload.size() <= 125) {
        frame.append(static_cast<char>(payload.size()));
    } else {
        // The value 126 announces a 16-bit length, high byte first: 300 becomes 126, 1, 44. Longer
        // payloads than 65,535 bytes do not fit this form.
        frame.append(static_cast<char>(126));
        frame.append(static_cast<char>(payload.size() >> 8));
        frame.append(static_cast<char>(payload.size() & 0xFF));
    }
    return frame + payload;
}

TEST(WebSocketStreamTest, TheRequestAsksForTheUpgradeTheKeyAndTheSubprotocol) {
    const QByteArray request =
        handshakeRequest("127.0.0.1:4100", "/connection/websocket?x=1", kKey, kProtocol);
    EXPECT_TRUE(request.startsWith("GET /connection/websocket?x=1 HTTP/1.1\r\n"));
    // The line break at the start of each pattern ties the header name to the beginning of a line.
    EXPECT_TRUE(request.contains("\r\nHost: 127.0.0.1:4100\r\n"));
    EXPECT_TRUE(request.contains("\r\nUpgrade: websocket\r\n"));
    EXPECT_TRUE(request.contains("\r\nConnection: Upgrade\r\n"));
    EXPECT_TRUE(request.contains("\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"));
    EXPECT_TRUE(request.contains("\r\nSec-WebSocket-Version: 13\r\n"));
    EXPECT_TRUE(request.contains("\r\nSec-WebSocket-Protocol: centrifuge-protobuf\r\n"));
    EXPECT_TRUE(request.endsWith("\r\n\r\n"));
}

TEST(WebSocketStreamTest, AnAcceptedAnswerHandsOnTheBytesAfterIt) {
    // A server may send its first frames together with the answer, in one read. They would be lost
    // if rest did not carry them.
    const QByteArray frames = serverFrame(0x82, "abc");
    const HandshakeAnswer answer = readHandshakeAnswer(
        answerHead("HTTP/1.1 101 Switching Protocols", kAccept, kProtocol) + frames, kKey,
        kProtocol);
    ASSERT_EQ(answer.status, HandshakeAnswer::Status::accepted) << answer.reason.toStdString();
    EXPECT_EQ(answer.rest, frames);
}

TEST(WebSocketStreamTest, AnswersThatDoNotOpenTheConnectionAreRefused) {
    struct Case {
        const char *what;
        QByteArray received;
    };
    // Most cases spoil one point of a good answer. The last one has no blank line at its end:
    // without the bound on its size it would count as incomplete, and the client would go on
    // collecting.
    const Case cases[] = {
        {"not 101", answerHead("HTTP/1.1 403 Forbidden", kAccept, kProtocol)},
        {"another key's accept",
         answerHead("HTTP/1.1 101 Switching Protocols", "x3JJHMbDL1EzLkh9GBhXDw==", kProtocol)},
        {"no subprotocol", answerHead("HTTP/1.1 101 Switching Protocols", kAccept, "")},
        {"another subprotocol", answerHead("HTTP/1.1 101 Switching Protocols", kAccept, "json")},
        {"no upgrade", "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " + kAccept +
                           "\r\nSec-WebSocket-Protocol: centrifuge-protobuf\r\n\r\n"},
        {"a head longer than 16 KB", "HTTP/1.1 101 OK\r\nX: " + QByteArray(16 * 1024, 'a')},
    };
    for (const Case &test : cases) {
        const HandshakeAnswer answer = readHandshakeAnswer(test.received, kKey, kProtocol);
        EXPECT_EQ(answer.status, HandshakeAnswer::Status::refused) << test.what;
        EXPECT_FALSE(answer.reason.isEmpty()) << test.what;
    }
}

TEST(WebSocketStreamTest, AHeadNotEndedYetIsIncomplete) {
    // One byte short, the closing blank line is cut in half, so more input could still make this a
    // good answer.
    const QByteArray head = answerHead("HTTP/1.1 101 Switching Protocols", kAccept, kProtocol);
    EXPECT_EQ(readHandshakeAnswer(head.left(head.size() - 1), kKey, kProtocol).status,
              HandshakeAnswer::Status::incomplete);
}

TEST(WebSocketStreamTest, FramesReadByteByByteGiveTheMessagesJoinedAndTheControlFrames) {
    // The first byte of a frame is the final bit, 0x80, plus the opcode. So 0x02 opens a binary
    // message that goes on, 0x00 continues it, 0x80 ends it, and 0x89 is a complete ping.
    QByteArray bytes;
    bytes += serverFrame(0x02, "he");   // binary, not final
    bytes += serverFrame(0x89, "beat"); // ping between the fragments
    bytes += serverFrame(0x00, "ll");   // continuation
    bytes += serverFrame(0x80, "o");    // final continuation
    bytes += serverFrame(0x81, "text");
    bytes += serverFrame(0x82, QByteArray(300, 'x'));
    // The payload of a close starts with its code, high byte first: 0x0b * 256 + 0xb8 = 3000.
    bytes += serverFrame(0x88, QByteArray("\x0b\xb8", 2) + "going away");
    FrameReader reader(1000);
    std::vector<Event> events;
    // Single bytes split the input at every possible place, inside headers and lengths too, so the
    // reader must carry half-read frames over from call to call.
    for (const char byte : bytes) {
        for (Event &event : reader.feed(QByteArray(1, byte))) {
            events.push_back(std::move(event));
        }
    }
    ASSERT_FALSE(reader.failure().has_value()) << reader.failure()->reason.toStdString();
    // Seven frames give five events: the three fragments join into one message. The ping comes
    // first because it is complete before that message is.
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events[0].kind, Event::Kind::ping);
    EXPECT_EQ(events[0].payload, "beat");
    EXPECT_EQ(events[1].kind, Event::Kind::binary);
    EXPECT_EQ(events[1].payload, "hello");
    EXPECT_EQ(events[2].kind, Event::Kind::text);
    EXPECT_EQ(events[2].payload, "text");
    EXPECT_EQ(events[3].payload, QByteArray(300, 'x'));
    EXPECT_EQ(events[4].kind, Event::Kind::close);
    EXPECT_EQ(events[4].code, 3000);
    EXPECT_EQ(events[4].reason, QStringLiteral("going away"));
}

TEST(WebSocketStreamTest, FramesThatBreakTheProtocolEndTheReadingWithTheirCode) {
    struct Case {
        const char *what;
        QByteArray bytes;
        quint16 code;
    };
    // The codes are those of the standard: 1002 for a protocol error, 1007 for text that is not
    // valid, 1009 for a message too big. 0xC2 is a final binary frame with a reserved bit, 0x40,
    // added. Arrays that contain zero bytes are given their size, since a C string would end at
    // the first zero.
    const Case cases[] = {
        {"masked by the server", QByteArray("\x82\x81\x01\x02\x03\x04x", 7), 1002},
        {"a reserved bit", serverFrame(0xC2, "x"), 1002},
        {"an unknown data opcode", serverFrame(0x83, "x"), 1002},
        {"an unknown control opcode", serverFrame(0x8B, "x"), 1002},
        {"a fragmented ping", serverFrame(0x09, "x"), 1002},
        {"a continuation of nothing", serverFrame(0x80, "x"), 1002},
        {"a message inside another", serverFrame(0x02, "x") + serverFrame(0x82, "y"), 1002},
        {"a message over the bound",
         serverFrame(0x02, QByteArray(60, 'a')) + serverFrame(0x80, QByteArray(60, 'b')), 1009},
        {"a length with its top bit", QByteArray("\x82\x7f\x80\0\0\0\0\0\0\0", 10), 1002},
        {"a close code cut short", serverFrame(0x88, "\x03"), 1002},
        {"a close reason that is not UTF-8", serverFrame(0x88, QByteArray("\x03\xe8\xff", 3)),
         1007},
    };
    for (const Case &test : cases) {
        // The bound of 100 holds for the joined message: two fragments of 60 bytes each pass
        // alone, but together they make 120 and fail with 1009.
        FrameReader reader(100);
        (void)reader.feed(test.bytes);
        ASSERT_TRUE(reader.failure().has_value()) << test.what;
        EXPECT_EQ(reader.failure()->code, test.code) << test.what;
        // Nothing is read after a failure.
        EXPECT_TRUE(reader.feed(serverFrame(0x82, "after")).empty()) << test.what;
    }
}

TEST(WebSocketStreamTest, ClientFramesAreFinalMaskedAndCarryTheirLength) {
    struct Case {
        qsizetype size;
        QByteArray head;
    };
    // One case for each form of the length, with the mask bit 0x80 added to the second byte: 125
    // gives 0xfd, 126 gives 0xfe and two bytes of length, and 65,536 gives 0xff and eight.
    const Case cases[] = {
        {125, QByteArray("\x82\xfd", 2)},
        {126, QByteArray("\x82\xfe\x00\x7e", 4)},
        {65536, QByteArray("\x82\xff\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
    };
    for (const Case &test : cases) {
        QByteArray payload(test.size, '\0');
        for (qsizetype i = 0; i < payload.size(); ++i) {
            // Neighbouring bytes differ, so a payload that was shifted or cut would not compare
            // equal.
            payload[i] = static_cast<char>(i * 7);
        }
        const QByteArray frame = clientFrame(Opcode::binary, payload, 0xA1B2C3D4);
        ASSERT_TRUE(frame.startsWith(test.head)) << test.size;
        const qsizetype at = test.head.size();
        ASSERT_EQ(frame.size(), at + 4 + test.size);
        EXPECT_EQ(frame.mid(at, 4), QByteArray("\xa1\xb2\xc3\xd4", 4));
        QByteArray unmasked = frame.mid(at + 4);
        for (qsizetype i = 0; i < unmasked.size(); ++i) {
            // The four mask bytes repeat along the payload, and applying XOR a second time
            // restores the original byte.
            unmasked[i] = static_cast<char>(unmasked[i] ^ frame[at + i % 4]);
        }
        EXPECT_EQ(unmasked, payload) << test.size;
    }
}

TEST(WebSocketStreamTest, ACloseReasonIsCutToAControlFrameAtAWholeCharacter) {
    const QByteArray payload = closePayload(1000, QString(100, QChar(0x00e9)));
    // Two bytes of code and 61 two-byte characters: the 62nd would pass 125.
    EXPECT_EQ(payload.size(), 124);
    EXPECT_EQ(payload.left(2), QByteArray("\x03\xe8", 2));
    // Half a character in the spare 125th byte would decode to a replacement character and break
    // this comparison.
    EXPECT_EQ(QString::fromUtf8(payload.mid(2)), QString(61, QChar(0x00e9)));
}

} // namespace
} // namespace lirva::app::services::network::realtime::websocket
