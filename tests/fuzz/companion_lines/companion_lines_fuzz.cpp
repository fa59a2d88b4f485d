// Any bytes from the companion's connection, cut into reads of a size the
// first byte picks, go through the line reader and every line through the
// message parser, as the client reads them. The reader must never hold more
// than one line's limit, and an accepted message never carries a state the
// host would refuse.
#include "host/audio/pexa_volume_frames.h"
#include "host/audio/pexa_volume_protocol.h"

#include <cstdlib>

namespace companion_lines_fuzz {

using lirva::host::audio::kPexaVolumeMaxLineBytes;
using lirva::host::audio::PexaVolumeDecodeError;
using lirva::host::audio::PexaVolumeFrames;
using lirva::host::audio::PexaVolumeMessage;

void run(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return;
    }
    const std::size_t readSize = 1 + static_cast<std::size_t>(data[0]) * 64;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    PexaVolumeFrames frames;
    for (std::size_t start = 0; start < length; start += readSize) {
        const std::size_t piece = std::min(readSize, length - start);
        const PexaVolumeFrames::Cut cut =
            frames.append(QByteArrayView(bytes + start, static_cast<qsizetype>(piece)));
        if (frames.bufferedBytes() > kPexaVolumeMaxLineBytes ||
            frames.bufferCapacity() > kPexaVolumeMaxLineBytes + 64) {
            std::abort();
        }
        for (const QByteArray &line : cut.lines) {
            if (line.size() > kPexaVolumeMaxLineBytes) {
                std::abort();
            }
            try {
                const PexaVolumeMessage message = PexaVolumeMessage::decode(line);
                if (message.isAccepted() && message.state && !message.state->isValid()) {
                    std::abort();
                }
            } catch (const PexaVolumeDecodeError &) {
            }
        }
    }
}

} // namespace companion_lines_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    companion_lines_fuzz::run(data, size);
    return 0;
}
