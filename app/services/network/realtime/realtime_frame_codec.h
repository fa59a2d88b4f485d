#pragma once

// The wire form of the realtime protocol: one WebSocket binary frame holds
// one or more messages, each preceded by its byte length as a varint. Only
// the client and the test server include this header (it pulls in the
// generated messages).

#include "app/services/network/realtime/realtime_protocol.pb.h"

#include <QtCore/QByteArray>

#include <stdexcept>
#include <vector>

namespace lirva::app::services::network::realtime {

namespace wire = ::lirva::realtime::wire;

// A frame the peer sent that does not read as the protocol.
class RealtimeProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RealtimeFrameCodec {
public:
    // A frame larger than this is refused before it is read (the socket
    // refuses it too): it bounds what one peer message can make us hold.
    static constexpr qsizetype kMaxFrameBytes = 1024 * 1024;
    // Messages in one frame; an empty message (a ping) costs one byte, so
    // the frame bound alone would allow a million of them.
    static constexpr std::size_t kMaxMessagesPerFrame = 4096;

    // Throws RealtimeProtocolError on anything but a whole, well-formed
    // sequence of messages. An empty frame has no messages.
    [[nodiscard]] static std::vector<wire::Reply> decodeReplies(const QByteArray &frame);
    [[nodiscard]] static std::vector<wire::Command> decodeCommands(const QByteArray &frame);

    // Appends one message to a frame being built.
    static void append(QByteArray &frame, const wire::Command &command);
    static void append(QByteArray &frame, const wire::Reply &reply);
};

} // namespace lirva::app::services::network::realtime
