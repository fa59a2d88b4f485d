// A binary frame off the realtime WebSocket. Reading must either refuse it
// with the protocol error or give messages that, written again, read back to
// the same messages; it never reads more than the frame bounds allow.
#include "app/services/network/realtime/realtime_frame_codec.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>

#include <cstdlib>
#include <string>
#include <vector>

using lirva::app::services::network::realtime::RealtimeFrameCodec;
using lirva::app::services::network::realtime::RealtimeProtocolError;

namespace realtime_frames_fuzz {

void realtimeFramesRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Map entries have no order on the wire; compare them sorted.
std::string realtimeFramesCanonical(const google::protobuf::MessageLite &message) {
    std::string out;
    {
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return out;
}

template <class Message, class Decode>
void realtimeFramesRoundTrip(const QByteArray &frame, Decode decode) {
    std::vector<Message> messages;
    try {
        messages = decode(frame);
    } catch (const RealtimeProtocolError &) {
        return;
    }
    realtimeFramesRequire(frame.size() <= RealtimeFrameCodec::kMaxFrameBytes);
    realtimeFramesRequire(messages.size() <= RealtimeFrameCodec::kMaxMessagesPerFrame);
    QByteArray written;
    for (const auto &message : messages) {
        RealtimeFrameCodec::append(written, message);
    }
    std::vector<Message> again;
    try {
        again = decode(written);
    } catch (const RealtimeProtocolError &) {
        // Unknown fields kept from the input may push a rewrite past the
        // frame bound; anything else must read back.
        realtimeFramesRequire(written.size() > RealtimeFrameCodec::kMaxFrameBytes);
        return;
    }
    realtimeFramesRequire(again.size() == messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        realtimeFramesRequire(realtimeFramesCanonical(again[i]) ==
                              realtimeFramesCanonical(messages[i]));
    }
}

} // namespace realtime_frames_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace realtime_frames_fuzz;
    const QByteArray frame = lirva::fuzz::toBytes(data, size);
    realtimeFramesRoundTrip<lirva::realtime::wire::Reply>(
        frame, [](const QByteArray &bytes) { return RealtimeFrameCodec::decodeReplies(bytes); });
    realtimeFramesRoundTrip<lirva::realtime::wire::Command>(
        frame, [](const QByteArray &bytes) { return RealtimeFrameCodec::decodeCommands(bytes); });
    return 0;
}
