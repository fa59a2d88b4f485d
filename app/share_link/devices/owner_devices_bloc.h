#pragma once

#include "app/share_link/views/device_views.h"
#include "bloc/written_state_bloc.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::share_link {

// The account's own playback devices and their loading, as the devices page,
// the quick connections and the share sheet read them. Every state is a new
// state: two states are equal only when one is a copy of the other.
class OwnerDevicesState : public bloc::WrittenState<OwnerDevicesState> {
public:
    // The account's devices in the backend's order; none until a list has
    // answered.
    std::optional<std::vector<OwnerDeviceView>> devices;
    // A visible load, registration, revocation or switch runs.
    bool loading = false;
    // The devices could not be loaded: the text the pages show.
    std::optional<QString> error;
    // The devices need an account: the page offers to sign in instead of
    // an error.
    bool accountRequired = false;

    // The listed device `deviceId` (trimmed) is this computer.
    [[nodiscard]] bool listsAsThisComputer(const QString &deviceId) const;

    [[nodiscard]] QString toString() const;
};

// The devices' state in a bloc of its own, so the pages that show them
// listen to it alone. Its writer is the share-link bloc: loading, registering
// and revoking devices and switching to one run as that bloc's events, in
// order with the session they start or leave, and write their results
// through the calls below. Each call is one event, handled at once when the
// bloc is idle (none of them waits), on the state current when its turn
// comes.
class OwnerDevicesBloc final : public bloc::WrittenStateBloc<OwnerDevicesBloc, OwnerDevicesState> {
public:
    OwnerDevicesBloc();

    // A visible load starts: the last error goes. A registration also
    // stops asking for an account (`forgetAccountRequired`).
    void loadStarted(bool forgetAccountRequired = false);
    // A list answered: the devices, with no error, no load and no account
    // asked for.
    void listed(std::vector<OwnerDeviceView> devices);
    // The devices need an account: no error, no load.
    void accountRequiredFound();
    // The load failed with `error`; `forgetAccountRequired` stops asking
    // for an account too.
    void failed(QString error, bool forgetAccountRequired = false);
    // The running load ended without a list (a switch that answered, or
    // one that failed): no load, and the error goes.
    void loadEnded();
};

} // namespace lirva::app::share_link

Q_DECLARE_METATYPE(lirva::app::share_link::OwnerDevicesState)
