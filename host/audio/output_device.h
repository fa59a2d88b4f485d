#pragma once

#include "host/audio/audio_hal.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::host::audio {

// Why a direct change of the output failed; the case name is the message
// the application sees.
enum class VolumeError {
    invalid,
    unsupported,
    failed
};

[[nodiscard]] QString volumeErrorName(VolumeError error);

// What the default output says about itself when read directly.
struct DirectOutputState {
    QString name;
    std::optional<double> volume;
    std::optional<bool> muted;
    bool canSetVolume = false;
    bool canMute = false;
};

// The system's default output device as the sound system shows it: follows
// the default device, finds its volume and mute controls (the main element,
// or else each channel), reads and changes them, and listens to its volume,
// mute and name. Main thread only.
class OutputDevice {
public:
    // `onControlsChanged` runs whenever a volume, mute or the name of the
    // followed device changed; listeners hold `context`.
    OutputDevice(AudioHal &hal, QObject *context, std::function<void()> onControlsChanged);
    ~OutputDevice();
    OutputDevice(const OutputDevice &) = delete;
    OutputDevice &operator=(const OutputDevice &) = delete;

    [[nodiscard]] AudioDeviceId device() const { return m_device; }

    // Reads the default output; when it changed, moves the listeners to the
    // new device and returns true (also when there is none now).
    bool refreshDevice();

    // The elements that carry `control` on the device: the main one alone
    // when there is one, else the channels that have it.
    [[nodiscard]] std::vector<AudioElement> elements(AudioControl control) const;
    [[nodiscard]] DirectOutputState readState() const;

    // `volume` is finite and within 0…1. The loudest channel becomes
    // `volume` and the others keep their proportion to it.
    [[nodiscard]] std::optional<VolumeError> setVolume(float volume) const;
    [[nodiscard]] std::optional<VolumeError> setMuted(bool muted) const;

private:
    [[nodiscard]] bool allSettable(AudioControl control,
                                   const std::vector<AudioElement> &elements) const;
    void removeDeviceListeners();

    AudioHal &m_hal;
    QObject *m_context;
    std::function<void()> m_onControlsChanged;
    AudioDeviceId m_device = kNoAudioDevice;
    std::vector<AudioListenerId> m_deviceListeners;
};

} // namespace lirva::host::audio
