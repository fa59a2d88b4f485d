#include "host/audio/pulse_audio_hal.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <pulse/pulseaudio.h>

#include <cmath>
#include <map>
#include <mutex>

namespace lirva::host::audio {

namespace pulse_detail {

Q_LOGGING_CATEGORY(lcPulse, "lirva.host.audio.pulse")

AudioDeviceId deviceOf(std::uint32_t sinkIndex) {
    return sinkIndex + 1;
}

// What a device reads as, kept to tell which listeners a change concerns.
struct PulseSink {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;
    QString description;
    std::optional<QString> vendor;
    bool usb = false;
    pa_cvolume volume{};
    bool mute = false;

    [[nodiscard]] bool sameVolume(const PulseSink &other) const {
        return pa_cvolume_equal(&volume, &other.volume) != 0;
    }
};

PulseSink snapshotOf(const pa_sink_info &info) {
    PulseSink sink;
    sink.index = info.index;
    sink.name = info.name != nullptr ? info.name : "";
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

} // namespace pulse_detail

using namespace pulse_detail;

struct PulseAudioHal::Impl {
    struct Listener {
        bool system;
        AudioDeviceId device;
        int property;
        QPointer<QObject> context;
        std::function<void()> handler;
    };

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    bool ready = false;

    // Delivers change reports on the thread that created the HAL.
    QObject relay;

    std::mutex listenersMutex;
    std::map<AudioListenerId, Listener> listeners;
    AudioListenerId nextListener = 1;

    // Mainloop thread only: what the last report said, to fire only the
    // listeners of what changed.
    std::map<std::uint32_t, PulseSink> known;
    std::string knownDefault;

    // Waits for an operation with the loop locked; false when it did not
    // complete (the server went away or refused it).
    bool wait(pa_operation *operation) {
        if (operation == nullptr) {
            return false;
        }
        pa_operation_set_state_callback(
            operation,
            [](pa_operation *, void *data) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(data), 0);
            },
            loop);
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(loop);
        }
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
                if (eol == 0 && info != nullptr) {
                    static_cast<Query *>(data)->sink = snapshotOf(*info);
                }
            },
            &query));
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
        QMetaObject::invokeMethod(
            &relay,
            [this, due]() {
                for (const AudioListenerId id : due) {
                    std::function<void()> handler;
                    {
                        const std::lock_guard lock(listenersMutex);
                        const auto found = listeners.find(id);
                        if (found == listeners.end() || !found->second.context) {
                            continue;
                        }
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
        known[info.index] = std::move(next);
    }

    // Mainloop thread.
    void serverReported(const pa_server_info &info) {
        const std::string name = info.default_sink_name != nullptr ? info.default_sink_name : "";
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
            pa_operation *operation = pa_context_get_server_info(
                context,
                [](pa_context *, const pa_server_info *info, void *data) {
                    if (info != nullptr) {
                        static_cast<Impl *>(data)->serverReported(*info);
                    }
                },
                this);
            if (operation != nullptr) {
                pa_operation_unref(operation);
            }
            return;
        }
        if (facility != PA_SUBSCRIPTION_EVENT_SINK) {
            return;
        }
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            known.erase(index);
        }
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

    void connect(const QString &server) {
        loop = pa_threaded_mainloop_new();
        if (loop == nullptr || pa_threaded_mainloop_start(loop) < 0) {
            qCWarning(lcPulse) << "the sound server loop did not start";
            return;
        }
        pa_threaded_mainloop_lock(loop);
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Lirva");
        if (context == nullptr) {
            pa_threaded_mainloop_unlock(loop);
            return;
        }
        pa_context_set_state_callback(
            context,
            [](pa_context *, void *data) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(data), 0);
            },
            loop);
        const QByteArray address = server.toUtf8();
        if (pa_context_connect(context, server.isEmpty() ? nullptr : address.constData(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_READY) {
                    ready = true;
                    break;
                }
                if (!PA_CONTEXT_IS_GOOD(state)) {
                    break;
                }
                pa_threaded_mainloop_wait(loop);
            }
        }
        if (ready) {
            subscribe();
        } else {
            qCInfo(lcPulse) << "no sound server:" << pa_strerror(pa_context_errno(context));
        }
        pa_threaded_mainloop_unlock(loop);
    }

    // Loop locked.
    void subscribe() {
        // What the sinks and the default are now, so the first change report
        // is compared with the truth.
        struct Seed {
            Impl *impl;
        } seed{this};
        wait(pa_context_get_sink_info_list(
            context,
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                if (eol == 0 && info != nullptr) {
                    auto *impl = static_cast<Seed *>(data)->impl;
                    impl->known[info->index] = snapshotOf(*info);
                }
            },
            &seed));
        knownDefault = defaultSinkName().value_or("");
        pa_context_set_subscribe_callback(
            context,
            [](pa_context *, pa_subscription_event_type_t type, std::uint32_t index, void *data) {
                static_cast<Impl *>(data)->eventReported(type, index);
            },
            this);
        wait(pa_context_subscribe(
            context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                PA_SUBSCRIPTION_MASK_SERVER),
            [](pa_context *, int, void *data) {
                pa_threaded_mainloop_signal(
                    static_cast<pa_threaded_mainloop *>(static_cast<Impl *>(data)->loop), 0);
            },
            this));
    }

    ~Impl() {
        if (loop == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop);
        if (context != nullptr) {
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
};

namespace {

// Holds the loop's lock for one call.
class PulseLock {
public:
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

PulseAudioHal::PulseAudioHal(const QString &server) : d(std::make_unique<Impl>()) {
    d->connect(server);
}

PulseAudioHal::~PulseAudioHal() = default;

bool PulseAudioHal::isConnected() const {
    const PulseLock lock(d->loop);
    return d->ready && d->context != nullptr &&
           pa_context_get_state(d->context) == PA_CONTEXT_READY;
}

std::optional<AudioDeviceId> PulseAudioHal::defaultOutputDevice() {
    const PulseLock lock(d->loop);
    const std::optional<std::string> name = d->defaultSinkName();
    if (!name) {
        return std::nullopt;
    }
    if (name->empty()) {
        return kNoAudioDevice;
    }
    struct Query {
        std::optional<std::uint32_t> index;
    } query;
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
    return std::vector<std::uint32_t>{sink->volume.channels};
}

bool PulseAudioHal::hasControl(AudioDeviceId device, AudioControl control, AudioElement element) {
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink) {
        return false;
    }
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
    return static_cast<float>(static_cast<double>(sink->volume.values[element - 1]) /
                              static_cast<double>(PA_VOLUME_NORM));
}

bool PulseAudioHal::setVolume(AudioDeviceId device, AudioElement element, float value) {
    if (!std::isfinite(value) || value < 0.0F) {
        return false;
    }
    const PulseLock lock(d->loop);
    const auto sink = d->sink(device);
    if (!sink || element < 1 || element > sink->volume.channels) {
        return false;
    }
    pa_cvolume volume = sink->volume;
    const double raw = std::round(static_cast<double>(value) * PA_VOLUME_NORM);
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
    if (!sink || element != kMainElement) {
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
    if (!isConnected()) {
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
    if (!isConnected() || device == kNoAudioDevice) {
        return 0;
    }
    const std::lock_guard lock(d->listenersMutex);
    const AudioListenerId id = d->nextListener++;
    d->listeners[id] =
        Impl::Listener{false, device, static_cast<int>(property), context, std::move(handler)};
    return id;
}

void PulseAudioHal::removeListener(AudioListenerId id) {
    const std::lock_guard lock(d->listenersMutex);
    d->listeners.erase(id);
}

} // namespace lirva::host::audio
