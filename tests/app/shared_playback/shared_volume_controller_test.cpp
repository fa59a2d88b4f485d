/*
 * Tests the volume controller of a shared session in three roles. A remote participant posts
 * commands and polls until they are confirmed or expire, a participant playing here sets its own
 * output, and the host applies pending commands to its output and reports the result. Tests play
 * the other side by editing the backend's session JSON directly. Time moves through
 * scheduler.advance(), while pumpUntil() lets asynchronous work finish; tests often wait for
 * isRunning() to clear before advancing, so that a timed read does not meet a run still under way.
 */
#include "app/shared_playback/shared_volume_controller.h"
#include "tests/app/shared_playback/shared_playback_engine_fixture.h"

namespace lirva::app::shared_playback::test_engine {
namespace {

using Json = nlohmann::ordered_json;
namespace common = services::common;

// This computer's output: every set is recorded and answered with
// `actualVolume` when given (an output that rounds), else the volume asked.
class FakeLocalOutput final : public SharedVolumeLocalOutput {
public:
    // Empty until a test assigns it, as in the tests of a remote participant.
    std::optional<common::AudioOutputVolume> current;
    std::optional<double> actualVolume;
    // One entry per call, such as "spk=0.7"; a call without a volume, as for muting alone, is
    // recorded with "-".
    QStringList sets;

    [[nodiscard]] std::optional<common::AudioOutputVolume> value() const override {
        return current;
    }
    QCoro::Task<void> start() override { co_return; }
    QCoro::Task<std::optional<common::AudioOutputVolume>> refresh() override { co_return current; }
    // The output id is recorded but not compared with the current one, so keeping off another
    // output is left to the controller and shows up in `sets`.
    QCoro::Task<common::AudioOutputVolume> set(QString outputId, std::optional<double> volume,
                                               std::optional<bool> muted) override {
        sets << outputId + QLatin1Char('=') +
                    (volume ? QString::number(*volume) : QStringLiteral("-"));
        common::AudioOutputVolume next = current.value_or(common::AudioOutputVolume{});
        if (volume) {
            next.volume = actualVolume ? actualVolume : volume;
        }
        if (muted) {
            next.muted = muted;
        }
        current = next;
        // Emitted after `current` is replaced, so that a slot calling value() reads the new
        // volume.
        emit valueChanged();
        co_return next;
    }
};

// The id "spk" is what commands in these tests must name to reach this output.
common::AudioOutputVolume speakers(double volume) {
    common::AudioOutputVolume output;
    output.outputId = QStringLiteral("spk");
    output.outputName = QStringLiteral("Speakers");
    output.volume = volume;
    output.muted = false;
    output.canSetVolume = true;
    output.canMute = true;
    return output;
}

class SharedVolumeTest : public SharedEngineFixture {
protected:
    // The controller is built on the fixture's coordinator and scheduler, so it is destroyed
    // before the base class tears down.
    void TearDown() override {
        volume.reset();
        SharedEngineFixture::TearDown();
    }
    // Call it after connect(), and after local.current is set where a test needs a local output,
    // so that the controller starts with both in place.
    void makeController() {
        volume = std::make_unique<SharedVolumeController>(*coordinator, local, scheduler);
        volume->start();
    }
    // The backend holds the output at 0.5 before anyone joins, so that the first volume read
    // already finds one.
    QString sessionWithSpeakers() {
        const QString id = playingSession();
        backend().session(id)->volume["output"] = speakers(0.5).toJson();
        return id;
    }
    int volumeRequests(const QString &id, const char *method, const char *action) {
        return requests(id, method, action);
    }

    // Declared before `volume`, which refers to it: members are destroyed in reverse order, so the
    // controller goes first.
    FakeLocalOutput local;
    std::unique_ptr<SharedVolumeController> volume;
};

TEST_F(SharedVolumeTest, ARemoteParticipantSendsOnlyTheLastOfADraggedSlider) {
    const QString id = sessionWithSpeakers();
    connect(join());
    makeController();
    ASSERT_TRUE(pumpUntil([this]() { return volume->state().has_value(); }));
    ASSERT_TRUE(volume->remoteOnly());
    ASSERT_TRUE(volume->canControl());
    EXPECT_EQ(volume->output()->volume, 0.5);
    // Ten moves within 100 ms.
    for (int k = 1; k <= 10; ++k) {
        volume->setVolume(0.05 * k);
        scheduler.advance(10);
    }
    // The last move, 0.05 * 10, equals the 0.5 the output already reports, yet the command still
    // counts as pending.
    EXPECT_TRUE(volume->pending());
    EXPECT_EQ(volume->desiredVolume(), 0.5);
    // The loop advanced 10 ms after the last move, so this makes 119 ms without a request; the
    // next millisecond completes the 120 ms of quiet that sends one.
    scheduler.advance(109);
    EXPECT_EQ(volumeRequests(id, "POST", "volume/commands"), 0);
    scheduler.advance(1);
    ASSERT_TRUE(
        pumpUntil([this, id]() { return volumeRequests(id, "POST", "volume/commands") == 1; }));
    // A copy, because the pending command is erased from the backend below while its id is still
    // needed.
    const Json pending = backend().session(id)->volume["pendingCommand"]["command"];
    EXPECT_EQ(pending["volume"].get<double>(), 0.5);
    EXPECT_EQ(pending["outputId"], "spk");
    // A remote participant leaves the output of its own computer alone.
    EXPECT_TRUE(local.sets.isEmpty());
    // Unconfirmed: the state is read again every 400 ms.
    ASSERT_TRUE(pumpUntil([this]() { return !volume->isRunning(); }));
    ASSERT_TRUE(volume->pending());
    // Counted once the run has ended, so that the next timed read is exactly one more.
    const int reads = volumeRequests(id, "GET", "volume");
    scheduler.advance(400);
    ASSERT_TRUE(pumpUntil(
        [this, id, reads]() { return volumeRequests(id, "GET", "volume") == reads + 1; }));
    // The host confirms it.
    auto &state = backend().session(id)->volume;
    // A confirmation names the command in sourceCommandId, drops pendingCommand and raises the
    // revision.
    state["sourceCommandId"] = pending["commandId"];
    state.erase("pendingCommand");
    state["revision"] = state["revision"].get<qint64>() + 1;
    ASSERT_TRUE(pumpUntil([this]() { return !volume->isRunning(); }));
    // The read under way may have been answered before the backend was edited, so one more
    // interval is given to pick up the confirmation.
    scheduler.advance(400);
    ASSERT_TRUE(pumpUntil([this]() { return !volume->pending(); }));
    EXPECT_FALSE(volume->error().has_value());
}

TEST_F(SharedVolumeTest, AnUnconfirmedCommandExpiresAfter12Seconds) {
    const QString id = sessionWithSpeakers();
    connect(join());
    makeController();
    ASSERT_TRUE(pumpUntil([this]() { return volume->state().has_value(); }));
    // Muting waits the same 120 ms as a volume change before it is sent.
    volume->setMuted(true);
    scheduler.advance(120);
    ASSERT_TRUE(
        pumpUntil([this, id]() { return volumeRequests(id, "POST", "volume/commands") == 1; }));
    // Polled every 400 ms; still pending until 12 s after it was sent.
    ASSERT_TRUE(pumpUntil([this]() { return !volume->isRunning(); }));
    const int reads = volumeRequests(id, "GET", "volume");
    qint64 waited = 0;
    // The 16 s bound ends the loop even if the command never expires; the check after it then
    // fails.
    while (volume->pending() && waited < 16'000) {
        scheduler.advance(400);
        waited += 400;
        ASSERT_TRUE(pumpUntil([this]() { return !volume->isRunning(); }));
        // In steps of 400 ms, 11'600 is the last total at which the command must still be pending;
        // from 12'000 on it may have expired.
        EXPECT_TRUE(waited >= 11'880 || volume->pending()) << waited;
    }
    // Twelve seconds hold 30 intervals of 400 ms, so 20 reads prove steady polling without fixing
    // the exact number.
    EXPECT_GE(volumeRequests(id, "GET", "volume") - reads, 20);
    ASSERT_TRUE(pumpUntil([this]() { return !volume->pending(); }));
    EXPECT_EQ(volume->error(), QStringLiteral("volume_command_expired"));
}

TEST_F(SharedVolumeTest, AParticipantPlayingHereSetsItsOwnOutputAndSendsNothing) {
    const QString id = sessionWithSpeakers();
    const ShareSessionContextPtr context = test::runTask(
        sharedApi->joinSession(QStringLiteral("mix"), SharedPlaybackLocalMode::playOnThisDevice));
    connect(context);
    // Differs from the 0.5 in the backend, so the local and the session's output cannot be
    // mistaken for each other.
    local.current = speakers(0.2);
    makeController();
    EXPECT_FALSE(volume->remoteOnly());
    volume->setVolume(0.7);
    scheduler.advance(120);
    ASSERT_TRUE(pumpUntil([this]() { return !local.sets.isEmpty(); }));
    EXPECT_EQ(local.sets, QStringList{QStringLiteral("spk=0.7")});
    EXPECT_EQ(volumeRequests(id, "POST", "volume/commands"), 0);
    // Out of range or not a number: ignored.
    volume->setVolume(1.5);
    // NaN makes every ordered comparison false, so a test for below 0 or above 1 alone would let
    // it through.
    volume->setVolume(std::nan(""));
    EXPECT_FALSE(volume->pending());
}

// outputId is the output the command names, actual is where the local output ends up when asked
// for 0.5, and sets is how many set() calls are expected.
struct HostApplyCase {
    const char *name;
    const char *outputId;
    double actual;
    // Empty: observed.
    const char *errorCode;
    int sets;
};

// TEST_P needs a fixture that is also a parameter source; the volume fixture is already a gtest
// fixture, so just the parameter interface is added.
class SharedHostVolumeTest
    : public SharedVolumeTest
    , public ::testing::WithParamInterface<HostApplyCase> {};

TEST_P(SharedHostVolumeTest, TheHostAppliesOnlyToItsCurrentOutputAndReportsWhatItDid) {
    const HostApplyCase &param = GetParam();
    const QString id = sessionWithSpeakers();
    local.current = speakers(0.3);
    local.actualVolume = param.actual;
    connect(host());
    makeController();
    // The host reports its output first.
    ASSERT_TRUE(pumpUntil([this, id]() { return volumeRequests(id, "PUT", "host/volume") >= 1; }));
    // The backend started at 0.5, so seeing 0.3 means the controller now holds the host's own
    // output.
    ASSERT_TRUE(pumpUntil([this]() {
        return volume->state() && volume->state()->output && volume->state()->output->volume == 0.3;
    }));
    // An event that lands while a run is under way is taken up by the rerun
    // 400 ms later; this test means the immediate one.
    ASSERT_TRUE(pumpUntil([this]() { return !volume->isRunning(); }));
    auto &state = backend().session(id)->volume;
    // The expiry is taken from the coordinator's server clock, 10 s ahead, so the command is still
    // valid when it arrives.
    state["pendingCommand"] =
        Json{{"command", Json{{"commandId", "v1"}, {"outputId", param.outputId}, {"volume", 0.5}}},
             {"expiresAtUtc",
              QDateTime::fromMSecsSinceEpoch(coordinator->clock().serverNowMs() + 10'000, Qt::UTC)
                  .toString(Qt::ISODateWithMs)
                  .toStdString()}};
    state["revision"] = state["revision"].get<qint64>() + 1;
    backend().publish(id, QStringLiteral("hostVolumeChanged"), state, 1);
    // sourceCommandId appears in the backend when the host has reported on the command, whether or
    // not it succeeded.
    ASSERT_TRUE(pumpUntil(
        [this, id]() { return backend().session(id)->volume.contains("sourceCommandId"); }));
    const Json reported = backend().session(id)->volume;
    EXPECT_EQ(reported["sourceCommandId"], "v1");
    if (*param.errorCode == '\0') {
        EXPECT_TRUE(reported["errorCode"].is_null()) << reported.dump();
    } else {
        EXPECT_EQ(reported["errorCode"], param.errorCode);
    }
    EXPECT_EQ(local.sets.size(), param.sets);
}

// The command asks for 0.5. Ending at 0.51 is 0.01 off and accepted; 0.53 is 0.03 off and reported
// as not observed. For "headphones" the volume would match, but the current output is "spk", so
// nothing is set and the same error is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedHostVolumeTest,
    ::testing::Values(HostApplyCase{"WithinTolerance", "spk", 0.51, "", 1},
                      HostApplyCase{"OutsideTolerance", "spk", 0.53, "volume_not_observed", 1},
                      HostApplyCase{"AnotherOutputIsNeverTouched", "headphones", 0.5,
                                    "volume_not_observed", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SharedVolumeTest, AnExpiredCommandIsNeverApplied) {
    const QString id = sessionWithSpeakers();
    local.current = speakers(0.3);
    connect(host());
    makeController();
    ASSERT_TRUE(pumpUntil([this]() { return volume->state().has_value(); }));
    ASSERT_TRUE(pumpUntil([this]() { return !volume->isRunning(); }));
    auto &state = backend().session(id)->volume;
    // Expired by 1 ms on the server clock; apart from the volume, the command is like the one a
    // host does apply.
    state["pendingCommand"] =
        Json{{"command", Json{{"commandId", "v1"}, {"outputId", "spk"}, {"volume", 0.9}}},
             {"expiresAtUtc",
              QDateTime::fromMSecsSinceEpoch(coordinator->clock().serverNowMs() - 1, Qt::UTC)
                  .toString(Qt::ISODateWithMs)
                  .toStdString()}};
    state["revision"] = state["revision"].get<qint64>() + 1;
    const int reads = volumeRequests(id, "GET", "volume");
    backend().publish(id, QStringLiteral("hostVolumeChanged"), state, 1);
    // The controller must have seen the command, or an empty `sets` would prove nothing; the timed
    // read after it gives a second chance to apply it wrongly.
    ASSERT_TRUE(pumpUntil([this]() { return volume->state() && volume->state()->pendingCommand; }));
    scheduler.advance(400);
    ASSERT_TRUE(
        pumpUntil([this, id, reads]() { return volumeRequests(id, "GET", "volume") > reads; }));
    EXPECT_TRUE(local.sets.isEmpty());
}

TEST_F(SharedVolumeTest, ASessionWithoutVolumeStopsTimedRetries) {
    const QString id = sessionWithSpeakers();
    // Set before the controller starts, so that its first volume read is the one that fails.
    backend().failNext(QStringLiteral("volume"), 404, "volume_not_found");
    connect(join());
    makeController();
    ASSERT_TRUE(pumpUntil([this]() { return volume->error().has_value(); }));
    EXPECT_EQ(volume->error(), QStringLiteral("volume_not_found"));
    const int reads = volumeRequests(id, "GET", "volume");
    // Ten polling intervals of 400 ms pass without a single new read.
    scheduler.advance(4'000);
    scheduler.runPending();
    EXPECT_EQ(volumeRequests(id, "GET", "volume"), reads);
    // A refresh starts again.
    volume->refreshOutput();
    // The injected failure is used up by now, so this read succeeds and fills the state.
    ASSERT_TRUE(pumpUntil([this]() { return volume->state().has_value(); }));
}

} // namespace
} // namespace lirva::app::shared_playback::test_engine
