#pragma once

#include <QtCore/QByteArray>

namespace lirva::test {

// A clip of a sine tone, as a music service's preview would be served.
struct ToneClip {
    enum class Format {
        // AAC in an MP4 container, as the service's previews are.
        mp4Aac,
        // 16-bit PCM in WAV: every decoder reads it.
        wav
    };

    Format format = Format::wav;
    QByteArray bytes;

    // "audio/mp4" or "audio/wav".
    [[nodiscard]] QByteArray contentType() const;
    // ".m4a" or ".wav".
    [[nodiscard]] QByteArray suffix() const;
};

// Whether GStreamer's AAC encoder and MP4 muxer are installed
// (gstreamer1.0-libav, gstreamer1.0-plugins-good).
[[nodiscard]] bool canMakeMp4AacClips();

// `milliseconds` of a tone of `frequencyHz` at a moderate level, 44.1 kHz
// stereo. `mp4Aac` falls back to `wav` where the encoder is missing, so the
// answer's format says what was made.
[[nodiscard]] ToneClip makeToneClip(ToneClip::Format wanted, double frequencyHz, int milliseconds);

} // namespace lirva::test
