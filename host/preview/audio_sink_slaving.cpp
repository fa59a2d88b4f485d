#include "host/preview/audio_sink_slaving.h"

#include "host/preview/sink_skew_slaving.h"

#include <QtCore/QLoggingCategory>

#include <dlfcn.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <atomic>
#include <mutex>

namespace lirva::host::preview {

namespace {

// A category of its own: the player's warnings are of the clip it plays.
Q_LOGGING_CATEGORY(lcSinkSlaving, "lirva.host.preview.sink")

// GStreamer's audio library (since 1.6) is loaded by its PulseAudio sink,
// but its headers are not installed with the rest: the two names used here
// are declared as its gstaudiobasesink.h documents them. The sink is passed
// as the element it is, and the reason of a discontinuity as the int its
// enum is.
using CustomSlavingCallback = void (*)(GstElement *sink, GstClockTime externalTime,
                                       GstClockTime internalTime, GstClockTimeDiff *requestedSkew,
                                       int discontReason, gpointer userData);
using SetCustomSlavingCallback = void (*)(GstElement *sink, CustomSlavingCallback callback,
                                          gpointer userData, GDestroyNotify notify);
constexpr auto kAudioLibrary = "libgstaudio-1.0.so.0";
constexpr auto kSetCustomSlavingCallback = "gst_audio_base_sink_set_custom_slaving_callback";
constexpr auto kAudioBaseSinkType = "GstAudioBaseSink";
constexpr auto kSlaveMethod = "slave-method";
constexpr auto kCustomSlaveMethod = "custom";
// GST_AUDIO_BASE_SINK_DISCONT_REASON_NO_DISCONT: a reading, not a resync;
// _SYNC_LATENCY: the sink has just calibrated its clock on the pipeline's.
// _ALIGNMENT: buffers' timestamps too far from the last ones, which skew
// slaving's average outlives (the sink resyncs only its write point).
constexpr int kNoDiscont = 0;
constexpr int kSyncLatency = 3;
constexpr int kAlignment = 4;
// The public fields of a GstAudioBaseSink up to the clock it reads the
// sound server's time by, as gstaudiobasesink.h lays them out.
struct AudioBaseSinkFields {
    GstBaseSink element;
    gpointer ringbuffer;
    guint64 bufferTime;
    guint64 latencyTime;
    guint64 nextSample;
    GstClock *providedClock;
};
// A stream's time past this (about three years) is a wrong reading: the
// wrong ones seen were 1e9 to 2e10 s.
constexpr GstClockTime kPlausibleStreamTimeNs = 100'000'000ULL * GST_SECOND;
constexpr double kNsPerS = 1e9;

std::atomic<int> g_slavedSinks{0};
std::atomic<std::uint64_t> g_clockFaults{0};
std::atomic<std::uint64_t> g_wrongCalibrations{0};

// One sink's slaving. The sink calls from its streaming thread and, for a
// flush, from whoever flushes it.
struct SinkClock {
    std::mutex mutex;
    SinkSkewSlaving slaving;
    // Whether a left-out reading was logged since the last resync.
    bool toldLeftOut = false;
};

// Called with the sink's object lock held: nothing here may ask the sink.
void checkCalibration(GstElement *sink) {
    GstClock *provided = reinterpret_cast<AudioBaseSinkFields *>(sink)->providedClock;
    if (provided == nullptr) {
        return;
    }
    GstClockTime internalTime = 0;
    gst_clock_get_calibration(provided, &internalTime, nullptr, nullptr, nullptr);
    if (GST_CLOCK_TIME_IS_VALID(internalTime) && internalTime > kPlausibleStreamTimeNs) {
        g_wrongCalibrations.fetch_add(1, std::memory_order_relaxed);
        qCWarning(lcSinkSlaving).noquote()
            << "the sink calibrated on the sound server's clock at"
            << static_cast<double>(internalTime) / kNsPerS << "s: its stream writes hours ahead";
    }
}

void slaveSink(GstElement *sink, GstClockTime externalTime, GstClockTime internalTime,
               GstClockTimeDiff *requestedSkew, int discontReason, gpointer userData) {
    auto *clock = static_cast<SinkClock *>(userData);
    const std::lock_guard lock(clock->mutex);
    if (requestedSkew == nullptr || discontReason != kNoDiscont) {
        if (discontReason != kAlignment) {
            clock->slaving.discont();
        }
        clock->toldLeftOut = false;
        if (discontReason == kSyncLatency) {
            checkCalibration(sink);
        }
        return;
    }
    if (!GST_CLOCK_TIME_IS_VALID(externalTime) || !GST_CLOCK_TIME_IS_VALID(internalTime)) {
        return;
    }
    const std::uint64_t leftOut = clock->slaving.leftOut();
    *requestedSkew = clock->slaving.observe(externalTime, internalTime);
    if (clock->slaving.leftOut() != leftOut && !clock->toldLeftOut) {
        clock->toldLeftOut = true;
        g_clockFaults.fetch_add(1, std::memory_order_relaxed);
        qCWarning(lcSinkSlaving).noquote()
            << "the sound server's clock read" << static_cast<double>(internalTime) / kNsPerS
            << "s against the pipeline's" << static_cast<double>(externalTime) / kNsPerS
            << "s: no skew, left out";
    }
}

void forgetSinkClock(gpointer userData) {
    delete static_cast<SinkClock *>(userData);
}

SetCustomSlavingCallback customSlavingSetter() {
    static const SetCustomSlavingCallback setter = []() -> SetCustomSlavingCallback {
        void *library = dlopen(kAudioLibrary, RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) {
            library = dlopen(kAudioLibrary, RTLD_NOW | RTLD_LOCAL);
        }
        if (library == nullptr) {
            return nullptr;
        }
        // Kept loaded: the sinks call into the process for as long as it runs.
        return reinterpret_cast<SetCustomSlavingCallback>(
            dlsym(library, kSetCustomSlavingCallback));
    }();
    return setter;
}

// Marks a sink already handed over: the sink does not let go of a callback
// it is given again, nor of its data.
GQuark slavedMark() {
    static const GQuark quark = g_quark_from_static_string("lirva-sink-skew-slaving");
    return quark;
}

void takeAudioSink(GstElement *element) {
    const GType audioBaseSink = g_type_from_name(kAudioBaseSinkType);
    if (audioBaseSink == 0 || !g_type_is_a(G_OBJECT_TYPE(element), audioBaseSink) ||
        g_object_get_qdata(G_OBJECT(element), slavedMark()) != nullptr) {
        return;
    }
    const SetCustomSlavingCallback setCallback = customSlavingSetter();
    auto *method = g_object_class_find_property(G_OBJECT_GET_CLASS(element), kSlaveMethod);
    if (setCallback == nullptr || method == nullptr || !G_IS_PARAM_SPEC_ENUM(method)) {
        return;
    }
    const GEnumValue *custom =
        g_enum_get_value_by_nick(G_PARAM_SPEC_ENUM(method)->enum_class, kCustomSlaveMethod);
    if (custom == nullptr) {
        return;
    }
    g_object_set_qdata(G_OBJECT(element), slavedMark(), GINT_TO_POINTER(1));
    // The callback first: a sink on custom slaving without one does not
    // slave at all.
    setCallback(element, &slaveSink, new SinkClock, &forgetSinkClock);
    g_object_set(element, kSlaveMethod, custom->value, nullptr);
    g_slavedSinks.fetch_add(1, std::memory_order_relaxed);
}

// GstBin's "element-added", for every bin of the process: (bin, element).
gboolean onElementAdded(GSignalInvocationHint * /*hint*/, guint count, const GValue *values,
                        gpointer /*data*/) {
    if (count >= 2 && G_VALUE_HOLDS_OBJECT(&values[1])) {
        if (auto *element = GST_ELEMENT(g_value_get_object(&values[1]))) {
            takeAudioSink(element);
        }
    }
    return TRUE;
}

} // namespace

bool slaveAudioSinksToThePipelineClock() {
    static const bool installed = []() {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            qCWarning(lcSinkSlaving).noquote()
                << "GStreamer could not start; the sound server's clock is followed as it reads:"
                << (error != nullptr ? QString::fromUtf8(error->message) : QString());
            g_clear_error(&error);
            return false;
        }
        if (customSlavingSetter() == nullptr) {
            qCWarning(lcSinkSlaving) << "GStreamer's audio library has no custom slaving; the "
                                        "sound server's clock is followed as it reads";
            return false;
        }
        // The signal is made with the class; the class stays.
        g_type_class_ref(GST_TYPE_BIN);
        const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        if (signal == 0) {
            return false;
        }
        // Emission hooks are the signal's, not one bin's: Qt's pipeline and
        // the automatic sink's own bin alike.
        g_signal_add_emission_hook(signal, 0, &onElementAdded, nullptr, nullptr);
        return true;
    }();
    return installed;
}

int audioSinksSlaved() {
    return g_slavedSinks.load(std::memory_order_relaxed);
}

std::uint64_t audioSinkClockFaults() {
    return g_clockFaults.load(std::memory_order_relaxed);
}

std::uint64_t audioSinkWrongCalibrations() {
    return g_wrongCalibrations.load(std::memory_order_relaxed);
}

} // namespace lirva::host::preview
