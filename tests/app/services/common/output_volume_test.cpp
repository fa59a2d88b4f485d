// The app's output holder against the host's real "/volume" channels (the
// desktop's output through the fake sound server), and against a scripted
// "/volume" peer for answers the host never gives.
#include "app/services/common/audio_service.h"
#include "app/services/common/output_volume.h"
#include "host/audio/fake_audio_hal.h"
#include "host/audio/output_volume.h"
#include "host/audio/volume_channels.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace lirva::app::services::common {
namespace {

using toolkit::Value;

// Binding to port 0 lets the system pick a free port. The number has to be read before the close,
// after which nothing of this test listens there and a connection is refused.
quint16 outputVolumeTestRefusingPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Device-list reads run at once: the tests use no companion app.
class OutputVolumeTestReadQueue final : public host::audio::OutputListReadQueue {
public:
    void post(std::function<host::audio::PexaVolumeOutputList()> read, QObject *,
              std::function<void(host::audio::PexaVolumeOutputList)> done) override {
        // The callback runs before post returns, so a read needs no event loop and its result is
        // there at once.
        done(read());
    }
};

// Work on the scheduler can post Qt events and those can schedule more work, so one pass of each
// is not enough. The fixed number of rounds keeps the loop finite even if the two keep feeding
// each other.
void outputVolumeTestSettle(utils::VirtualScheduler &scheduler) {
    for (int i = 0; i < 4; ++i) {
        scheduler.runPending();
        QCoreApplication::processEvents();
    }
}

// The host's volume channels over the fake sound server, on one end of a
// messenger pair; the app's holder on the other.
class OutputVolumeHostTest : public ::testing::Test {
protected:
    OutputVolumeHostTest() {
        // The two ends are joined before the host channels are made, and the device is in place
        // before it becomes the default, so the first read finds a complete output.
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        host::audio::FakeAudioDevice speakers;
        speakers.id = 5;
        speakers.name = QStringLiteral("Desk Speakers");
        speakers.outputChannels = std::vector<std::uint32_t>{2};
        // The level sits on channels 1 and 2 while the mute sits on the main element, so a volume
        // change has to reach both channels to be complete.
        speakers.volumes[1].volume = 0.5F;
        speakers.volumes[2].volume = 0.5F;
        speakers.mutes[host::audio::kMainElement].muted = false;
        hal.addDevice(speakers);
        hal.setDefaultOutput(5);
        channels = std::make_unique<host::audio::VolumeChannels>(
            hostEnd, std::make_shared<host::audio::OutputVolume>(hal, queue, scheduler,
                                                                 outputVolumeTestRefusingPort()));
        QObject::connect(&volume, &OutputVolume::valueChanged, [this]() { ++changes; });
    }

    // The channels are declared before the holder and would otherwise be destroyed after it; the
    // reset takes the host side down first.
    ~OutputVolumeHostTest() override { channels.reset(); }

    // The scheduler, messengers, sound server and queue come before the channels and the holder
    // that use them, so they are destroyed last.
    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    host::audio::FakeAudioHal hal;
    OutputVolumeTestReadQueue queue;
    std::unique_ptr<host::audio::VolumeChannels> channels;
    OutputVolume volume{appEnd, scheduler};
    int changes = 0;
};

TEST_F(OutputVolumeHostTest, StartReadsTheOutputAndASetReachesTheSoundServer) {
    lirva::test::runTask(volume.start());
    outputVolumeTestSettle(scheduler);
    ASSERT_TRUE(volume.value().has_value());
    EXPECT_EQ(volume.value()->outputName, QStringLiteral("Desk Speakers"));
    EXPECT_NEAR(*volume.value()->volume, 0.5, 0.001);
    EXPECT_EQ(volume.value()->muted, false);
    EXPECT_TRUE(volume.value()->canSetVolume);
    EXPECT_TRUE(volume.value()->canMute);
    // The event sent on subscription and the answer of "get" are one output.
    EXPECT_EQ(changes, 1);

    // Passing no value for muted leaves the mute alone. The new level comes back as the answer and
    // also as an event, yet counts as a single change because both describe the same output.
    const AudioOutputVolume after =
        lirva::test::runTask(volume.set(*volume.value()->outputId, 0.25, std::nullopt));
    outputVolumeTestSettle(scheduler);
    EXPECT_NEAR(*after.volume, 0.25, 0.001);
    EXPECT_NEAR(hal.device(5).volumes.at(1).volume, 0.25F, 0.001F);
    EXPECT_EQ(changes, 2);

    // A call that only mutes must not touch the level, so 0.25 is still reported beside the mute.
    const AudioOutputVolume muted =
        lirva::test::runTask(volume.set(*volume.value()->outputId, std::nullopt, true));
    EXPECT_EQ(muted.muted, true);
    EXPECT_NEAR(*muted.volume, 0.25, 0.001);
}

// A second subscription would double the listeners; the count of one shows that the repeated start
// adds neither a listener nor a change.
TEST_F(OutputVolumeHostTest, ASecondStartSubscribesOnce) {
    lirva::test::runTask(volume.start());
    lirva::test::runTask(volume.start());
    outputVolumeTestSettle(scheduler);
    EXPECT_TRUE(volume.isSubscribed());
    EXPECT_EQ(changes, 1);
}

TEST_F(OutputVolumeHostTest, AChangeOnTheHostReachesTheValueThroughTheEvents) {
    lirva::test::runTask(volume.start());
    outputVolumeTestSettle(scheduler);
    const QString outputId = *volume.value()->outputId;
    // Another client of the same host output turns it down.
    toolkit::MethodChannel other(appEnd, QStringLiteral("app.lirva/volume"));
    // This call bypasses the holder and its answer is dropped, so the holder can learn of 0.75
    // only from the event stream.
    Value arguments{{"outputId", toolkit::toStdString(outputId)}, {"volume", 0.75}};
    other.invokeMethod(QStringLiteral("set"), arguments);
    outputVolumeTestSettle(scheduler);
    EXPECT_NEAR(*volume.value()->volume, 0.75, 0.001);
    EXPECT_EQ(changes, 2);
}

TEST_F(OutputVolumeHostTest, SetVolumeAsyncSetsFullVolume) {
    utils::VirtualScheduler audioScheduler;
    AudioService audio(appEnd, audioScheduler,
                       utils::LoggerDi::logger(QStringLiteral("outputVolumeTest")), {});
    // The service gets a pointer to the fixture's holder, which outlives it. The holder has not
    // been started here, so the output is read as part of the call, and without an argument the
    // level becomes 1.0 on both channels.
    audio.setOutputVolume(&volume);
    lirva::test::runTask(audio.setVolumeAsync());
    EXPECT_NEAR(hal.device(5).volumes.at(1).volume, 1.0F, 0.001F);
    EXPECT_NEAR(hal.device(5).volumes.at(2).volume, 1.0F, 0.001F);
    audio.dispose();
}

// A "/volume" peer that answers what the test puts in front of it.
class OutputVolumeScriptedTest : public ::testing::Test {
protected:
    OutputVolumeScriptedTest() {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        host.setMethodCallHandler([this](const toolkit::MethodCall &call,
                                         std::shared_ptr<toolkit::MethodResponder> responder) {
            calls.push_back(call);
            // With nothing queued the peer answers null, so a call the test did not prepare still
            // gets a reply and the waiting task can end.
            if (answers.empty()) {
                responder->success(nullptr);
                return;
            }
            const Value answer = answers.front();
            answers.pop_front();
            // A map with an "error" key is a script instruction, not an answer: its text is sent
            // as the error code.
            if (answer.is_object() && answer.contains("error")) {
                responder->error(toolkit::toQString(answer.at("error").get<std::string>()));
                return;
            }
            responder->success(answer);
        });
        QObject::connect(&volume, &OutputVolume::valueChanged, [this]() { ++changes; });
    }

    // The handler captures this fixture, and the channel is declared before the answers and calls
    // it uses, so it would outlive them. Clearing it first keeps a late call from reaching
    // destroyed members.
    ~OutputVolumeScriptedTest() override { host.clearMethodCallHandler(); }

    // Only the level varies, so two maps made with the same level describe equal outputs.
    static Value outputMap(double level) {
        return Value{{"outputId", "out-1"}, {"outputName", "Desk"}, {"volume", level},
                     {"muted", false},      {"canSetVolume", true}, {"canMute", true}};
    }

    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::MethodChannel host{hostEnd, QStringLiteral("app.lirva/volume")};
    // The front entry answers the next call of whatever method, so the order here must follow the
    // order of the calls.
    std::deque<Value> answers;
    std::vector<toolkit::MethodCall> calls;
    // The calls' time limits; it never moves here.
    utils::VirtualScheduler scheduler;
    OutputVolume volume{appEnd, scheduler};
    int changes = 0;
};

TEST_F(OutputVolumeScriptedTest, AnEqualAnswerNotifiesNobody) {
    // The levels are exact binary fractions, so they can be compared without a tolerance. The
    // second answer equals the first and keeps the count at 1; the third raises it to 2.
    answers = {outputMap(0.5), outputMap(0.5), outputMap(0.625)};
    lirva::test::runTask(volume.refresh());
    lirva::test::runTask(volume.refresh());
    EXPECT_EQ(changes, 1);
    lirva::test::runTask(volume.refresh());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(volume.value()->volume, 0.625);
}

TEST_F(OutputVolumeScriptedTest, SetSendsOnlyTheGivenFields) {
    answers = {outputMap(0.5), outputMap(0.0), outputMap(1.0)};
    lirva::test::runTask(volume.set(QStringLiteral("out-1"), std::nullopt, true));
    // Minus zero equals zero in a comparison, so the argument check below would pass either way.
    // The sign bit is therefore tested separately to show that a plain zero is sent.
    lirva::test::runTask(volume.set(QStringLiteral("out-1"), -0.0));
    lirva::test::runTask(volume.set(QStringLiteral("out-1"), 1.0));
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].method, QStringLiteral("set"));
    EXPECT_EQ(calls[0].arguments, (Value{{"outputId", "out-1"}, {"muted", true}}));
    EXPECT_EQ(calls[1].arguments, (Value{{"outputId", "out-1"}, {"volume", 0.0}}));
    EXPECT_FALSE(std::signbit(calls[1].arguments.at("volume").get<double>()));
    EXPECT_EQ(calls[2].arguments, (Value{{"outputId", "out-1"}, {"volume", 1.0}}));
}

TEST_F(OutputVolumeScriptedTest, AnInvalidVolumeFailsBeforeAnyCall) {
    // The allowed range is 0 to 1 with both ends included. NaN needs its own case because it
    // compares false with both limits and would slip through a check for values below 0 or above
    // 1.
    for (const double level : {1.5, -0.1, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(lirva::test::runTask(volume.set(QStringLiteral("out-1"), level)),
                     OutputVolumeArgumentError)
            << level;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(OutputVolumeScriptedTest, AnAnswerThatIsNoMapKeepsTheValue) {
    // No output has been read yet, so there is nothing to fall back on and the call has to fail.
    answers = {Value("done")};
    EXPECT_THROW(
        {
            try {
                lirva::test::runTask(volume.set(QStringLiteral("out-1"), 0.5));
            } catch (const OutputVolumeStateError &error) {
                // EXPECT_THROW looks only at the type, so the text is checked here and the error
                // is thrown on for the outer check.
                EXPECT_STREQ(error.what(), "No native output observation");
                throw;
            }
        },
        OutputVolumeStateError);
    // After a good read the same kind of useless answer is tolerated: the call returns the known
    // output at 0.5, not the requested 0.75, and listeners hear nothing new.
    answers = {outputMap(0.5), Value(42)};
    lirva::test::runTask(volume.refresh());
    const AudioOutputVolume kept = lirva::test::runTask(volume.set(QStringLiteral("out-1"), 0.75));
    EXPECT_EQ(kept.volume, 0.5);
    EXPECT_EQ(changes, 1);
}

TEST_F(OutputVolumeScriptedTest, HostErrorsReachTheCallerUnchanged) {
    answers = {Value{{"error", "output_changed"}}};
    try {
        lirva::test::runTask(volume.set(QStringLiteral("out-1"), 0.5));
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking the code.
        FAIL() << "no error";
    } catch (const toolkit::PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("output_changed"));
    }
}

// Unlike set, start keeps the host's error to itself: the task ends normally and the missing value
// is the only trace.
TEST_F(OutputVolumeScriptedTest, AFailedFirstReadLeavesTheValueNull) {
    answers = {Value{{"error", "volume_unavailable"}}};
    lirva::test::runTask(volume.start());
    EXPECT_FALSE(volume.value().has_value());
    EXPECT_EQ(changes, 0);
}

TEST_F(OutputVolumeScriptedTest, SetVolumeAsyncWithoutASettableOutputFails) {
    utils::VirtualScheduler audioScheduler;
    AudioService audio(appEnd, audioScheduler,
                       utils::LoggerDi::logger(QStringLiteral("outputVolumeTest")), {});
    audio.setOutputVolume(&volume);
    // The output can be read but not set. The one recorded call is the read, so the refusal comes
    // before any set is sent.
    Value fixed = outputMap(0.5);
    fixed["canSetVolume"] = false;
    answers = {fixed};
    try {
        lirva::test::runTask(audio.setVolumeAsync());
        FAIL() << "no error";
    } catch (const OutputVolumeUnsupportedError &error) {
        EXPECT_STREQ(error.what(), "Output volume control is unavailable");
    }
    EXPECT_EQ(calls.size(), 1U);
    audio.dispose();
}

// The host's event stream, driven by the test.
class OutputVolumeTestStream final : public toolkit::StreamHandler {
public:
    // The sink is kept so that the test can push events at chosen moments; it exists only between
    // listen and cancel.
    std::optional<toolkit::MethodError> onListen(const Value &,
                                                 std::shared_ptr<toolkit::EventSink> s) override {
        sink = std::move(s);
        return std::nullopt;
    }
    std::optional<toolkit::MethodError> onCancel(const Value &) override {
        sink.reset();
        return std::nullopt;
    }
    std::shared_ptr<toolkit::EventSink> sink;
};

TEST_F(OutputVolumeScriptedTest, EventsFeedTheValueAStreamErrorClearsItAndBadMapsAreSkipped) {
    auto stream = std::make_shared<OutputVolumeTestStream>();
    toolkit::EventChannel events(hostEnd, QStringLiteral("app.lirva/volume/events"));
    // The handler has to be in place before start subscribes, or no sink would reach the test.
    events.setStreamHandler(stream);
    answers = {outputMap(0.5)};
    lirva::test::runTask(volume.start());
    QCoreApplication::processEvents();
    ASSERT_NE(stream->sink, nullptr);
    EXPECT_EQ(volume.value()->volume, 0.5);

    stream->sink->success(outputMap(0.25));
    QCoreApplication::processEvents();
    EXPECT_EQ(volume.value()->volume, 0.25);
    // A map with a value of the wrong kind is left out; the stream goes on.
    stream->sink->success(Value{{"outputId", 7}, {"volume", 0.9}});
    stream->sink->success(Value("not a map"));
    QCoreApplication::processEvents();
    EXPECT_EQ(volume.value()->volume, 0.25);
    // An error empties the value but does not end the subscription, as the next event is still
    // taken.
    stream->sink->error(QStringLiteral("device_lost"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(volume.value().has_value());
    stream->sink->success(outputMap(0.75));
    QCoreApplication::processEvents();
    EXPECT_EQ(volume.value()->volume, 0.75);
    // The four changes are the first read at 0.5, the event at 0.25, the clearing and the return
    // at 0.75; the two skipped events add none.
    EXPECT_EQ(changes, 4);
    events.setStreamHandler(nullptr);
}

// For a row that throws, the expected capability and volume are not looked at.
struct OutputVolumeMapCase {
    const char *name;
    Value map;
    bool throws;
    bool canSetVolume;
    std::optional<double> volume;
};

TEST(OutputVolumeMapTest, ReadsKindsAsTheHostSendsThem) {
    // Capabilities are read leniently: a 1 is simply not true. The id, name, volume and mute are
    // strict, and a value of another kind throws, while null counts as absent. The integer 1 is a
    // valid volume and becomes 1.0.
    const OutputVolumeMapCase cases[] = {
        {"capability one is not true", Value{{"outputId", "a"}, {"canSetVolume", 1}}, false, false,
         std::nullopt},
        {"integer volume", Value{{"outputId", "a"}, {"volume", 1}, {"canSetVolume", true}}, false,
         true, 1.0},
        {"all null", Value{{"outputId", nullptr}, {"outputName", nullptr}, {"volume", nullptr}},
         false, false, std::nullopt},
        {"id of another kind", Value{{"outputId", 7}}, true, false, std::nullopt},
        {"name of another kind", Value{{"outputName", false}}, true, false, std::nullopt},
        {"volume as text", Value{{"volume", "0.5"}}, true, false, std::nullopt},
        {"muted as number", Value{{"muted", 1}}, true, false, std::nullopt},
        {"not a map", Value::array({1, 2}), true, false, std::nullopt},
    };
    for (const OutputVolumeMapCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throws) {
            EXPECT_THROW((void)AudioOutputVolume::fromJson(c.map), OutputVolumeFormatError);
            continue;
        }
        const AudioOutputVolume output = AudioOutputVolume::fromJson(c.map);
        EXPECT_EQ(output.canSetVolume, c.canSetVolume);
        EXPECT_EQ(output.volume, c.volume);
        EXPECT_TRUE(output.outputName.isEmpty());
    }
}

TEST(OutputVolumeMapTest, WritesSixKeysInOrderWithNulls) {
    AudioOutputVolume output;
    output.outputName = QStringLiteral("Desk · Pexa");
    output.volume = 0.5;
    // Comparing the dumped text fixes the order of the keys as well as their values, and shows
    // that absent fields are written as null. The dot in the name stays as it is, without an
    // escape.
    EXPECT_EQ(output.toJson().dump(),
              R"({"outputId":null,"outputName":"Desk · Pexa","volume":0.5,"muted":null,)"
              R"("canSetVolume":false,"canMute":false})");
    // An existing output never equals a missing one, even if nearly all its fields are empty.
    EXPECT_FALSE(output.sameAs(std::nullopt));
    EXPECT_TRUE(output.sameAs(AudioOutputVolume::fromJson(output.toJson())));
}

} // namespace
} // namespace lirva::app::services::common
