#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace lirva::app::share_link {
enum class ShareJoinMode;
}

namespace lirva::app::screens::share_link {

struct QuickConnectionsInputs;

// What the quick connections' controls do; their owner supplies them. A
// missing action leaves its buttons disabled (a group's "View all" is then
// not shown).
struct QuickConnectionsActions {
    // Take control of a family member's device / of one's own device.
    std::function<void(const QString &relationshipId, const QString &deviceId)>
        onSelectFamilyDevice{};
    std::function<void(const QString &deviceId)> onSelectOwnerDevice{};
    // Reconnect to an invitation.
    std::function<void(const QString &shortId, app::share_link::ShareJoinMode mode)> onJoin{};
    // The groups' full pages and the whole connection history.
    std::function<void()> onOpenFamily{};
    std::function<void()> onOpenDevices{};
    std::function<void()> onShowHistory{};
    // Reload links, history, own devices and family devices.
    std::function<void()> onRefresh{};
};

// The block at the top of the share-links page: what one press connects to,
// in three groups (family devices online, the user's other devices online,
// recent invitations that can be joined again). Each entry says what plays
// there or that the device is online, and offers to take control or to
// join; the current connection is marked instead. It holds no state of its
// own: the owner hands it new inputs on every change.
class QuickConnections final : public QWidget {
    Q_OBJECT

public:
    QuickConnections(ui::UiContext ui, const QuickConnectionsInputs &inputs,
                     QuickConnectionsActions actions, QWidget *parent = nullptr);
    ~QuickConnections() override;

    // Shows `inputs`: the groups are made again only when what they show
    // changed.
    void render(const QuickConnectionsInputs &inputs);
    void setActions(QuickConnectionsActions actions);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Parts;

    void setupHeader();
    void applyTheme();
    void rebuildGroups();

    ui::UiContext ui_;
    QuickConnectionsActions actions_;
    std::unique_ptr<Parts> d_;
};

} // namespace lirva::app::screens::share_link
