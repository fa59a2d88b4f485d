#include "app/share_link/devices/owner_devices_bloc.h"

#include "app/share_link/share_link_log.h"

#include <atomic>
#include <utility>

namespace lirva::app::share_link {

namespace {

// States are told apart by when they were made, never by their fields.
quint64 nextOwnerDevicesStateSerial() {
    static std::atomic<quint64> serial{0};
    return ++serial;
}

// One write of the share-link bloc, applied to the state current when its
// turn comes; it never waits.
class UpdateOwnerDevicesEvent final : public OwnerDevicesEvent {
public:
    UpdateOwnerDevicesEvent(QString name, std::function<void(OwnerDevicesState &)> change)
        : name_(std::move(name)), change_(std::move(change)) {}
    QCoro::Task<void> applyAsync(OwnerDevicesBloc &bloc,
                                 bloc::Emitter<OwnerDevicesState> emitter) override {
        OwnerDevicesState next = bloc.state().next();
        change_(next);
        emitter(std::move(next));
        co_return;
    }
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("UpdateOwnerDevicesEvent(") + name_ + QLatin1Char(')');
    }

private:
    QString name_;
    std::function<void(OwnerDevicesState &)> change_;
};

} // namespace

OwnerDevicesState OwnerDevicesState::next() const {
    OwnerDevicesState state = *this;
    state.serial_ = nextOwnerDevicesStateSerial();
    return state;
}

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

QString OwnerDevicesState::toString() const {
    return QStringLiteral("OwnerDevicesState(devices: ") +
           (devices ? QString::number(devices->size()) : QStringLiteral("null")) +
           QStringLiteral(", loading: ") + log_text::flag(loading) + QStringLiteral(", error: ") +
           log_text::orNull(error) + QStringLiteral(", accountRequired: ") +
           log_text::flag(accountRequired) + QLatin1Char(')');
}

OwnerDevicesBloc::OwnerDevicesBloc()
    : QvBloc(OwnerDevicesState().next(), QStringLiteral("OwnerDevicesBloc")) {}

void OwnerDevicesBloc::update(QString name, std::function<void(OwnerDevicesState &)> change) {
    add(std::make_shared<UpdateOwnerDevicesEvent>(std::move(name), std::move(change)));
}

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
