#include "app/share_link/owner_devices_overview.h"

#include "app/share_link/owner_playback_connection_attempt.h"

#include <QtCore/QStringList>

namespace lirva::app::share_link {

namespace {

bool isPersonal(const std::optional<ShareLink> &link) {
    return link && link->isPersonal.value_or(false);
}

bool attemptInProgress(const ShareLinkState &state) {
    return state.ownerDeviceConnectionAttempt &&
           state.ownerDeviceConnectionAttempt->result == OwnerPlaybackConnectionResult::inProgress;
}

} // namespace

OwnerDevicesOverview ownerDevicesOverview(const ShareLinkState &state) {
    OwnerDevicesOverview overview;
    overview.devices = state.ownerDevices.value_or(std::vector<OwnerPlaybackDeviceDto>{});
    overview.activeDeviceId = state.chosenOwnerDeviceId();
    const OwnerPlaybackDeviceDto *thisComputer = nullptr;
    for (const OwnerPlaybackDeviceDto &device : overview.devices) {
        if (device.isCurrentDevice.value_or(false)) {
            thisComputer = &device;
            break;
        }
    }
    overview.ownPersonalSession = state.isOwnPersonalSession();
    overview.sessionPanelShown =
        isPersonal(state.activeSession) && !state.activeFamilyRelationshipId;
    const bool noOtherSession = !state.activePublicInvitation && !state.activeSession;
    const bool unreachable =
        attemptInProgress(state) ||
        (thisComputer != nullptr && !thisComputer->isAvailable.value_or(false)) ||
        state.ownerDevicesError.has_value();
    overview.connectionPanelShown = !state.ownerDevicesAccountRequired &&
                                    (noOtherSession || overview.ownPersonalSession) && unreachable;
    overview.connecting = state.isLoading || state.ownerDevicesLoading || attemptInProgress(state);
    overview.busy = state.isLoading || state.ownerDevicesLoading;
    overview.connectingThisComputer = overview.connectionPanelShown && attemptInProgress(state);

    const bool empty = overview.devices.empty();
    if (state.ownerDevicesLoading && empty && !overview.connectionPanelShown) {
        overview.body = OwnerDevicesOverview::Body::loading;
    } else if (state.ownerDevicesAccountRequired) {
        overview.body = OwnerDevicesOverview::Body::signIn;
    } else if (!empty) {
        overview.body = OwnerDevicesOverview::Body::list;
    } else if (overview.connectionPanelShown) {
        overview.body = OwnerDevicesOverview::Body::nothing;
    } else {
        overview.body = OwnerDevicesOverview::Body::empty;
    }
    overview.refreshBarShown =
        state.ownerDevicesLoading && !empty && !overview.connectionPanelShown;
    if (state.ownerDevicesError && !state.ownerDevicesAccountRequired &&
        !overview.connectionPanelShown) {
        overview.error = state.ownerDevicesError;
    }
    return overview;
}

OwnerDeviceRowFlags ownerDeviceRowFlags(const OwnerPlaybackDeviceDto &device,
                                        const OwnerDevicesOverview &overview) {
    OwnerDeviceRowFlags flags;
    flags.id = device.deviceId.value_or(QString()).trimmed();
    const bool thisComputer = device.isCurrentDevice.value_or(false);
    // An absent id never matches: a device without one is never the active one.
    flags.selected = !flags.id.isEmpty() && flags.id == overview.activeDeviceId;
    flags.canSelect = (device.isAvailable.value_or(false) || thisComputer) && !overview.busy &&
                      !flags.selected && !flags.id.isEmpty();
    flags.enabled = flags.selected || flags.canSelect;
    flags.connecting = overview.connectingThisComputer && thisComputer;
    flags.revocable = !flags.selected && !thisComputer;
    flags.canRevoke = flags.revocable && !overview.busy && !flags.id.isEmpty();
    return flags;
}

QString ownerDeviceConnectionReport(const OwnerPlaybackConnectionAttempt *attempt,
                                    base::device::AppDistribution distribution) {
    const QStringList lines{
        QStringLiteral("Lirva playback connection"), QStringLiteral("Platform: Linux"),
        QStringLiteral("Distribution: ") + base::device::appDistributionName(distribution),
        QString(),
        attempt != nullptr ? attempt->diagnosticReport()
                           : QStringLiteral("No connection attempt recorded in this app session.")};
    return lines.join(QLatin1Char('\n'));
}

} // namespace lirva::app::share_link
