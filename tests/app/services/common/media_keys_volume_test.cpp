// End to end on one messenger: a volume key captured by the host's media-key
// handler reaches the app as a "command", the app steps the session's volume,
// and the step reaches the sound server through the host's "/volume".
#include "app/services/common/macos_remote_controls.h"
#include "app/services/common/output_volume.h"
#include "host/audio/fake_audio_hal.h"
#include "host/audio/output_volume.h"
#include "host/audio/volume_channels.h"
#include "host/remote/media_key_event.h"
#include "host/remote/remote_media_keys.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

namespace lirva::app::services::common {
namespace {

using toolkit::Value;

// This device's own output stands in for the session host's: the volume
// controller sets it through the app's output holder.
class MediaKeysLocalVolume final : public SharedVolumeController {
public:
    // Passes the output's change signal on as this controller's own, so the controls hear of a new
    // value without knowing the holder. The output is held by reference and has to outlive this
    // object.
    explicit MediaKeysLocalVolume(OutputVolume &output) : output_(output) {
        connect(&output_, &OutputVolume::valueChanged, this, &SharedVolumeController::changed);
    }
    [[nodiscard]] bool canControl() const override { return true; }
    [[nodiscard]] std::optional<AudioOutputVolume> output() const override {
        return output_.value();
    }
    [[nodiscard]] std::optional<double> desiredVolume() const override { return desired_; }
    [[nodiscard]] std::optional<bool> desiredMuted() const override { return desiredMuted_; }
    void setVolume(double volume) override {
        // Stored before the request goes out, so a further key would step from the volume last
        // asked for and not from an output that may not have caught up.
        desired_ = volume;
        // The setter cannot wait, so the task is started and left to run while the test drives the
        // scheduler. Both the output value and its id are read without a check, so the holder must
        // have been started and have found an output.
        utils::spawn(output_.set(*output_.value()->outputId, volume));
    }
    void setMuted(bool muted) override {
        desiredMuted_ = muted;
        // The empty volume argument leaves the level out of the request, so muting does not also
        // set a volume.
        utils::spawn(output_.set(*output_.value()->outputId, std::nullopt, muted));
    }

private:
    OutputVolume &output_;
    std::optional<double> desired_;
    std::optional<bool> desiredMuted_;
};

// A fixed session that may be steered remotely, so the controls stay enabled throughout. There is
// no snapshot, so the binding rests on the session's generation, and submitted commands finish at
// once without effect.
class MediaKeysCoordinator final : public SharedPlaybackCoordinator {
public:
    [[nodiscard]] std::optional<ShareSessionContext> sessionContext() const override {
        ShareSessionContext context;
        context.sessionId = QStringLiteral("s1");
        context.connectionId = QStringLiteral("c1");
        context.generation = 2;
        context.capabilities.canControl = true;
        context.localPlaybackMode = SharedLocalPlaybackMode::remoteOnly;
        return context;
    }
    [[nodiscard]] std::optional<PlaybackSnapshot> snapshot() const override { return std::nullopt; }
    [[nodiscard]] bool isRealtimeSubscribed() const override { return true; }
    [[nodiscard]] SharedRealtimeConnectionState realtimeConnectionState() const override {
        return SharedRealtimeConnectionState::connected;
    }
    [[nodiscard]] SharedPlaybackUiStatus uiStatus() const override {
        return SharedPlaybackUiStatus::active;
    }
    [[nodiscard]] bool hasPendingCommand() const override { return false; }
    QCoro::Task<void> submitCommand(SharedPlaybackCommandType, std::optional<QString>,
                                    std::optional<QString>) override {
        co_return;
    }
};

// The handler doubles as the running flag: stopping empties it. A key may be sent only while
// isRunning() is true, because calling an empty std::function throws.
class MediaKeysMonitor final : public host::remote::RemoteMediaKeyMonitor {
public:
    [[nodiscard]] bool isRunning() const override { return handler != nullptr; }
    bool start(host::remote::MediaKeyHandler h) override {
        handler = std::move(h);
        return true;
    }
    void stop() override { handler = nullptr; }
    host::remote::MediaKeyHandler handler;
};

class MediaKeysReadQueue final : public host::audio::OutputListReadQueue {
public:
    void post(std::function<host::audio::PexaVolumeOutputList()> read, QObject *,
              std::function<void(host::audio::PexaVolumeOutputList)> done) override {
        // Reads and delivers within the call instead of on another thread, so no result is
        // outstanding when post() returns. The context object has no part in it.
        done(read());
    }
};

quint16 mediaKeysRefusingPort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free one, so the test depends on no fixed number.
    probe.listen(QHostAddress::LocalHost, 0);
    // Has to be read before closing, because a QTcpServer that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Scheduler and Qt event loop take turns because work in one can queue work in the other. A single
// key crosses the messenger as a command, again as a volume request and back as an answer, so one
// round would not do.
void mediaKeysSettle(utils::VirtualScheduler &scheduler) {
    for (int i = 0; i < 6; ++i) {
        scheduler.runPending();
        QCoreApplication::processEvents();
    }
}

TEST(MediaKeysVolume, AVolumeKeyReachesTheSoundServer) {
    // Declared ahead of the objects that hold a reference to it, so it is destroyed after them.
    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);

    host::audio::FakeAudioHal hal;
    host::audio::FakeAudioDevice speakers;
    speakers.id = 3;
    speakers.name = QStringLiteral("Desk Speakers");
    // The starting point for the numbers below: one normal step up from 0.5 is 0.5625.
    speakers.volumes[host::audio::kMainElement].volume = 0.5F;
    speakers.mutes[host::audio::kMainElement].muted = false;
    hal.addDevice(speakers);
    hal.setDefaultOutput(3);
    MediaKeysReadQueue queue;
    // The host side has to be listening before output.start() asks for the current volume. The
    // port is one the probe has just given up, so no server of this test answers there.
    auto channels = std::make_unique<host::audio::VolumeChannels>(
        hostEnd, std::make_shared<host::audio::OutputVolume>(hal, queue, scheduler,
                                                             mediaKeysRefusingPort()));

    auto fake = std::make_unique<MediaKeysMonitor>();
    // Kept for sending keys and checking capture; ownership moves into keys through deps below.
    MediaKeysMonitor *monitor = fake.get();
    toolkit::MethodChannel remoteChannel(hostEnd, QStringLiteral("app.lirva/remote-controls"));
    host::remote::RemoteMediaKeysDeps deps;
    // No reply callback is given, so the app's answer is not looked at. The test judges by what
    // arrives at the audio device.
    deps.send = [&remoteChannel](const Value &command) {
        remoteChannel.invokeMethod(QStringLiteral("command"), command);
    };
    deps.onStatus = [](const QString &) {};
    deps.monitor = std::move(fake);
    deps.isActive = []() { return true; };
    deps.hasAccess = []() { return true; };
    deps.requestAccess = []() {};
    deps.openURL = [](const QString &) { return false; };
    host::remote::RemoteMediaKeys keys(std::move(deps));
    remoteChannel.setMethodCallHandler(
        [&keys](const toolkit::MethodCall &call,
                std::shared_ptr<toolkit::MethodResponder> responder) {
            responder->respond(keys.handleCall(call));
        });

    // Started and awaited before the volume controller is used, because that controller reads the
    // output's id without checking that there is one.
    OutputVolume output(appEnd, scheduler);
    ::lirva::test::runTask(output.start());
    MediaKeysLocalVolume volume(output);
    MediaKeysCoordinator coordinator;
    QStringList errors;
    // Created after the output, volume controller, coordinator and error list it works with, so it
    // is destroyed before them.
    MacosRemoteControls controls(
        appEnd, coordinator, volume,
        [&errors](std::exception_ptr, const QString &) { errors << QStringLiteral("error"); });
    controls.start();
    mediaKeysSettle(scheduler);
    // An assertion rather than an expectation, since the next step calls the handler and would
    // throw if capture had not begun.
    ASSERT_TRUE(monitor->isRunning());

    (void)monitor->handler(host::remote::MediaKeyEvent::pack(
        host::remote::media_key::kSoundUp, host::remote::MediaKeyEvent::kKeyDown, false));
    mediaKeysSettle(scheduler);
    // The device is the far end of the path, and the app's holder is checked next to show that the
    // new level also came back. The tolerance allows for the passage between float and double.
    EXPECT_NEAR(hal.device(3).volumes.at(host::audio::kMainElement).volume, 0.5625F, 0.0001F);
    EXPECT_NEAR(*output.value()->volume, 0.5625, 0.0001);

    (void)monitor->handler(host::remote::MediaKeyEvent::pack(
        host::remote::media_key::kMute, host::remote::MediaKeyEvent::kKeyDown, false));
    mediaKeysSettle(scheduler);
    // No mute had been asked for, so the key toggled the output's reported false. That the list of
    // errors is empty covers both keys.
    EXPECT_TRUE(hal.device(3).mutes.at(host::audio::kMainElement).muted);
    EXPECT_TRUE(errors.isEmpty());

    ::lirva::test::runTask(controls.dispose());
    mediaKeysSettle(scheduler);
    // Disposal sends the host a disabled state, and the host then stops the monitor, which empties
    // its handler.
    EXPECT_FALSE(monitor->isRunning());
    // The handler refers to keys, which is destroyed before remoteChannel because it was declared
    // later.
    remoteChannel.clearMethodCallHandler();
    channels.reset();
}

} // namespace
} // namespace lirva::app::services::common
