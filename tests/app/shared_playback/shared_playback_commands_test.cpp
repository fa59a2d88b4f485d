/*
 * Runs playback commands through the coordinator against the fixture's fake backend and a
 * scheduler whose time moves only when a test advances it. A test first scripts the backend's next
 * reply, then submits, pumps the event loop until the request or state it waits for appears, and
 * advances time to reach a deadline. The parameterised test covers the outcomes a submit can have;
 * the ones after it check when an unsettled command is looked up again and when it is given up.
 * The last group checks, as a plain calculation, how long a host may take to apply a command.
 */
#include "tests/app/shared_playback/shared_playback_engine_fixture.h"

namespace lirva::app::shared_playback::test_engine {
namespace {

using Json = nlohmann::ordered_json;

class SharedCommandsTest : public SharedEngineFixture {
protected:
    // Runs one submit to its end and returns the error's text, or nothing when the submit
    // completed. An empty result does not mean the command was applied: an uncertain outcome also
    // completes normally.
    std::optional<QString>
    submit(SharedPlaybackCommandType type = SharedPlaybackCommandType::pause) {
        SharedPlaybackCoordinator *target = coordinator.get();
        return finish([target, type, this]() {
            SharedPlaybackSubmitOptions options;
            options.onCommandCreated = [this](const QString &id) { commandId = id; };
            return target->submitCommand(type, std::move(options));
        });
    }
    // Keeps the milliseconds in the text. The expiry tests look one millisecond before and at the
    // deadline, so a time cut to whole seconds would move the deadline they measure.
    QString iso(qint64 serverMs) const {
        return QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC).toString(Qt::ISODateWithMs);
    }
    QString commandId;
};

// One scripted reply and what the coordinator should make of it. The reply is split at its colons,
// so the parts themselves cannot contain one.
struct SubmitCase {
    const char *name;
    // "answer:<status>", "fail:<http status>:<code>", "timeout".
    const char *reply;
    // The status the coordinator has to reach, possibly some time after the submit itself has
    // ended.
    SharedPlaybackUiStatus status;
    // An error that some state since the submit must have carried, not necessarily the last one.
    // With nullptr the errors are not looked at.
    const char *error;
    // Whether the submit ends with an error for its caller. This is separate from the status: a
    // command answered as Rejected has the rejected status, yet the submit completes normally.
    bool throws;
    // Whether the coordinator still holds the command once the expected status is reached, so that
    // a later snapshot can settle it.
    bool stillPending;
};

class SharedSubmitTest
    : public SharedCommandsTest
    , public ::testing::WithParamInterface<SubmitCase> {};

// Takes a case such as "fail:409:stale_revision" apart into "fail", 409 and "stale_revision",
// scripts that reply for the next commands request, submits a pause and compares error, status,
// error history and pending flag.
TEST_P(SharedSubmitTest, SettlesEachOutcome) {
    const SubmitCase &param = GetParam();
    const QString id = playingSession();
    connect(join());
    const QString reply = QString::fromLatin1(param.reply);
    const QStringList parts = reply.split(QLatin1Char(':'));
    if (parts[0] == u"answer") {
        // The error code is null for statuses other than Rejected. The expiry lies 8 s ahead on
        // the coordinator's own estimate of server time, so an "Expired" answer is expired by its
        // status and not by its time.
        backend().answerNext(
            QStringLiteral("commands"),
            Json{{"commandId", "c-server"},
                 {"commandSequence", 4},
                 {"status", parts[1].toStdString()},
                 {"errorCode", parts[1] == u"Rejected" ? Json("stale_track") : Json()},
                 {"expiresAtUtc", iso(coordinator->clock().serverNowMs() + 8'000).toStdString()}});
    } else if (parts[0] == u"fail") {
        backend().failNext(QStringLiteral("commands"), parts[1].toInt(),
                           parts[2].toLatin1().constData());
    } else {
        // The reply is held back, so the request ends only through its own time limit.
        backend().holdNext(QStringLiteral("commands"));
    }
    // Drops the states from connecting. The check on the first state at the end relies on the list
    // beginning with this submit.
    states.clear();
    SharedPlaybackCoordinator *target = coordinator.get();
    // Started without waiting for its end, because the timeout case has to move the clock while
    // the submit is still running.
    const auto outcome =
        start([target]() { return target->submitCommand(SharedPlaybackCommandType::pause); });
    if (parts[0] == u"timeout") {
        // The request must have reached the backend before time moves; only then does the advance
        // run out the limit of a request that is really under way.
        ASSERT_TRUE(pumpUntil([this, id]() { return requests(id, "POST", "commands") == 1; }));
        scheduler.advance(20'000);
    }
    ASSERT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
    const std::optional<QString> error = outcome->error;
    EXPECT_EQ(error.has_value(), param.throws) << error.value_or(QString()).toStdString();
    // Waited for rather than read at once, since some outcomes settle only with a snapshot fetched
    // after the submit has ended.
    ASSERT_TRUE(pumpUntil([this, &param]() { return coordinator->status() == param.status; }))
        << valueName(coordinator->status()).toStdString();
    if (param.error != nullptr) {
        // Searches the whole history because a following snapshot can replace the error. The
        // Applied case ends as synced, with its recovery error seen on the way.
        const auto match = std::find_if(states.begin(), states.end(), [&param](const auto &state) {
            return state.error == QString::fromLatin1(param.error);
        });
        EXPECT_NE(match, states.end()) << param.error;
    }
    EXPECT_EQ(coordinator->hasPendingCommand(), param.stillPending);
    // Holds for refused commands too: the pending status is shown before the backend's answer is
    // known.
    EXPECT_EQ(states.front().status, SharedPlaybackUiStatus::commandPending);
}

// The HTTP status alone does not decide the outcome. Four cases answer 409, and their codes lead
// to rejected, hostUnavailable, recovering without a pending command, and recovering with one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedSubmitTest,
    ::testing::Values(SubmitCase{"Pending", "answer:Pending",
                                 SharedPlaybackUiStatus::commandPending, nullptr, false, true},
                      SubmitCase{"Rejected", "answer:Rejected", SharedPlaybackUiStatus::rejected,
                                 "stale_track", false, false},
                      SubmitCase{"Expired", "answer:Expired", SharedPlaybackUiStatus::rejected,
                                 "expired", false, false},
                      SubmitCase{"Applied", "answer:Applied", SharedPlaybackUiStatus::synced,
                                 "terminal_command_snapshot_recovery", false, false},
                      SubmitCase{"DefiniteConflict", "fail:409:stale_revision",
                                 SharedPlaybackUiStatus::rejected, "stale_revision", true, false},
                      SubmitCase{"HostUnavailable", "fail:409:host_unavailable",
                                 SharedPlaybackUiStatus::hostUnavailable,
                                 "command: host_unavailable", true, false},
                      SubmitCase{"HostWake", "fail:409:host_wake_requested",
                                 SharedPlaybackUiStatus::recovering, "command: host_wake_requested",
                                 true, false},
                      // Outcomes that may or may not have reached the backend complete
                      // normally and wait for a snapshot to settle them.
                      SubmitCase{"ServerError", "fail:503:busy", SharedPlaybackUiStatus::recovering,
                                 "command_outcome_uncertain", false, true},
                      SubmitCase{"StoreUnavailable", "fail:409:state_store_unavailable",
                                 SharedPlaybackUiStatus::recovering, "command_outcome_uncertain",
                                 false, true},
                      SubmitCase{"TimedOut", "timeout", SharedPlaybackUiStatus::recovering,
                                 "command_outcome_uncertain", false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The deadline is 8,000 ms of expiry plus 150 ms, so nothing may be fetched at 8,149 ms and
// exactly one snapshot at 8,150 ms.
TEST_F(SharedCommandsTest, AConfirmedCommandIsCheckedAgainAtItsExpiryPlus150Ms) {
    const QString id = playingSession();
    connect(join());
    backend().answerNext(
        QStringLiteral("commands"),
        Json{{"commandId", "c1"},
             {"commandSequence", 1},
             {"status", "Pending"},
             {"expiresAtUtc", iso(coordinator->clock().serverNowMs() + 8'000).toStdString()}});
    ASSERT_FALSE(submit().has_value());
    // Connecting has already fetched snapshots, so the test counts from here instead of from zero.
    const int fetches = requests(id, "GET", "snapshot");
    scheduler.advance(8'149);
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches);
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil(
        [this, id, fetches]() { return requests(id, "GET", "snapshot") == fetches + 1; }));
    // Missing from the server's list once confirmed: settled as unknown.
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::rejected; }));
    EXPECT_EQ(lastError(), QStringLiteral("command_terminal_unknown"));
    EXPECT_FALSE(coordinator->hasPendingCommand());
}

// Splits the same 8,150 ms wait around two changes of the wall clock: 4,000 + 4,149 leaves the
// test 1 ms short of the deadline.
TEST_F(SharedCommandsTest, TheExpiryCheckIgnoresTheWallClock) {
    const QString id = playingSession();
    connect(join());
    backend().answerNext(
        QStringLiteral("commands"),
        Json{{"commandId", "c1"},
             {"commandSequence", 1},
             {"status", "Pending"},
             {"expiresAtUtc", iso(coordinator->clock().serverNowMs() + 8'000).toStdString()}});
    ASSERT_FALSE(submit().has_value());
    const int fetches = requests(id, "GET", "snapshot");
    // The user sets this computer's clock back an hour, then forward a day:
    // the command's expiry does not move.
    scheduler.setWallMs(scheduler.nowMs() - 3'600'000);
    scheduler.advance(4'000);
    // Together the two changes leave the wall clock 23 hours ahead. A deadline measured on it
    // would already have passed here, and the fetch count below would show it.
    scheduler.setWallMs(scheduler.nowMs() + 86'400'000);
    scheduler.advance(4'149);
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches);
    EXPECT_TRUE(coordinator->hasPendingCommand());
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil(
        [this, id, fetches]() { return requests(id, "GET", "snapshot") == fetches + 1; }));
}

// A status message that repeats Pending must neither settle the command nor restart its wait. No
// time passes between the submit and the message, so the deadline stays at 8,150 ms from both.
TEST_F(SharedCommandsTest, APendingStatusOnTheChannelKeepsTheCommandAndItsExpiry) {
    const QString id = playingSession();
    connect(join());
    backend().answerNext(
        QStringLiteral("commands"),
        Json{{"commandId", "c1"},
             {"commandSequence", 1},
             {"status", "Pending"},
             {"expiresAtUtc", iso(coordinator->clock().serverNowMs() + 8'000).toStdString()}});
    ASSERT_FALSE(submit().has_value());
    backend().publish(id, QStringLiteral("commandStatus"),
                      Json::array({Json{{"commandId", "c1"}, {"status", "Pending"}}}), 1);
    // The message changes nothing that could be waited for, so its log line serves as the sign
    // that it has arrived.
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(
                   QStringLiteral("Shared playback realtime received: type=commandStatus")) == 1;
    }));
    // Runs the work that is already due, so that a reaction to the message would show in the
    // checks below.
    scheduler.runPending();
    EXPECT_TRUE(coordinator->hasPendingCommand());
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::commandPending);
    const int fetches = requests(id, "GET", "snapshot");
    scheduler.advance(8'150);
    ASSERT_TRUE(pumpUntil(
        [this, id, fetches]() { return requests(id, "GET", "snapshot") == fetches + 1; }));
}

// A 502 leaves open whether the command reached the session. The coordinator therefore asks for a
// snapshot, and goes on asking until the command is found or its keep time is over.
TEST_F(SharedCommandsTest, AnUncertainCommandIsRetriedEvery2SecondsUntilItsKeepTimeEnds) {
    const QString id = playingSession();
    connect(join());
    backend().failNext(QStringLiteral("commands"), 502, "bad_gateway");
    // Scripted before the submit, because the first reconciling fetch follows the failed command
    // without time having to pass.
    backend().failNext(QStringLiteral("snapshot"), 503, "unavailable");
    ASSERT_FALSE(submit().has_value());
    // The reconciling fetch failed too: another in 2 s.
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback ambiguous command reconciliation "
                                           "failed")) == 1;
    }));
    const int fetches = requests(id, "GET", "snapshot");
    // Counted before the retry is due: its answer may arrive in the same
    // pump that sees the request.
    const int received = logger.count(QStringLiteral("Shared playback snapshot received"));
    scheduler.advance(1'999);
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches);
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil(
        [this, id, fetches]() { return requests(id, "GET", "snapshot") == fetches + 1; }));
    // The server does not know it; a pause is kept 10 s, then it is
    // settled as unknown.
    ASSERT_TRUE(pumpUntil([this, received]() {
        return logger.count(QStringLiteral("Shared playback snapshot received")) > received;
    }));
    // The snapshot has arrived without the command, yet that does not settle it while its keep
    // time runs. A request still on its way could explain the gap.
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::recovering);
    // With the 2 s already spent this makes 12 s, beyond the 10 s for which a pause is kept.
    scheduler.advance(10'000);
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::rejected; }));
    EXPECT_EQ(lastError(), QStringLiteral("command_terminal_unknown"));
}

TEST_F(SharedCommandsTest, AListenerCannotControl) {
    playingSession(2, 1, "quiet");
    // Set before the join, so that the participant joins with the listening role.
    backend().setLinkMode(QStringLiteral("quiet"), QStringLiteral("Listen"));
    connect(join("quiet"));
    // The refusal comes back as the submit's error and leaves no command pending, so nothing is
    // left to reconcile.
    EXPECT_EQ(submit(), QStringLiteral("This participant cannot control playback"));
    EXPECT_FALSE(coordinator->hasPendingCommand());
}

struct ApplyTimeCase {
    const char *name;
    SharedPlaybackCommandType type;
    qint64 remainingMs;
    qint64 expectedMs;
};

class SharedApplyTimeoutTest : public ::testing::TestWithParam<ApplyTimeCase> {};

// The cases fit the smaller of a limit for the type and the remaining time less 250 ms, not below
// zero. Selecting a track with 10,000 ms left gives 9,750, with 60,000 its limit of 30,000; a seek
// with 60,000 gets 5,000, and 200 ms left gives 0.
TEST_P(SharedApplyTimeoutTest, GivesTheHostItsTime) {
    EXPECT_EQ(sharedPlaybackHostApplyTimeout(GetParam().type, GetParam().remainingMs),
              GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedApplyTimeoutTest,
    ::testing::Values(
        ApplyTimeCase{"SelectTrackPlenty", SharedPlaybackCommandType::selectTrack, 60'000, 30'000},
        ApplyTimeCase{"SelectTrackShort", SharedPlaybackCommandType::selectTrack, 10'000, 9'750},
        ApplyTimeCase{"AlmostExpired", SharedPlaybackCommandType::forward, 200, 0},
        ApplyTimeCase{"PlayShort", SharedPlaybackCommandType::play, 3'000, 2'750},
        ApplyTimeCase{"SeekPlenty", SharedPlaybackCommandType::seek, 60'000, 5'000}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::shared_playback::test_engine
