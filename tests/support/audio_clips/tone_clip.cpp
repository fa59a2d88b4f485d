/*
 * Makes short sine tones in memory for tests that need real audio. A request for AAC runs a
 * GStreamer pipeline into a temporary file and reads that back; when the elements are absent or
 * the run fails, the caller gets a WAV written by hand instead. The result carries the format that
 * was really made, and the content type and suffix follow from it.
 */
#include "tests/support/audio_clips/tone_clip.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gst/gst.h>

#include <cmath>
#include <mutex>
#include <numbers>

namespace lirva::test {

namespace {

Q_LOGGING_CATEGORY(lcToneClip, "lirva.test.tone")

constexpr int kRate = 44'100;
constexpr int kChannels = 2;
// About -10 dBFS: audible, never clipping.
constexpr double kLevel = 0.3;

// Initialises GStreamer once per process, whichever thread asks first, and remembers the answer.
// The checking form of init reports a failure, where the plain one would end the program.
bool gstreamerReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, []() { ready = gst_init_check(nullptr, nullptr, nullptr) == TRUE; });
    return ready;
}

bool hasElement(const char *name) {
    GstElementFactory *factory = gst_element_factory_find(name);
    if (factory == nullptr) {
        return false;
    }
    // The lookup hands over a reference, which has to be given back.
    gst_object_unref(factory);
    return true;
}

void appendLe16(QByteArray &out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void appendLe32(QByteArray &out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// One second is 44,100 frames of 4 bytes, so 176,400 bytes of data after a 44 byte header. The
// lengths go into the header before any sample is written, so the loop must append exactly that
// many bytes.
QByteArray wavTone(double frequencyHz, int milliseconds) {
    const qint64 frames = static_cast<qint64>(kRate) * milliseconds / 1000;
    const auto dataBytes = static_cast<quint32>(frames * kChannels * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    out.append("RIFF");
    // The size leaves out the 8 bytes of the RIFF tag and of this field itself: 44 - 8 = 36.
    appendLe32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    appendLe32(out, 16);
    appendLe16(out, 1); // PCM
    appendLe16(out, kChannels);
    appendLe32(out, kRate);
    appendLe32(out, kRate * kChannels * 2);
    appendLe16(out, kChannels * 2);
    appendLe16(out, 16);
    out.append("data");
    appendLe32(out, dataBytes);
    for (qint64 i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The peak is 0.3 * 32767, about 9,830, well inside 16 bits.
        const auto sample = static_cast<qint16>(
            std::lround(kLevel * 32767.0 * std::sin(2.0 * std::numbers::pi * frequencyHz * t)));
        for (int c = 0; c < kChannels; ++c) {
            appendLe16(out, static_cast<quint16>(sample));
        }
    }
    return out;
}

// Encodes through a pipeline into a file (the muxer writes its index at the
// end, which needs a seekable sink) and reads it back.
QByteArray mp4AacTone(double frequencyHz, int milliseconds) {
    // Removes itself and the file in it on every return below.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return {};
    }
    const QString path = QDir(folder.path()).filePath(QStringLiteral("tone.m4a"));
    constexpr int kSamplesPerBuffer = 1'024;
    // Rounds up to whole buffers: one second is 44,100 samples, which takes 44 buffers or 45,056
    // samples. The source thus never makes less than was asked for.
    const qint64 buffers =
        (static_cast<qint64>(kRate) * milliseconds / 1000 + kSamplesPerBuffer - 1) /
        kSamplesPerBuffer;
    const QByteArray description =
        QStringLiteral("audiotestsrc wave=sine freq=%1 volume=%2 num-buffers=%3 "
                       "samplesperbuffer=%4 ! audio/x-raw,rate=%5,channels=%6 ! audioconvert ! "
                       "avenc_aac ! mp4mux ! filesink location=\"%7\"")
            .arg(frequencyHz)
            .arg(kLevel)
            .arg(buffers)
            .arg(kSamplesPerBuffer)
            .arg(kRate)
            .arg(kChannels)
            .arg(path)
            .toUtf8();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (pipeline == nullptr) {
        qCWarning(lcToneClip) << "no pipeline:" << (error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return {};
    }
    // The parser can return a pipeline and still set an error, so it is freed on this path too.
    g_clear_error(&error);
    bool ended = false;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstBus *bus = gst_element_get_bus(pipeline);
        // Encoding takes a fraction of the clip's length; the bound only
        // keeps a broken installation from hanging the caller.
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        // Null means that the 30 seconds ran out; the clip then counts as failed, as it does after
        // an error message.
        if (message != nullptr) {
            ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
            gst_message_unref(message);
        }
        gst_object_unref(bus);
    }
    // A pipeline has to be back in the NULL state before its last reference goes. This also closes
    // the file before it is read below.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    // Without the end of stream the muxer has not finished its index, so whatever is in the file
    // is dropped.
    if (!ended) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace

QByteArray ToneClip::contentType() const {
    return format == Format::mp4Aac ? QByteArrayLiteral("audio/mp4")
                                    : QByteArrayLiteral("audio/wav");
}

QByteArray ToneClip::suffix() const {
    return format == Format::mp4Aac ? QByteArrayLiteral(".m4a") : QByteArrayLiteral(".wav");
}

bool canMakeMp4AacClips() {
    // The order matters: element lookups need an initialised GStreamer, so that check comes first
    // and stops the rest if it fails.
    return gstreamerReady() && hasElement("audiotestsrc") && hasElement("avenc_aac") &&
           hasElement("mp4mux") && hasElement("filesink");
}

// The format returned can differ from the one wanted, so callers should take type and suffix from
// the clip. An empty result from the encoder is what leads to the WAV.
ToneClip makeToneClip(ToneClip::Format wanted, double frequencyHz, int milliseconds) {
    if (wanted == ToneClip::Format::mp4Aac && canMakeMp4AacClips()) {
        QByteArray bytes = mp4AacTone(frequencyHz, milliseconds);
        if (!bytes.isEmpty()) {
            return {ToneClip::Format::mp4Aac, std::move(bytes)};
        }
        qCWarning(lcToneClip) << "the AAC encoder failed; the clip is WAV";
    }
    return {ToneClip::Format::wav, wavTone(frequencyHz, milliseconds)};
}

} // namespace lirva::test
