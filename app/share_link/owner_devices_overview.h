#pragma once

#include "app/base/device/app_distribution.h"
#include "app/share_link/devices/owner_devices_bloc.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/device_views.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::share_link {

// What the owner devices screen shows for one share-link state and one
// state of the devices: which blocks, and the flags its list and connection
// panel need.
struct OwnerDevicesOverview {
    // The block under the intro and the panels.
    enum class Body {
        // The first load runs: an activity indicator alone.
        loading,
        // The backend wants an account: the sign-in offer.
        signIn,
        list,
        // No devices, and the connection panel explains why.
        nothing,
        empty
    };

    std::vector<OwnerDeviceView> devices;
    // The device this computer plays on or steers (`chosenOwnerDeviceId`):
    // the chosen one, else the owner of the personal session it is in,
    // without blanks around it.
    std::optional<QString> activeDeviceId;
    // This computer sits in its own personal session as its owner.
    bool ownPersonalSession = false;
    // The shared session panel: the session is a personal one of this account.
    bool sessionPanelShown = false;
    // This computer is not (yet) a reachable playback device, and nothing
    // else (another person's session, the sign-in) explains it.
    bool connectionPanelShown = false;
    // Loading, or a connection attempt runs.
    bool connecting = false;
    // A load, switch or revocation runs: no second one may start.
    bool busy = false;
    bool connectingThisComputer = false;
    Body body = Body::empty;
    // A refresh of a list already shown: the thin bar under it.
    bool refreshBarShown = false;
    // The device list's failure, where no panel explains it.
    std::optional<QString> error;
};

[[nodiscard]] OwnerDevicesOverview ownerDevicesOverview(const ShareLinkState &state,
                                                        const OwnerDevicesState &devices);

// What one device's row allows.
struct OwnerDeviceRowFlags {
    // The device id (trimmed, empty when absent).
    QString id;
    bool selected = false;
    // A tap makes it the playback device.
    bool canSelect = false;
    // The row reads as usable: selected, or it can be chosen.
    bool enabled = false;
    // This computer's connection is being made.
    bool connecting = false;
    // Another device: it has a revoke button, pressable when `canRevoke`.
    bool revocable = false;
    bool canRevoke = false;

    friend bool operator==(const OwnerDeviceRowFlags &, const OwnerDeviceRowFlags &) = default;
};

[[nodiscard]] OwnerDeviceRowFlags ownerDeviceRowFlags(const OwnerDeviceView &device,
                                                      const OwnerDevicesOverview &overview);

// The report the connection details offer for copying: what this program
// is, then the last attempt's own report (or that there was none).
[[nodiscard]] QString ownerDeviceConnectionReport(const OwnerPlaybackConnectionAttempt *attempt,
                                                  base::device::AppDistribution distribution);

} // namespace lirva::app::share_link
