#pragma once

#include "host/audio/audio_hal.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::audio {

// Ends a call to the sound server that waits past its limit. `expired` runs
// once, on a thread other than the waiting one, unless the timer is stopped
// first. The HAL's own runs on the sound server loop's clock; a test gives
// one it moves itself.
class PulseCallTimer {
public:
    virtual ~PulseCallTimer() = default;
    virtual std::uint64_t start(qint64 ms, std::function<void()> expired) = 0;
    // Stopping an unknown or already expired timer does nothing.
    virtual void stop(std::uint64_t id) = 0;
};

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
// Without a reachable server every read fails and every write is refused.
// When the server goes away (it restarted, or is not there yet) the
// listeners of the devices and of the default output are told, and a new
// connection is tried every second until one succeeds; then they are told
// again, so that the output volume finds its device by itself. Every call
// waits at most two seconds for the server's answer: a server that hangs
// fails the call instead of stalling its thread.
class PulseAudioHal final : public AudioHal {
public:
    static constexpr qint64 kCallLimitMs = 2000;
    static constexpr qint64 kReconnectDelayMs = 1000;

    // `server` as libpulse takes it ("unix:/run/user/1000/pulse/native");
    // empty for the user's default server. Connects (within the call limit)
    // before returning. `scheduler` times the new connections, on the thread
    // that makes the HAL (the process's Qt scheduler when null); `callTimer`
    // the calls' limits (the sound server loop's clock when null).
    explicit PulseAudioHal(const QString &server = {}, utils::Scheduler *scheduler = nullptr,
                           PulseCallTimer *callTimer = nullptr);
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
