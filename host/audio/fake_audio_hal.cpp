/*
 * Keeps a sound system in memory: maps of devices and listeners that reads, writes and
 * registrations reach under one mutex. Reads look up a device or control and turn a missing entry
 * or a scripted fault into nullopt. A write stores its value, logs it and, once the lock is
 * released, goes through notifyDevice to post, which queues the matching handlers on their
 * contexts. A listener therefore learns of a change only when the event loop of its context runs
 * again.
 */
#include "host/audio/fake_audio_hal.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

namespace lirva::host::audio {

// A device with the same id is replaced as a whole, controls and faults included. No listener is
// told; a test that wants the device list watched calls notifySystem afterwards.
void FakeAudioHal::addDevice(FakeAudioDevice device) {
    const QMutexLocker lock(&m_mutex);
    const AudioDeviceId id = device.id;
    m_devices[id] = std::move(device);
}

// Listeners of the device stay registered, and the default output keeps its id, so the default can
// name a device whose reads all give nullopt.
void FakeAudioHal::removeDevice(AudioDeviceId id) {
    const QMutexLocker lock(&m_mutex);
    m_devices.erase(id);
}

// An unknown id throws std::out_of_range. Adding or removing other devices leaves the reference
// valid, because map nodes do not move.
FakeAudioDevice &FakeAudioHal::device(AudioDeviceId id) {
    const QMutexLocker lock(&m_mutex);
    return m_devices.at(id);
}

// The id is not looked up in the device map, and listeners are told even when it is the one
// already set.
void FakeAudioHal::setDefaultOutput(AudioDeviceId id) {
    {
        // The lock must end before notifySystem, because post takes the same mutex and it is not
        // recursive.
        const QMutexLocker lock(&m_mutex);
        m_default = id;
    }
    notifySystem(SystemAudioProperty::defaultOutputDevice);
}

void FakeAudioHal::notifySystem(SystemAudioProperty property) {
    post(kNoAudioDevice, true, static_cast<int>(property));
}

void FakeAudioHal::notifyDevice(AudioDeviceId device, DeviceAudioProperty property) {
    post(device, false, static_cast<int>(property));
}

// The system flag is needed beside the property number, since both enums are passed as int:
// SystemAudioProperty::devices and DeviceAudioProperty::volume are both 0.
void FakeAudioHal::post(AudioDeviceId device, bool system, int property) {
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> due;
    {
        // Matches are copied under the lock and posted after it, so no Qt call is made while the
        // mutex is held.
        const QMutexLocker lock(&m_mutex);
        for (const auto &[id, listener] : m_listeners) {
            if (listener.system == system && listener.property == property &&
                (system || listener.device == device)) {
                due.emplace_back(listener.context, listener.handler);
            }
        }
    }
    for (auto &[context, handler] : due) {
        if (context) {
            // Queued even when the context lives on the calling thread, so a handler never runs
            // inside the write that caused it. Qt drops the call if the context is destroyed
            // first.
            QMetaObject::invokeMethod(context.data(), handler, Qt::QueuedConnection);
        }
    }
}

int FakeAudioHal::listenerCount(AudioDeviceId device) const {
    const QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const auto &[id, listener] : m_listeners) {
        if (device == kNoAudioDevice ? listener.system
                                     : (!listener.system && listener.device == device)) {
            ++count;
        }
    }
    return count;
}

// With no default set this gives kNoAudioDevice as a value, not nullopt; the read has no scripted
// fault.
std::optional<AudioDeviceId> FakeAudioHal::defaultOutputDevice() {
    const QMutexLocker lock(&m_mutex);
    return m_default;
}

std::optional<std::vector<AudioDeviceId>> FakeAudioHal::devices() {
    const QMutexLocker lock(&m_mutex);
    // Counted before the fault is checked, so failed reads count too.
    ++m_deviceListReads;
    if (m_devicesReadFails) {
        return std::nullopt;
    }
    std::vector<AudioDeviceId> ids;
    for (const auto &[id, device] : m_devices) {
        ids.push_back(id);
    }
    return ids;
}

std::optional<QString> FakeAudioHal::name(AudioDeviceId device) {
    const QMutexLocker lock(&m_mutex);
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? std::nullopt : found->second.name;
}

std::optional<QString> FakeAudioHal::manufacturer(AudioDeviceId device) {
    const QMutexLocker lock(&m_mutex);
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? std::nullopt : found->second.manufacturer;
}

std::optional<AudioTransport> FakeAudioHal::transport(AudioDeviceId device) {
    const QMutexLocker lock(&m_mutex);
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? std::nullopt : found->second.transport;
}

std::optional<std::vector<std::uint32_t>> FakeAudioHal::outputChannels(AudioDeviceId device) {
    const QMutexLocker lock(&m_mutex);
    const auto found = m_devices.find(device);
    return found == m_devices.end() ? std::nullopt : found->second.outputChannels;
}

// Takes no lock itself: the caller holds m_mutex for as long as it uses the pointer. Volumes and
// mutes are separate maps, so a device may have volume on channels 1 and 2 but mute on the main
// element only.
FakeAudioControl *FakeAudioHal::control(AudioDeviceId device, AudioControl control,
                                        AudioElement element) {
    const auto found = m_devices.find(device);
    if (found == m_devices.end()) {
        return nullptr;
    }
    auto &controls = control == AudioControl::volume ? found->second.volumes : found->second.mutes;
    const auto entry = controls.find(element);
    return entry == controls.end() ? nullptr : &entry->second;
}

bool FakeAudioHal::hasControl(AudioDeviceId device, AudioControl kind, AudioElement element) {
    const QMutexLocker lock(&m_mutex);
    return control(device, kind, element) != nullptr;
}

std::optional<bool> FakeAudioHal::isSettable(AudioDeviceId device, AudioControl kind,
                                             AudioElement element) {
    const QMutexLocker lock(&m_mutex);
    const FakeAudioControl *found = control(device, kind, element);
    if (found == nullptr || found->settableCheckFails) {
        return std::nullopt;
    }
    return found->settable;
}

// The member pointer picks the field and the kind picks the map, so volume and mute share one
// path; the two must belong together.
template <typename T>
std::optional<T> FakeAudioHal::readControl(AudioDeviceId device, AudioControl kind,
                                           AudioElement element, T FakeAudioControl::*value) {
    const QMutexLocker lock(&m_mutex);
    const FakeAudioControl *found = control(device, kind, element);
    if (found == nullptr || found->readFails) {
        return std::nullopt;
    }
    return found->*value;
}

template <typename T>
bool FakeAudioHal::writeControl(AudioDeviceId device, AudioControl kind, AudioElement element,
                                T FakeAudioControl::*field, T value) {
    {
        const QMutexLocker lock(&m_mutex);
        FakeAudioControl *found = control(device, kind, element);
        // A refused write leaves the value, the log and the listeners untouched.
        if (found == nullptr || found->writeFails || !found->settable) {
            return false;
        }
        found->*field = value;
        // A mute is logged as a number: true becomes 1.0 and false 0.0.
        m_writes.push_back(Write{device, kind, element, static_cast<float>(value)});
    }
    // Runs after the lock is released, and also when the value written equals the old one.
    notifyDevice(device, kind == AudioControl::volume ? DeviceAudioProperty::volume
                                                      : DeviceAudioProperty::mute);
    return true;
}

std::optional<float> FakeAudioHal::volume(AudioDeviceId device, AudioElement element) {
    return readControl(device, AudioControl::volume, element, &FakeAudioControl::volume);
}

bool FakeAudioHal::setVolume(AudioDeviceId device, AudioElement element, float value) {
    return writeControl(device, AudioControl::volume, element, &FakeAudioControl::volume, value);
}

std::optional<bool> FakeAudioHal::muted(AudioDeviceId device, AudioElement element) {
    return readControl(device, AudioControl::mute, element, &FakeAudioControl::muted);
}

bool FakeAudioHal::setMuted(AudioDeviceId device, AudioElement element, bool muted) {
    return writeControl(device, AudioControl::mute, element, &FakeAudioControl::muted, muted);
}

AudioListenerId FakeAudioHal::addSystemListener(SystemAudioProperty property, QObject *context,
                                                std::function<void()> handler) {
    const QMutexLocker lock(&m_mutex);
    if (m_listenersFail) {
        return 0;
    }
    // Ids start at 1 and are not reused, which keeps 0 free to mean failure.
    const AudioListenerId id = m_nextListener++;
    m_listeners[id] =
        Listener{kNoAudioDevice, true, static_cast<int>(property), context, std::move(handler)};
    return id;
}

AudioListenerId FakeAudioHal::addDeviceListener(AudioDeviceId device, DeviceAudioProperty property,
                                                QObject *context, std::function<void()> handler) {
    const QMutexLocker lock(&m_mutex);
    // The device must exist when the listener is added; it is not checked again later.
    if (m_listenersFail || m_devices.find(device) == m_devices.end()) {
        return 0;
    }
    const AudioListenerId id = m_nextListener++;
    m_listeners[id] =
        Listener{device, false, static_cast<int>(property), context, std::move(handler)};
    return id;
}

// A call that post has already queued still runs after this, since the queue holds its own copy of
// the handler.
void FakeAudioHal::removeListener(AudioListenerId id) {
    const QMutexLocker lock(&m_mutex);
    m_listeners.erase(id);
}

} // namespace lirva::host::audio
