/*
 * Builds each new share-link state from an earlier one and answers questions about the session a
 * state describes. A change set is laid over a copy that first gets a fresh serial from one
 * process-wide counter; since equality compares serials alone, every path that yields a new state
 * must draw one. The queries only read the state's own fields, and several give an activated
 * invitation or a steered family device precedence over the plain session. The text functions turn
 * enums and whole states into log text.
 */
#include "app/share_link/share_link_state.h"

#include "api/models/session_role.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_text.h"

#include <atomic>

namespace lirva::app::share_link {

namespace {

QString shortIdOf(const std::optional<ShareSessionLink> &link) {
    return link ? log_text::orNull(link->shortId) : QStringLiteral("null");
}

// States are told apart by when they were made, never by their fields.
quint64 nextStateSerial() {
    // Shared by every state in the process and atomic, so states made on different threads still
    // get distinct numbers. The increment comes first, so the first serial handed out is 1, and 0
    // is left to default-constructed states, which therefore compare equal to each other.
    static std::atomic<quint64> serial{0};
    return ++serial;
}

// For fields that are optional themselves. An empty `given` means "no change", so this function
// can never empty a field.
template <typename T>
void take(std::optional<T> &field, std::optional<T> given) {
    if (given) {
        field = std::move(given);
    }
}

// For plain fields such as `isLoading`. Template deduction keeps the two overloads apart: with an
// optional field, T would have to be two different types here, so only the one above fits.
template <typename T>
void take(T &field, const std::optional<T> &given) {
    if (given) {
        field = *given;
    }
}

// A change that can also clear its field: clearing wins over a value.
template <typename T>
void takeOrClear(std::optional<T> &field, std::optional<T> given, bool clear) {
    // The reset has to come after the take: with both a new presence and `clearPresence` given,
    // the field ends up empty.
    take(field, std::move(given));
    if (clear) {
        field.reset();
    }
}

// The members both change sets carry, taken the same way.
template <typename Changes>
void takeCommonChanges(ShareLinkState &state, Changes &changes) {
    // A template because the two change sets are unrelated types that merely share member names.
    // It moves out of `changes`, so a caller must not read these members' values afterwards.
    take(state.activeSession, std::move(changes.activeSession));
    take(state.connectionStatus, changes.connectionStatus);
    take(state.controllerMode, changes.controllerMode);
    take(state.isLoading, changes.isLoading);
    take(state.localPlaybackLoading, changes.localPlaybackLoading);
    take(state.myRole, changes.myRole);
    // A pointer rather than an optional, so null means "no change". Neither copy function can
    // therefore remove an attempt, only replace it.
    if (changes.ownerDeviceConnectionAttempt) {
        state.ownerDeviceConnectionAttempt = std::move(changes.ownerDeviceConnectionAttempt);
    }
    take(state.sharedPlaybackStatus, changes.sharedPlaybackStatus);
}

} // namespace

// The switch has no default, which lets a compiler warn when an enumerator is added but not
// handled; the last return serves only values outside the enum.
QString enumText(ShareConnectionStatus value) {
    switch (value) {
    case ShareConnectionStatus::disconnected:
        return QStringLiteral("ShareConnectionStatus.disconnected");
    case ShareConnectionStatus::connecting:
        return QStringLiteral("ShareConnectionStatus.connecting");
    case ShareConnectionStatus::connected:
        return QStringLiteral("ShareConnectionStatus.connected");
    case ShareConnectionStatus::reconnecting:
        return QStringLiteral("ShareConnectionStatus.reconnecting");
    case ShareConnectionStatus::error:
        return QStringLiteral("ShareConnectionStatus.error");
    }
    return QStringLiteral("ShareConnectionStatus.disconnected");
}

QString enumText(SharePublishStatus) {
    return QStringLiteral("SharePublishStatus.idle");
}

QString enumText(ControllerMode value) {
    return playback::toString(value);
}

QString enumText(ShareJoinMode value) {
    return value == ShareJoinMode::remoteControl ? QStringLiteral("ShareJoinMode.remoteControl")
                                                 : QStringLiteral("ShareJoinMode.listen");
}

QString enumText(SessionRole value) {
    switch (value) {
    case SessionRole::Owner:
        return QStringLiteral("SessionRole.owner");
    case SessionRole::Controller:
        return QStringLiteral("SessionRole.controller");
    case SessionRole::Listener:
        return QStringLiteral("SessionRole.listener");
    }
    return QStringLiteral("SessionRole.owner");
}

// Prints the same "SessionRole." prefix as the backend's role, so log lines read alike whichever
// of the two types was at hand.
QString enumText(ShareRole value) {
    switch (value) {
    case ShareRole::owner:
        return QStringLiteral("SessionRole.owner");
    case ShareRole::controller:
        return QStringLiteral("SessionRole.controller");
    case ShareRole::listener:
        return QStringLiteral("SessionRole.listener");
    }
    return QStringLiteral("SessionRole.owner");
}

QString enumText(SharedPlaybackUiStatus value) {
    return QStringLiteral("SharedPlaybackUiStatus.") + shared_playback::valueName(value);
}

// For example, `connected` with `recovering` shows `reconnecting`, while `disconnected` with
// `synced` stays `disconnected`: the four statuses that break out say nothing about the
// connection, so the given one passes through.
ShareConnectionStatus effectiveShareConnectionStatus(ShareConnectionStatus connectionStatus,
                                                     SharedPlaybackUiStatus sharedPlaybackStatus) {
    switch (sharedPlaybackStatus) {
    case SharedPlaybackUiStatus::recovering:
        return ShareConnectionStatus::reconnecting;
    case SharedPlaybackUiStatus::connecting:
        return ShareConnectionStatus::connecting;
    case SharedPlaybackUiStatus::hostUnavailable:
        return ShareConnectionStatus::disconnected;
    case SharedPlaybackUiStatus::syncError:
    case SharedPlaybackUiStatus::unavailableOnDevice:
    case SharedPlaybackUiStatus::rejected:
        return ShareConnectionStatus::error;
    case SharedPlaybackUiStatus::idle:
    case SharedPlaybackUiStatus::synced:
    case SharedPlaybackUiStatus::commandPending:
    case SharedPlaybackUiStatus::applying:
        break;
    }
    return connectionStatus;
}

bool ShareLinkState::hasActiveSession() const {
    return activePublicInvitation.has_value() || activeSession.has_value();
}

// The invitation is tested first because it can sit on a personal session, where the `personal`
// test alone would answer false.
bool ShareLinkState::hasActivePublicSession() const {
    if (activePublicInvitation) {
        return true;
    }
    return activeSession && !activeSession->personal;
}

// An unset role compares unequal to `owner`, so a personal session whose role is not known yet
// does not count as this computer's own.
bool ShareLinkState::isOwnPersonalSession() const {
    return activeSession && activeSession->personal && myRole == ShareRole::owner &&
           !activeFamilyRelationshipId;
}

std::optional<ShareSessionLink> ShareLinkState::currentSessionLink() const {
    if (activePublicInvitation) {
        return activePublicInvitation;
    }
    if (activeSession && !isOwnPersonalSession()) {
        return activeSession;
    }
    return std::nullopt;
}

std::optional<QString> ShareLinkState::chosenOwnerDeviceId() const {
    if (activeFamilyRelationshipId) {
        // A family member's device is steered: none of the account's.
        return std::nullopt;
    }
    // A blank selection counts as none and falls through to the personal session's owner.
    if (std::optional<QString> chosen = trimmedText(selectedOwnerDeviceId)) {
        return chosen;
    }
    if (activeSession && activeSession->personal) {
        return trimmedText(activeSession->ownerId);
    }
    return std::nullopt;
}

// Without the test of `id`, a blank device id would equal the empty result of "no device chosen"
// and be reported as chosen.
bool ShareLinkState::isChosenOwnerDevice(const std::optional<QString> &deviceId) const {
    const std::optional<QString> id = trimmedText(deviceId);
    return id && id == chosenOwnerDeviceId();
}

// Without the new serial the copy would still equal its source, however much its fields were
// changed afterwards.
ShareLinkState ShareLinkState::next() const {
    ShareLinkState state = *this;
    state.serial_ = nextStateSerial();
    return state;
}

// Cannot touch the activated invitation or the family ids; those change through `copyWithoutError`
// or `clearSession`.
ShareLinkState ShareLinkState::copyWith(ShareLinkStateChanges changes) const {
    ShareLinkState state = next();
    takeCommonChanges(state, changes);
    take(state.publishStatus, changes.publishStatus);

    takeOrClear(state.presence, std::move(changes.presence), changes.clearPresence);
    takeOrClear(state.connectionError, std::move(changes.connectionError),
                changes.clearConnectionError);
    takeOrClear(state.publishError, std::move(changes.publishError), changes.clearPublishError);
    // The code shares the text's clear flag, so clearing removes both, but a new text given alone
    // leaves the old code in place.
    takeOrClear(state.publishErrorCode, changes.publishErrorCode, changes.clearPublishError);
    takeOrClear(state.sharedPlaybackError, std::move(changes.sharedPlaybackError),
                changes.clearSharedPlaybackError);
    takeOrClear(state.selectedOwnerDeviceId, std::move(changes.selectedOwnerDeviceId),
                changes.clearSelectedOwnerDeviceId);
    // A new error without a conflict of its own no longer describes the old
    // conflict.
    if (changes.sessionConflict) {
        state.sessionConflict = std::move(changes.sessionConflict);
    } else if (changes.error) {
        state.sessionConflict.reset();
    }
    // No flag clears the error here; dropping it takes `copyWithoutError`. A change of `isLoading`
    // alone keeps both the error and its conflict.
    take(state.error, std::move(changes.error));
    return state;
}

// Drops only `error` and the conflict. The connection, publish and shared playback errors are
// carried over from the current state.
ShareLinkState ShareLinkState::copyWithoutError(ShareLinkStateChangesWithoutError changes) const {
    ShareLinkState state = next();
    state.error.reset();
    state.sessionConflict.reset();
    takeCommonChanges(state, changes);
    take(state.selectedOwnerDeviceId, std::move(changes.selectedOwnerDeviceId));
    if (changes.clearPresence) {
        state.presence.reset();
    }
    if (changes.clearActivePublicInvitation) {
        state.activePublicInvitation.reset();
    } else {
        take(state.activePublicInvitation, std::move(changes.activePublicInvitation));
    }
    // Clearing removes both family ids together and ignores new ones given with it. Without the
    // flag each id is taken on its own, so a caller moving to another family device has to give
    // both, or the old one stays.
    if (changes.clearActiveFamilySession) {
        state.activeFamilyRelationshipId.reset();
        state.activeFamilyDeviceId.reset();
    } else {
        take(state.activeFamilyRelationshipId, std::move(changes.activeFamilyRelationshipId));
        take(state.activeFamilyDeviceId, std::move(changes.activeFamilyDeviceId));
    }
    return state;
}

// Starts from a default state instead of a copy, so a field added to the class is reset here
// unless it is carried over explicitly. The device choice and the connection attempt outlive the
// session; errors, role and modes go back to their defaults.
ShareLinkState ShareLinkState::clearSession() const {
    ShareLinkState state;
    state.serial_ = nextStateSerial();
    state.selectedOwnerDeviceId = selectedOwnerDeviceId;
    state.ownerDeviceConnectionAttempt = ownerDeviceConnectionAttempt;
    return state;
}

// Logs the raw connection status, not the effective one the screens show, so "connected" can
// appear beside a sync status of `recovering`. Of the errors only the shared playback one is
// included.
QString ShareLinkState::toString() const {
    return QStringLiteral("ShareLinkState(isLoading: ") + log_text::flag(isLoading) +
           QStringLiteral(", session: ") + shortIdOf(activeSession) +
           QStringLiteral(", familyRelationship: ") + log_text::orNull(activeFamilyRelationshipId) +
           QStringLiteral(", familyDevice: ") + log_text::orNull(activeFamilyDeviceId) +
           QStringLiteral(", publicInvitation: ") + shortIdOf(activePublicInvitation) +
           QStringLiteral(", role: ") + (myRole ? enumText(*myRole) : QStringLiteral("null")) +
           QStringLiteral(", mode: ") + enumText(controllerMode) +
           QStringLiteral(", connection: ") + enumText(connectionStatus) +
           QStringLiteral(", publish: ") + enumText(publishStatus) + QStringLiteral(", sync: ") +
           enumText(sharedPlaybackStatus) + QStringLiteral(", syncError: ") +
           log_text::orNull(sharedPlaybackError) + QStringLiteral(", selectedDevice: ") +
           log_text::orNull(selectedOwnerDeviceId) + QStringLiteral(")");
}

} // namespace lirva::app::share_link
