#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/share_link/devices/device_songs.h"
#include "app/share_link/owner_devices_overview.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

class QLocale;

namespace lirva::app::screens::owner_devices {

// What one row of the devices card shows.
struct OwnerDeviceTileModel {
    QString name{};
    // "Offline", "Online", what plays, or "Connecting…".
    QString status{};
    components::Glyph glyph = components::Glyph::devices;
    bool available = false;
    bool thisComputer = false;
    app::share_link::OwnerDeviceRowFlags flags{};

    friend bool operator==(const OwnerDeviceTileModel &, const OwnerDeviceTileModel &) = default;
};

// The rows of `overview`'s devices, in its order, with texts in `locale`'s
// language. A device `songs` follows names the song it has (or nothing)
// instead of the list's record.
[[nodiscard]] std::vector<OwnerDeviceTileModel>
ownerDeviceTiles(const QLocale &locale, const app::share_link::OwnerDevicesOverview &overview,
                 const app::share_link::LiveDeviceSongs &songs = {});

// What the rows' controls do; a missing action leaves them inert.
struct OwnerDevicesCardActions {
    std::function<void(const QString &deviceId)> onSelect{};
    std::function<void(const QString &deviceId)> onRevoke{};
};

// One device: its platform tile, its name, a status dot with what it does
// (and "This device" for this computer), then the check mark of the active
// device or the revoke button of another device. A tap on a device that can
// be chosen selects it.
class OwnerDeviceTile final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    OwnerDeviceTile(ui::UiContext ui, const OwnerDeviceTileModel &model,
                    const OwnerDevicesCardActions &actions, QWidget *parent = nullptr);

    [[nodiscard]] const OwnerDeviceTileModel &model() const { return model_; }

    QAccessible::Role accessibleRole() const override;
    void accessibleState(QAccessible::State &state) const override;

private:
    QWidget *setupLeading();
    QWidget *setupTexts();
    QWidget *setupTrailing(const OwnerDevicesCardActions &actions);

    OwnerDeviceTileModel model_;
};

// The rounded, outlined card that lists the devices, a divider between two.
class OwnerDevicesCard final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    OwnerDevicesCard(ui::UiContext ui, const std::vector<OwnerDeviceTileModel> &tiles,
                     const OwnerDevicesCardActions &actions, QWidget *parent = nullptr);
};

} // namespace lirva::app::screens::owner_devices
