#pragma once

#include "app/share_link/views/device_views.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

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
class OwnerDevicesState {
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

    // What the bloc base asks for when an event fails: this state again, as
    // a new state (the writes cannot fail).
    struct FailedEventChanges {
        std::optional<int> data{};
        std::exception_ptr error{};
        std::optional<bool> isLoading{};
    };
    [[nodiscard]] OwnerDevicesState copy(const FailedEventChanges &) const { return next(); }
    // This state's fields as a new state.
    [[nodiscard]] OwnerDevicesState next() const;

    [[nodiscard]] bool sameAs(const OwnerDevicesState &other) const {
        return serial_ == other.serial_;
    }
    friend bool operator==(const OwnerDevicesState &a, const OwnerDevicesState &b) {
        return a.sameAs(b);
    }

private:
    quint64 serial_ = 0;
};

class OwnerDevicesBloc;

class OwnerDevicesEvent : public bloc::QvBlocEvent<OwnerDevicesBloc, OwnerDevicesState> {};

// The devices' state in a bloc of its own, so the pages that show them
// listen to it alone. Its writer is the share-link bloc: loading, registering
// and revoking devices and switching to one run as that bloc's events, in
// order with the session they start or leave, and write their results
// through the calls below. Each call is one event, handled at once when the
// bloc is idle (none of them waits), on the state current when its turn
// comes.
class OwnerDevicesBloc final : public bloc::QvBloc<OwnerDevicesEvent, OwnerDevicesState> {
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

private:
    void update(QString name, std::function<void(OwnerDevicesState &)> change);
};

} // namespace lirva::app::share_link

Q_DECLARE_METATYPE(lirva::app::share_link::OwnerDevicesState)
