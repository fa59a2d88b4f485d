/*
 * Connects one output volume to the messenger's method and event channels, and builds that volume
 * on top of the PulseAudio HAL and a worker queue. Method calls go to the volume and its results
 * return through the responder, while the volume itself serves as the event stream's handler.
 */
#include "host/audio/volume_channels.h"

#include "host/audio/pulse_audio_hal.h"
#include "toolkit/channel_names.h"

namespace lirva::host::audio {

VolumeChannels::VolumeChannels(toolkit::BinaryMessenger &messenger,
                               std::shared_ptr<OutputVolume> volume)
    : m_method(messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kVolume))
    , m_events(messenger,
               toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kVolumeEvents))
    , m_volume(std::move(volume)) {
    // The handler holds the volume weakly, so a registered handler doesn't keep it alive; a call
    // that arrives after the volume is gone is answered as not implemented.
    m_method.setMethodCallHandler(
        [volume = std::weak_ptr<OutputVolume>(m_volume)](
            const toolkit::MethodCall &call, std::shared_ptr<toolkit::MethodResponder> responder) {
            const auto target = volume.lock();
            if (!target) {
                responder->notImplemented();
                return;
            }
            target->handleCall(call, [responder](const toolkit::MethodResult &result) {
                responder->respond(result);
            });
        });
    m_events.setStreamHandler(m_volume);
}

VolumeChannels::~VolumeChannels() {
    m_method.clearMethodCallHandler();
    m_events.setStreamHandler(nullptr);
}

DesktopAudio::DesktopAudio(utils::Scheduler &scheduler)
    : m_hal(std::make_unique<PulseAudioHal>(QString(), &scheduler))
    , m_volume(std::make_shared<OutputVolume>(*m_hal, m_queue, scheduler)) {}

DesktopAudio::~DesktopAudio() {
    // The volume goes before the worker and the sound server it uses.
    m_volume.reset();
}

} // namespace lirva::host::audio
