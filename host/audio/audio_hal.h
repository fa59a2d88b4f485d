#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace lirva::host::audio {

// An audio device of the sound system; 0 names no device.
using AudioDeviceId = std::uint32_t;
inline constexpr AudioDeviceId kNoAudioDevice = 0;

// A control element of a device: 0 is the device's main control, 1…N its
// channels.
using AudioElement = std::uint32_t;
inline constexpr AudioElement kMainElement = 0;

enum class AudioControl {
    volume,
    mute
};

enum class AudioTransport {
    usb,
    other
};

// Properties of the system as a whole that can be watched.
enum class SystemAudioProperty {
    devices,
    defaultOutputDevice
};

// Properties of one device that can be watched: any volume or mute element
// of its output, and its name.
enum class DeviceAudioProperty {
    volume,
    mute,
    name
};

// A registered listener; 0 means the registration failed.
using AudioListenerId = std::uint64_t;

// The few operations of the sound system that the output volume needs,
// shaped like the device object model of desktop audio systems: devices by
// id, output controls on the main element or per channel, settable checks,
// and property listeners.
//
// Reads and writes are synchronous and may be called from any thread (the
// device list reads on a worker of its own). A read that fails gives nullopt,
// a write that fails false; nothing throws. Listener handlers run on the
// thread of their context object and are dropped once it is gone; handlers
// are told nothing about what changed.
class AudioHal {
public:
    virtual ~AudioHal() = default;

    [[nodiscard]] virtual std::optional<AudioDeviceId> defaultOutputDevice() = 0;
    [[nodiscard]] virtual std::optional<std::vector<AudioDeviceId>> devices() = 0;

    [[nodiscard]] virtual std::optional<QString> name(AudioDeviceId device) = 0;
    [[nodiscard]] virtual std::optional<QString> manufacturer(AudioDeviceId device) = 0;
    [[nodiscard]] virtual std::optional<AudioTransport> transport(AudioDeviceId device) = 0;
    // The channel count of each output buffer; empty when the device has no
    // output stream.
    [[nodiscard]] virtual std::optional<std::vector<std::uint32_t>>
    outputChannels(AudioDeviceId device) = 0;

    [[nodiscard]] virtual bool hasControl(AudioDeviceId device, AudioControl control,
                                          AudioElement element) = 0;
    [[nodiscard]] virtual std::optional<bool> isSettable(AudioDeviceId device, AudioControl control,
                                                         AudioElement element) = 0;
    // Volume as a scalar 0…1 (a device may report more when boosted).
    [[nodiscard]] virtual std::optional<float> volume(AudioDeviceId device,
                                                      AudioElement element) = 0;
    [[nodiscard]] virtual bool setVolume(AudioDeviceId device, AudioElement element,
                                         float value) = 0;
    [[nodiscard]] virtual std::optional<bool> muted(AudioDeviceId device, AudioElement element) = 0;
    [[nodiscard]] virtual bool setMuted(AudioDeviceId device, AudioElement element, bool muted) = 0;

    [[nodiscard]] virtual AudioListenerId addSystemListener(SystemAudioProperty property,
                                                            QObject *context,
                                                            std::function<void()> handler) = 0;
    [[nodiscard]] virtual AudioListenerId addDeviceListener(AudioDeviceId device,
                                                            DeviceAudioProperty property,
                                                            QObject *context,
                                                            std::function<void()> handler) = 0;
    // Removing an unknown listener does nothing.
    virtual void removeListener(AudioListenerId id) = 0;
};

} // namespace lirva::host::audio
