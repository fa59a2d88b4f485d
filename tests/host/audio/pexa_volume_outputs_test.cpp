/*
 * Checks how the list of output devices is read, kept and reported, using a fake audio HAL and a
 * queue that the test empties by hand. A read started by start() or by a system report waits in
 * the queue until finishNext(), so a test can place further reports in the middle of a read. The
 * changed signal and the waiters are watched separately, because a finished read does not always
 * cause both.
 */
#include "host/audio/fake_audio_hal.h"
#include "host/audio/pexa_volume_outputs.h"
#include "tests/host/audio/manual_read_queue.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace {

using namespace lirva::host::audio;

FakeAudioDevice outputsDevice(AudioDeviceId id, const char *name, const char *maker,
                              AudioTransport transport, std::vector<std::uint32_t> channels) {
    FakeAudioDevice device;
    device.id = id;
    device.name = QString::fromUtf8(name);
    device.manufacturer = QString::fromUtf8(maker);
    device.transport = transport;
    // An empty list describes a device without output, such as the input side of an interface.
    device.outputChannels = std::move(channels);
    return device;
}

// The HAL and the queue are declared before outputs, which is built from them and must be
// destroyed first.
class PexaVolumeOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hal.addDevice(outputsDevice(3, "iD14 In", "Audient", AudioTransport::usb, {}));
        hal.addDevice(outputsDevice(4, "iD14", "Audient", AudioTransport::usb, {0, 2}));
        QObject::connect(&outputs, &PexaVolumeOutputs::changed, &outputs, [this]() { ++changes; });
    }

    FakeAudioHal hal;
    lirva::test::ManualOutputListReadQueue queue;
    PexaVolumeOutputs outputs{hal, queue};
    int changes = 0;
};

TEST_F(PexaVolumeOutputsTest, ListsEveryDeviceWithItsFacts) {
    outputs.start();
    queue.finishNext();
    ASSERT_EQ(outputs.current().size(), 2U);
    EXPECT_EQ(outputs.current()[0],
              (PexaVolumeRoute::Output{3, QStringLiteral("iD14 In"), QStringLiteral("Audient"),
                                       true, false}));
    // The last flag follows the output channels: {0, 2} gives true here, while the empty list of
    // device 3 gives false. That device is still listed.
    EXPECT_EQ(outputs.current()[1],
              (PexaVolumeRoute::Output{4, QStringLiteral("iD14"), QStringLiteral("Audient"), true,
                                       true}));
    EXPECT_EQ(changes, 1);
}

TEST_F(PexaVolumeOutputsTest, StartingTwiceListensAndReadsOnce) {
    outputs.start();
    outputs.start();
    EXPECT_EQ(queue.waiting(), 1U);
    // One start accounts for both listeners; registering again would give 4.
    EXPECT_EQ(hal.listenerCount(kNoAudioDevice), 2);
}

TEST_F(PexaVolumeOutputsTest, ReportsDuringOneReadCauseExactlyOneReRead) {
    outputs.start();
    for (int report = 0; report < 3; ++report) {
        hal.notifySystem(SystemAudioProperty::devices);
    }
    // Lets work that the reports have posted to the event loop run before the queue is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(queue.waiting(), 1U);
    bool waited = false;
    // Added while the stale read is waiting, so it must hold out for the second read and see the
    // fresh list.
    outputs.addWaiter([&waited]() { waited = true; });
    queue.finishNext();
    // The first list is stale: discarded, and one more read runs.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(waited);
    EXPECT_EQ(queue.waiting(), 1U);
    queue.finishNext();
    EXPECT_EQ(queue.waiting(), 0U);
    // Three reports cost one extra read, not three: the first read plus one repeat.
    EXPECT_EQ(hal.deviceListReads(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(waited);
}

TEST_F(PexaVolumeOutputsTest, AnUnchangedListRunsTheWaitersButReportsNoChange) {
    outputs.start();
    queue.finishNext();
    hal.notifySystem(SystemAudioProperty::defaultOutputDevice);
    QCoreApplication::processEvents();
    bool waited = false;
    outputs.addWaiter([&waited]() { waited = true; });
    queue.finishNext();
    // The 1 comes from the first read. The second finds the same devices, so only the waiter
    // learns that it has finished.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(waited);
}

TEST_F(PexaVolumeOutputsTest, AnUnreadableListIsEmpty) {
    hal.setDevicesReadFails(true);
    // The HAL holds two devices, so the empty result comes from the failed read.
    EXPECT_TRUE(readOutputDevices(hal).empty());
}

} // namespace
