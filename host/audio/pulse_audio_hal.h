#pragma once

#include "host/audio/audio_hal.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::host::audio {

// The sound system of a Linux desktop through libpulse (a PulseAudio server
// or PipeWire's PulseAudio service).
//
// Mapping: every sink is a device, with id = the sink's index + 1 (0 stays
// "no device"); the default sink is the default output. A sink has no main
// volume element: its channels are the elements 1…N, each with its own
// volume, which keeps the balance between channels when the loudest one is
// set. Its mute is the main element. A volume scalar v ∈ 0…1 is the
// channel's volume as a share of the server's normal (100 %) volume, the
// figure desktop mixers show: v = volume ÷ PA_VOLUME_NORM, so a boosted
// channel reads above 1, and writing v sets round(v × PA_VOLUME_NORM). The
// name is the sink's description, the manufacturer its "device.vendor.name"
// property, and a sink is USB when its "device.bus" property is "usb".
//
// Without a reachable server every read fails and every write is refused;
// the connection is not retried.
class PulseAudioHal final : public AudioHal {
public:
    // `server` as libpulse takes it ("unix:/run/user/1000/pulse/native");
    // empty for the user's default server. Connects before returning.
    explicit PulseAudioHal(const QString &server = {});
    ~PulseAudioHal() override;
    PulseAudioHal(const PulseAudioHal &) = delete;
    PulseAudioHal &operator=(const PulseAudioHal &) = delete;

    [[nodiscard]] bool isConnected() const;

    std::optional<AudioDeviceId> defaultOutputDevice() override;
    std::optional<std::vector<AudioDeviceId>> devices() override;
    std::optional<QString> name(AudioDeviceId device) override;
    std::optional<QString> manufacturer(AudioDeviceId device) override;
    std::optional<AudioTransport> transport(AudioDeviceId device) override;
    std::optional<std::vector<std::uint32_t>> outputChannels(AudioDeviceId device) override;
    bool hasControl(AudioDeviceId device, AudioControl control, AudioElement element) override;
    std::optional<bool> isSettable(AudioDeviceId device, AudioControl control,
                                   AudioElement element) override;
    std::optional<float> volume(AudioDeviceId device, AudioElement element) override;
    bool setVolume(AudioDeviceId device, AudioElement element, float value) override;
    std::optional<bool> muted(AudioDeviceId device, AudioElement element) override;
    bool setMuted(AudioDeviceId device, AudioElement element, bool muted) override;
    AudioListenerId addSystemListener(SystemAudioProperty property, QObject *context,
                                      std::function<void()> handler) override;
    AudioListenerId addDeviceListener(AudioDeviceId device, DeviceAudioProperty property,
                                      QObject *context, std::function<void()> handler) override;
    void removeListener(AudioListenerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace lirva::host::audio
