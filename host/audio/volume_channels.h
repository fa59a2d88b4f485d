#pragma once

#include "host/audio/output_volume.h"
#include "host/audio/pexa_volume_outputs.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::audio {

class AudioHal;

// "/volume" and "/volume/events" on one messenger, both served by one
// OutputVolume. Closing them (destruction) removes the handlers, so the
// messenger may outlive them.
class VolumeChannels {
public:
    VolumeChannels(toolkit::BinaryMessenger &messenger, std::shared_ptr<OutputVolume> volume);
    ~VolumeChannels();
    VolumeChannels(const VolumeChannels &) = delete;
    VolumeChannels &operator=(const VolumeChannels &) = delete;

    [[nodiscard]] OutputVolume &volume() const { return *m_volume; }

private:
    toolkit::MethodChannel m_method;
    toolkit::EventChannel m_events;
    std::shared_ptr<OutputVolume> m_volume;
};

// The output volume of this desktop: the sound server through libpulse, the
// device list on its own worker, the companion app on its usual port.
class DesktopAudio {
public:
    explicit DesktopAudio(utils::Scheduler &scheduler);
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio &) = delete;
    DesktopAudio &operator=(const DesktopAudio &) = delete;

    [[nodiscard]] std::shared_ptr<OutputVolume> outputVolume() const { return m_volume; }

private:
    std::unique_ptr<AudioHal> m_hal;
    SerialOutputListReadQueue m_queue;
    std::shared_ptr<OutputVolume> m_volume;
};

} // namespace lirva::host::audio
