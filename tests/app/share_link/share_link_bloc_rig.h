#pragma once

// The share-link bloc on its real collaborators: the coordinator against the
// loopback backend and realtime server of `lirva-fake-services`, a primary
// current-play bloc whose playback services talk to whatever answers the
// "/music" and "/player" channels on `appEnd` (the simulated player through
// the host dispatcher, or the scriptable peer), and the current-play
// manager; all on one virtual clock.
#include "api/rest/api_client.h"
#include "api/rest/share_link_api.h"
#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_id.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_session.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "tests/app/playback/current_play_playback_fixture.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_http_host.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/fixed_device_information.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "utils/random_source.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::share_link::rig {

class RigRandom final : public utils::RandomSource {
public:
    double nextUnit() override { return 0.0; }
};

// The share outlet of a test: what would have gone to the clipboard.
class RecordedInvitations final : public ShareInvitationOutlet {
public:
    void shareInvitation(const QString &text, const std::optional<QString> &subject) override {
        texts << text;
        subjects << subject.value_or(QStringLiteral("null"));
    }
    QStringList texts;
    QStringList subjects;
};

inline QCoro::Task<void> rigRun(QCoro::Task<void> task, std::shared_ptr<bool> done,
                                std::shared_ptr<std::optional<QString>> error) {
    try {
        co_await std::move(task);
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
    }
    *done = true;
}

// A copy of the app as far as shared listening goes. By default it starts
// fakes of its own and calls them with a plain bearer (the fakes' older
// caller); given shared fakes and a system id, it signs in there as that
// installation, so that two rigs are two devices of two users on one
// backend.
class ShareLinkBlocRig {
public:
    // With an `email` too, rigs of different system ids are two devices of
    // one account.
    ShareLinkBlocRig(utils::VirtualScheduler &scheduler, toolkit::BinaryMessenger &appEnd,
                     test::FakeServices *sharedFakes = nullptr, const QString &systemId = {},
                     const QString &email = {})
        : scheduler(scheduler)
        , ownFakes(sharedFakes ? nullptr : std::make_unique<test::FakeServices>())
        , fakes(sharedFakes ? *sharedFakes : *ownFakes) {
        started = sharedFakes ? true : fakes.start(0);
        // Its own backend keeps the rig's virtual time: on the real clock it
        // ran ahead of the app's by however long a loaded machine took, and
        // the expiries it hands out drifted with it. Shared fakes get the
        // clock of whoever owns them.
        if (ownFakes) {
            fakes.sharedSessions().setTimeSource([clock = &scheduler]() { return clock->nowMs(); });
        }
        const QString token = systemId.isEmpty()
                                  ? QStringLiteral("account-token")
                                  : QString::fromLatin1(fakes.signInToken(systemId, email));
        apiClient = api::rest::ApiClient::create(
            api::rest::HttpBearerAuth(token), QStringLiteral("http://") + fakes.backendAuthority());
        sharedApi = std::make_shared<shared_playback::SharedPlaybackApi>(
            std::make_shared<api::rest::ShareLinkApi>(apiClient), scheduler);
        shared_playback::SharedPlaybackCoordinatorDeps deps;
        deps.api = sharedApi;
        deps.realtimeToken =
            [](std::optional<QString> channel) -> QCoro::Task<std::optional<QString>> {
            co_return channel ? QString::fromLatin1(test::FakeSharedSessions::kSubscriptionToken)
                              : QStringLiteral("fake-connection");
        };
        deps.realtimeEndpoint = fakes.realtime().url();
        deps.scheduler = &scheduler;
        deps.random = &random;
        deps.logger = &coordinatorLog;
        coordinator = std::make_shared<shared_playback::SharedPlaybackCoordinator>(std::move(deps));

        audio = std::make_unique<services::common::AudioService>(
            appEnd, scheduler, audioLog, services::common::AudioServiceHooks{});
        playback::CurrentPlayBlocDeps playDeps;
        playDeps.scheduler = &scheduler;
        playDeps.audio = audio.get();
        playDeps.manager = manager.get();
        playDeps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        playDeps.accountId = []() { return std::optional<QString>(QStringLiteral("user-1")); };
        playDeps.playback.songs = &rules;
        playDeps.playback.settings = &settings;
        playDeps.playback.artists = &artists;
        // The user's own ratings, as a test sets them (none by default).
        playDeps.continuity.personalRating =
            [this](const apple::SongPtr &song) -> std::optional<qint64> {
            return personalRatings ? personalRatings(song) : std::nullopt;
        };
        currentPlay = std::make_shared<playback::CurrentPlayBloc>(std::move(playDeps), true);
        audio->setPlaybackLink(currentPlay.get());
        audio->listen();
    }

    ~ShareLinkBlocRig() {
        if (bloc) {
            start(bloc->closeAsync());
            pump();
        }
        // The coordinator lives as long as the app in the program; here it
        // leaves its session, so that nothing of it is still under way (a
        // snapshot, a realtime frame) when this rig's scheduler is gone.
        if (coordinator) {
            start(coordinator->leave());
            pump();
        }
        audio->dispose();
        if (!currentPlay->isClosing()) {
            start(currentPlay->closeAsync());
        }
        run(1'000);
        bloc.reset();
        coordinator.reset();
        scheduler.runPending();
        // Requests still on their way land while this scheduler lives.
        test::fakeDropHungRequests();
        test::pumpUntil([this]() { return apiClient->requestsInFlight() == 0; }, scheduler);
        // An answer still being decoded on a worker resumes its coroutine
        // here, not in the next test, whose scheduler is another.
        QThreadPool::globalInstance()->waitForDone();
        pump();
    }
    ShareLinkBlocRig(const ShareLinkBlocRig &) = delete;
    ShareLinkBlocRig &operator=(const ShareLinkBlocRig &) = delete;

    // The bloc as the registration makes it in the test environment, with
    // the English catalogue and the clipboard outlet of `invitations`.
    // With a device registry, one current-play bloc per owner device.
    void makeBloc(std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry = nullptr) {
        ShareLinkBlocServices services;
        services.api = sharedApi;
        services.scheduler = &scheduler;
        services.localization = [this]() -> const l10n::CustomLocalization * {
            return localization.has_value() ? &*localization : nullptr;
        };
        services.languageCode = [this]() { return languageCode; };
        services.invitationOutlet = invitations;
        services.webHost = QStringLiteral("lirva.app");
        services.deviceInformation = deviceInformation;
        services.songsByIsrc = songsByIsrc;
        bloc = std::make_unique<ShareLinkBloc>(currentPlay, std::move(registry), blocLog, manager,
                                               coordinator, std::move(services));
        bloc->listen(&context, [this](const ShareLinkState &state) { states.push_back(state); });
        bloc->ownerDevices().listen(
            &context, [this](const OwnerDevicesState &state) { deviceStates.push_back(state); });
    }

    // Lets queued work, loopback traffic and the virtual clock's due work run.
    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
            QCoreApplication::processEvents();
        }
    }
    // Moves the virtual clock in 10 ms steps, pumping after each. The clock
    // stands still while a request to the loopback fakes is on its way, so
    // no time-out or retry on it fires before a slow answer lands.
    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            test::advanceAfterRequests(scheduler, std::min<qint64>(10, ms - step));
            pump();
        }
        pump();
    }
    bool pumpUntil(const std::function<bool()> &condition) {
        return test::pumpUntil(
            [this, &condition]() {
                pump();
                return condition();
            },
            scheduler);
    }

    struct Outcome {
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        std::shared_ptr<std::optional<QString>> error = std::make_shared<std::optional<QString>>();
    };
    Outcome start(QCoro::Task<void> task) {
        Outcome outcome;
        utils::spawn(rigRun(std::move(task), outcome.done, outcome.error));
        return outcome;
    }
    // Runs `task` to its end on the loop; its error text or none.
    std::optional<QString> finish(QCoro::Task<void> task) {
        const Outcome outcome = start(std::move(task));
        EXPECT_TRUE(pumpUntil([&outcome]() { return *outcome.done; }));
        return *outcome.error;
    }

    test::FakeSharedSessions &backend() { return fakes.sharedSessions(); }

    // The first state emitted after the first `from` ones that `matches`:
    // what an event left, though later events (a registration that follows
    // a failure) have changed the state since.
    [[nodiscard]] std::optional<ShareLinkState>
    stateSince(std::size_t from, const std::function<bool(const ShareLinkState &)> &matches) const {
        for (std::size_t i = from; i < states.size(); ++i) {
            if (matches(states[i])) {
                return states[i];
            }
        }
        return std::nullopt;
    }

    // The first error its devices' bloc showed since `from` states.
    [[nodiscard]] std::optional<QString> devicesErrorSince(std::size_t from) const {
        for (std::size_t i = from; i < deviceStates.size(); ++i) {
            if (deviceStates[i].error) {
                return deviceStates[i].error;
            }
        }
        return std::nullopt;
    }

    // This computer sits in its own personal session as the owner of
    // `deviceId`, its registration finished and the coordinator holding it.
    [[nodiscard]] bool inOwnPersonalSession(const QString &deviceId) const {
        const ShareLinkState &state = bloc->state();
        const shared_playback::ShareSessionContextPtr &context = coordinator->context();
        return state.activeSession && state.activeSession->personal &&
               state.activeSession->ownerId == deviceId &&
               state.myRole == app::share_link::ShareRole::owner &&
               !bloc->ownerDevices().state().loading && context != nullptr &&
               context->role == shared_playback::SharedPlaybackRole::owner;
    }

    utils::VirtualScheduler &scheduler;
    RigRandom random;
    test::RecordingLogger coordinatorLog{QStringLiteral("SharedPlaybackCoordinator")};
    test::RecordingLogger blocLog{QStringLiteral("ShareLinkBloc")};
    test::RecordingLogger audioLog{QStringLiteral("serviceCommon")};
    std::unique_ptr<test::FakeServices> ownFakes;
    test::FakeServices &fakes;
    bool started = false;
    std::optional<l10n::CustomLocalization> localization =
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    QString languageCode = QStringLiteral("en");
    std::shared_ptr<RecordedInvitations> invitations = std::make_shared<RecordedInvitations>();
    // The name this computer registers under.
    std::shared_ptr<test::FixedDeviceInformation> deviceInformation =
        std::make_shared<test::FixedDeviceInformation>(QStringLiteral("Test computer"));
    std::shared_ptr<api::rest::ApiClient> apiClient;
    std::shared_ptr<shared_playback::SharedPlaybackApi> sharedApi;
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator;
    std::shared_ptr<playback::CurrentPlayManager> manager =
        std::make_shared<playback::CurrentPlayManager>();
    playback::harness::FakePlaybackSongRules rules;
    playback::harness::FakePlaybackSettings settings;
    playback::harness::FakePlaybackArtists artists;
    std::unique_ptr<services::common::AudioService> audio;
    std::shared_ptr<playback::CurrentPlayBloc> currentPlay;
    // The catalogue's look-up of songs by ISRC, when a test gives one.
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs)> songsByIsrc;
    QObject context;
    std::unique_ptr<ShareLinkBloc> bloc;
    std::vector<ShareLinkState> states;
    // Every state of its devices' bloc.
    std::vector<OwnerDevicesState> deviceStates;
    std::function<std::optional<qint64>(const apple::SongPtr &)> personalRatings;
};

} // namespace lirva::app::share_link::rig
