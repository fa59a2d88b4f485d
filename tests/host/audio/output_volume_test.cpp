/*
 * Runs the volume channels end to end: the host side wraps an OutputVolume over a fake audio HAL,
 * and the test calls methods and collects events on a second messenger joined to it. Devices are
 * set up first, then open is called with a port that refuses or with a live loopback companion. A
 * set names the route it is meant for by the outputId that get supplies. The virtual clock and the
 * device-list queue move only when a test moves them, while socket traffic needs the event loop to
 * turn.
 */
#include "host/audio/fake_audio_hal.h"
#include "host/audio/output_volume.h"
#include "host/audio/volume_channels.h"
#include "tests/host/audio/loopback_companion_server.h"
#include "tests/host/audio/manual_read_queue.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channels/volume_methods.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace lirva::host::audio;
using lirva::test::LoopbackCompanionServer;
using lirva::test::pumpUntil;
using lirva::toolkit::MethodError;
using lirva::toolkit::MethodResult;
using lirva::toolkit::Value;

// Volume sits on channels 1 and 2, so a test can see the balance kept, while mute is a single
// control on the main element.
FakeAudioDevice volumeSpeakers(AudioDeviceId id, float left, float right) {
    FakeAudioDevice device;
    device.id = id;
    device.name = QStringLiteral("Desk Speakers");
    device.outputChannels = std::vector<std::uint32_t>{2};
    device.volumes[1].volume = left;
    device.volumes[2].volume = right;
    device.mutes[kMainElement].muted = false;
    return device;
}

// The companion's interface: its volume cannot be set directly.
FakeAudioDevice volumeInterface(AudioDeviceId id) {
    // The one volume control reads 1.0 but is not settable, and there is no mute control. A volume
    // other than 1.0, or a successful set, can therefore only come from the companion.
    FakeAudioDevice device;
    device.id = id;
    device.name = QStringLiteral("iD14");
    device.manufacturer = QStringLiteral("Audient");
    device.transport = AudioTransport::usb;
    device.outputChannels = std::vector<std::uint32_t>{2};
    device.volumes[kMainElement].volume = 1.0F;
    device.volumes[kMainElement].settable = false;
    return device;
}

// The host's volume channels and the application's end of them.
class OutputVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two ends are joined before open, which already needs messages to pass between them.
        lirva::toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        hal.addDevice(volumeSpeakers(5, 0.8F, 0.4F));
        hal.setDefaultOutput(5);
    }

    void TearDown() override {
        // The subscription's handler appends to events, which is declared last and so destroyed
        // first; releasing the subscription here keeps a late event from reaching a dead vector.
        // The channels follow while the fake HAL, the queue and the scheduler they were given
        // still exist.
        subscription.reset();
        channels.reset();
    }

    void open(quint16 companionPort) {
        channels = std::make_unique<VolumeChannels>(
            hostEnd, std::make_shared<OutputVolume>(hal, queue, scheduler, companionPort));
        lirva::toolkit::EventChannel events(appEnd, QStringLiteral("app.lirva/volume/events"));
        subscription.reset(events.receiveBroadcastStream());
        QObject::connect(subscription.get(), &lirva::toolkit::EventSubscription::event,
                         subscription.get(),
                         [this](const Value &event) { this->events.push_back(event); });
        // Waits for the state sent on subscribing. From here on events holds at least one entry,
        // so tests may use front and back without checking.
        ASSERT_TRUE(pumpUntil([this]() { return !this->events.empty(); }));
    }

    // The companion connection is refused, which leaves the HAL's default output as the only
    // source of state.
    void openWithoutCompanion() { open(LoopbackCompanionServer::refusingPort()); }

    // Turns the callback into a plain return value by running the event loop until the answer is
    // there. Time on the virtual clock stands still meanwhile, so an answer that depends on a
    // timeout has to be awaited by other means.
    MethodResult call(const QString &method, const Value &arguments = nullptr) {
        std::optional<MethodResult> result;
        volumeChannel.invokeMethod(method, arguments,
                                   [&result](const MethodResult &answer) { result = answer; });
        EXPECT_TRUE(pumpUntil([&result]() { return result.has_value(); }));
        // Reached without a result only after the check above has failed; the substitute lets the
        // caller go on instead of throwing.
        return result.value_or(MethodResult{lirva::toolkit::NotImplemented{}});
    }

    Value callValue(const QString &method, const Value &arguments = nullptr) {
        const MethodResult result = call(method, arguments);
        EXPECT_TRUE(std::holds_alternative<Value>(result));
        return std::holds_alternative<Value>(result) ? std::get<Value>(result) : Value();
    }

    // A wrong kind of answer fails the test but still returns an empty error, since std::get on
    // the wrong alternative would throw.
    static MethodError errorOf(const MethodResult &result) {
        EXPECT_TRUE(std::holds_alternative<MethodError>(result));
        return std::holds_alternative<MethodError>(result) ? std::get<MethodError>(result)
                                                           : MethodError{};
    }

    // Stamps the arguments with the route valid at this moment. If the output changes afterwards
    // they are out of date, which the test for an older route relies on.
    Value withRoute(Value arguments) {
        arguments["outputId"] = callValue("get").at("outputId");
        return arguments;
    }

    // Runs scheduled work that is already due without moving the clock. The second turn of the
    // loop picks up what the first one queued.
    void settle() {
        scheduler.runPending();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    lirva::utils::VirtualScheduler scheduler;
    lirva::toolkit::BinaryMessenger hostEnd;
    lirva::toolkit::BinaryMessenger appEnd;
    lirva::toolkit::MethodChannel volumeChannel{appEnd, QStringLiteral("app.lirva/volume")};
    FakeAudioHal hal;
    lirva::test::ManualOutputListReadQueue queue;
    std::unique_ptr<VolumeChannels> channels;
    std::unique_ptr<lirva::toolkit::EventSubscription> subscription;
    std::vector<Value> events;
};

// The reported volume is that of the louder channel, 0.8 out of 0.8 and 0.4. The first event
// carries the same map, so a new listener knows the state without calling "get".
TEST_F(OutputVolumeTest, GetAnswersTheDirectOutputAtOnce) {
    openWithoutCompanion();
    const Value map = callValue("get");
    EXPECT_EQ(map.size(), 6U);
    EXPECT_EQ(map.at("outputId").get<std::string>().size(), 36U);
    EXPECT_EQ(map.at("outputName"), "Desk Speakers");
    EXPECT_FLOAT_EQ(map.at("volume").get<float>(), 0.8F);
    EXPECT_EQ(map.at("muted"), false);
    EXPECT_EQ(map.at("canSetVolume"), true);
    EXPECT_EQ(map.at("canMute"), true);
    EXPECT_EQ(events.front(), map);
}

TEST_F(OutputVolumeTest, SetKeepsTheBalanceAnswersTheMapAndSendsItAsAnEvent) {
    openWithoutCompanion();
    const Value answer = callValue("set", withRoute({{"volume", 0.5}}));
    EXPECT_FLOAT_EQ(answer.at("volume").get<float>(), 0.5F);
    // The quieter channel follows in proportion: 0.4 × 0.5 / 0.8 = 0.25.
    EXPECT_FLOAT_EQ(hal.device(5).volumes[2].volume, 0.25F);
    // The event may come later than the answer, hence the wait; each attempt compares the newest
    // event with a fresh "get".
    ASSERT_TRUE(pumpUntil([this]() { return events.back() == callValue("get"); }));
}

// The names and the "set" map come from the declarations the app's holder
// uses too: every declared method is answered, none as not implemented.
TEST_F(OutputVolumeTest, AnswersEveryDeclaredMethodWithTheAppsArguments) {
    openWithoutCompanion();
    const QString route =
        QString::fromStdString(callValue("get").at("outputId").get<std::string>());
    for (const char *method : lirva::toolkit::channels::volume::allMethods()) {
        SCOPED_TRACE(method);
        // Only "set" needs a map; the other declared methods are called with null.
        const Value arguments =
            std::string(method) == "set"
                ? lirva::toolkit::channels::volume::SetArgs{route, 0.5, false}.toMap()
                : Value(nullptr);
        const MethodResult result = call(QString::fromLatin1(method), arguments);
        EXPECT_TRUE(std::holds_alternative<Value>(result));
    }
    // Shows that the declared map was understood and not merely answered: channel 1 was the louder
    // at 0.8, so it takes the requested 0.5 itself.
    EXPECT_FLOAT_EQ(hal.device(5).volumes[1].volume, 0.5F);
}

TEST_F(OutputVolumeTest, ASetForAnOlderRouteChangesNothing) {
    openWithoutCompanion();
    // Built while device 5 is the default, so it carries that device's route.
    const Value old = withRoute({{"volume", 0.1}});
    hal.addDevice(volumeSpeakers(6, 0.3F, 0.3F));
    hal.setDefaultOutput(6);
    // Lets the new default be noticed before the old arguments are sent.
    settle();
    const MethodError error = errorOf(call("set", old));
    EXPECT_EQ(error.code, "output_changed");
    EXPECT_EQ(error.message, QStringLiteral("The audio output changed"));
    EXPECT_TRUE(error.details.is_null());
    // Neither device is written: the request is dropped, not redirected to the new output.
    EXPECT_TRUE(hal.writes().empty());
}

struct OutputVolumeInvalidCase {
    const char *name;
    double volume;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class OutputVolumeInvalid
    : public OutputVolumeTest
    , public ::testing::WithParamInterface<OutputVolumeInvalidCase> {};

// The refusal comes before the first write. NaN has a case of its own because every ordered
// comparison with it is false, so a test such as "below 0 or above 1" would let it pass.
TEST_P(OutputVolumeInvalid, AnswersInvalidWithoutWriting) {
    openWithoutCompanion();
    const MethodError error = errorOf(call("set", withRoute({{"volume", GetParam().volume}})));
    EXPECT_EQ(error.code, "volume_unavailable");
    EXPECT_EQ(error.message, QStringLiteral("invalid"));
    EXPECT_TRUE(hal.writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, OutputVolumeInvalid,
                         ::testing::Values(OutputVolumeInvalidCase{"aboveOne", 1.5},
                                           OutputVolumeInvalidCase{"negative", -0.1},
                                           OutputVolumeInvalidCase{"notANumber", std::nan("")}),
                         [](const auto &info) { return std::string(info.param.name); });

// Negative zero compares equal to 0 and so lies within the range. For the same reason the check of
// the answer cannot see the sign, and signbit is asked about the value that reached the device.
TEST_F(OutputVolumeTest, NegativeZeroSetsZero) {
    openWithoutCompanion();
    const Value answer = callValue("set", withRoute({{"volume", -0.0}}));
    EXPECT_EQ(answer.at("volume").get<double>(), 0.0);
    EXPECT_FALSE(std::signbit(hal.device(5).volumes[1].volume));
}

// The two parts of a set are not undone together: the volume is written, then the missing mute
// control yields the error. The caller thus sees a failure while an event reports the new volume
// of 0.5.
TEST_F(OutputVolumeTest, AVolumeThatWasSetStaysWhenTheMuteIsUnsupported) {
    hal.device(5).mutes.clear();
    openWithoutCompanion();
    const MethodError error = errorOf(call("set", withRoute({{"volume", 0.5}, {"muted", true}})));
    EXPECT_EQ(error.message, QStringLiteral("unsupported"));
    ASSERT_TRUE(pumpUntil([this]() { return events.back().at("volume").get<float>() == 0.5F; }));
    // Null, not false, stands for a device without a mute control.
    EXPECT_TRUE(events.back().at("muted").is_null());
}

// The map keeps all its keys without an output: unknown values are null, the name is empty and
// both capabilities are false. No route exists then, so no id can match and "set" answers as it
// does for an outdated route.
TEST_F(OutputVolumeTest, WithoutADefaultOutputGetAnswersEmptyAndSetAnswersOutputChanged) {
    hal.setDefaultOutput(kNoAudioDevice);
    openWithoutCompanion();
    const Value map = callValue("get");
    EXPECT_TRUE(map.at("outputId").is_null());
    EXPECT_EQ(map.at("outputName"), "");
    EXPECT_TRUE(map.at("volume").is_null());
    EXPECT_TRUE(map.at("muted").is_null());
    EXPECT_EQ(map.at("canSetVolume"), false);
    EXPECT_EQ(map.at("canMute"), false);
    EXPECT_EQ(errorOf(call("set", {{"outputId", "X"}, {"volume", 0.5}})).code, "output_changed");
}

TEST_F(OutputVolumeTest, ADefaultOutputChangeSendsANewRoute) {
    openWithoutCompanion();
    const Value before = events.back();
    hal.addDevice(volumeSpeakers(6, 0.3F, 0.3F));
    hal.setDefaultOutput(6);
    // The first event is the state sent on opening, the second the new default; no method is
    // called in between.
    ASSERT_TRUE(pumpUntil([this]() { return events.size() == 2; }));
    EXPECT_NE(events.back().at("outputId"), before.at("outputId"));
    EXPECT_FLOAT_EQ(events.back().at("volume").get<float>(), 0.3F);
}

TEST_F(OutputVolumeTest, OtherMethodsAreNotImplemented) {
    openWithoutCompanion();
    EXPECT_TRUE(std::holds_alternative<lirva::toolkit::NotImplemented>(call("reset")));
    // A known method whose argument is not a map is also answered as not implemented, not with an
    // error.
    EXPECT_TRUE(std::holds_alternative<lirva::toolkit::NotImplemented>(call("set", "text")));
}

// The default output is the companion's interface and the companion
// reports it.
class OutputVolumeCompanionTest : public OutputVolumeTest {
protected:
    // The devices and the answerer are in place before open, because the client may connect and
    // send its first request as soon as the channels exist.
    void SetUp() override {
        OutputVolumeTest::SetUp();
        hal.addDevice(volumeInterface(9));
        hal.setDefaultOutput(9);
        server.setAnswerer([this](const lirva::utils::Json &request) {
            if (request.at("method") == "get") {
                // The reply repeats the request's id, which ties it to the call it answers.
                lirva::utils::Json answer = {{"version", 1},
                                             {"requestId", request.at("requestId")}};
                answer["state"] = companionState;
                server.sendLine(answer);
            } else if (answerSets) {
                // The new volume is stored, so later "get" requests report it too. A request
                // without a volume would store 0.
                companionState["volume"] = request.value("volume", 0.0);
                lirva::utils::Json answer = {{"version", 1},
                                             {"requestId", request.at("requestId")}};
                answer["state"] = companionState;
                server.sendLine(answer);
            }
        });
        companionState = LoopbackCompanionServer::stateJson(QStringLiteral("out-1"), 0.4);
        open(server.port());
        // The state arrives, the device list starts and is read.
        ASSERT_TRUE(pumpUntil([this]() { return queue.waiting() > 0; }));
        // The device list is read only here; until then the companion's state cannot be matched
        // with a device.
        queue.finishAll();
        // Events received before this one may still describe the interface as the HAL sees it, so
        // the companion's output name marks the point where it has taken over.
        ASSERT_TRUE(pumpUntil([this]() {
            return events.back().at("outputName") == "iD14 \xC2\xB7 Speakers \xC2\xB7 Pexa";
        }));
    }

    LoopbackCompanionServer server;
    lirva::utils::Json companionState;
    // When false, a "set" is still recorded by the server but gets no reply.
    bool answerSets = true;
};

// The volume is the companion's 0.4, not the 1.0 the HAL reports for the same interface. Taking
// over also changes the route, so a "set" prepared for the direct output no longer matches.
TEST_F(OutputVolumeCompanionTest, TheCompanionOwnsTheOutputUnderANewRoute) {
    const Value map = callValue("get");
    EXPECT_EQ(map.at("outputName"), "iD14 \xC2\xB7 Speakers \xC2\xB7 Pexa");
    EXPECT_DOUBLE_EQ(map.at("volume").get<double>(), 0.4);
    EXPECT_NE(map.at("outputId"), events.front().at("outputId"));
}

TEST_F(OutputVolumeCompanionTest, ASetGoesThroughTheCompanion) {
    const Value answer = callValue("set", withRoute({{"volume", 0.7}}));
    EXPECT_DOUBLE_EQ(answer.at("volume").get<double>(), 0.7);
    EXPECT_EQ(server.requests().back().at("method"), "set");
    // The application passes its own route id, but the companion receives the id it gave in its
    // state, so the two are translated on the way.
    EXPECT_EQ(server.requests().back().at("outputId"), "out-1");
    EXPECT_TRUE(hal.writes().empty());
}

TEST_F(OutputVolumeCompanionTest, AnUnansweredSetTimesOutOnTheSameRoute) {
    answerSets = false;
    const Value arguments = withRoute({{"volume", 0.7}});
    std::optional<MethodResult> result;
    volumeChannel.invokeMethod("set", arguments,
                               [&result](const MethodResult &answer) { result = answer; });
    // The clock may move only after the request has gone out; otherwise the wait for its reply
    // might not have begun.
    ASSERT_TRUE(pumpUntil([this]() { return server.requests().back().at("method") == "set"; }));
    // The limit is 3000 on the virtual clock: at 2999 there is still no answer, and one step more
    // brings it.
    scheduler.advance(2999);
    settle();
    EXPECT_FALSE(result.has_value());
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil([&result]() { return result.has_value(); }));
    const MethodError error = errorOf(*result);
    EXPECT_EQ(error.code, "volume_unavailable");
    EXPECT_EQ(error.message, QStringLiteral("timedOut"));
    // A timeout fails the one request but leaves the companion in charge, so the same arguments
    // could be sent again.
    EXPECT_EQ(callValue("get").at("outputId"), arguments.at("outputId"));
}

// The arguments hold only the route, with neither volume nor mute, and that is answered with an
// error instead of an empty success.
TEST_F(OutputVolumeCompanionTest, ASetWithNothingToChangeIsAProtocolError) {
    const MethodError error = errorOf(call("set", withRoute(Value::object())));
    EXPECT_EQ(error.message, QStringLiteral("protocolError"));
}

TEST_F(OutputVolumeCompanionTest, ASecondInterfaceHandsTheOutputBack) {
    const Value before = callValue("get");
    hal.addDevice(volumeInterface(10));
    // Announces the changed device list, which leads to a new read in the manual queue.
    hal.notifySystem(SystemAudioProperty::devices);
    ASSERT_TRUE(pumpUntil([this]() { return queue.waiting() > 0; }));
    queue.finishAll();
    // With two identical interfaces present the companion's state no longer points to one device.
    // The default output, still device 9, is then shown as the HAL sees it: its plain name, a
    // volume that cannot be set, and a new route.
    const Value after = callValue("get");
    EXPECT_NE(after.at("outputId"), before.at("outputId"));
    EXPECT_EQ(after.at("outputName"), "iD14");
    EXPECT_EQ(after.at("canSetVolume"), false);
}

} // namespace
