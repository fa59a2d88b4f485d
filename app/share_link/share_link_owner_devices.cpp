// This computer and the account's other computers as owner playback devices:
// registering this one (which puts it in its personal session), listing and
// removing them, and binding this bloc to the current-play bloc of the
// device it plays on or steers.
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/owner_playback_device_identity.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_owner_device_events.h"
#include "app/share_link/share_link_owner_device_session.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/views/device_views.h"

#include "api/models/owner_playback_device_dto.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_manager.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <stdexcept>

namespace lirva::app::share_link {

using api::models::OwnerPlaybackDeviceDto;

namespace {

using shared_playback::SharedPlaybackDeviceSession;
using shared_playback::SharedPlaybackLocalMode;
using shared_playback::SharedPlaybackRole;
using Attempt = OwnerPlaybackConnectionAttempt;
using Phase = OwnerPlaybackConnectionPhase;

// Each call makes its own immutable snapshot, so a state that was already emitted keeps its phase
// when the caller's local attempt advances later.
std::shared_ptr<const Attempt> ownerAttemptPtr(Attempt attempt) {
    return std::make_shared<const Attempt>(std::move(attempt));
}

// Start, phase, completion and failure times in this code come from here, so with a scheduler in
// the services its clock decides them all; the system's UTC clock is the fallback.
QDateTime ownerNow(const ShareLinkBloc &bloc) {
    return bloc.context().services().scheduler != nullptr
               ? bloc.context().services().scheduler->now()
               : QDateTime::currentDateTimeUtc();
}

QString ownerErrorLogText(const std::exception_ptr &error) {
    return utils::describeException(error);
}

// Throws instead of returning null. The callers in this code invoke it inside their try blocks, so
// a missing client takes the same failure path as a failed request.
std::shared_ptr<shared_playback::SharedPlaybackApi> ownerApi(const ShareLinkBloc &bloc) {
    if (!bloc.context().services().api) {
        throw std::logic_error("No shared playback REST client");
    }
    return bloc.context().services().api;
}

// A failed attempt; when the error is the coordinator's recorded failure of
// a connection step, that step is named.
Attempt failedOwnerDeviceAttempt(const ShareLinkBloc &bloc, const Attempt &attempt,
                                 const std::exception_ptr &error) {
    std::optional<QString> step;
    const auto &recorded = bloc.context().coordinator().lastSyncFailure();
    // Two exception_ptr values are equal only when they refer to the same exception object. A
    // recorded failure from some earlier connection therefore does not lend its stage to this
    // error, and the step stays empty.
    if (recorded && error && recorded->error == error) {
        step = recorded->stage;
    }
    return attempt.fail(error, std::nullopt, step, ownerNow(bloc));
}

// The coordinator's connection and, for the host, its first publication.
QCoro::Task<void>
ownerDeviceReadiness(ShareLinkBloc *bloc, std::shared_ptr<const bool> alive,
                     std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator,
                     shared_playback::ShareSessionContextPtr context) {
    // The coordinator and the context are held by shared pointers in this coroutine, but `bloc` is
    // a raw pointer. After the wait the alive token has to be checked before the bloc is touched.
    co_await coordinator->connect(context);
    if (!*alive) {
        co_return;
    }
    // The context may have been replaced while the connection was being made, and then the host
    // must not publish into the newer session. For a context that is not the host's, readiness
    // ends with the connection.
    if (context->capabilities.isHost && coordinator->isCurrentContext(context)) {
        co_await bloc->publishCurrentState();
    }
}

// Activates a device session; the restore flag. On a failure the manager is
// detached and a paused player resumed before the failure goes on.
QCoro::Task<bool> activateOwnerDeviceSession(ShareLinkBloc *bloc,
                                             SharedPlaybackDeviceSession session) {
    // The token and the manager are taken before the first co_await. The shared pointer lets the
    // detach below run even when the bloc was destroyed during the wait.
    const std::shared_ptr<const bool> alive = bloc->aliveToken();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc->context().sharedManager();
    OwnerDeviceActivation activation =
        co_await beginOwnerDeviceSessionActivation(bloc, std::move(session), nullptr);
    // C++ does not allow co_await inside a catch handler. The error is stored here and the
    // asynchronous clean-up happens after the handler; the other coroutines below use the same
    // pattern.
    std::exception_ptr failure;
    try {
        co_await std::move(activation.ready);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return activation.restoreLocalPlayback;
    }
    // The manager lets go of the shared session before the local player is resumed. Detaching does
    // not depend on the bloc, while resuming does, hence the alive check between them.
    co_await manager->detachSharedSession();
    if (*alive) {
        co_await restoreLocalPlaybackAfterFailedRemoteMode(*bloc, activation.restoreLocalPlayback);
    }
    // The stored error goes on, not a new one, because failedOwnerDeviceAttempt compares it with
    // the failure the coordinator recorded.
    std::rethrow_exception(failure);
}

// Runs detached from the event that started it, so it has no emitter. A loaded list comes back as
// a new event added to the bloc, and a failure ends as a log warning.
QCoro::Task<void>
loadOwnerPlaybackDevicesSilently(ShareLinkBloc *bloc, std::shared_ptr<const bool> alive,
                                 std::shared_ptr<shared_playback::SharedPlaybackApi> api) {
    std::exception_ptr failure;
    try {
        // Thrown inside the try on purpose of the common path: a missing client is logged like a
        // failed request.
        if (!api) {
            throw std::logic_error("No shared playback REST client");
        }
        std::vector<OwnerPlaybackDeviceDto> devices = co_await api->getOwnerDevices();
        // The token is tested first because isClosed() already reads the bloc. A list that arrives
        // for a destroyed or closed bloc is dropped.
        if (!*alive || bloc->isClosed()) {
            co_return;
        }
        bloc->add(std::make_shared<UpdateOwnerPlaybackDevicesInternalEvent>(std::move(devices)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && *alive) {
        bloc->context().log().w(QStringLiteral("Silent owner playback devices refresh failed: ") +
                                    ownerErrorLogText(failure),
                                log_text::tag());
    }
}

// The attempt's last step: the server's device list, synced into the
// registry; nothing when the event ended meanwhile.
QCoro::Task<std::optional<std::vector<OwnerPlaybackDeviceDto>>>
refreshOwnerDevicesStep(ShareLinkBloc *bloc, bloc::Emitter<ShareLinkState> emitter,
                        Attempt *attempt) {
    *attempt = attempt->advance(Phase::refreshingDevices, ownerNow(*bloc));
    // The caller's attempt was advanced through the pointer, so if the request below throws, the
    // caller's catch block records the failure on the refreshingDevices phase and not on the
    // earlier one.
    emitter(bloc->state().copyWith({.ownerDeviceConnectionAttempt = ownerAttemptPtr(*attempt)}));
    std::optional<std::vector<OwnerPlaybackDeviceDto>> devices =
        co_await ownerApi(*bloc)->getOwnerDevices();
    // An empty optional means only that the event ended. An account without devices gives an
    // optional holding an empty vector, which the callers treat as success.
    if (emitter.isDone()) {
        co_return std::nullopt;
    }
    // Must come before the callers read registrySelection, which would otherwise answer from the
    // old list.
    bloc->devicePlayback().syncDevices(*devices);
    co_return devices;
}

// The personal session is there but its connection may have gone: bring
// it back instead of registering again.
QCoro::Task<void> recoverOwnerDevice(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> emitter) {
    Attempt attempt = Attempt::start(Phase::recovering, ownerNow(bloc));
    emitter(bloc.state().copyWith({.ownerDeviceConnectionAttempt = ownerAttemptPtr(attempt)}));
    bloc.ownerDevices().loadStarted();
    std::exception_ptr failure;
    try {
        // Only once this has succeeded is the list requested. A throw from either step reaches the
        // catch below, with `attempt` showing which phase was running.
        co_await bloc.session().recoverSharedSession();
        if (emitter.isDone()) {
            co_return;
        }
        std::optional<std::vector<OwnerPlaybackDeviceDto>> devices =
            co_await refreshOwnerDevicesStep(&bloc, emitter, &attempt);
        if (!devices) {
            co_return;
        }
        emitter(bloc.state().copyWithoutError(
            {.ownerDeviceConnectionAttempt = ownerAttemptPtr(attempt.complete(ownerNow(bloc))),
             .selectedOwnerDeviceId = registrySelection(bloc)}));
        bloc.ownerDevices().listed(ownerDeviceViews(*devices));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    auto failed = ownerAttemptPtr(failedOwnerDeviceAttempt(bloc, attempt, failure));
    // The session fields are not cleared here, unlike after a failed registration, so a later
    // registration event can still find the personal session and try the recovery again.
    emitter(bloc.state().copyWith({.ownerDeviceConnectionAttempt = std::move(failed)}));
    if (isAccountRequired(failure)) {
        bloc.ownerDevices().accountRequiredFound();
    } else {
        bloc.ownerDevices().failed(ownerDeviceErrorMessage(bloc));
    }
}

// Goes through the phases registering, connecting and refreshingDevices, then completes. The event
// can end during any wait, so the emitter is checked after each one before state or views are
// touched. `answer` lives outside the try so that the failure path can tell whether the server had
// already handed out a session.
QCoro::Task<void> registerOwnerDevice(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> emitter) {
    Attempt attempt = Attempt::start(Phase::registering, ownerNow(bloc));
    emitter(bloc.state().copyWith({.ownerDeviceConnectionAttempt = ownerAttemptPtr(attempt)}));
    bloc.ownerDevices().loadStarted(true);
    std::optional<SharedPlaybackDeviceSession> answer;
    std::exception_ptr failure;
    try {
        // The clean-up of an earlier session has to finish first, so that it does not overlap with
        // the session about to start.
        co_await bloc.session().waitForPendingSessionCleanup();
        if (emitter.isDone()) {
            co_return;
        }
        const OwnerPlaybackDeviceIdentity identity = co_await OwnerPlaybackDeviceIdentity::current(
            bloc.context().services().deviceInformation);
        if (emitter.isDone()) {
            co_return;
        }
        answer = co_await ownerApi(bloc)->registerOwnerDevice(identity.name, identity.platform);
        if (emitter.isDone()) {
            co_return;
        }
        attempt = attempt.advance(Phase::connecting, ownerNow(bloc));
        emitter(bloc.state().copyWith({.ownerDeviceConnectionAttempt = ownerAttemptPtr(attempt)}));
        (void)co_await activateOwnerDeviceSession(&bloc, *answer);
        if (emitter.isDone()) {
            co_return;
        }
        // A throw here also leads to the catch below: if the list cannot be loaded, the session
        // that has just connected is cleaned up and the registration counts as failed.
        std::optional<std::vector<OwnerPlaybackDeviceDto>> devices =
            co_await refreshOwnerDevicesStep(&bloc, emitter, &attempt);
        if (!devices) {
            co_return;
        }
        // The activation received a copy of `answer`, so its fields are still intact here. Its
        // context is not null either, since beginOwnerDeviceSessionActivation throws without one.
        // If the registry names no device, the newly registered one is selected.
        std::optional<QString> selected = registrySelection(bloc);
        if (!selected) {
            selected = answer->device.deviceId;
        }
        // The session's fields as the session lifecycle writes them.
        ShareLinkStateChangesWithoutError changes =
            ShareSessionLifecycle::deviceSessionStarted(answer->link, *answer->context);
        changes.ownerDeviceConnectionAttempt = ownerAttemptPtr(attempt.complete(ownerNow(bloc)));
        changes.selectedOwnerDeviceId = selected;
        // Session fields, completed attempt and selection go out in a single emit, so listeners
        // don't see a completed attempt without its session.
        emitter(bloc.state().copyWithoutError(std::move(changes)));
        bloc.ownerDevices().listed(ownerDeviceViews(*devices));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    // Built before the clean-up below waits, because the coordinator's recorded failure that it is
    // matched against could change in the meantime.
    auto failed = ownerAttemptPtr(failedOwnerDeviceAttempt(bloc, attempt, failure));
    bloc.context().log().w(
        QStringLiteral("Owner playback device registration skipped or failed: ") +
            ownerErrorLogText(failure),
        log_text::tag());
    // Failures before the server's answer, such as a missing client or a failed request, leave no
    // session behind and skip the clean-up.
    if (answer && answer->context) {
        co_await cleanupFailedSharedConnection(bloc, true, answer->context,
                                               QStringLiteral("owner_device_register"));
        if (emitter.isDone()) {
            co_return;
        }
    }
    // The session is cleared first and the failed attempt is then set on the cleared state, so the
    // reason for the failure remains visible without a session.
    emitter(
        bloc.state().clearSession().copyWith({.ownerDeviceConnectionAttempt = std::move(failed)}));
    if (isAccountRequired(failure)) {
        bloc.ownerDevices().accountRequiredFound();
    } else {
        bloc.ownerDevices().failed(ownerDeviceErrorMessage(bloc), true);
    }
}

} // namespace

// The same general text serves every failure that is not about a required account; the actual
// cause is not part of it.
QString ownerDeviceErrorMessage(const ShareLinkBloc &bloc) {
    return shareLinkInlineText(
        bloc, QStringLiteral("Couldn\u2019t update your devices. Please try again."),
        QStringLiteral("Не удалось обновить устройства. Попробуйте ещё раз."));
}

// Empty when there is no registry, or when it has neither a selected nor a primary device. With
// nothing selected and "a" as primary the result is "a"; once "b" is selected it is "b".
std::optional<QString> registrySelection(const ShareLinkBloc &bloc) {
    const std::shared_ptr<playback::CurrentPlayDeviceRegistry> &registry =
        bloc.devicePlayback().registry();
    if (!registry) {
        return std::nullopt;
    }
    return registry->selectedDeviceId() ? registry->selectedDeviceId()
                                        : registry->primaryDeviceId();
}

// The order matters: pause the local player, bind the device, attach the session to the manager,
// then connect. The returned task is not awaited here, so the caller decides when to wait for the
// connection and how to handle its failure.
QCoro::Task<OwnerDeviceActivation>
beginOwnerDeviceSessionActivation(ShareLinkBloc *bloc,
                                  shared_playback::SharedPlaybackDeviceSession session,
                                  std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc) {
    const std::shared_ptr<const bool> alive = bloc->aliveToken();
    const shared_playback::ShareSessionContextPtr context = session.context;
    // Checked before anything is paused, bound or attached, so a session without a context changes
    // nothing.
    if (!context) {
        throw std::logic_error("Missing device session context");
    }
    bool restore = false;
    if (context->localPlaybackMode == shared_playback::SharedPlaybackLocalMode::remoteOnly) {
        restore = co_await pauseLocalPlaybackForRemoteMode(*bloc, currentPlayBloc);
        // The bloc may have been destroyed while the player was being paused. Everything below
        // uses the raw pointer, so the activation stops with an error.
        if (!*alive) {
            throw std::logic_error("The share-link bloc has gone");
        }
    }
    // The device's own id wins, and the link's owner id is used when that is missing or blank. For
    // example, " d1 " becomes "d1", while "  " trims to nothing and falls back to the owner id.
    QString deviceId = session.device.deviceId.value_or(QString()).trimmed();
    if (deviceId.isEmpty()) {
        deviceId = session.link.ownerId.value_or(QString()).trimmed();
    }
    // With neither id no device is bound, yet the session is still attached and connected below.
    if (!deviceId.isEmpty()) {
        bloc->devicePlayback().activateDevice(deviceId,
                                              session.device.isCurrentDevice.value_or(false));
    }
    // Has to precede the readiness task, which begins connecting as soon as it is created.
    bloc->context().manager().attachSharedSession(context->connectionId, controllerModeOf(*context),
                                                  session.link, sessionRoleOf(*context));
    // A QCoro task runs from the call up to its first suspension, so the connection starts on this
    // line. An exception from it is kept in the task until `ready` is awaited.
    OwnerDeviceActivation activation{
        ownerDeviceReadiness(bloc, alive, bloc->context().sharedCoordinator(), context), restore};
    co_return activation;
}

// --- events ---

QCoro::Task<void>
RegisterOwnerPlaybackDeviceEvent::applyAsync(ShareLinkBloc &bloc,
                                             bloc::Emitter<ShareLinkState> emitter) {
    // The three outcomes are tried in this order: only refresh the list beside another running
    // session, recover an existing personal session, or register from scratch.
    if (hasActivePublicShareSession(bloc)) {
        // Another session runs: this computer is not taken out of it; the
        // list shows whether it is registered.
        bloc.add(std::make_shared<LoadOwnerPlaybackDevicesEvent>(silent, true));
        co_return;
    }
    const std::optional<ShareSessionLink> &session = bloc.state().activeSession;
    // Recovery needs both the personal session in the state and a context in the coordinator. If
    // the context is gone, the computer registers again.
    if (session && session->personal && bloc.context().coordinator().context()) {
        co_await recoverOwnerDevice(bloc, emitter);
        co_return;
    }
    co_await registerOwnerDevice(bloc, emitter);
}

QCoro::Task<void> LoadOwnerPlaybackDevicesEvent::applyAsync(ShareLinkBloc &bloc,
                                                            bloc::Emitter<ShareLinkState> emitter) {
    if (silent) {
        // The event finishes at once while the request goes on. The token and the client are
        // passed by value because the task can outlive both this event and the bloc.
        utils::spawn(loadOwnerPlaybackDevicesSilently(&bloc, bloc.aliveToken(),
                                                      bloc.context().services().api));
        co_return;
    }
    // This attempt is not emitted at the start; it reaches the state only if loading fails.
    const Attempt attempt = Attempt::start(Phase::refreshingDevices, ownerNow(bloc));
    bloc.ownerDevices().loadStarted();
    std::optional<std::vector<OwnerPlaybackDeviceDto>> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await ownerApi(bloc)->getOwnerDevices();
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    if (failure) {
        auto failed =
            ownerAttemptPtr(attempt.fail(failure, std::nullopt, std::nullopt, ownerNow(bloc)));
        emitter(bloc.state().copyWith({.ownerDeviceConnectionAttempt = std::move(failed)}));
        if (isAccountRequired(failure)) {
            bloc.ownerDevices().accountRequiredFound();
        } else {
            bloc.ownerDevices().failed(ownerDeviceErrorMessage(bloc), true);
        }
        co_return;
    }
    // The registry takes over the list before registrySelection is read for the state below.
    bloc.devicePlayback().syncDevices(*loaded);
    bool currentListed = false;
    for (const OwnerPlaybackDeviceDto &device : *loaded) {
        // Both flags must be true on the same entry, and an absent flag counts as false. An entry
        // with isCurrentDevice true but isAvailable absent leaves `currentListed` false, so this
        // computer may register again.
        currentListed = currentListed || (device.isCurrentDevice.value_or(false) &&
                                          device.isAvailable.value_or(false));
    }
    emitter(bloc.state().copyWithoutError({.selectedOwnerDeviceId = registrySelection(bloc)}));
    bloc.ownerDevices().listed(ownerDeviceViews(*loaded));
    // Missing from its own account's list (or listed but gone): this
    // computer registers again, unless a session of any kind runs.
    if (registerIfMissing && !currentListed && !bloc.session().sessionTransitionInProgress() &&
        !bloc.context().coordinator().context() && !bloc.state().activeSession &&
        !bloc.context().manager().activeShareLink()) {
        // Runs inside this event with the same emitter instead of being queued. The list loaded
        // above is already shown by then, and the registration makes its own session checks again.
        RegisterOwnerPlaybackDeviceEvent registration(false);
        co_await registration.applyAsync(bloc, emitter);
    }
}

UpdateOwnerPlaybackDevicesInternalEvent::UpdateOwnerPlaybackDevicesInternalEvent(
    std::vector<OwnerPlaybackDeviceDto> devices)
    : devices(std::move(devices)) {}

UpdateOwnerPlaybackDevicesInternalEvent::~UpdateOwnerPlaybackDevicesInternalEvent() = default;

QCoro::Task<void>
UpdateOwnerPlaybackDevicesInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                    bloc::Emitter<ShareLinkState> emitter) {
    bloc.devicePlayback().syncDevices(devices);
    std::optional<QString> selected;
    const std::optional<ShareSessionLink> &session = bloc.state().activeSession;
    // In a personal session the selection follows the session's owner, not the registry: with
    // owner "d2" and "d1" selected in the registry, the state gets "d2". A session without an
    // owner id gives no selection.
    if (session && session->personal) {
        selected = session->ownerId;
    } else {
        selected = registrySelection(bloc);
    }
    emitter(bloc.state().copyWith({.selectedOwnerDeviceId = selected}));
    bloc.ownerDevices().listed(ownerDeviceViews(devices));
    co_return;
}

QCoro::Task<void>
RevokeOwnerPlaybackDeviceEvent::applyAsync(ShareLinkBloc &bloc,
                                           bloc::Emitter<ShareLinkState> emitter) {
    bloc.ownerDevices().loadStarted();
    // The trimmed id is used throughout, for the comparison with the session's owner, the request
    // and the local removal, so surrounding spaces cannot make them disagree.
    const QString id = deviceId.trimmed();
    std::exception_ptr failure;
    try {
        const std::optional<ShareSessionLink> &session = bloc.state().activeSession;
        if (session && session->personal && session->ownerId.value_or(QString()).trimmed() == id) {
            // This computer plays in that device's session: out of it first.
            co_await leaveActivePersonalSession(bloc);
            if (emitter.isDone()) {
                co_return;
            }
            // Emitted before the request is sent: the session has already been left, and a failed
            // removal does not bring it back.
            emitter(bloc.state().clearSession());
        }
        co_await ownerApi(bloc)->revokeOwnerDevice(id);
        if (emitter.isDone()) {
            co_return;
        }
        // The local entry goes only after the server has accepted the removal, so a refused
        // request leaves the registry as it was. If only the list request below fails, the entry
        // stays removed.
        bloc.devicePlayback().removeDevice(id);
        std::vector<OwnerPlaybackDeviceDto> devices = co_await ownerApi(bloc)->getOwnerDevices();
        if (emitter.isDone()) {
            co_return;
        }
        bloc.devicePlayback().syncDevices(devices);
        emitter(bloc.state().copyWithoutError({.selectedOwnerDeviceId = registrySelection(bloc)}));
        bloc.ownerDevices().listed(ownerDeviceViews(devices));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    // No failed attempt is put into the state here; the failure is reported through ownerDevices()
    // alone.
    if (isAccountRequired(failure)) {
        bloc.ownerDevices().accountRequiredFound();
    } else {
        bloc.ownerDevices().failed(ownerDeviceErrorMessage(bloc));
    }
}

// --- current-play blocs of the devices ---

void ShareLinkBloc::activateCurrentPlayBloc(std::shared_ptr<playback::CurrentPlayBloc> bloc) {
    // Rebinding the same bloc would needlessly drop the queued dislike and renew the subscription.
    // A null bloc or a closed owner changes nothing either.
    if (!bloc || bloc == currentPlayBloc_ || closed_) {
        return;
    }
    // A dislike queued for the old device's playback means nothing here.
    controller_.forgetQueuedRemoteDislike();
    // The old bloc may live on elsewhere through its shared pointer, so its listener is removed to
    // stop it calling back here.
    if (currentPlayBloc_) {
        currentPlayBloc_->transitionListener = nullptr;
    }
    // Copied first because the member is about to hold the new bloc's subscription. The old
    // connection is cut through this copy once the new one is set up.
    const QMetaObject::Connection previous = currentPlaySubscription_;
    currentPlayBloc_ = std::move(bloc);
    setupCurrentPlaySubscription();
    QObject::disconnect(previous);
}

} // namespace lirva::app::share_link
