// Media keys of a session this device steers remotely: the app's side against
// the host's real "/remote-controls" handler (with a scripted key monitor),
// through the toolkit messenger, as the program wires them.
#include "app/services/common/macos_remote_controls.h"
#include "host/remote/media_key_event.h"
#include "host/remote/remote_media_keys.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <limits>

namespace lirva::app::services::common {
namespace {

using toolkit::Value;

// A submission held open until the test lets it finish.
struct RemoteKeysHold {
    // Nothing sets this back to false, so after the first release() a later held submission passes
    // straight through without suspending.
    bool done = false;
    std::coroutine_handle<> waiter;
};
// Points at the coordinator's own hold rather than copying it, because release() must see the
// handle that await_suspend stores.
struct RemoteKeysHeldSubmit {
    RemoteKeysHold *hold;
    bool await_ready() const { return hold->done; }
    // There is room for one waiter: a second submission suspended at the same time would overwrite
    // the first handle, which could then not be resumed. The controls refuse a transport key while
    // a command is in flight, so the tests keep to one.
    void await_suspend(std::coroutine_handle<> handle) const { hold->waiter = handle; }
    void await_resume() const {}
};

// The member order matters, as submitCommand() fills this by position: command, expected track,
// target track.
struct RemoteKeysSubmission {
    SharedPlaybackCommandType command;
    std::optional<QString> expected;
    std::optional<QString> target;
};

// Tests steer this fake by writing its public fields, which the getters hand out as they are.
// Writing a field tells nobody; a test that wants the controls to look again has to call changed()
// afterwards.
class RemoteKeysCoordinator final : public SharedPlaybackCoordinator {
public:
    [[nodiscard]] std::optional<ShareSessionContext> sessionContext() const override {
        return context;
    }
    [[nodiscard]] std::optional<PlaybackSnapshot> snapshot() const override { return current; }
    [[nodiscard]] bool isRealtimeSubscribed() const override { return subscribed; }
    [[nodiscard]] SharedRealtimeConnectionState realtimeConnectionState() const override {
        return connection;
    }
    [[nodiscard]] SharedPlaybackUiStatus uiStatus() const override { return status; }
    [[nodiscard]] bool hasPendingCommand() const override { return pending; }
    QCoro::Task<void> submitCommand(SharedPlaybackCommandType command,
                                    std::optional<QString> expected,
                                    std::optional<QString> target) override {
        // Recorded before any suspension or throw, so a submission that is held or that fails
        // still counts in the tests' size checks.
        submissions.push_back({command, std::move(expected), std::move(target)});
        // The hold switch decides whether a new submission waits at all, while held carries the
        // waiting coroutine. Turning the switch off does not wake one that is already suspended;
        // only release() does that.
        if (hold) {
            co_await RemoteKeysHeldSubmit{&held};
        }
        // Read after the wait, so a value set while the submission is held still makes it fail.
        if (failWith) {
            throw SharedPlaybackHttpException(false, 409, *failWith, QStringLiteral("conflict"));
        }
    }
    // Marks the hold as done before resuming, so the awaiter no longer suspends from here on.
    // Calling it with nobody waiting is fine, which the fixture's destructor relies on.
    void release() {
        held.done = true;
        if (held.waiter) {
            // The handle is emptied before the resume, because the coroutine may run to its end
            // inside that call. A second release() then finds null instead of resuming a finished
            // frame.
            std::exchange(held.waiter, nullptr).resume();
        }
    }
    void changed() { emit viewStateChanged(); }

    std::optional<ShareSessionContext> context;
    std::optional<PlaybackSnapshot> current;
    bool subscribed = true;
    SharedRealtimeConnectionState connection = SharedRealtimeConnectionState::connected;
    SharedPlaybackUiStatus status = SharedPlaybackUiStatus::active;
    bool pending = false;
    bool hold = false;
    RemoteKeysHold held;
    std::optional<QString> failWith;
    std::vector<RemoteKeysSubmission> submissions;
};

class RemoteKeysVolume final : public SharedVolumeController {
public:
    [[nodiscard]] bool canControl() const override { return controls; }
    [[nodiscard]] std::optional<AudioOutputVolume> output() const override { return out; }
    [[nodiscard]] std::optional<double> desiredVolume() const override { return desired; }
    [[nodiscard]] std::optional<bool> desiredMuted() const override { return desiredMute; }
    void setVolume(double volume) override { volumes.push_back(volume); }
    void setMuted(bool muted) override { mutes.push_back(muted); }

    bool controls = true;
    std::optional<AudioOutputVolume> out;
    std::optional<double> desired;
    std::optional<bool> desiredMute;
    std::vector<double> volumes;
    std::vector<bool> mutes;
};

// Starting succeeds unconditionally and keeps the handler the host passes in. Stopping clears only
// the flag, so running, not the presence of a handler, tells whether capture is on.
class RemoteKeysMonitor final : public host::remote::RemoteMediaKeyMonitor {
public:
    [[nodiscard]] bool isRunning() const override { return running; }
    bool start(host::remote::MediaKeyHandler h) override {
        handler = std::move(h);
        running = true;
        return true;
    }
    void stop() override { running = false; }
    bool running = false;
    host::remote::MediaKeyHandler handler;
};

// A session that passes the controls' checks: not hosted here, controllable and playing remotely
// only. Its generation of 3 differs from the snapshot's 4 on purpose of telling apart which of the
// two ended up in a binding.
ShareSessionContext remoteKeysContext() {
    ShareSessionContext context;
    context.sessionId = QStringLiteral("s1");
    context.connectionId = QStringLiteral("c1");
    context.generation = 3;
    context.capabilities.canControl = true;
    context.localPlaybackMode = SharedLocalPlaybackMode::remoteOnly;
    return context;
}

// Two tracks are the least that give both cases for the previous key: with t2 current there is t1
// to go back to, with t1 current there is nothing. The queue revision is nonzero because transport
// keys are refused at zero.
PlaybackSnapshot remoteKeysSnapshot(const QString &current, const QString &state = "play") {
    PlaybackSnapshot snapshot;
    snapshot.generation = 4;
    snapshot.revision = 10;
    snapshot.queueRevision = 2;
    snapshot.currentTrackInstanceId = current;
    snapshot.playerState = state;
    snapshot.queue = std::vector<SharedQueueItem>{
        {QStringLiteral("t1"), QStringLiteral("First"), QStringLiteral("Ana")},
        {QStringLiteral("t2"), QStringLiteral("Second"), QStringLiteral("Bo")},
    };
    return snapshot;
}

// The host's handler on one end of a messenger pair, wired as the program
// wires it; the app's remote controls on the other.
class RemoteKeysTest : public ::testing::Test {
protected:
    RemoteKeysTest() {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        auto fake = std::make_unique<RemoteKeysMonitor>();
        // Taken before the pointer is moved into deps. The host's handler owns the monitor from
        // then on, so this raw pointer is good only while keys lives.
        monitor = fake.get();
        host::remote::RemoteMediaKeysDeps deps;
        // The app's reply to a command arrives in the callback, which is where lastAnswer() gets
        // its material. A command still waiting in submitCommand() has added nothing to answers
        // yet.
        deps.send = [this](const Value &command) {
            hostChannel.invokeMethod(
                QStringLiteral("command"), command,
                [this](const toolkit::MethodResult &result) { answers.push_back(result); });
        };
        deps.onStatus = [this](const QString &status) {
            hostChannel.invokeMethod(QStringLiteral("status"), Value(toolkit::toStdString(status)));
        };
        deps.monitor = std::move(fake);
        deps.isActive = []() { return true; };
        // Looks at the field on every call, so a test can withdraw access after construction, as
        // long as it does so before start().
        deps.hasAccess = [this]() { return trusted; };
        deps.requestAccess = []() {};
        deps.openURL = [](const QString &) { return true; };
        deps.accessibilitySettingsUrl = QStringLiteral("settings://media-keys");
        keys = std::make_unique<host::remote::RemoteMediaKeys>(std::move(deps));
        hostChannel.setMethodCallHandler(
            [this](const toolkit::MethodCall &call,
                   std::shared_ptr<toolkit::MethodResponder> responder) {
                // Noted before the outcome is chosen, so an update that is answered with an error
                // is counted as well. That lets a test compare a failed send with its repetition.
                updates.push_back(call.arguments);
                if (failUpdates) {
                    responder->error(QStringLiteral("busy"));
                    return;
                }
                responder->respond(keys->handleCall(call));
            });
        // The default scene is track t2 playing at volume 0.5, unmuted, with an output that takes
        // both volume and mute. Tests change single fields from here, and their expected numbers
        // start from these.
        coordinator.context = remoteKeysContext();
        coordinator.current = remoteKeysSnapshot(QStringLiteral("t2"));
        AudioOutputVolume output;
        output.outputId = QStringLiteral("o1");
        output.volume = 0.5;
        output.muted = false;
        output.canSetVolume = true;
        output.canMute = true;
        volume.out = output;
        controls = std::make_unique<MacosRemoteControls>(
            appEnd, coordinator, volume, [this](std::exception_ptr error, const QString &) {
                // Rethrowing is the way to reach the text inside an exception_ptr. Only the
                // message is kept, so tests compare errors by wording and not by type.
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    errors << QString::fromUtf8(e.what());
                }
            });
    }

    ~RemoteKeysTest() override {
        // A submission still held by a test has to finish first, while the controls and the
        // coordinator it runs in both exist.
        coordinator.release();
        // Done by hand because errors is declared after controls and would be destroyed before it,
        // while the controls' error callback still writes to that list.
        controls.reset();
        // The handler reaches into keys, which goes away before hostChannel does, as members are
        // destroyed in reverse order of declaration.
        hostChannel.clearMethodCallHandler();
    }

    // Several passes, since handling one event can queue another: a key leads to a command, and
    // the command to an answer. Without this a test would check before the messages had crossed.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // A key as the desktop reports it: pressed, then released.
    void press(quint16 key, bool fine = false) {
        // Shift and Option together ask for the fine step; with no flags the key makes the normal
        // step of 0.0625.
        const quint64 flags = fine ? host::remote::MediaKeyEvent::kShiftFlag |
                                         host::remote::MediaKeyEvent::kOptionFlag
                                   : 0;
        // The monitor has a handler only once the host has started capture, so tests call start()
        // and settle() before the first press. A failed assertion leaves this helper, not the
        // calling test.
        ASSERT_TRUE(monitor->handler) << "capture is not running";
        (void)monitor->handler(host::remote::MediaKeyEvent::pack(
            key, host::remote::MediaKeyEvent::kKeyDown, false, flags));
        settle();
    }

    // False covers three cases: no answer yet, an error or missing-handler result, and a value
    // other than boolean true. A test expecting false therefore does not tell a refusal from
    // silence.
    bool lastAnswer() const {
        if (answers.empty() || !std::holds_alternative<Value>(answers.back())) {
            return false;
        }
        const Value &value = std::get<Value>(answers.back());
        return value.is_boolean() && value.get<bool>();
    }

    // Both ends come before the channel and the objects built on them, so they are destroyed after
    // their users.
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::MethodChannel hostChannel{hostEnd, QStringLiteral("app.lirva/remote-controls")};
    RemoteKeysMonitor *monitor = nullptr;
    std::unique_ptr<host::remote::RemoteMediaKeys> keys;
    bool trusted = true;
    bool failUpdates = false;
    std::vector<Value> updates;
    std::vector<toolkit::MethodResult> answers;
    RemoteKeysCoordinator coordinator;
    RemoteKeysVolume volume;
    std::unique_ptr<MacosRemoteControls> controls;
    QStringList errors;
};

TEST_F(RemoteKeysTest, StartPublishesTheStateAndCaptureBegins) {
    controls->start();
    settle();
    ASSERT_EQ(updates.size(), 1U);
    // Comparing the dumped text pins the order of the keys as well as the values. The binding ends
    // in 4, the snapshot's generation, and title and artist come from the queue item whose id is
    // the current track, t2.
    EXPECT_EQ(updates[0].dump(),
              R"({"enabled":true,"binding":"s1/c1/4","title":"Second","artist":"Bo",)"
              R"("playing":true,"canSetVolume":true,"canMute":true})");
    EXPECT_TRUE(monitor->running);
    EXPECT_EQ(controls->lastStatus(), QStringLiteral("monitoring"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RemoteKeysTest, TheBindingFallsBackToTheSessionGenerationWithoutASnapshot) {
    coordinator.current.reset();
    // With the snapshot gone the last part comes from the session context, hence 3 where the other
    // tests see 4.
    EXPECT_EQ(controls->binding(), QStringLiteral("s1/c1/3"));
    const Value map = controls->stateMap();
    EXPECT_EQ(map.at("title"), "Lirva");
    EXPECT_EQ(map.at("artist"), "");
    EXPECT_EQ(map.at("playing"), false);
}

TEST_F(RemoteKeysTest, SessionsThisDeviceMayNotSteerRemotelyHaveNoBinding) {
    struct Case {
        const char *name;
        bool isHost;
        bool canControl;
        SharedLocalPlaybackMode mode;
    };
    // Each row breaks one condition and leaves the others as a steerable session has them, so a
    // failing row names the check at fault.
    const Case cases[] = {
        {"host", true, true, SharedLocalPlaybackMode::remoteOnly},
        {"may not control", false, false, SharedLocalPlaybackMode::remoteOnly},
        {"plays locally", false, true, SharedLocalPlaybackMode::local},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        coordinator.context->capabilities.isHost = c.isHost;
        coordinator.context->capabilities.canControl = c.canControl;
        coordinator.context->localPlaybackMode = c.mode;
        EXPECT_FALSE(controls->binding().has_value());
        EXPECT_FALSE(controls->enabled());
        EXPECT_TRUE(controls->stateMap().at("binding").is_null());
    }
    // The loop leaves the context at its last row, so it is rebuilt before looking at status and
    // connection. Otherwise enabled() would be false for the wrong reason.
    coordinator.context = remoteKeysContext();
    coordinator.status = SharedPlaybackUiStatus::hostUnavailable;
    EXPECT_FALSE(controls->enabled());
    // Put back to active so that the connection alone explains the next false.
    coordinator.status = SharedPlaybackUiStatus::active;
    coordinator.connection = SharedRealtimeConnectionState::connecting;
    EXPECT_FALSE(controls->enabled());
}

TEST_F(RemoteKeysTest, AnEqualStateIsSentOnceAndAFailedSendIsSentAgain) {
    controls->start();
    settle();
    // Both signals make the controls work out the state again, but it equals what was last sent,
    // so the count stays at one.
    coordinator.changed();
    volume.changed();
    settle();
    EXPECT_EQ(updates.size(), 1U);

    failUpdates = true;
    // The state has to differ from the last one sent, or there would be no send to fail. The
    // failure empties lastSent(), and that is what lets the same state go out again.
    coordinator.current->playerState = QStringLiteral("pause");
    coordinator.changed();
    settle();
    EXPECT_EQ(updates.size(), 2U);
    EXPECT_FALSE(controls->lastSent().has_value());
    EXPECT_EQ(errors.size(), 1);

    failUpdates = false;
    // Nothing changed since the failed send; the signal only gives the controls an occasion to
    // retry, which is why the third update equals the second.
    coordinator.changed();
    settle();
    ASSERT_EQ(updates.size(), 3U);
    EXPECT_EQ(updates[2], updates[1]);
}

TEST_F(RemoteKeysTest, VolumeKeysStepAndClamp) {
    controls->start();
    settle();
    // So close to the top that even the fine step passes 1.0 and is cut to it. Below, 0.03 less
    // the normal step of 0.0625 gives -0.0325, which is cut to 0.0.
    volume.desired = 0.99;
    press(host::remote::media_key::kSoundUp, true);
    volume.desired = 0.03;
    press(host::remote::media_key::kSoundDown);
    volume.desired.reset();
    press(host::remote::media_key::kSoundUp);
    ASSERT_EQ(volume.volumes.size(), 3U);
    EXPECT_DOUBLE_EQ(volume.volumes[0], 1.0);
    EXPECT_DOUBLE_EQ(volume.volumes[1], 0.0);
    // The output's own volume is the base when nothing was asked for yet.
    EXPECT_DOUBLE_EQ(volume.volumes[2], 0.5625);
    EXPECT_TRUE(lastAnswer());
}

TEST_F(RemoteKeysTest, AVolumeThatIsNoNumberIsNotStepped) {
    controls->start();
    settle();
    // A NaN slips through ordinary range comparisons, so it has to be turned down before stepping.
    // A missing volume is treated alike: no request goes out and the key is answered with false.
    volume.out->volume = std::numeric_limits<double>::quiet_NaN();
    press(host::remote::media_key::kSoundUp);
    volume.out->volume.reset();
    press(host::remote::media_key::kSoundDown);
    EXPECT_TRUE(volume.volumes.empty());
    EXPECT_FALSE(lastAnswer());
}

TEST_F(RemoteKeysTest, MuteTogglesTheDesiredStateElseTheOutputs) {
    controls->start();
    settle();
    press(host::remote::media_key::kMute);
    // The output still says unmuted, so the second request of false shows that the desired state
    // wins over it. The first press had no desired state and turned the output's false into true.
    volume.desiredMute = true;
    press(host::remote::media_key::kMute);
    EXPECT_EQ(volume.mutes, (std::vector<bool>{true, false}));

    // Without control neither key reaches the volume controller, so the mute count stays at two
    // from before.
    volume.controls = false;
    press(host::remote::media_key::kMute);
    press(host::remote::media_key::kSoundUp);
    EXPECT_EQ(volume.mutes.size(), 2U);
    EXPECT_EQ(volume.volumes.size(), 0U);
    EXPECT_FALSE(lastAnswer());
}

TEST_F(RemoteKeysTest, TransportKeysBecomeSessionCommands) {
    controls->start();
    settle();
    // The snapshot says "play", so the key turns into pause. The fake does not change its snapshot
    // in response, so the next two keys still see t2 as current.
    press(host::remote::media_key::kPlay);
    press(host::remote::media_key::kNext);
    press(host::remote::media_key::kPrevious);
    ASSERT_EQ(coordinator.submissions.size(), 3U);
    EXPECT_EQ(coordinator.submissions[0].command, SharedPlaybackCommandType::pause);
    EXPECT_EQ(coordinator.submissions[0].expected, QStringLiteral("t2"));
    EXPECT_EQ(coordinator.submissions[1].command, SharedPlaybackCommandType::forward);
    EXPECT_FALSE(coordinator.submissions[1].target.has_value());
    // Going back is sent as the selection of the queue item before the current one: t2 is second,
    // so the target is t1. Forward names no target.
    EXPECT_EQ(coordinator.submissions[2].command, SharedPlaybackCommandType::selectTrack);
    EXPECT_EQ(coordinator.submissions[2].target, QStringLiteral("t1"));
    EXPECT_TRUE(lastAnswer());
}

TEST_F(RemoteKeysTest, PreviousOnTheFirstItemSubmitsNothing) {
    coordinator.current = remoteKeysSnapshot(QStringLiteral("t1"), QStringLiteral("pause"));
    controls->start();
    settle();
    // The current track is at the head of the queue, so there is no item to select and the key is
    // refused. The play key still works and, from "pause", becomes play.
    press(host::remote::media_key::kPrevious);
    EXPECT_TRUE(coordinator.submissions.empty());
    EXPECT_FALSE(lastAnswer());
    press(host::remote::media_key::kPlay);
    ASSERT_EQ(coordinator.submissions.size(), 1U);
    EXPECT_EQ(coordinator.submissions[0].command, SharedPlaybackCommandType::play);
}

TEST_F(RemoteKeysTest, TransportWaitsForTheCommandInFlightAndAnAuthoritativeSnapshot) {
    controls->start();
    settle();
    coordinator.hold = true;
    press(host::remote::media_key::kNext);
    // The first press is suspended inside submitCommand(), so this one is turned away before it
    // gets there. The count stays at one and the false answer belongs to this press.
    press(host::remote::media_key::kNext);
    EXPECT_EQ(coordinator.submissions.size(), 1U);
    EXPECT_FALSE(lastAnswer());
    // Volume keys are not held back by a transport command.
    press(host::remote::media_key::kSoundDown);
    EXPECT_EQ(volume.volumes.size(), 1U);
    // Lets the first command finish, and settling afterwards lets the controls take note of it.
    // Otherwise the presses below would be refused for the command in flight and prove nothing
    // about their own conditions.
    coordinator.release();
    settle();

    coordinator.hold = false;
    // The coordinator's own pending flag blocks transport keys too, even when these controls have
    // no command running. The next press checks a queue revision of zero in the same way.
    coordinator.pending = true;
    press(host::remote::media_key::kNext);
    coordinator.pending = false;
    coordinator.current->queueRevision = 0;
    press(host::remote::media_key::kNext);
    EXPECT_EQ(coordinator.submissions.size(), 1U);

    coordinator.current->queueRevision = 2;
    coordinator.failWith = QStringLiteral("stale_expected_track");
    press(host::remote::media_key::kNext);
    // The failing call was recorded before it threw, so it counts. What is reported is the
    // exception's message, "conflict", not its code.
    EXPECT_EQ(coordinator.submissions.size(), 2U);
    EXPECT_FALSE(lastAnswer());
    EXPECT_EQ(errors, QStringList{"conflict"});
    // A failed command must not leave the controls thinking one is still in flight, so the next
    // press has to succeed.
    coordinator.failWith.reset();
    press(host::remote::media_key::kNext);
    EXPECT_TRUE(lastAnswer());
}

// Calls the host might send, of every wrong kind and with old bindings.
TEST_F(RemoteKeysTest, CommandsWithWrongKindsOrOldBindingsDoNothing) {
    controls->start();
    settle();
    // The valid binding here is s1/c1/4. The first two entries are well formed but name an earlier
    // generation and another session; the rest lack a field, carry a wrong type, name an unknown
    // action or are not maps.
    const Value bad[] = {
        Value{{"binding", "s1/c1/3"}, {"action", "next"}},
        Value{{"binding", "s0/c1/4"}, {"action", "volumeUp"}},
        Value{{"action", "next"}},
        Value{{"binding", nullptr}, {"action", "next"}},
        Value{{"binding", 4}, {"action", "next"}},
        Value{{"binding", "s1/c1/4"}, {"action", 3}},
        Value{{"binding", "s1/c1/4"}, {"action", "eject"}},
        Value::array({"s1/c1/4", "next"}),
        Value("next"),
        Value(nullptr),
    };
    for (const Value &arguments : bad) {
        SCOPED_TRACE(arguments.dump());
        // Calls the handler directly instead of through the messenger, so the returned value
        // itself can be compared and malformed arguments arrive untouched.
        const Value answer = ::lirva::test::runTask(
            controls->onCallAsync(toolkit::MethodCall{QStringLiteral("command"), arguments}));
        EXPECT_EQ(answer, Value(false));
    }
    EXPECT_TRUE(coordinator.submissions.empty());
    EXPECT_TRUE(volume.volumes.empty());
    // Shows that the refusals above came from the arguments and not from the state of the
    // controls.
    const Value good{{"binding", "s1/c1/4"}, {"action", "volumeUp"}, {"fine", "yes"}};
    EXPECT_EQ(::lirva::test::runTask(controls->onCallAsync({QStringLiteral("command"), good})),
              Value(true));
    // "fine" that is not true is the normal step.
    EXPECT_DOUBLE_EQ(volume.volumes.at(0), 0.5625);
    // The arguments are the ones just accepted; only the method name differs, and that alone turns
    // the answer to false.
    EXPECT_EQ(::lirva::test::runTask(controls->onCallAsync({QStringLiteral("other"), good})),
              Value(false));
}

TEST_F(RemoteKeysTest, EachCaptureProblemIsReportedOncePerChange) {
    // The repeated second status is silent. Monitoring is no problem and adds no error, but it
    // counts as a change, so the permission problem after it is reported anew: three errors from
    // five statuses.
    const char *statuses[] = {"permissionRequired", "permissionRequired", "monitoring",
                              "permissionRequired", "unavailable"};
    for (const char *status : statuses) {
        EXPECT_EQ(::lirva::test::runTask(
                      controls->onCallAsync({QStringLiteral("status"), Value(status)})),
                  Value(true));
    }
    // A status that is not text is acknowledged but otherwise ignored: the last status stays
    // "unavailable" and no error is added.
    EXPECT_EQ(::lirva::test::runTask(controls->onCallAsync({QStringLiteral("status"), Value(7)})),
              Value(true));
    EXPECT_EQ(
        errors,
        (QStringList{"Remote media keys require Lirva in macOS Privacy & Security > Accessibility",
                     "Remote media keys require Lirva in macOS Privacy & Security > Accessibility",
                     "macOS could not create the remote media key event tap"}));
    EXPECT_EQ(controls->lastStatus(), QStringLiteral("unavailable"));
}

TEST_F(RemoteKeysTest, WithoutPermissionTheHostAsksAndTheProblemIsReported) {
    // Must come before start(), since the host looks for access when the first enabled update
    // reaches it.
    trusted = false;
    controls->start();
    settle();
    EXPECT_EQ(controls->lastStatus(), QStringLiteral("permissionRequired"));
    EXPECT_EQ(errors.size(), 1);
    // These static calls need only a messenger, not a controls object. The optional holds false
    // because the host did answer; the settings call succeeds because the fixture's openURL
    // returns true.
    EXPECT_EQ(::lirva::test::runTask(MacosRemoteControls::accessibilityPermissionAsync(appEnd)),
              std::optional<bool>(false));
    EXPECT_TRUE(
        ::lirva::test::runTask(MacosRemoteControls::openAccessibilitySettingsAsync(appEnd)));
}

TEST_F(RemoteKeysTest, DisposeStopsCaptureAndIgnoresLaterKeys) {
    controls->start();
    settle();
    ::lirva::test::runTask(controls->dispose());
    settle();
    ASSERT_EQ(updates.size(), 2U);
    // The closing update carries nothing but the disabled flag, and it is what makes the host stop
    // the monitor.
    EXPECT_EQ(updates[1], (Value{{"enabled", false}}));
    EXPECT_FALSE(monitor->running);
    // Before disposal this change would have produced another update, so the unchanged count shows
    // that the signal no longer has any effect.
    coordinator.current->playerState = QStringLiteral("pause");
    coordinator.changed();
    settle();
    EXPECT_EQ(updates.size(), 2U);
    // The coordinator still describes a steerable session, so disposal alone accounts for this.
    EXPECT_FALSE(controls->enabled());
}

} // namespace
} // namespace lirva::app::services::common
