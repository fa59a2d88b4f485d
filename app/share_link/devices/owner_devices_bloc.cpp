/*
 * Answers questions about the listed devices and writes each step of their loading into the state.
 * A load opens with loadStarted and closes with one of listed, accountRequiredFound, failed or
 * loadEnded, which clear the loading flag. Only listed replaces the devices, so the last list
 * stays readable while a new load runs and after one fails.
 */
#include "app/share_link/devices/owner_devices_bloc.h"

#include "app/share_link/share_link_log.h"

#include <utility>

namespace lirva::app::share_link {

// Only the argument is trimmed; the listed ids are compared as they are stored. The answer is
// false while no list has answered.
bool OwnerDevicesState::listsAsThisComputer(const QString &deviceId) const {
    if (!devices) {
        return false;
    }
    const QString id = deviceId.trimmed();
    for (const OwnerDeviceView &device : *devices) {
        if (device.thisComputer && device.deviceId == id) {
            return true;
        }
    }
    return false;
}

// Gives the number of devices and not their ids; "null" means no list yet, while "0" is a list
// that came back empty.
QString OwnerDevicesState::toString() const {
    return QStringLiteral("OwnerDevicesState(devices: ") +
           (devices ? QString::number(devices->size()) : QStringLiteral("null")) +
           QStringLiteral(", loading: ") + log_text::flag(loading) + QStringLiteral(", error: ") +
           log_text::orNull(error) + QStringLiteral(", accountRequired: ") +
           log_text::flag(accountRequired) + QLatin1Char(')');
}

OwnerDevicesBloc::OwnerDevicesBloc() : WrittenStateBloc(QStringLiteral("OwnerDevicesBloc")) {}

void OwnerDevicesBloc::loadStarted(bool forgetAccountRequired) {
    update(QStringLiteral("loadStarted"), [forgetAccountRequired](OwnerDevicesState &state) {
        state.error.reset();
        state.loading = true;
        if (forgetAccountRequired) {
            state.accountRequired = false;
        }
    });
}

void OwnerDevicesBloc::listed(std::vector<OwnerDeviceView> devices) {
    update(QStringLiteral("listed"), [devices = std::move(devices)](OwnerDevicesState &state) {
        state.devices = devices;
        state.error.reset();
        state.loading = false;
        state.accountRequired = false;
    });
}

void OwnerDevicesBloc::accountRequiredFound() {
    update(QStringLiteral("accountRequiredFound"), [](OwnerDevicesState &state) {
        state.error.reset();
        state.loading = false;
        state.accountRequired = true;
    });
}

void OwnerDevicesBloc::failed(QString error, bool forgetAccountRequired) {
    update(QStringLiteral("failed"),
           [error = std::move(error), forgetAccountRequired](OwnerDevicesState &state) {
               state.error = error;
               state.loading = false;
               // By default a failure leaves a standing request for an account as it was.
               if (forgetAccountRequired) {
                   state.accountRequired = false;
               }
           });
}

void OwnerDevicesBloc::loadEnded() {
    update(QStringLiteral("loadEnded"), [](OwnerDevicesState &state) {
        state.error.reset();
        state.loading = false;
    });
}

} // namespace lirva::app::share_link
