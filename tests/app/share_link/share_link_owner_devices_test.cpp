// This computer as an owner playback device, on the real bloc, coordinator
// and current play against the loopback fakes: registering (and entering
// the personal session), listing, removing, and the current-play bloc of
// each device. Two rigs signed in with one e-mail are two computers of one
// account.
#include "app/playback/current_play_device_registry.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/share_link_owner_device_events.h"
#include "app/share_link/share_link_session_events.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;
using playback::CurrentPlayDeviceRegistry;

// Method and path in the form the fake's request log uses. requestCount() looks these strings up,
// so a changed route has to be changed here too, or the tests that expect zero requests would pass
// for the wrong reason.
constexpr auto kRegister = "POST /api/share/devices/register";
constexpr auto kList = "GET /api/share/devices";

// Holds one fake server, one virtual scheduler and two complete rigs, but no bloc: each test calls
// makeBloc() itself, so it can set the language, the registry or a failure first. Rig b stays
// without a bloc in the tests that need one computer only.
class ShareLinkOwnerDevicesTest : public ::testing::Test {
protected:
    // The server was already started by a member initializer, so this only reports the outcome,
    // which a constructor could not do with ASSERT. The log connection is tied to context, which
    // is destroyed before fakes, so lines logged while fakes goes down no longer reach fakeLog.
    void SetUp() override {
        ASSERT_TRUE(started) << fakes.errorString().toStdString();
        QObject::connect(&fakes, &test::FakeServices::requestLogged, &context,
                         [this](const QString &line) { fakeLog << line; });
    }

    // The rigs go first, since they were built on the hosts' app ends and on the fakes. Only then
    // are hung player calls released and the hosts disconnected, with no app left on the other
    // end.
    void TearDown() override {
        b.reset();
        a.reset();
        for (playback::host_fixture::CurrentPlayHostEnd *host : {&hostA, &hostB}) {
            host->player.releaseHungCalls();
            host->disconnect();
        }
    }

    // One current-play bloc per device over the rig's own (this computer's).
    std::shared_ptr<CurrentPlayDeviceRegistry> registryOf(rig::ShareLinkBlocRig &app) {
        // The factory keeps its own copy of deps, because the registry calls it long after this
        // function has returned. The scheduler inside is a plain pointer to the fixture's member,
        // so a registry must not outlive the fixture.
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        return std::make_shared<CurrentPlayDeviceRegistry>(
            app.currentPlay, [deps](const QString &id) {
                return std::make_shared<playback::CurrentPlayBloc>(deps, false, id);
            });
    }

    // Pumps through rig a even when the condition is about b, so a must still exist. Both rigs run
    // on the same scheduler and fakes.
    bool until(const std::function<bool()> &condition) { return a->pumpUntil(condition); }

    // Adds the registration and waits until it has ended.
    void registerOn(rig::ShareLinkBlocRig &app, bool silent = false) {
        // Waits on two states: the attempt has to have left inProgress, and the device list must
        // no longer be loading, because the list is refreshed after the connection is made. Not
        // usable inside a public session, where no attempt is stored and the wait could never end
        // well. A failed ASSERT ends only this helper, not the calling test.
        app.bloc->add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(silent));
        ASSERT_TRUE(until([&app]() {
            const auto &attempt = app.bloc->state().ownerDeviceConnectionAttempt;
            return attempt && attempt->result != OwnerPlaybackConnectionResult::inProgress &&
                   !app.bloc->ownerDevices().state().loading;
        })) << app.blocLog.all().toStdString();
    }

    void loadOn(rig::ShareLinkBlocRig &app, bool registerIfMissing = false) {
        // The loading flag is false before the event is handled as well as after, so it can't show
        // alone that the load took place. The count taken here settles it: with 1 list request so
        // far, the wait needs a second one and then the end of loading.
        const int before = requestCount(kList);
        app.bloc->add(std::make_shared<LoadOwnerPlaybackDevicesEvent>(false, registerIfMissing));
        ASSERT_TRUE(until([this, &app, before]() {
            return requestCount(kList) > before && !app.bloc->ownerDevices().state().loading;
        })) << app.blocLog.all().toStdString();
    }

    // Counts over the whole fake server, so requests of both rigs are added together.
    [[nodiscard]] int requestCount(const char *request) {
        return int(fakes.sharedSessions().requests().count(QString::fromLatin1(request)));
    }

    // Declaration order matters from here on. The hosts take the scheduler, and the rigs take the
    // scheduler, a host's app end and the fakes, so these must be built earlier and destroyed
    // later than the rigs.
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    // Starting in the initializer makes the server run before the rigs below are constructed. The
    // result is kept for SetUp() to check.
    bool started = fakes.start(0);
    QObject context;
    QStringList fakeLog;
    playback::host_fixture::CurrentPlayHostEnd hostA{scheduler};
    playback::host_fixture::CurrentPlayHostEnd hostB{scheduler};
    // One account ("fake-user-1") on two computers: fake-device-1 and
    // fake-device-2.
    std::unique_ptr<rig::ShareLinkBlocRig> a = std::make_unique<rig::ShareLinkBlocRig>(
        scheduler, hostA.appEnd, &fakes, QStringLiteral("system-a"),
        QStringLiteral("owner@example.com"));
    std::unique_ptr<rig::ShareLinkBlocRig> b = std::make_unique<rig::ShareLinkBlocRig>(
        scheduler, hostB.appEnd, &fakes, QStringLiteral("system-b"),
        QStringLiteral("owner@example.com"));
};

// Registers silently to show that, with no session active, silent still means the full path:
// register, enter the personal session, refresh the list and store an attempt.
TEST_F(ShareLinkOwnerDevicesTest, RegisteringPutsThisComputerInItsPersonalSessionAsHost) {
    const auto registry = registryOf(*a);
    a->makeBloc(registry);
    registerOn(*a, true);

    const ShareLinkState &state = a->bloc->state();
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(state.activeSession.has_value()) << a->blocLog.all().toStdString();
    EXPECT_TRUE(state.activeSession->personal);
    EXPECT_EQ(state.activeSession->ownerId, QStringLiteral("fake-device-1"));
    EXPECT_EQ(state.myRole, app::share_link::ShareRole::owner);
    EXPECT_EQ(state.controllerMode, ControllerMode::listenLoose);
    const OwnerDevicesState &listed = a->bloc->ownerDevices().state();
    EXPECT_FALSE(listed.error.has_value());
    EXPECT_FALSE(state.isLoading);
    ASSERT_TRUE(listed.devices.has_value());
    ASSERT_EQ(listed.devices->size(), 1U);
    const OwnerDeviceView &device = listed.devices->front();
    EXPECT_EQ(device.deviceId, QStringLiteral("fake-device-1"));
    EXPECT_EQ(device.name, QStringLiteral("Test computer"));
    EXPECT_EQ(device.platform, QStringLiteral("linux"));
    EXPECT_TRUE(device.thisComputer);
    EXPECT_TRUE(device.available);
    EXPECT_EQ(state.selectedOwnerDeviceId, QStringLiteral("fake-device-1"));
    ASSERT_NE(state.ownerDeviceConnectionAttempt, nullptr);
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->result, OwnerPlaybackConnectionResult::connected);
    // A successful attempt keeps the last phase it reached. Ending in refreshingDevices shows that
    // the list was fetched after the session was connected, not before.
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->phase,
              OwnerPlaybackConnectionPhase::refreshingDevices);
    // This computer hosts its own session and plays it on its own bloc.
    ASSERT_NE(a->coordinator->context(), nullptr);
    EXPECT_TRUE(a->coordinator->context()->capabilities.isHost);
    EXPECT_EQ(a->coordinator->context()->localPlaybackMode,
              shared_playback::SharedPlaybackLocalMode::playOnThisDevice);
    EXPECT_EQ(registry->primaryDeviceId(), QStringLiteral("fake-device-1"));
    // For this computer's own device the registry hands out the app's existing bloc instead of one
    // made by the factory in registryOf().
    EXPECT_EQ(a->bloc->context().currentPlayBloc(), a->currentPlay);
    // The fake says who registered, under which name and platform.
    EXPECT_EQ(fakeLog
                  .filter(QStringLiteral("owner device registered: user=fake-user-1, "
                                         "device=fake-device-1, name=\"Test computer\", "
                                         "platform=linux"))
                  .size(),
              1);
}

TEST_F(ShareLinkOwnerDevicesTest, TwoComputersOfOneAccountEachSeeThemselvesAsTheCurrentDevice) {
    a->makeBloc(registryOf(*a));
    b->makeBloc(registryOf(*b));
    b->deviceInformation->name = QStringLiteral("Second computer");
    registerOn(*a);
    registerOn(*b);
    // Registering loads the list once, so A's list dates from before B registered and holds only
    // fake-device-1. Loading again brings both computers to the same two entries.
    loadOn(*a);
    loadOn(*b);
    const std::vector<std::pair<rig::ShareLinkBlocRig *, QString>> computers{
        {a.get(), QStringLiteral("fake-device-1")}, {b.get(), QStringLiteral("fake-device-2")}};
    for (const auto &[app, own] : computers) {
        ASSERT_TRUE(app->bloc->ownerDevices().state().devices.has_value());
        const std::vector<OwnerDeviceView> &devices = *app->bloc->ownerDevices().state().devices;
        ASSERT_EQ(devices.size(), 2U);
        // Gathers the id of each device flagged as this computer. Comparing the whole list with
        // one id checks two things at once: exactly one device is flagged, and it is the right
        // one. For b the result must be just fake-device-2.
        QStringList current;
        for (const OwnerDeviceView &device : devices) {
            EXPECT_TRUE(device.available);
            if (device.thisComputer) {
                current << device.deviceId;
            }
        }
        EXPECT_EQ(current, QStringList{own});
        EXPECT_EQ(app->bloc->devicePlayback().registry()->primaryDeviceId(), own);
        // The other computer has a current-play bloc of its own.
        EXPECT_EQ(app->bloc->devicePlayback().registry()->deviceCount(), 2);
    }
    // Registering again keeps one entry per computer.
    EXPECT_EQ(fakes.sharedSessions().ownerDevices(QStringLiteral("fake-user-1")).size(), 2U);
}

TEST_F(ShareLinkOwnerDevicesTest, ARegistrationAgainInThePersonalSessionRegistersNothingNew) {
    a->makeBloc(registryOf(*a));
    registerOn(*a);
    ASSERT_EQ(requestCount(kRegister), 1);
    // A copy, to be compared after the second registration. An equal id shows the connection was
    // kept, not left and made anew.
    const QString connection = a->coordinator->context()->connectionId;
    registerOn(*a);
    // The personal session is brought back instead.
    EXPECT_EQ(requestCount(kRegister), 1);
    EXPECT_EQ(a->coordinator->context()->connectionId, connection);
    EXPECT_EQ(a->bloc->state().ownerDeviceConnectionAttempt->result,
              OwnerPlaybackConnectionResult::connected);
    EXPECT_EQ(fakes.sharedSessions().ownerDevices(QStringLiteral("fake-user-1")).size(), 1U);
}

// The parameter is the silent flag of the registration event.
class PublicSessionRegistrationTest
    : public ShareLinkOwnerDevicesTest
    , public ::testing::WithParamInterface<bool> {};

// A registration must not pull the user out of a public session: it falls back to loading the
// list, and the session stays as it was.
TEST_P(PublicSessionRegistrationTest, WithAPublicSessionOnlyTheListIsLoaded) {
    a->makeBloc(registryOf(*a));
    a->bloc->add(std::make_shared<CreateShareLinkEvent>(QStringLiteral("Evening"),
                                                        ShareLinkMode::control, false));
    // The event is handled while pumping, so the session has to exist before its id can be read
    // from the coordinator's context.
    ASSERT_TRUE(until([this]() { return a->bloc->state().activeSession.has_value(); }))
        << a->blocLog.all().toStdString();
    const QString session = a->coordinator->context()->sessionId;
    const bool silent = GetParam();
    a->bloc->add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(silent));
    // Waits for the list instead of using registerOn(), since no attempt is ever stored here for
    // that helper to see.
    ASSERT_TRUE(until([this]() { return a->bloc->ownerDevices().state().devices.has_value(); }))
        << a->blocLog.all().toStdString();
    EXPECT_EQ(requestCount(kList), 1);
    EXPECT_EQ(requestCount(kRegister), 0);
    // Loaded but empty, which differs from the unset optional of a list that was never loaded.
    // This computer has not registered, so the fake has nothing to list.
    EXPECT_TRUE(a->bloc->ownerDevices().state().devices->empty());
    EXPECT_FALSE(a->bloc->state().activeSession->personal);
    EXPECT_EQ(a->coordinator->context()->sessionId, session);
    // A silent load shows no loading and stores no attempt.
    if (silent) {
        // Goes through the recorded device states and not just the last one, because a loading
        // flag that was set briefly and cleared again would not show at the end.
        for (const OwnerDevicesState &seen : a->deviceStates) {
            EXPECT_FALSE(seen.loading);
        }
    }
    EXPECT_EQ(a->bloc->state().ownerDeviceConnectionAttempt, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PublicSessionRegistrationTest, ::testing::Values(false, true),
                         [](const auto &info) {
                             // Gives the cases readable names: false becomes Visible, true becomes
                             // Silent.
                             return std::string(info.param ? "Silent" : "Visible");
                         });

TEST_F(ShareLinkOwnerDevicesTest, ACurrentDeviceThatIsListedButUnavailableRegistersAgain) {
    a->makeBloc(registryOf(*a));
    // Registered once before, and its host has gone since.
    auto registerAndLeave = [](rig::ShareLinkBlocRig *app) -> QCoro::Task<void> {
        const shared_playback::SharedPlaybackDeviceSession earlier =
            co_await app->sharedApi->registerOwnerDevice(QStringLiteral("Old name"),
                                                         QStringLiteral("linux"));
        co_await app->sharedApi->leave(earlier.context->sessionId, earlier.context->connectionId);
    };
    // finish() runs the coroutine to its end, and an empty result means it did not fail.
    ASSERT_FALSE(a->finish(registerAndLeave(a.get())).has_value());

    // loadOn() would not do here: it waits only for the list, while this load goes on to a
    // registration. The wait below therefore looks for a finished attempt as well.
    a->bloc->add(std::make_shared<LoadOwnerPlaybackDevicesEvent>(false, true));
    ASSERT_TRUE(until([this]() {
        const auto &attempt = a->bloc->state().ownerDeviceConnectionAttempt;
        return attempt && attempt->result != OwnerPlaybackConnectionResult::inProgress &&
               !a->bloc->ownerDevices().state().loading;
    })) << a->blocLog.all().toStdString();
    // One request came from registerAndLeave and one from the bloc, which found its device listed
    // but not available.
    EXPECT_EQ(requestCount(kRegister), 2);
    ASSERT_TRUE(a->bloc->state().activeSession.has_value());
    EXPECT_TRUE(a->bloc->state().activeSession->personal);
    // Still one entry: the second registration updates the device under the same id, and the name
    // changes from "Old name" to "Test computer".
    ASSERT_EQ(a->bloc->ownerDevices().state().devices->size(), 1U);
    EXPECT_TRUE(a->bloc->ownerDevices().state().devices->front().available);
    EXPECT_EQ(a->bloc->ownerDevices().state().devices->front().name,
              QStringLiteral("Test computer"));

    // Listed and available now: a load registers nothing.
    loadOn(*a, true);
    EXPECT_EQ(requestCount(kRegister), 2);
}

// Walks through a full switch: A registers, leaves its own session, steers B's device, then
// removes that device. Removal has to undo the steering on A without disturbing B's session.
TEST_F(ShareLinkOwnerDevicesTest, RemovingTheSteeredDeviceLeavesItsSessionAndFallsBackToThisOne) {
    const auto registry = registryOf(*a);
    a->makeBloc(registry);
    b->makeBloc(registryOf(*b));
    registerOn(*b);
    registerOn(*a);
    loadOn(*a);
    ASSERT_EQ(registry->deviceCount(), 2);
    // Copied now to be compared after the removal, where an unchanged id proves that B was not
    // replaced or dropped as host.
    const QString hostOfB = fakes.sharedSessions()
                                .sessionOfLink(QStringLiteral("device-fake-device-2"))
                                ->hostConnectionId;

    // A leaves its own session and steers B's, as switching devices does.
    ASSERT_FALSE(a->finish(leaveActivePersonalSession(*a->bloc)).has_value());
    // Performs the switch by hand: connect through the API, attach the session to the manager,
    // connect the coordinator, and tell the bloc last, so that manager and coordinator already
    // hold the session when the bloc takes it up.
    auto steer = [](rig::ShareLinkBlocRig *app) -> QCoro::Task<void> {
        const shared_playback::SharedPlaybackDeviceSession other =
            co_await app->sharedApi->connectOwnerDevice(QStringLiteral("fake-device-2"));
        app->manager->attachSharedSession(other.context->connectionId, ControllerMode::controlOnly,
                                          other.link, SessionRole::Controller);
        co_await app->coordinator->connect(other.context);
        app->bloc->add(
            std::make_shared<UpdateSessionStateInternalEvent>(other.link, SessionRole::Controller));
    };
    ASSERT_FALSE(a->finish(steer(a.get())).has_value());
    // The active session must belong to the other device, since merely having a session would not
    // show whose it is.
    ASSERT_TRUE(until([this]() {
        return a->bloc->state().activeSession &&
               a->bloc->state().activeSession->ownerId == QStringLiteral("fake-device-2");
    }));
    // This shared pointer keeps the steered bloc alive after the registry lets go of it, so that
    // its closing can still be checked further down.
    const std::shared_ptr<playback::CurrentPlayBloc> steered = a->bloc->context().currentPlayBloc();
    ASSERT_NE(steered, a->currentPlay);
    EXPECT_EQ(registry->selectedDeviceId(), QStringLiteral("fake-device-2"));
    // Saved because the coordinator's context is null after the removal, while the fake must still
    // be asked about this connection.
    const QString connection = a->coordinator->context()->connectionId;
    // Steering never takes the other computer's host.
    EXPECT_EQ(a->coordinator->context()->role, shared_playback::SharedPlaybackRole::controller);
    EXPECT_FALSE(a->coordinator->context()->capabilities.isHost);

    a->bloc->add(std::make_shared<RevokeOwnerPlaybackDeviceEvent>(QStringLiteral("fake-device-2")));
    ASSERT_TRUE(until([this]() {
        // The list held two devices before, so a size of 1 shows that the refreshed list has
        // arrived. The loading flag alone would already be satisfied before the event is handled.
        const OwnerDevicesState &devices = a->bloc->ownerDevices().state();
        return !devices.loading && devices.devices && devices.devices->size() == 1U;
    })) << a->blocLog.all().toStdString();
    EXPECT_FALSE(a->bloc->state().activeSession.has_value());
    EXPECT_FALSE(a->bloc->ownerDevices().state().error.has_value());
    EXPECT_EQ(a->coordinator->context(), nullptr);
    // The fake keeps the connection's record and marks it inactive, which shows that A really left
    // on the server and did not just forget the session locally.
    EXPECT_FALSE(fakes.sharedSessions().connection(connection)->active);
    // B still hosts its session; only A's connection went.
    EXPECT_EQ(fakes.sharedSessions()
                  .sessionOfLink(QStringLiteral("device-fake-device-2"))
                  ->hostConnectionId,
              hostOfB);
    const Json left = fakes.sharedSessions().ownerDevices(QStringLiteral("fake-user-1"));
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0].value("deviceId", ""), "fake-device-1");
    // Waits rather than checks once, as the bloc may close a little after the list has changed.
    EXPECT_TRUE(until([&steered]() { return steered->isClosing(); }));
    // With the steered device gone the selection returns to the primary device, and with it the
    // app's own bloc.
    EXPECT_EQ(registry->selectedDeviceId(), QStringLiteral("fake-device-1"));
    EXPECT_EQ(a->bloc->context().currentPlayBloc(), a->currentPlay);
    EXPECT_EQ(a->bloc->state().selectedOwnerDeviceId, QStringLiteral("fake-device-1"));
}

// The registration answer normally names the device. Without that field the id has to come from
// the owner of the returned link.
TEST_F(ShareLinkOwnerDevicesTest, AnAnswerWithoutADeviceIdSelectsTheLinkOwner) {
    const auto registry = registryOf(*a);
    a->makeBloc(registry);
    // Applies to the next device answer only, so it must be set up before the event is added and
    // nothing else may register in between.
    fakes.sharedSessions().editNextDeviceAnswer(
        [](Json &answer) { answer["device"].erase("deviceId"); });
    // The list waits, so what the activation chose shows alone.
    fakes.sharedSessions().holdNext(QStringLiteral("devices"));
    a->bloc->add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(false));
    // registerOn() would wait for loading to end, which the held list prevents. Reaching the
    // refreshing phase is enough: the activation is over by then, and the ids checked below can't
    // have come from the list.
    ASSERT_TRUE(until([this]() {
        const auto &attempt = a->bloc->state().ownerDeviceConnectionAttempt;
        return attempt && attempt->phase == OwnerPlaybackConnectionPhase::refreshingDevices;
    })) << a->blocLog.all().toStdString();
    EXPECT_EQ(registry->selectedDeviceId(), QStringLiteral("fake-device-1"));
    EXPECT_EQ(registry->primaryDeviceId(), QStringLiteral("fake-device-1"));
    EXPECT_EQ(a->bloc->context().currentPlayBloc(), a->currentPlay);
}

// One server refusal and what the user should see of it. The error text is unset when an account
// is required, because that case is reported by its own flag and not by a message.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char *name;
    int status;
    const char *code;
    QString language;
    bool accountRequired;
    std::optional<QString> error;
};

class RegistrationFailureTest
    : public ShareLinkOwnerDevicesTest
    , public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegistrationFailureTest, AFailedRegistrationLeavesNoSessionAndSaysWhy) {
    const FailureCase &param = GetParam();
    // Set before the bloc exists, so the message is in the case's language from the start.
    a->languageCode = param.language;
    a->makeBloc(registryOf(*a));
    // Fails just the next registration request, with the status and code that the attempt must
    // carry afterwards.
    fakes.sharedSessions().failNext(QStringLiteral("devices/register"), param.status, param.code);
    registerOn(*a);
    const ShareLinkState &state = a->bloc->state();
    EXPECT_FALSE(state.activeSession.has_value());
    // Flag and text exclude each other in these cases: a 403 with account_required sets the flag
    // and no text, a 500 gives a localized text and leaves the flag false.
    EXPECT_EQ(a->bloc->ownerDevices().state().accountRequired, param.accountRequired);
    EXPECT_EQ(a->bloc->ownerDevices().state().error, param.error);
    // The failure belongs to the device state. The general share state stays free of errors, so it
    // does not show the same problem twice.
    EXPECT_FALSE(state.error.has_value());
    ASSERT_NE(state.ownerDeviceConnectionAttempt, nullptr);
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->result, OwnerPlaybackConnectionResult::failed);
    // The phase stays where the attempt broke off. Here that is registering, so no connection was
    // tried and the coordinator has no context.
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->phase, OwnerPlaybackConnectionPhase::registering);
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->httpStatus, param.status);
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->errorCode, QString::fromLatin1(param.code));
    EXPECT_EQ(
        a->blocLog.count(QStringLiteral("Owner playback device registration skipped or failed: ")),
        1);
    EXPECT_EQ(a->coordinator->context(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationFailureTest,
    ::testing::Values(
        FailureCase{"AccountRequired", 403, "account_required", QStringLiteral("en"), true,
                    std::nullopt},
        FailureCase{"ServerError", 500, "server_error", QStringLiteral("en"), false,
                    QStringLiteral("Couldn\u2019t update your devices. Please try again.")},
        FailureCase{"ServerErrorInRussian", 500, "server_error", QStringLiteral("ru"), false,
                    QStringLiteral("Не удалось обновить устройства. Попробуйте ещё раз.")}),
    [](const auto &info) { return std::string(info.param.name); });

// Here the registration itself succeeds and the step after it fails, so there is a session on the
// server that has to be cleaned up.
TEST_F(ShareLinkOwnerDevicesTest, AFailedConnectionAfterRegisteringClosesTheSessionAgain) {
    a->makeBloc(registryOf(*a));
    // The snapshot is requested while the coordinator connects, which is why the attempt ends in
    // the connecting phase and not in registering.
    fakes.sharedSessions().failNext(QStringLiteral("snapshot"), 500, "snapshot_broken");
    registerOn(*a);
    const ShareLinkState &state = a->bloc->state();
    EXPECT_FALSE(state.activeSession.has_value());
    EXPECT_EQ(a->bloc->ownerDevices().state().error,
              QStringLiteral("Couldn\u2019t update your devices. Please try again."));
    ASSERT_NE(state.ownerDeviceConnectionAttempt, nullptr);
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->phase, OwnerPlaybackConnectionPhase::connecting);
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->errorCode, QStringLiteral("snapshot_broken"));
    // The coordinator named the step that failed.
    EXPECT_EQ(state.ownerDeviceConnectionAttempt->connectionStep,
              QStringLiteral("initial_snapshot"));
    // The manager must have dropped the connection too, or the app would still count itself as
    // part of a session that is closed.
    EXPECT_FALSE(a->manager->connectionId().has_value());
    // This computer owned the half-made session: it is closed for everyone.
    EXPECT_TRUE(
        fakes.sharedSessions().sessionOfLink(QStringLiteral("device-fake-device-1"))->closed);
}

// A failed silent load may leave a log line but no new state, no error and no registration.
TEST_F(ShareLinkOwnerDevicesTest, ASilentLoadThatFailsChangesNothing) {
    a->makeBloc(registryOf(*a));
    fakes.sharedSessions().failNext(QStringLiteral("devices"), 500, "server_error");
    // Sizes of the recorded state lists. Comparing them later proves that nothing was emitted at
    // all, even a state equal to the one before.
    const std::size_t before = a->states.size();
    const std::size_t devicesBefore = a->deviceStates.size();
    // Silent, and with registering allowed if this device is missing. A failed list says nothing
    // about whether the device is missing, so it must not lead to a registration.
    a->bloc->add(std::make_shared<LoadOwnerPlaybackDevicesEvent>(true, true));
    // Since no state changes, the log line is what marks the end of the load.
    ASSERT_TRUE(until([this]() {
        return a->blocLog.count(QStringLiteral("Silent owner playback devices refresh failed: ")) ==
               1;
    }));
    // One more pump after the log line, so that a late state or request would still turn up before
    // the counts are compared.
    a->pump();
    EXPECT_EQ(a->states.size(), before);
    EXPECT_EQ(a->deviceStates.size(), devicesBefore);
    EXPECT_EQ(requestCount(kRegister), 0);
    // Remains unset instead of becoming empty, so a failed load is not taken for an account
    // without devices.
    EXPECT_FALSE(a->bloc->ownerDevices().state().devices.has_value());
}

} // namespace
} // namespace lirva::app::share_link
