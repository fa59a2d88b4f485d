/*
 * Condenses the controls of the default output into one volume and one mute. refreshDevice has to
 * run first and again after each change of default, because it alone sets m_device, on which the
 * other methods work; the listeners it registers cover only that device's controls and name.
 * Reading and changing both start from elements, and both setters write only after allSettable has
 * agreed for every target.
 */
#include "host/audio/output_device.h"

#include <algorithm>
#include <numeric>

namespace lirva::host::audio {

QString volumeErrorName(VolumeError error) {
    switch (error) {
    case VolumeError::invalid:
        return QStringLiteral("invalid");
    case VolumeError::unsupported:
        return QStringLiteral("unsupported");
    case VolumeError::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum; without a default label compilers can warn about a
    // case left out.
    return {};
}

OutputDevice::OutputDevice(AudioHal &hal, QObject *context, std::function<void()> onControlsChanged)
    : m_hal(hal), m_context(context), m_onControlsChanged(std::move(onControlsChanged)) {}

OutputDevice::~OutputDevice() {
    // The listeners are tied to m_context, not to this object, so they would outlive it if they
    // were not removed here.
    removeDeviceListeners();
}

void OutputDevice::removeDeviceListeners() {
    for (const AudioListenerId id : m_deviceListeners) {
        m_hal.removeListener(id);
    }
    m_deviceListeners.clear();
}

bool OutputDevice::refreshDevice() {
    // A failed read counts as having no device, so the old device's listeners are dropped and the
    // caller is told of a change.
    const AudioDeviceId next = m_hal.defaultOutputDevice().value_or(kNoAudioDevice);
    if (next == m_device) {
        return false;
    }
    removeDeviceListeners();
    m_device = next;
    if (next != kNoAudioDevice) {
        for (const DeviceAudioProperty property :
             {DeviceAudioProperty::volume, DeviceAudioProperty::mute, DeviceAudioProperty::name}) {
            const AudioListenerId id =
                m_hal.addDeviceListener(next, property, m_context, m_onControlsChanged);
            // A failed registration is skipped: the device is still followed, only without notices
            // for that property.
            if (id != 0) {
                m_deviceListeners.push_back(id);
            }
        }
    }
    return true;
}

std::vector<AudioElement> OutputDevice::elements(AudioControl control) const {
    if (m_device == kNoAudioDevice) {
        return {};
    }
    if (m_hal.hasControl(m_device, control, kMainElement)) {
        return {kMainElement};
    }
    const auto buffers = m_hal.outputChannels(m_device);
    if (!buffers || buffers->empty()) {
        return {};
    }
    // Channels are numbered across all buffers, so buffers of 2 and 2 channels give elements 1 to
    // 4. The 64-bit sum keeps large 32-bit counts from wrapping.
    const std::uint64_t channels =
        std::accumulate(buffers->begin(), buffers->end(), std::uint64_t{0});
    std::vector<AudioElement> found;
    for (std::uint64_t element = 1; element <= channels; ++element) {
        if (m_hal.hasControl(m_device, control, static_cast<AudioElement>(element))) {
            found.push_back(static_cast<AudioElement>(element));
        }
    }
    return found;
}

// A failed check counts as not settable. An empty list gives true, so callers test for emptiness
// themselves.
bool OutputDevice::allSettable(AudioControl control,
                               const std::vector<AudioElement> &elements) const {
    return std::all_of(elements.begin(), elements.end(), [&](AudioElement element) {
        return m_hal.isSettable(m_device, control, element).value_or(false);
    });
}

// Elements whose read fails are left out of the reported values but still count against the two
// can flags.
DirectOutputState OutputDevice::readState() const {
    DirectOutputState state;
    if (m_device != kNoAudioDevice) {
        state.name = m_hal.name(m_device).value_or(QString());
    }
    const std::vector<AudioElement> volumeElements = elements(AudioControl::volume);
    const std::vector<AudioElement> muteElements = elements(AudioControl::mute);
    std::vector<float> volumes;
    for (const AudioElement element : volumeElements) {
        if (const auto value = m_hal.volume(m_device, element)) {
            volumes.push_back(*value);
        }
    }
    std::vector<bool> mutes;
    for (const AudioElement element : muteElements) {
        if (const auto value = m_hal.muted(m_device, element)) {
            mutes.push_back(*value);
        }
    }
    // The loudest channel stands for the device: 0.4 and 0.8 give 0.8, and a boosted 1.2 is
    // reported as 1.0.
    if (!volumes.empty()) {
        const float loudest = *std::max_element(volumes.begin(), volumes.end());
        state.volume = static_cast<double>(std::clamp(loudest, 0.0F, 1.0F));
    }
    if (!mutes.empty()) {
        // One channel that is not muted still sounds, so the device counts as muted only when
        // every value read is true.
        state.muted = std::all_of(mutes.begin(), mutes.end(), [](bool muted) { return muted; });
    }
    // With two elements and one failed read the sizes are 1 and 2, so a volume is shown but cannot
    // be set.
    state.canSetVolume = !volumes.empty() && volumes.size() == volumeElements.size() &&
                         allSettable(AudioControl::volume, volumeElements);
    state.canMute = !mutes.empty() && mutes.size() == muteElements.size() &&
                    allSettable(AudioControl::mute, muteElements);
    return state;
}

std::optional<VolumeError> OutputDevice::setVolume(float volume) const {
    const std::vector<AudioElement> targets = elements(AudioControl::volume);
    if (targets.empty() || !allSettable(AudioControl::volume, targets)) {
        return VolumeError::unsupported;
    }
    // All levels are read before the first write, since a write would change the proportions being
    // kept. A failed read counts as 0.
    std::vector<float> current;
    current.reserve(targets.size());
    for (const AudioElement element : targets) {
        current.push_back(m_hal.volume(m_device, element).value_or(0.0F));
    }
    const float loudest = *std::max_element(current.begin(), current.end());
    for (std::size_t index = 0; index < targets.size(); ++index) {
        // Levels 0.4 and 0.8 with a volume of 0.5 become 0.25 and 0.5. When all are 0 there is no
        // proportion to keep and no valid divisor, so each gets the volume itself.
        const float value = loudest > 0.0F ? current[index] * volume / loudest : volume;
        if (!m_hal.setVolume(m_device, targets[index], value)) {
            return VolumeError::failed;
        }
    }
    return std::nullopt;
}

std::optional<VolumeError> OutputDevice::setMuted(bool muted) const {
    const std::vector<AudioElement> targets = elements(AudioControl::mute);
    if (targets.empty() || !allSettable(AudioControl::mute, targets)) {
        return VolumeError::unsupported;
    }
    for (const AudioElement element : targets) {
        // Stops at the first failure; elements already written keep their new value.
        if (!m_hal.setMuted(m_device, element, muted)) {
            return VolumeError::failed;
        }
    }
    return std::nullopt;
}

} // namespace lirva::host::audio
