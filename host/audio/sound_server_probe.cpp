/*
 * Tests whether a sound server accepts clients by opening a throwaway connection and turning its
 * libpulse main loop by hand on the calling thread. The loop ends when the connection is ready,
 * has failed or has run out of time, and both libpulse objects are released on each way out.
 */
#include "host/audio/sound_server_probe.h"

#include <pulse/pulseaudio.h>

#include <QtCore/QDeadlineTimer>

#include <memory>

namespace lirva::host::audio {

namespace {

struct ProbeLoopDeleter {
    void operator()(pa_mainloop *loop) const { pa_mainloop_free(loop); }
};
struct ProbeContextDeleter {
    void operator()(pa_context *context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

} // namespace

bool soundServerAnswers(const QString &server, qint64 limitMs) {
    const std::unique_ptr<pa_mainloop, ProbeLoopDeleter> loop(pa_mainloop_new());
    if (!loop) {
        return false;
    }
    // Declared after the loop so that it is destroyed first: the context works through the loop's
    // API table and must be disconnected while that loop still exists.
    const std::unique_ptr<pa_context, ProbeContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Lirva probe"));
    if (!context) {
        return false;
    }
    const QByteArray address = server.toLocal8Bit();
    // libpulse picks the user's default server for a null name, so an empty string is turned into
    // null here.
    if (pa_context_connect(context.get(), address.isEmpty() ? nullptr : address.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return false;
    }
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        switch (pa_context_get_state(context.get())) {
        case PA_CONTEXT_READY:
            return true;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            return false;
        default:
            break;
        }
        // Wakes at least every 50 ms to look at the deadline.
        if (pa_mainloop_prepare(loop.get(), 50'000) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0) {
            return false;
        }
    }
    return false;
}

} // namespace lirva::host::audio
