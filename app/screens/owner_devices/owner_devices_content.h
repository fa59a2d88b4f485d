#pragma once

#include "app/share_link/devices/device_songs.h"
#include "app/share_link/devices/owner_devices_bloc.h"
#include "app/share_link/share_link_state.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::screens::owner_devices {

// What the owner devices content shows: the share-link state, the account's
// devices, what this computer and the device it steers play now (their rows
// name it instead of the list's record), and the sign-in that its screen
// runs.
struct OwnerDevicesContentInputs {
    app::share_link::ShareLinkState state{};
    app::share_link::OwnerDevicesState devices{};
    app::share_link::LiveDeviceSongs songs{};
    bool signingIn = false;
    std::optional<QString> signInError{};
};

// What its controls do; the screen wires them to the share-link bloc. A
// missing action leaves its control disabled.
struct OwnerDevicesContentActions {
    std::function<void()> onRefresh{};
    std::function<void(const QString &deviceId)> onSelect{};
    std::function<void(const QString &deviceId)> onRevoke{};
    std::function<void()> onRetryConnection{};
    std::function<void(app::playback::ControllerMode)> onModeChanged{};
    std::function<void()> onSync{};
    std::function<void()> onDisconnect{};
    std::function<void()> onSignIn{};
};

// The owner devices page's scrolling column: the intro with its refresh
// button, the session panel of a personal session, this computer's
// connection panel, then the devices card, the sign-in offer, the empty
// state or the first load's indicator, and the thin refresh bar and the
// error notice under them. It keeps nothing but what it shows: its owner
// hands it new inputs on every change.
class OwnerDevicesContent final : public QWidget {
    Q_OBJECT

public:
    OwnerDevicesContent(ui::UiContext ui, const OwnerDevicesContentInputs &inputs,
                        OwnerDevicesContentActions actions, QWidget *parent = nullptr);
    ~OwnerDevicesContent() override;

    // Shows `inputs`: a block is made again only when what it shows changed.
    void render(const OwnerDevicesContentInputs &inputs);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Parts;

    void setupFrame();
    void setupIntro();
    void applyTheme();
    void renderSessionPanel();
    void renderConnectionPanel();
    void renderBody();
    void renderNotices();

    ui::UiContext ui_;
    OwnerDevicesContentActions actions_;
    std::unique_ptr<Parts> d_;
};

} // namespace lirva::app::screens::owner_devices
