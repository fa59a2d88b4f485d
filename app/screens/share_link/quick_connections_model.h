#pragma once

#include "app/components/glyph.h"
#include "app/share_link/devices/owner_devices_bloc.h"
#include "app/share_link/links/share_links_bloc.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"

#include <QtCore/QString>

#include <map>
#include <optional>
#include <vector>

namespace lirva::app::screens::share_link {

// What the quick connections show, as their owner hands it over on every
// state of the share-link bloc, of its invitations and every change of the
// family's devices.
struct QuickConnectionsInputs {
    app::share_link::ShareLinkState state{};
    // The account's own devices.
    app::share_link::OwnerDevicesState devices{};
    // The past connections whose invitations can be joined again.
    app::share_link::ShareLinksState links{};
    // The family quick access: relationships, each one's devices, whether a
    // load runs and whether the last one failed.
    std::vector<app::share_link::RelationshipView> familyRelationships{};
    std::map<QString, std::vector<app::share_link::FamilyDeviceView>> familyDevices{};
    bool familyLoading = false;
    bool familyError = false;
};

// One entry: a device or invitation that one press connects to.
struct QuickConnectionTileModel {
    enum class Target {
        familyDevice,
        ownerDevice,
        invitation
    };
    Target target = Target::ownerDevice;
    // The view key.
    QString key{};
    components::Glyph icon = components::Glyph::devices;
    QString title{};
    QString subtitle{};
    // This is the current connection; connecting: it is being made now.
    bool selected = false;
    bool connecting = false;
    QString actionLabel{};
    // Whether the button may be pressed now.
    bool actionable = false;
    // What a press connects to: the family relationship and device, the
    // own device, or the invitation and how to join it.
    QString relationshipId{};
    QString deviceId{};
    QString shortId{};
    app::share_link::ShareJoinMode joinMode = app::share_link::ShareJoinMode::listen;

    friend bool operator==(const QuickConnectionTileModel &,
                           const QuickConnectionTileModel &) = default;
};

// One group: family devices, the user's own devices or recent invitations.
struct QuickConnectionGroupModel {
    QString key{};
    QString title{};
    components::Glyph icon = components::Glyph::devices;
    std::vector<QuickConnectionTileModel> tiles{};
    // A small line under the tiles (none online; disconnect first).
    std::optional<QString> note{};
    // The refresh button after a failed load, and whether it can be pressed.
    bool retry = false;
    bool retryEnabled = false;
    QString retryKey{};
    // Whether the header leads to the group's full page.
    bool viewAll = false;

    friend bool operator==(const QuickConnectionGroupModel &,
                           const QuickConnectionGroupModel &) = default;
};

struct QuickConnectionsModel {
    QuickConnectionGroupModel family{};
    std::optional<QuickConnectionGroupModel> devices{};
    std::optional<QuickConnectionGroupModel> invitations{};
    // A load of family or own devices runs: the progress bar shows and the
    // refresh button waits.
    bool refreshing = false;

    friend bool operator==(const QuickConnectionsModel &, const QuickConnectionsModel &) = default;
};

// The glyph of a device's platform: a computer, an iPhone, an Android phone,
// or devices in general for any other or no platform.
[[nodiscard]] components::Glyph quickConnectionDeviceGlyph(const std::optional<QString> &platform);

// What the quick connections show for `inputs`: at most three tiles a
// group, the current connection marked, every press disabled while the bloc
// is busy, and the invitations only joinable outside a session.
[[nodiscard]] QuickConnectionsModel quickConnectionsModel(const QuickConnectionsInputs &inputs);

} // namespace lirva::app::screens::share_link
