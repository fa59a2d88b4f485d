/*
 * Presents the sinks of a PulseAudio server as audio devices with blocking calls and change
 * listeners. A call takes the loop's lock, sends a query and sleeps in Impl::wait until the reply,
 * a failure or the time limit. Change events arrive on the loop's thread, are compared with the
 * last known sinks and default, and reach the matching listeners through a queued call on the
 * thread that created the HAL. A lost connection clears that knowledge and is retried after a
 * delay. The loop's lock guards the connection, and a separate mutex guards the listeners.
 */
#include "host/audio/pulse_audio_hal.h"

#include "utils/qt_scheduler.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <pulse/pulseaudio.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace lirva::host::audio {

namespace pulse_detail {

Q_LOGGING_CATEGORY(lcPulse, "lirva.host.audio.pulse")

AudioDeviceId deviceOf(std::uint32_t sinkIndex) {
    // Sink indexes start at 0, so they are shifted by one to leave id 0 unused: sink 0 is device
    // 1. sink() takes the one off again before it asks the server.
    return sinkIndex + 1;
}

// What a device reads as, kept to tell which listeners a change concerns.
struct PulseSink {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;
    QString description;
    // Empty when the server lists no vendor for the sink, which is not the same as an empty name.
    std::optional<QString> vendor;
    bool usb = false;
    pa_cvolume volume{};
    bool mute = false;

    // Compares the channel count and each channel, so a pure balance change counts as a volume
    // change.
    [[nodiscard]] bool sameVolume(const PulseSink &other) const {
        return pa_cvolume_equal(&volume, &other.volume) != 0;
    }
};

// Copies what is needed, because the library's info and its strings are valid only during the
// callback that delivers them.
PulseSink snapshotOf(const pa_sink_info &info) {
    PulseSink sink;
    sink.index = info.index;
    sink.name = info.name != nullptr ? info.name : "";
    // A sink without a description is shown under its technical name.
    sink.description =
        QString::fromUtf8(info.description != nullptr ? info.description : sink.name.c_str());
    if (const char *vendor = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_VENDOR_NAME)) {
        sink.vendor = QString::fromUtf8(vendor);
    }
    const char *bus = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_BUS);
    sink.usb = bus != nullptr && std::string_view(bus) == "usb";
    sink.volume = info.volume;
    sink.mute = info.mute != 0;
    return sink;
}

// The calls' limits on the sound server loop's own monotonic clock. Used with
// the loop locked; `expired` runs on the loop's thread, with it locked.
class LoopCallTimer final : public PulseCallTimer {
public:
    // `context` is where the HAL keeps its current connection, if any.
    LoopCallTimer(pa_mainloop_api *api, pa_context *const *context)
        : m_api(api), m_context(context) {}
    // Frees the timers still pending without running their `expired`. Needs the loop locked and
    // not yet freed.
    ~LoopCallTimer() override {
        for (auto &[id, entry] : m_entries) {
            m_api->time_free(entry->event);
        }
    }
    LoopCallTimer(const LoopCallTimer &) = delete;
    LoopCallTimer &operator=(const LoopCallTimer &) = delete;

    std::uint64_t start(qint64 ms, std::function<void()> expired) override {
        const std::uint64_t id = m_next++;
        // Allocated on the heap because the timer event keeps its raw address; moving the pointer
        // into the map below does not move the entry.
        auto entry = std::make_unique<Entry>(Entry{this, id, std::move(expired), nullptr});
        // The library counts in microseconds: 250 ms becomes 250000.
        const pa_usec_t delay = static_cast<pa_usec_t>(ms) * PA_USEC_PER_MSEC;
        const pa_time_event_cb_t fire = [](pa_mainloop_api *, pa_time_event *, const timeval *,
                                           void *data) {
            auto *fired = static_cast<Entry *>(data);
            LoopCallTimer *timer = fired->timer;
            // Moved out first, since stop destroys the entry together with the function stored in
            // it.
            const std::function<void()> expired = std::move(fired->expired);
            timer->stop(fired->id);
            expired();
        };
        if (*m_context != nullptr) {
            // The monotonic clock, which a change of the system time does not move.
            entry->event =
                pa_context_rttime_new(*m_context, pa_rtclock_now() + delay, fire, entry.get());
        } else {
            // Without a context there is no call for a monotonic timer, so the wall clock serves.
            // This happens when startContext could not create one.
            timeval when{};
            pa_timeval_add(pa_gettimeofday(&when), delay);
            entry->event = m_api->time_new(m_api, &when, fire, entry.get());
        }
        // The event cannot fire before this line, because the caller holds the loop's lock and the
        // loop's thread needs it to dispatch.
        m_entries[id] = std::move(entry);
        return id;
    }

    // An unknown id is ignored, so a caller may stop a limit that has already fired and removed
    // itself, as wait does after a timeout.
    void stop(std::uint64_t id) override {
        const auto found = m_entries.find(id);
        if (found != m_entries.end()) {
            m_api->time_free(found->second->event);
            m_entries.erase(found);
        }
    }

private:
    struct Entry {
        LoopCallTimer *timer;
        std::uint64_t id;
        std::function<void()> expired;
        pa_time_event *event;
    };

    pa_mainloop_api *m_api;
    pa_context *const *m_context;
    std::map<std::uint64_t, std::unique_ptr<Entry>> m_entries;
    std::uint64_t m_next = 1;
};

} // namespace pulse_detail

using namespace pulse_detail;

// The connection and its state. Fields from `loop` to `reconnectPending` belong to the loop's lock
// once the loop runs. Where both locks are held, the loop's comes first and listenersMutex second.
struct PulseAudioHal::Impl {
    struct Listener {
        bool system;
        AudioDeviceId device;
        // A SystemAudioProperty or a DeviceAudioProperty as a number; `system` tells which, since
        // the two enumerations may share values.
        int property;
        // Turns null when the object is destroyed, and the handler is then skipped.
        QPointer<QObject> context;
        std::function<void()> handler;
    };

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    QByteArray server;
    utils::Scheduler *scheduler = nullptr;
    std::unique_ptr<LoopCallTimer> loopTimer;
    // The timer in use: the one passed to the constructor, which is not owned, or else loopTimer.
    PulseCallTimer *callTimer = nullptr;
    // Loop locked: connected, and what the server had at once is known.
    bool ready = false;
    // True once both first answers, the sink list and the default, are in; `ready` is already true
    // while they are outstanding.
    bool seeded = false;
    int seedsPending = 0;
    bool closing = false;
    // An attempt is queued or waiting for its delay; reconnect clears it.
    bool reconnectPending = false;

    // Delivers change reports on the thread that created the HAL.
    QObject relay;

    std::mutex listenersMutex;
    std::map<AudioListenerId, Listener> listeners;
    // Starts at 1, so 0 can tell a caller that no listener was added.
    AudioListenerId nextListener = 1;

    // Mainloop thread only: what the last report said, to fire only the
    // listeners of what changed.
    std::map<std::uint32_t, PulseSink> known;
    std::string knownDefault;

    // Loop locked: arms the limit of a call; once it passes, `*expired` is
    // set and the waiting caller woken.
    std::uint64_t startLimit(const std::shared_ptr<bool> &expired) {
        // The flag is shared between the waiting frame and the timer's function, so it stays valid
        // for whichever of them ends last.
        return callTimer->start(PulseAudioHal::kCallLimitMs, [this, expired]() {
            // The loop's own timer runs on the loop with the lock held.
            const bool onLoop = pa_threaded_mainloop_in_thread(loop) != 0;
            // The loop's thread must not take the lock again, while a timer passed in from outside
            // may fire on another thread that does not hold it.
            if (!onLoop) {
                pa_threaded_mainloop_lock(loop);
            }
            *expired = true;
            pa_threaded_mainloop_signal(loop, 0);
            if (!onLoop) {
                pa_threaded_mainloop_unlock(loop);
            }
        });
    }

    // Waits for an operation with the loop locked, within the call limit;
    // false when it did not complete (the server went away, refused it or
    // did not answer in time).
    bool wait(pa_operation *operation) {
        // The library returns no operation when it refuses a request at once, for example on a
        // connection that is no longer ready.
        if (operation == nullptr) {
            return false;
        }
        // Wakes the wait below at any end of the operation, also when a lost connection cancels it
        // and no reply callback comes.
        pa_operation_set_state_callback(
            operation,
            [](pa_operation *, void *data) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(data), 0);
            },
            loop);
        const auto expired = std::make_shared<bool>(false);
        const std::uint64_t limit = startLimit(expired);
        // Waiters share one signal, so a wakeup may be meant for another and the state is tested
        // again. Sleeping releases the lock: `ready` and `context` can have changed when this
        // returns, and callers that go on to use the context must look again.
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !*expired) {
            pa_threaded_mainloop_wait(loop);
        }
        callTimer->stop(limit);
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            // Its callback, which points into the caller's frame, never runs.
            pa_operation_cancel(operation);
            qCWarning(lcPulse) << "the sound server did not answer within"
                               << PulseAudioHal::kCallLimitMs << "ms";
        }
        // A cancelled operation is not done, so a timeout gives false here as well.
        const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
        return done;
    }

    // Loop locked.
    std::optional<PulseSink> sink(AudioDeviceId device) {
        if (!ready || device == kNoAudioDevice) {
            return std::nullopt;
        }
        struct Query {
            std::optional<PulseSink> sink;
        } query;
        const bool done = wait(pa_context_get_sink_info_by_index(
            context, device - 1,
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                // The callback runs with eol 0 for a sink, then once more with a non-zero eol and
                // no info; that last call must not be read.
                if (eol == 0 && info != nullptr) {
                    static_cast<Query *>(data)->sink = snapshotOf(*info);
                }
            },
            &query));
        // A sink that no longer exists also ends as done, but leaves query.sink empty, so the
        // caller sees nullopt either way.
        return done ? query.sink : std::nullopt;
    }

    // Loop locked.
    std::optional<std::string> defaultSinkName() {
        if (!ready) {
            return std::nullopt;
        }
        struct Query {
            std::optional<std::string> name;
        } query;
        const bool done = wait(pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *info, void *data) {
                if (info != nullptr) {
                    static_cast<Query *>(data)->name =
                        info->default_sink_name != nullptr ? info->default_sink_name : "";
                }
            },
            &query));
        return done ? query.name : std::nullopt;
    }

    // Any thread: runs the matching listeners on their contexts' thread.
    void fire(bool system, AudioDeviceId device, int property) {
        // Only ids are collected here. The handlers are looked up again at delivery, when some
        // listeners may be gone.
        std::vector<AudioListenerId> due;
        {
            const std::lock_guard lock(listenersMutex);
            for (const auto &[id, listener] : listeners) {
                if (listener.system == system && listener.property == property &&
                    (system || listener.device == device)) {
                    due.push_back(id);
                }
            }
        }
        if (due.empty()) {
            return;
        }
        // Queued so that handlers never run on the loop's thread, where a handler calling back
        // into the HAL would wait for the very loop it blocks.
        QMetaObject::invokeMethod(
            &relay,
            [this, due]() {
                for (const AudioListenerId id : due) {
                    std::function<void()> handler;
                    {
                        const std::lock_guard lock(listenersMutex);
                        const auto found = listeners.find(id);
                        // Removed, or its context destroyed, since the change was noticed.
                        if (found == listeners.end() || !found->second.context) {
                            continue;
                        }
                        // Copied and then called without the mutex, so a handler may add or remove
                        // listeners, even itself.
                        handler = found->second.handler;
                    }
                    handler();
                }
            },
            Qt::QueuedConnection);
    }

    // Mainloop thread.
    void sinkReported(const pa_sink_info &info) {
        PulseSink next = snapshotOf(info);
        const auto found = known.find(info.index);
        const AudioDeviceId device = deviceOf(info.index);
        if (found != known.end()) {
            if (!found->second.sameVolume(next)) {
                fire(false, device, static_cast<int>(DeviceAudioProperty::volume));
            }
            if (found->second.mute != next.mute) {
                fire(false, device, static_cast<int>(DeviceAudioProperty::mute));
            }
            if (found->second.description != next.description) {
                fire(false, device, static_cast<int>(DeviceAudioProperty::name));
            }
        }
        // Stored after the comparisons, to be the base of the next one.
        known[info.index] = std::move(next);
    }

    // Mainloop thread.
    void serverReported(const pa_server_info &info) {
        const std::string name = info.default_sink_name != nullptr ? info.default_sink_name : "";
        // Server events also come for other settings, so an unchanged default is not passed on.
        if (name != knownDefault) {
            knownDefault = name;
            fire(true, kNoAudioDevice, static_cast<int>(SystemAudioProperty::defaultOutputDevice));
        }
    }

    // Mainloop thread.
    void eventReported(pa_subscription_event_type_t type, std::uint32_t index) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            // The event says only that something changed, so the new value is asked for. The reply
            // comes through the callback, as waiting is not possible on the loop's thread.
            pa_operation *operation = pa_context_get_server_info(
                context,
                [](pa_context *, const pa_server_info *info, void *data) {
                    if (info != nullptr) {
                        static_cast<Impl *>(data)->serverReported(*info);
                    }
                },
                this);
            if (operation != nullptr) {
                // Gives up this reference only; the request goes on and its callback still runs.
                pa_operation_unref(operation);
            }
            return;
        }
        if (facility != PA_SUBSCRIPTION_EVENT_SINK) {
            return;
        }
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            // Forgotten, so that a later sink with the same index is not compared with this one.
            known.erase(index);
        }
        // A changed sink leaves the set of devices as it was, so only new and removed ones report
        // it.
        if (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            fire(true, kNoAudioDevice, static_cast<int>(SystemAudioProperty::devices));
        }
        if (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
            pa_operation *operation = pa_context_get_sink_info_by_index(
                context, index,
                [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                    if (eol == 0 && info != nullptr) {
                        static_cast<Impl *>(data)->sinkReported(*info);
                    }
                },
                this);
            if (operation != nullptr) {
                pa_operation_unref(operation);
            }
        }
    }

    // Starts the loop and connects, waiting within the call limit for the
    // connection and what the server reports at once.
    void start() {
        loop = pa_threaded_mainloop_new();
        // Leaves `ready` false for good, so later calls report failure and no reconnect is tried.
        if (loop == nullptr || pa_threaded_mainloop_start(loop) < 0) {
            qCWarning(lcPulse) << "the sound server loop did not start";
            return;
        }
        pa_threaded_mainloop_lock(loop);
        // Takes the address of `context`, not its value, so that limits started after a reconnect
        // use the new connection.
        loopTimer = std::make_unique<LoopCallTimer>(pa_threaded_mainloop_get_api(loop), &context);
        if (callTimer == nullptr) {
            callTimer = loopTimer.get();
        }
        startContext();
        const auto expired = std::make_shared<bool>(false);
        const std::uint64_t limit = startLimit(expired);
        // Ends when the limit passes, no context exists, the connection failed, or both first
        // answers are in. stateChanged, seedDone and the limit each signal the loop to have this
        // tested again.
        while (!*expired && context != nullptr && !(ready && seeded) &&
               PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            pa_threaded_mainloop_wait(loop);
        }
        callTimer->stop(limit);
        // Not an error: an attempt still under way goes on, and a failed one has already scheduled
        // the next.
        if (!ready) {
            qCInfo(lcPulse) << "no sound server:"
                            << (context != nullptr ? pa_strerror(pa_context_errno(context))
                                                   : "no context");
        }
        pa_threaded_mainloop_unlock(loop);
    }

    // Loop locked: a new context starts connecting; stateChanged follows it.
    void startContext() {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Lirva");
        if (context == nullptr) {
            scheduleReconnect();
            return;
        }
        // Set before connecting, so that no state change is missed.
        pa_context_set_state_callback(
            context,
            [](pa_context *changed, void *data) {
                static_cast<Impl *>(data)->stateChanged(changed);
            },
            this);
        // An empty server name leaves the choice to the library's defaults. The flag keeps the
        // library from launching a server of its own when none runs.
        if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            dropContext();
            scheduleReconnect();
        }
    }

    // Loop locked.
    void dropContext() {
        if (context == nullptr) {
            return;
        }
        // The callbacks are cleared first because disconnecting is itself a state change; it would
        // otherwise reach connectionLost and schedule another attempt.
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    // Loop thread.
    void stateChanged(pa_context *changed) {
        // A late report of a context that has been dropped or replaced must not disturb the
        // current one.
        if (changed != context) {
            return;
        }
        // Wakes start(), which tests the context's state in its loop.
        pa_threaded_mainloop_signal(loop, 0);
        const pa_context_state_t state = pa_context_get_state(changed);
        if (state == PA_CONTEXT_READY) {
            subscribe();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            connectionLost();
        }
    }

    // Loop thread: the server went away, or a connection attempt failed.
    void connectionLost() {
        // Kept so that only the loss of a working connection is reported; a row of failed attempts
        // stays silent.
        const bool wasReady = ready;
        ready = false;
        seeded = false;
        // Sink indexes mean nothing beyond the server that gave them out, so nothing may be
        // compared with them after a reconnect.
        known.clear();
        knownDefault.clear();
        if (closing) {
            return;
        }
        // The next attempt is timed before the listeners hear of the loss.
        scheduleReconnect();
        if (wasReady) {
            qCInfo(lcPulse) << "the sound server went away; connecting again";
            fire(true, kNoAudioDevice, static_cast<int>(SystemAudioProperty::devices));
            fire(true, kNoAudioDevice, static_cast<int>(SystemAudioProperty::defaultOutputDevice));
        }
    }

    // Loop locked: the next attempt, on the HAL's thread after the delay.
    // One at a time: a connection can fail twice over (its state reports it
    // and pa_context_connect refuses it), which must not double the attempts.
    void scheduleReconnect() {
        if (reconnectPending) {
            return;
        }
        reconnectPending = true;
        // May be called on the loop's thread, so the scheduler is reached through the relay and
        // used on the HAL's thread.
        QMetaObject::invokeMethod(
            &relay,
            [this]() {
                scheduler->schedule(PulseAudioHal::kReconnectDelayMs, &relay,
                                    [this]() { reconnect(); });
            },
            Qt::QueuedConnection);
    }

    // The HAL's thread.
    void reconnect() {
        pa_threaded_mainloop_lock(loop);
        // Cleared before startContext, so that an attempt failing at once can schedule the next;
        // left set, it would end the retries.
        reconnectPending = false;
        // A context that is connecting or connected is left alone.
        const bool busy = context != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
        if (!closing && !busy) {
            dropContext();
            startContext();
        }
        pa_threaded_mainloop_unlock(loop);
    }

    // Loop thread, once connected: what the sinks and the default are now
    // (so the first change report is compared with the truth), then the
    // change reports. The listeners hear of the new connection once both
    // are known.
    void subscribe() {
        // Set before the answers arrive, so calls can already query the server while start() keeps
        // waiting for `seeded`.
        ready = true;
        seeded = false;
        known.clear();
        // One for the sink list and one for the server info; each calls seedDone exactly once when
        // its reply ends.
        seedsPending = 2;
        pa_context_set_subscribe_callback(
            context,
            [](pa_context *, pa_subscription_event_type_t type, std::uint32_t index, void *data) {
                static_cast<Impl *>(data)->eventReported(type, index);
            },
            this);
        unrefOperation(pa_context_get_sink_info_list(
            context,
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                auto *impl = static_cast<Impl *>(data);
                // With three sinks this runs four times: three store a sink and the last, with a
                // non-zero eol, counts the list as finished. An error ends it the same way.
                if (eol == 0 && info != nullptr) {
                    impl->known[info->index] = snapshotOf(*info);
                } else {
                    impl->seedDone();
                }
            },
            this));
        unrefOperation(pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *info, void *data) {
                auto *impl = static_cast<Impl *>(data);
                if (info != nullptr && info->default_sink_name != nullptr) {
                    impl->knownDefault = info->default_sink_name;
                }
                // Counted even without info, since a refused query would otherwise leave `seeded`
                // false.
                impl->seedDone();
            },
            this));
        unrefOperation(
            pa_context_subscribe(context,
                                 static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                                     PA_SUBSCRIPTION_MASK_SERVER),
                                 nullptr, nullptr));
    }

    // Loop thread.
    void seedDone() {
        // The first answer takes the count from 2 to 1 and returns; the second takes it to 0 and
        // goes on, whichever order they come in.
        if (--seedsPending > 0) {
            return;
        }
        seeded = true;
        pa_threaded_mainloop_signal(loop, 0);
        // Both are reported without comparing, because after a reconnect any device or default
        // read earlier may be out of date.
        fire(true, kNoAudioDevice, static_cast<int>(SystemAudioProperty::devices));
        fire(true, kNoAudioDevice, static_cast<int>(SystemAudioProperty::defaultOutputDevice));
    }

    static void unrefOperation(pa_operation *operation) {
        if (operation != nullptr) {
            pa_operation_unref(operation);
        }
    }

    // The order matters: the context and the timers are released under the lock while the loop
    // still exists. The lock is given up before the stop, which waits for the loop's thread to
    // end, and that thread needs the lock to do so.
    ~Impl() {
        if (loop == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop);
        closing = true;
        dropContext();
        loopTimer.reset();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
};

namespace {

// Holds the loop's lock for one call.
class PulseLock {
public:
    // Does nothing for a null loop, so the HAL's calls can take it even when the loop could not be
    // created; they then find `ready` false.
    explicit PulseLock(pa_threaded_mainloop *loop) : m_loop(loop) {
        if (m_loop != nullptr) {
            pa_threaded_mainloop_lock(m_loop);
        }
    }
    ~PulseLock() {
        if (m_loop != nullptr) {
            pa_threaded_mainloop_unlock(m_loop);
        }
    }
    PulseLock(const PulseLock &) = delete;
    PulseLock &operator=(const PulseLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

} // namespace

// Blocks until the first connection is seeded, has failed or the call limit passes. The HAL is
// usable in each case, since its calls check the connection themselves.
PulseAudioHal::PulseAudioHal(const QString &server, utils::Scheduler *scheduler,
                             PulseCallTimer *callTimer)
    : d(std::make_unique<Impl>()) {
    // Kept as bytes because each reconnect passes them to the library again.
    d->server = server.toUtf8();
    d->scheduler = scheduler != nullptr ? scheduler : &utils::QtScheduler::instance();
    d->callTimer = callTimer;
    d->start();
}

PulseAudioHal::~PulseAudioHal() = default;

bool PulseAudioHal::isConnected() const {
    const PulseLock lock(d->loop);
    return d->ready && d->context != nullptr &&
           pa_context_get_state(d->context) == PA_CONTEXT_READY;
}

// nullopt means the server could not be asked; kNoAudioDevice means there is no default sink or it
// could not be found by name.
std::optional<AudioDeviceId> PulseAudioHal::defaultOutputDevice() {
    const PulseLock lock(d->loop);
    const std::optional<std::string> name = d->defaultSinkName();
    if (!name) {
        return std::nullopt;
    }
    // `ready` is tested again because the first query gave up the lock while it waited.
    if (name->empty() || !d->ready) {
        return kNoAudioDevice;
    }
    struct Query {
        std::optional<std::uint32_t> index;
    } query;
    // The result is not needed: a failed lookup leaves `index` empty, which becomes kNoAudioDevice
    // below.
    d->wait(pa_context_get_sink_info_by_name(
        d->context, name->c_str(),
        [](pa_context *, const pa_sink_info *info, int eol, void *data) {
            if (eol == 0 && info != nullptr) {
                static_cast<Query *>(data)->index = info->index;
            }
        },
        &query));
    return query.index ? deviceOf(*query.index) : kNoAudioDevice;
}

std::optional<std::vector<AudioDeviceId>> PulseAudioHal::devices() {
    const PulseLock lock(d->loop);
    if (!d->ready) {
        return std::nullopt;
    }
    struct Query {
        std::vector<AudioDeviceId> ids;
    } query;
    const bool done = d->wait(pa_context_get_sink_info_list(
        d->context,
        [](pa_context *, const pa_sink_info *info, int eol, void *data) {
            if (eol == 0 && info != nullptr) {
                static_cast<Query *>(data)->ids.push_back(deviceOf(info->index));
            }
        },
        &query));
    // A list cut short by a lost connection or the limit is dropped, so callers never take part of
    // it for the whole; an empty list means no sinks.
    if (!done) {
        return std::nullopt;
    }
    return query.ids;
}

std::optional<QString> PulseAudioHal::name(AudioDeviceId device) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    return sink ? std::optional<QString>(sink->description) : std::nullopt;
}

std::optional<QString> PulseAudioHal::manufacturer(AudioDeviceId device) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    // Also nullopt for a sink that was read but names no vendor.
    return sink ? sink->vendor : std::nullopt;
}

std::optional<AudioTransport> PulseAudioHal::transport(AudioDeviceId device) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink) {
        return std::nullopt;
    }
    return sink->usb ? AudioTransport::usb : AudioTransport::other;
}

std::optional<std::vector<std::uint32_t>> PulseAudioHal::outputChannels(AudioDeviceId device) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink) {
        return std::nullopt;
    }
    // One entry holding the channel count, so a stereo sink gives {2}.
    return std::vector<std::uint32_t>{sink->volume.channels};
}

bool PulseAudioHal::hasControl(AudioDeviceId device, AudioControl control, AudioElement element) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink) {
        return false;
    }
    // Mute exists only for the sink as a whole and volume only per channel: on a stereo sink,
    // elements 1 and 2 have a volume, while 3 does not.
    if (control == AudioControl::mute) {
        return element == kMainElement;
    }
    return element >= 1 && element <= sink->volume.channels;
}

std::optional<bool> PulseAudioHal::isSettable(AudioDeviceId device, AudioControl control,
                                              AudioElement element) {
    // The server can always scale a sink in software and mute it.
    if (!hasControl(device, control, element)) {
        return std::nullopt;
    }
    return true;
}

std::optional<float> PulseAudioHal::volume(AudioDeviceId device, AudioElement element) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink || element < 1 || element > sink->volume.channels) {
        return std::nullopt;
    }
    // PA_VOLUME_NORM is full volume without amplification, so a channel at half of it reads 0.5
    // and an amplified one reads above 1.
    return static_cast<float>(static_cast<double>(sink->volume.values[element - 1]) /
                              static_cast<double>(PA_VOLUME_NORM));
}

bool PulseAudioHal::setVolume(AudioDeviceId device, AudioElement element, float value) {
    // Refuses NaN and infinities as well as negative values, before anything is converted to an
    // integer.
    if (!std::isfinite(value) || value < 0.0F) {
        return false;
    }
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    // The connection may have gone while the sink was read.
    if (!sink || !d->ready || element < 1 || element > sink->volume.channels) {
        return false;
    }
    // The server takes all channels in one call, so the others are sent back with the values just
    // read. Two elements set one after the other each need their own read and write.
    pa_cvolume volume = sink->volume;
    const double raw = std::round(static_cast<double>(value) * PA_VOLUME_NORM);
    // Limited while still a double, since converting a value too large for the integer type is
    // undefined. An input of 0.5 gives half of PA_VOLUME_NORM, and inputs above 1 amplify up to
    // PA_VOLUME_MAX.
    volume.values[element - 1] =
        static_cast<pa_volume_t>(std::min(raw, static_cast<double>(PA_VOLUME_MAX)));
    struct Query {
        bool success = false;
    } query;
    const bool done = d->wait(pa_context_set_sink_volume_by_index(
        d->context, sink->index, &volume,
        [](pa_context *, int success, void *data) {
            static_cast<Query *>(data)->success = success != 0;
        },
        &query));
    // The request may complete and still be refused, so both the reply and its success flag count.
    return done && query.success;
}

std::optional<bool> PulseAudioHal::muted(AudioDeviceId device, AudioElement element) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink || element != kMainElement) {
        return std::nullopt;
    }
    return sink->mute;
}

bool PulseAudioHal::setMuted(AudioDeviceId device, AudioElement element, bool muted) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    // As in setVolume, the read of the sink gave up the lock, so the connection is checked again
    // before the context is used.
    if (!sink || !d->ready || element != kMainElement) {
        return false;
    }
    struct Query {
        bool success = false;
    } query;
    const bool done = d->wait(pa_context_set_sink_mute_by_index(
        d->context, sink->index, muted ? 1 : 0,
        [](pa_context *, int success, void *data) {
            static_cast<Query *>(data)->success = success != 0;
        },
        &query));
    return done && query.success;
}

AudioListenerId PulseAudioHal::addSystemListener(SystemAudioProperty property, QObject *context,
                                                 std::function<void()> handler) {
    // Also without a server: the listeners hear when one is connected.
    if (d->loop == nullptr) {
        return 0;
    }
    const std::lock_guard lock(d->listenersMutex);
    const AudioListenerId id = d->nextListener++;
    d->listeners[id] = Impl::Listener{true, kNoAudioDevice, static_cast<int>(property), context,
                                      std::move(handler)};
    return id;
}

AudioListenerId PulseAudioHal::addDeviceListener(AudioDeviceId device, DeviceAudioProperty property,
                                                 QObject *context, std::function<void()> handler) {
    // isConnected takes and releases the loop's lock before the mutex is taken. Taking them the
    // other way round could deadlock with fire, which locks the mutex on the loop's thread with
    // the loop's lock held.
    if (!isConnected() || device == kNoAudioDevice) {
        return 0;
    }
    const std::lock_guard lock(d->listenersMutex);
    const AudioListenerId id = d->nextListener++;
    d->listeners[id] =
        Impl::Listener{false, device, static_cast<int>(property), context, std::move(handler)};
    return id;
}

// An unknown id, 0 included, changes nothing. A report already queued for this listener is dropped
// when its id is no longer found at delivery.
void PulseAudioHal::removeListener(AudioListenerId id) {
    const std::lock_guard lock(d->listenersMutex);
    d->listeners.erase(id);
}

} // namespace lirva::host::audio
