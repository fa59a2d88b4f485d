#pragma once

#include "host/audio/pexa_volume_protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

namespace lirva::host::audio {

// Cuts the companion's byte stream into lines at each line feed.
//
// Holds at most one line's limit of bytes whatever arrives: a line that
// grows past the limit is dropped as it comes in (its bytes are never kept)
// and reported once as an overflow; reading starts again after its line
// feed. Memory is thus bounded by one line plus the read being cut.
class PexaVolumeFrames {
public:
    struct Cut {
        // Complete lines, without their line feeds, in arrival order.
        QList<QByteArray> lines;
        // A line passed the limit (complete or not) in these bytes.
        bool overflow = false;
    };

    explicit PexaVolumeFrames(qsizetype maxLineBytes = kPexaVolumeMaxLineBytes);

    [[nodiscard]] Cut append(QByteArrayView bytes);
    // Forgets the incomplete line (on every connect and failure).
    void clear();

    [[nodiscard]] qsizetype bufferedBytes() const { return m_buffer.size(); }
    // What the buffer has allocated: never more than the line limit.
    [[nodiscard]] qsizetype bufferCapacity() const { return m_buffer.capacity(); }

private:
    qsizetype m_maxLineBytes;
    QByteArray m_buffer;
    // Inside a line that passed the limit: its bytes are skipped up to its
    // line feed.
    bool m_discarding = false;
};

} // namespace lirva::host::audio
