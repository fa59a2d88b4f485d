/*
 * Checks OutputDevice against a fake audio HAL filled with made-up devices. A test adds devices,
 * names the default output and calls refreshDevice to take it up, then looks at the state read
 * back, the writes the fake recorded or the listeners attached. Changes made later through
 * hal.device show in the next readState without another refresh.
 */
#include "host/audio/fake_audio_hal.h"
#include "host/audio/output_device.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

namespace {

using namespace lirva::host::audio;

// A stereo device with per-channel volume and mute controls.
FakeAudioDevice outputDeviceStereo(AudioDeviceId id, float left, float right) {
    // Elements 1 and 2 are the left and right channels. There is no entry for the main element, so
    // volume and mute have to go through the channels unless a test adds one.
    FakeAudioDevice device;
    device.id = id;
    device.name = QStringLiteral("Desk Speakers");
    device.outputChannels = std::vector<std::uint32_t>{2};
    device.volumes[1].volume = left;
    device.volumes[2].volume = right;
    device.mutes[1].muted = false;
    device.mutes[2].muted = false;
    return device;
}

struct OutputDeviceVolumeCase {
    const char *name;
    float left;
    float right;
    float set;
    float expectedLeft;
    float expectedRight;
};

class OutputDeviceVolumeTable : public ::testing::TestWithParam<OutputDeviceVolumeCase> {};

TEST_P(OutputDeviceVolumeTable, TheLoudestChannelBecomesTheVolumeAndTheBalanceStays) {
    const OutputDeviceVolumeCase &c = GetParam();
    FakeAudioHal hal;
    hal.addDevice(outputDeviceStereo(5, c.left, c.right));
    hal.setDefaultOutput(5);
    QObject context;
    OutputDevice device(hal, &context, [] {});
    device.refreshDevice();
    // An empty result means success; otherwise it holds the error.
    EXPECT_FALSE(device.setVolume(c.set).has_value());
    ASSERT_EQ(hal.writes().size(), 2U);
    EXPECT_FLOAT_EQ(hal.writes()[0].value, c.expectedLeft);
    EXPECT_FLOAT_EQ(hal.writes()[1].value, c.expectedRight);
    EXPECT_DOUBLE_EQ(*device.readState().volume, static_cast<double>(c.set));
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, OutputDeviceVolumeTable,
    ::testing::Values(OutputDeviceVolumeCase{"unequal", 0.8F, 0.4F, 0.5F, 0.5F, 0.25F},
                      OutputDeviceVolumeCase{"silent", 0.0F, 0.0F, 0.3F, 0.3F, 0.3F},
                      OutputDeviceVolumeCase{"rightLouder", 0.2F, 1.0F, 0.5F, 0.1F, 0.5F}),
    [](const auto &info) { return std::string(info.param.name); });

// The choice is made for each control separately: volume has a main element, which displaces its
// two channels, while mute has none and stays on channels 1 and 2.
TEST(OutputDevice, AMainControlIsTheOnlyElementWhateverTheChannels) {
    FakeAudioHal hal;
    FakeAudioDevice speakers = outputDeviceStereo(5, 0.1F, 0.1F);
    speakers.volumes[kMainElement].volume = 0.6F;
    speakers.outputChannels = std::vector<std::uint32_t>{2, 6};
    hal.addDevice(speakers);
    hal.setDefaultOutput(5);
    QObject context;
    OutputDevice device(hal, &context, [] {});
    device.refreshDevice();
    EXPECT_EQ(device.elements(AudioControl::volume), std::vector<AudioElement>{kMainElement});
    EXPECT_EQ(device.elements(AudioControl::mute), (std::vector<AudioElement>{1, 2}));
    EXPECT_DOUBLE_EQ(*device.readState().volume, 0.6F);
}

// Support is all or nothing and is settled before the first write, so the settable channel is not
// moved alone, which would upset the balance.
TEST(OutputDevice, OneUnsettableChannelMakesVolumeUnsupportedWithoutWriting) {
    FakeAudioHal hal;
    FakeAudioDevice speakers = outputDeviceStereo(5, 0.5F, 0.5F);
    speakers.volumes[2].settable = false;
    hal.addDevice(speakers);
    hal.setDefaultOutput(5);
    QObject context;
    OutputDevice device(hal, &context, [] {});
    device.refreshDevice();
    EXPECT_FALSE(device.readState().canSetVolume);
    EXPECT_EQ(device.setVolume(0.2F), VolumeError::unsupported);
    EXPECT_TRUE(hal.writes().empty());
}

TEST(OutputDevice, MutedOnlyWhenEveryChannelIsMutedAndUnreadableChannelsDropTheCapability) {
    FakeAudioHal hal;
    FakeAudioDevice speakers = outputDeviceStereo(5, 0.5F, 0.5F);
    speakers.mutes[1].muted = true;
    hal.addDevice(speakers);
    hal.setDefaultOutput(5);
    QObject context;
    OutputDevice device(hal, &context, [] {});
    device.refreshDevice();
    EXPECT_EQ(device.readState().muted, false);
    EXPECT_TRUE(device.readState().canMute);
    hal.device(5).mutes[2].muted = true;
    EXPECT_EQ(device.readState().muted, true);
    // The volume is now taken from channel 2 alone, still 0.5, but setting is refused because not
    // every channel can be read.
    hal.device(5).volumes[1].readFails = true;
    const DirectOutputState state = device.readState();
    EXPECT_DOUBLE_EQ(*state.volume, 0.5);
    EXPECT_FALSE(state.canSetVolume);
}

TEST(OutputDevice, AFailedWriteStopsAtThatChannel) {
    FakeAudioHal hal;
    FakeAudioDevice speakers = outputDeviceStereo(5, 0.5F, 0.5F);
    speakers.volumes[2].writeFails = true;
    hal.addDevice(speakers);
    hal.setDefaultOutput(5);
    QObject context;
    OutputDevice device(hal, &context, [] {});
    device.refreshDevice();
    EXPECT_EQ(device.setVolume(0.2F), VolumeError::failed);
    // Channel 1 is written first and recorded; the failed write to channel 2 is not. A count of 1
    // also shows that channel 1 is not set back.
    EXPECT_EQ(hal.writes().size(), 1U);
}

TEST(OutputDevice, FollowingTheDefaultMovesTheListeners) {
    FakeAudioHal hal;
    hal.addDevice(outputDeviceStereo(5, 0.5F, 0.5F));
    hal.addDevice(outputDeviceStereo(6, 0.5F, 0.5F));
    hal.setDefaultOutput(5);
    QObject context;
    int reports = 0;
    OutputDevice device(hal, &context, [&reports] { ++reports; });
    // The result tells whether the device changed: true on first taking up device 5, false when
    // asked again with the same default.
    EXPECT_TRUE(device.refreshDevice());
    EXPECT_FALSE(device.refreshDevice());
    EXPECT_EQ(hal.listenerCount(5), 3);
    hal.setDefaultOutput(6);
    EXPECT_TRUE(device.refreshDevice());
    EXPECT_EQ(hal.listenerCount(5), 0);
    EXPECT_EQ(hal.listenerCount(6), 3);
    hal.notifyDevice(6, DeviceAudioProperty::name);
    // Device 5 has no listeners left, so two notifications yield one report.
    hal.notifyDevice(5, DeviceAudioProperty::name);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
    // Losing the default output counts as a change too: the listeners are removed and the volume
    // reads as absent, not as zero.
    hal.setDefaultOutput(kNoAudioDevice);
    EXPECT_TRUE(device.refreshDevice());
    EXPECT_EQ(hal.listenerCount(6), 0);
    EXPECT_EQ(device.readState().volume, std::nullopt);
}

} // namespace
