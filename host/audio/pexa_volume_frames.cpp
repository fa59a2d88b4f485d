/*
 * Turns chunks of any size into whole lines: an unfinished line waits in the buffer from one
 * append to the next, and the discarding flag likewise carries over, so a dropped line may span
 * many chunks.
 */
#include "host/audio/pexa_volume_frames.h"

namespace lirva::host::audio {

PexaVolumeFrames::PexaVolumeFrames(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

PexaVolumeFrames::Cut PexaVolumeFrames::append(QByteArrayView bytes) {
    Cut cut;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        const qsizetype feed = bytes.indexOf('\n', start);
        const qsizetype end = feed < 0 ? size : feed;
        const QByteArrayView piece = bytes.sliced(start, end - start);
        if (!m_discarding) {
            // Checked before any copy, and the line feed doesn't count. With a limit of 10 and 6
            // bytes buffered, a piece of 4 still fits, while one of 5 overflows.
            if (m_buffer.size() + piece.size() > m_maxLineBytes) {
                cut.overflow = true;
                m_discarding = true;
                m_buffer.clear();
            } else if (feed >= 0 && m_buffer.isEmpty()) {
                cut.lines.append(piece.toByteArray());
            } else {
                // Clearing the buffer also gives up its memory, so a later partial line reserves
                // again.
                if (m_buffer.capacity() < m_maxLineBytes) {
                    m_buffer.reserve(m_maxLineBytes);
                }
                m_buffer.append(piece);
                if (feed >= 0) {
                    cut.lines.append(m_buffer);
                    m_buffer.clear();
                }
            }
        }
        if (feed < 0) {
            break;
        }
        // The line feed ends a dropped line too.
        m_discarding = false;
        start = feed + 1;
    }
    return cut;
}

void PexaVolumeFrames::clear() {
    m_buffer.clear();
    m_discarding = false;
}

} // namespace lirva::host::audio
