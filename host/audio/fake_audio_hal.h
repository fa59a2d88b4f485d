#pragma once

#include "host/audio/audio_hal.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>

#include <map>

namespace lirva::host::audio {

// One control element of a fake device, with its faults.
struct FakeAudioControl {
    float volume = 0.0F;
    bool muted = false;
    bool settable = true;
    bool settableCheckFails = false;
    bool readFails = false;
    bool writeFails = false;
};

// A scriptable device: what it reports and where it fails.
struct FakeAudioDevice {
    AudioDeviceId id = kNoAudioDevice;
    std::optional<QString> name;
    std::optional<QString> manufacturer;
    std::optional<AudioTransport> transport = AudioTransport::other;
    std::optional<std::vector<std::uint32_t>> outputChannels = std::vector<std::uint32_t>{2};
    // By element (kMainElement or a channel 1…N).
    std::map<AudioElement, FakeAudioControl> volumes;
    std::map<AudioElement, FakeAudioControl> mutes;
};

// The sound system of the tests: devices, the default output and faults are
// set by hand; listeners run on a later turn of the event loop, as a real
// system posts them. Changes made through the AudioHal operations notify the
// listeners of what they changed; changes made by the test notify only when
// the test says so (`notify…`).
class FakeAudioHal final : public AudioHal {
public:
    // Writes through setVolume/setMuted, in order, for tests to check.
    struct Write {
        AudioDeviceId device;
        AudioControl control;
        AudioElement element;
        float value;
        bool operator==(const Write &) const = default;
    };

    void addDevice(FakeAudioDevice device);
    void removeDevice(AudioDeviceId id);
    // The device as scripted; the test may change it in place.
    FakeAudioDevice &device(AudioDeviceId id);
    // Changes the default output device and notifies its listeners.
    void setDefaultOutput(AudioDeviceId id);
    void setDevicesReadFails(bool fails) { m_devicesReadFails = fails; }
    void setListenersFail(bool fail) { m_listenersFail = fail; }

    void notifySystem(SystemAudioProperty property);
    void notifyDevice(AudioDeviceId device, DeviceAudioProperty property);

    [[nodiscard]] const std::vector<Write> &writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }
    [[nodiscard]] int deviceListReads() const { return m_deviceListReads; }
    // Listeners registered and not removed, for one device (or the system
    // with kNoAudioDevice).
    [[nodiscard]] int listenerCount(AudioDeviceId device) const;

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
    struct Listener {
        AudioDeviceId device;
        bool system;
        int property;
        QPointer<QObject> context;
        std::function<void()> handler;
    };

    FakeAudioControl *control(AudioDeviceId device, AudioControl control, AudioElement element);
    // A control's value; none when it is missing or its read fails.
    template <typename T>
    std::optional<T> readControl(AudioDeviceId device, AudioControl kind, AudioElement element,
                                 T FakeAudioControl::*value);
    // Sets a control's value, records the write and tells the device's
    // listeners; false when it is missing, not settable or its write fails.
    template <typename T>
    bool writeControl(AudioDeviceId device, AudioControl kind, AudioElement element,
                      T FakeAudioControl::*field, T value);
    void post(AudioDeviceId device, bool system, int property);

    mutable QMutex m_mutex;
    std::map<AudioDeviceId, FakeAudioDevice> m_devices;
    AudioDeviceId m_default = kNoAudioDevice;
    bool m_devicesReadFails = false;
    bool m_listenersFail = false;
    int m_deviceListReads = 0;
    std::vector<Write> m_writes;
    std::map<AudioListenerId, Listener> m_listeners;
    AudioListenerId m_nextListener = 1;
};

} // namespace lirva::host::audio
