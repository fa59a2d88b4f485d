/*
 * Derives from the share-link state and the devices' state what the owner devices screen shows,
 * keeping nothing between calls. The overview comes first, and each row's flags are then worked
 * out from one device and that overview, so that the rows agree with the screen on what is active,
 * busy or connecting. The text report stands apart and needs only the last attempt, if there was
 * one.
 */
#include "app/share_link/owner_devices_overview.h"

#include "app/share_link/owner_playback_connection_attempt.h"

#include <QtCore/QStringList>

namespace lirva::app::share_link {

namespace {

bool isPersonal(const std::optional<ShareSessionLink> &link) {
    return link && link->personal;
}

bool attemptInProgress(const ShareLinkState &state) {
    return state.ownerDeviceConnectionAttempt &&
           state.ownerDeviceConnectionAttempt->result == OwnerPlaybackConnectionResult::inProgress;
}

} // namespace

OwnerDevicesOverview ownerDevicesOverview(const ShareLinkState &state,
                                          const OwnerDevicesState &devices) {
    OwnerDevicesOverview overview;
    overview.devices = devices.devices.value_or(std::vector<OwnerDeviceView>{});
    overview.activeDeviceId = state.chosenOwnerDeviceId();
    // Points into `overview.devices`, so that vector must not change while the pointer is in use.
    // It stays null when no device is marked as this computer.
    const OwnerDeviceView *thisComputer = nullptr;
    for (const OwnerDeviceView &device : overview.devices) {
        if (device.thisComputer) {
            thisComputer = &device;
            break;
        }
    }
    overview.ownPersonalSession = state.isOwnPersonalSession();
    overview.sessionPanelShown =
        isPersonal(state.activeSession) && !state.activeFamilyRelationshipId;
    const bool noOtherSession = !state.activePublicInvitation && !state.activeSession;
    // A list without this computer does not count as unreachable by itself; it takes a running
    // attempt, an entry marked unavailable or an error of the list.
    const bool unreachable = attemptInProgress(state) ||
                             (thisComputer != nullptr && !thisComputer->available) ||
                             devices.error.has_value();
    // An active session or public invitation hides the panel, except when the session is this
    // computer's own personal one.
    overview.connectionPanelShown =
        !devices.accountRequired && (noOtherSession || overview.ownPersonalSession) && unreachable;
    overview.connecting = state.isLoading || devices.loading || attemptInProgress(state);
    // A running attempt alone counts as connecting but not as busy, so other rows can still be
    // chosen meanwhile.
    overview.busy = state.isLoading || devices.loading;
    overview.connectingThisComputer = overview.connectionPanelShown && attemptInProgress(state);

    const bool empty = overview.devices.empty();
    // The order of these tests decides: a first load wins over the sign-in offer, and the sign-in
    // offer wins over devices still in the list.
    if (devices.loading && empty && !overview.connectionPanelShown) {
        overview.body = OwnerDevicesOverview::Body::loading;
    } else if (devices.accountRequired) {
        overview.body = OwnerDevicesOverview::Body::signIn;
    } else if (!empty) {
        overview.body = OwnerDevicesOverview::Body::list;
    } else if (overview.connectionPanelShown) {
        overview.body = OwnerDevicesOverview::Body::nothing;
    } else {
        overview.body = OwnerDevicesOverview::Body::empty;
    }
    overview.refreshBarShown = devices.loading && !empty && !overview.connectionPanelShown;
    if (devices.error && !devices.accountRequired && !overview.connectionPanelShown) {
        overview.error = devices.error;
    }
    return overview;
}

OwnerDeviceRowFlags ownerDeviceRowFlags(const OwnerDeviceView &device,
                                        const OwnerDevicesOverview &overview) {
    OwnerDeviceRowFlags flags;
    flags.id = device.deviceId;
    const bool thisComputer = device.thisComputer;
    // An absent id never matches: a device without one is never the active one.
    flags.selected = !flags.id.isEmpty() && flags.id == overview.activeDeviceId;
    // This computer can be chosen even while it is unavailable; another device must be available.
    // A row without an id can be neither chosen nor revoked.
    flags.canSelect = (device.available || thisComputer) && !overview.busy && !flags.selected &&
                      !flags.id.isEmpty();
    flags.enabled = flags.selected || flags.canSelect;
    flags.connecting = overview.connectingThisComputer && thisComputer;
    flags.revocable = !flags.selected && !thisComputer;
    flags.canRevoke = flags.revocable && !overview.busy && !flags.id.isEmpty();
    return flags;
}

QString ownerDeviceConnectionReport(const OwnerPlaybackConnectionAttempt *attempt,
                                    base::device::AppDistribution distribution) {
    // The empty string becomes a blank line between the program's lines and the attempt's report.
    const QStringList lines{
        QStringLiteral("Lirva playback connection"), QStringLiteral("Platform: Linux"),
        QStringLiteral("Distribution: ") + base::device::appDistributionName(distribution),
        QString(),
        attempt != nullptr ? attempt->diagnosticReport()
                           : QStringLiteral("No connection attempt recorded in this app session.")};
    return lines.join(QLatin1Char('\n'));
}

} // namespace lirva::app::share_link
