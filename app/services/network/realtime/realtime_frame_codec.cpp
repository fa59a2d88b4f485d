/*
 * Translates between binary WebSocket frames and Protobuf messages. A frame is a run of messages,
 * each preceded by its length as a varint, so one frame can carry several. Decoding checks size,
 * count and lengths as it goes and throws RealtimeProtocolError at the first violation, returning
 * no partial result. Encoding appends to a frame supplied by the caller.
 */
#include "app/services/network/realtime/realtime_frame_codec.h"

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <string>

namespace lirva::app::services::network::realtime {

namespace {

// Reads the varint length at `pos`; false when the frame ends inside it or it
// is longer than a 32-bit length may be.
bool realtimeCodecReadLength(const QByteArray &frame, qsizetype &pos, std::uint64_t &length) {
    // Each byte adds seven bits, lowest group first, and a set high bit means more follow. Bytes
    // 0xAC 0x02 give 44 + (2 << 7) = 300 and move `pos` by two. A fifth byte with its high bit
    // still set is refused.
    length = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (pos >= frame.size()) {
            return false;
        }
        const auto byte = static_cast<std::uint8_t>(frame.at(pos++));
        length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

template <class Message>
std::vector<Message> realtimeCodecDecode(const QByteArray &frame, const char *what) {
    if (frame.size() > RealtimeFrameCodec::kMaxFrameBytes) {
        throw RealtimeProtocolError("realtime frame too large");
    }
    std::vector<Message> messages;
    qsizetype pos = 0;
    while (pos < frame.size()) {
        // A separate limit is needed because an empty message takes only one byte, so a frame
        // within the size limit could still hold a huge number of them.
        if (messages.size() >= RealtimeFrameCodec::kMaxMessagesPerFrame) {
            throw RealtimeProtocolError("too many messages in one realtime frame");
        }
        std::uint64_t length = 0;
        if (!realtimeCodecReadLength(frame, pos, length)) {
            throw RealtimeProtocolError(std::string("truncated length of a realtime ") + what);
        }
        // Compared with the bytes left after the prefix, so the parser never reads beyond the
        // frame. A length of 0 is valid and yields an empty message.
        if (length > static_cast<std::uint64_t>(frame.size() - pos)) {
            throw RealtimeProtocolError(std::string("realtime ") + what + " runs past its frame");
        }
        Message message;
        if (!message.ParseFromArray(frame.constData() + pos, static_cast<int>(length))) {
            throw RealtimeProtocolError(std::string("malformed realtime ") + what);
        }
        pos += static_cast<qsizetype>(length);
        messages.push_back(std::move(message));
    }
    return messages;
}

void realtimeCodecAppend(QByteArray &frame, const google::protobuf::MessageLite &message) {
    const std::string bytes = message.SerializeAsString();
    auto length = static_cast<std::uint64_t>(bytes.size());
    // Writes the form that realtimeCodecReadLength reads: 300 becomes 0xAC, then 0x02. Lengths
    // below 128 skip the loop and take one byte.
    while (length >= 0x80) {
        frame.append(static_cast<char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    frame.append(static_cast<char>(length));
    frame.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::vector<wire::Reply> RealtimeFrameCodec::decodeReplies(const QByteArray &frame) {
    return realtimeCodecDecode<wire::Reply>(frame, "reply");
}

std::vector<wire::Command> RealtimeFrameCodec::decodeCommands(const QByteArray &frame) {
    return realtimeCodecDecode<wire::Command>(frame, "command");
}

void RealtimeFrameCodec::append(QByteArray &frame, const wire::Command &command) {
    realtimeCodecAppend(frame, command);
}

void RealtimeFrameCodec::append(QByteArray &frame, const wire::Reply &reply) {
    realtimeCodecAppend(frame, reply);
}

} // namespace lirva::app::services::network::realtime
