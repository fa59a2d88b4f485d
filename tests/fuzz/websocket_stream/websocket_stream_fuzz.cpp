// The bytes a ws:// server sends the realtime client: the first byte picks
// how the rest is cut into pieces (as TCP may deliver them); they are read
// first as the handshake's answer and then, whatever it said, as frames.
// Nothing may crash; a reading that fails stays failed, and every message is
// within the bound.
#include "app/services/network/realtime/websocket_stream.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

namespace websocket_stream_fuzz {

using namespace lirva::app::services::network::realtime::websocket;

constexpr qint64 kWebsocketStreamMaxMessage = 4096;

void websocketStreamRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace websocket_stream_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace websocket_stream_fuzz;
    if (size == 0) {
        return 0;
    }
    const qsizetype piece = 1 + data[0] % 17;
    const QByteArray bytes = lirva::fuzz::toBytes(data + 1, size - 1);
    const QByteArray key = QByteArrayLiteral("dGhlIHNhbXBsZSBub25jZQ==");
    const HandshakeAnswer answer =
        readHandshakeAnswer(bytes, key, QByteArrayLiteral("centrifuge-protobuf"));
    if (answer.status == HandshakeAnswer::Status::accepted) {
        websocketStreamRequire(answer.rest.size() < bytes.size());
    }
    FrameReader reader(kWebsocketStreamMaxMessage);
    bool failed = false;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        for (const Event &event : reader.feed(bytes.mid(at, piece))) {
            websocketStreamRequire(!failed);
            websocketStreamRequire(event.payload.size() <= kWebsocketStreamMaxMessage);
        }
        failed = failed || reader.failure().has_value();
        websocketStreamRequire(failed == reader.failure().has_value());
    }
    return 0;
}
