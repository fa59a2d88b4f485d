/*
 * Turns the share-link state, the family's and the user's own devices and the connection history
 * into a model of up to three groups of tiles. quickConnectionsModel calls one builder per group,
 * and all three take a tile's mark and whether it can be pressed from the same bloc state. The two
 * device builders return their whole list and are cut afterwards, while the invitation builder
 * stops at the limit itself. Nothing is kept between calls, so a change shows once the owner asks
 * for a new model.
 */
#include "app/screens/share_link/quick_connections_model.h"

#include "app/l10n/custom_localization.h"
#include "app/share_link/links/connection_history_reconnect.h"

namespace lirva::app::screens::share_link {

namespace {

using app::share_link::ConnectionHistoryView;
using app::share_link::RelationshipKind;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkState;
using components::Glyph;
using Target = QuickConnectionTileModel::Target;

// At most this many tiles a group shows; more invitations lead to history.
constexpr std::size_t kTilesPerGroup = 3;

// The trimmed text when anything is left of it.
std::optional<QString> quickNonEmpty(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

QString quickTrimmed(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

// Walks the relationships in the order given, so the tiles keep that order and the later cut
// favours the first ones. Relationship "r1" with available devices "a" and "b" gives the keys
// quick_family_r1_a and quick_family_r1_b.
std::vector<QuickConnectionTileModel> quickFamilyTiles(const QuickConnectionsInputs &inputs,
                                                       const l10n::CustomLocalization &texts) {
    const ShareLinkState &state = inputs.state;
    std::vector<QuickConnectionTileModel> tiles;
    for (const auto &relationship : inputs.familyRelationships) {
        const QString relationshipId = quickTrimmed(relationship.id);
        // The trimmed id goes into the tile's key and into what a press connects to, so a
        // relationship without one can't get tiles.
        if (relationship.kind != RelationshipKind::Family || relationshipId.isEmpty()) {
            continue;
        }
        // The family quick access files the devices under the id as it came.
        auto devices = inputs.familyDevices.find(relationshipId);
        if (devices == inputs.familyDevices.end()) {
            devices = inputs.familyDevices.find(relationship.id.value_or(QString()));
        }
        if (devices == inputs.familyDevices.end()) {
            continue;
        }
        const std::optional<QString> member =
            relationship.person ? quickNonEmpty(relationship.person->displayName) : std::nullopt;
        for (const app::share_link::FamilyDeviceView &device : devices->second) {
            const QString &deviceId = device.deviceId;
            if (!device.available || deviceId.isEmpty()) {
                continue;
            }
            QuickConnectionTileModel tile;
            tile.target = Target::familyDevice;
            tile.relationshipId = relationshipId;
            tile.deviceId = deviceId;
            // Both ids have to match, so a device listed under two relationships is marked just
            // under the one in use.
            tile.selected = state.activeFamilyRelationshipId == relationshipId &&
                            state.activeFamilyDeviceId == deviceId;
            tile.key =
                QStringLiteral("quick_family_") + relationshipId + QLatin1Char('_') + deviceId;
            tile.icon = quickConnectionDeviceGlyph(device.platform);
            tile.title = quickNonEmpty(device.name).value_or(texts.shareQuickDevice());
            tile.subtitle = member.value_or(texts.shareQuickFamilyMember()) +
                            QStringLiteral(" · ") +
                            device.nowPlaying.value_or(texts.shareQuickOnline());
            // While the bloc is busy, the selected tile shows as connecting and no tile can be
            // pressed. Once it is idle, the selected one stays unpressable because it is already
            // the current connection.
            tile.connecting = state.isLoading && tile.selected;
            tile.actionLabel = texts.shareControl();
            tile.actionable = !state.isLoading && !tile.selected;
            tiles.push_back(std::move(tile));
        }
    }
    return tiles;
}

// Follows the same press rules as the family tiles, but here the device id alone is the target.
// The list comes back uncut.
std::vector<QuickConnectionTileModel>
quickOwnerDeviceTiles(const ShareLinkState &state, const app::share_link::OwnerDevicesState &owned,
                      const l10n::CustomLocalization &texts) {
    std::vector<QuickConnectionTileModel> tiles;
    // A failed load lists nothing, not even devices an earlier load found.
    if (owned.error || !owned.devices) {
        return tiles;
    }
    for (const app::share_link::OwnerDeviceView &device : *owned.devices) {
        const QString &deviceId = device.deviceId;
        // This computer itself is never offered.
        if (!device.available || device.thisComputer || deviceId.isEmpty()) {
            continue;
        }
        QuickConnectionTileModel tile;
        tile.target = Target::ownerDevice;
        tile.deviceId = deviceId;
        // The devices page marks the same device: one rule for both.
        tile.selected = state.isChosenOwnerDevice(deviceId);
        tile.key = QStringLiteral("quick_device_") + deviceId;
        tile.icon = quickConnectionDeviceGlyph(device.platform);
        tile.title = quickNonEmpty(device.name).value_or(texts.shareQuickDevice());
        tile.subtitle = device.nowPlaying.value_or(texts.shareQuickOnline());
        tile.connecting = state.isLoading && tile.selected;
        tile.actionLabel = texts.shareControl();
        tile.actionable = !state.isLoading && !tile.selected;
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

std::vector<QuickConnectionTileModel>
quickInvitationTiles(const ShareLinkState &state,
                     const std::vector<ConnectionHistoryView> &invitations,
                     const l10n::CustomLocalization &texts) {
    // This computer's own personal session is no session to leave first.
    const std::optional<app::share_link::ShareSessionLink> sessionLink = state.currentSessionLink();
    std::vector<QuickConnectionTileModel> tiles;
    for (const ConnectionHistoryView &item : invitations) {
        // Stopping here leaves `invitations` whole, so the caller can still tell from its size
        // that more exist.
        if (tiles.size() == kTilesPerGroup) {
            break;
        }
        const QString shortId = quickTrimmed(item.shortId);
        QuickConnectionTileModel tile;
        tile.target = Target::invitation;
        tile.shortId = shortId;
        tile.selected = sessionLink.has_value() && sessionLink->shortId == shortId;
        // The chosen mode travels with the tile, and the glyph, subtitle and button label below
        // are taken from it, so what the button says is what a press asks for.
        tile.joinMode = app::share_link::preferredJoinMode(item);
        const bool remote = tile.joinMode == ShareJoinMode::remoteControl;
        tile.key = QStringLiteral("quick_invitation_") + shortId;
        tile.icon = remote ? Glyph::remoteControl : Glyph::headphones;
        tile.title =
            quickNonEmpty(item.linkName).value_or(quickNonEmpty(item.name).value_or(shortId));
        tile.subtitle = remote ? texts.shareControlMode() : texts.shareListenMode();
        tile.connecting = state.isLoading && tile.selected;
        tile.actionLabel = remote ? texts.shareControl() : texts.shareListen();
        // Joining another invitation waits until this session is left.
        tile.actionable = !state.isLoading && !sessionLink.has_value();
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace

Glyph quickConnectionDeviceGlyph(const std::optional<QString> &platform) {
    // Lower case first, so "macOS" and "MACOS" both match; a missing platform becomes empty and
    // falls through to the general glyph.
    const QString name = platform.value_or(QString()).toLower();
    if (name == QStringLiteral("macos") || name == QStringLiteral("windows") ||
        name == QStringLiteral("linux")) {
        return Glyph::desktop;
    }
    if (name == QStringLiteral("ios")) {
        return Glyph::phoneIphone;
    }
    if (name == QStringLiteral("android")) {
        return Glyph::phoneAndroid;
    }
    return Glyph::devices;
}

QuickConnectionsModel quickConnectionsModel(const QuickConnectionsInputs &inputs) {
    const l10n::CustomLocalization texts;
    const ShareLinkState &state = inputs.state;
    QuickConnectionsModel model;
    model.refreshing = inputs.familyLoading || inputs.devices.loading;

    // The family group is filled in even without tiles, unlike the two optional groups, so its
    // note or its retry button has a place to show.
    QuickConnectionGroupModel &family = model.family;
    family.key = QStringLiteral("quick_family_block");
    family.title = texts.shareQuickFamily();
    family.icon = Glyph::family;
    family.viewAll = true;
    family.tiles = quickFamilyTiles(inputs, texts);
    // The size test matters: resize() on a shorter list would pad it with blank tiles up to three.
    if (family.tiles.size() > kTilesPerGroup) {
        family.tiles.resize(kTilesPerGroup);
    }
    // The note is held back while a load runs or after one failed, as an empty list then doesn't
    // prove that no device is online.
    if (family.tiles.empty() && !inputs.familyError && !inputs.familyLoading) {
        family.note = texts.shareQuickNoFamilyDevices();
    }
    // An error doesn't clear the tiles here, so devices still present in the inputs stay visible
    // beside the retry button. A running load disables that button so that a second one isn't
    // started from it.
    if (inputs.familyError) {
        family.retry = true;
        family.retryEnabled = !inputs.familyLoading;
        family.retryKey = QStringLiteral("quick_family_retry");
    }

    std::vector<QuickConnectionTileModel> own = quickOwnerDeviceTiles(state, inputs.devices, texts);
    // Without tiles or an error the group is left out altogether. On an error
    // quickOwnerDeviceTiles returns nothing, so the group then has its header and the retry button
    // but no tiles.
    if (!own.empty() || inputs.devices.error) {
        QuickConnectionGroupModel devices;
        devices.key = QStringLiteral("quick_devices_block");
        devices.title = texts.shareQuickDevices();
        devices.icon = Glyph::devices;
        devices.viewAll = true;
        if (own.size() > kTilesPerGroup) {
            own.resize(kTilesPerGroup);
        }
        devices.tiles = std::move(own);
        if (inputs.devices.error) {
            devices.retry = true;
            devices.retryEnabled = !inputs.devices.loading;
        }
        model.devices = std::move(devices);
    }

    // A missing history counts as an empty one, which leaves the group out below.
    const std::vector<ConnectionHistoryView> invitations =
        app::share_link::quickReconnectInvitations(
            inputs.links.connectionHistory.value_or(std::vector<ConnectionHistoryView>{}));
    std::vector<QuickConnectionTileModel> invitationEntries =
        quickInvitationTiles(state, invitations, texts);
    if (!invitationEntries.empty()) {
        QuickConnectionGroupModel recent;
        recent.key = QStringLiteral("quick_invitations_block");
        recent.title = texts.shareQuickInvitations();
        recent.icon = Glyph::history;
        recent.tiles = std::move(invitationEntries);
        // The same test makes these tiles unpressable in quickInvitationTiles, so the note tells
        // the user why they can't join.
        if (state.currentSessionLink()) {
            recent.note = texts.shareQuickDisconnectFirst();
        }
        // Compares the uncut list: four invitations give three tiles and a way to the rest, three
        // give three tiles and no such link.
        recent.viewAll = invitations.size() > kTilesPerGroup;
        model.invitations = std::move(recent);
    }
    return model;
}

} // namespace lirva::app::screens::share_link
