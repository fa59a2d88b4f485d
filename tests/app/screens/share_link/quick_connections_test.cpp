/*
 * Checks that quick connections turn share-link state into the right groups of tiles, first as
 * plain data and then as live widgets. Small builders produce relationships, devices and past
 * invitations, which the model tests pass through quickConnectionsModel and compare field by
 * field. The widget tests feed the same builders into a real view inside a shared window, press
 * its buttons and read back a log of callback strings. Time is virtual, so after each build,
 * render or resize a test must let the view settle before it looks widgets up. A last test renders
 * five states in several themes, widths and directions and saves the images.
 */
#include "api/models/connection_history_item.h"
#include "api/models/owner_playback_device_dto.h"
#include "api/models/share_link.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/shared_connection.h"
#include "app/components/cards/card_text_line.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/modern_action_button.h"
#include "app/screens/share_link/quick_connections.h"
#include "app/screens/share_link/quick_connections_model.h"
#include "app/share_link/owner_devices_overview.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lirva::app::screens::share_link {
namespace {

using api::models::ConnectionHistoryItem;
using api::models::FamilyPlaybackDeviceDto;
using api::models::OwnerPlaybackDeviceDto;
using api::models::OwnerPlaybackNowPlayingDto;
using api::models::RelationshipDto;
using api::models::RelationshipKind;
using api::models::RelationshipPersonDto;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkState;
using components::Glyph;

// Both parts are optional and are stored as given, untrimmed, so a test can tell an absent name
// from a blank one and check how the subtitle treats each.
std::optional<OwnerPlaybackNowPlayingDto> playing(std::optional<QString> name,
                                                  std::optional<QString> artist) {
    OwnerPlaybackNowPlayingDto now;
    now.name = std::move(name);
    now.artistName = std::move(artist);
    return now;
}

// As the family quick access hands them over: converted from the wire.
app::share_link::RelationshipView relationship(std::optional<QString> id, RelationshipKind kind,
                                               std::optional<QString> member) {
    RelationshipDto dto;
    dto.id = std::move(id);
    dto.kind = kind;
    RelationshipPersonDto person;
    person.displayName = std::move(member);
    // The person is set even when `member` is empty. That yields a relationship whose person has
    // no display name, which is how rel2 arrives at the "Family member" wording, rather than a
    // relationship without a person.
    dto.person = person;
    return app::share_link::relationshipView(dto);
}

// Goes through the same conversion from the wire type as the relationships, so blanks in an id
// such as " d1 " enter at the wire end and the tile is expected to carry "d1".
app::share_link::FamilyDeviceView
familyDevice(std::optional<QString> id, std::optional<QString> name,
             std::optional<QString> platform, std::optional<bool> available,
             std::optional<OwnerPlaybackNowPlayingDto> now = std::nullopt) {
    FamilyPlaybackDeviceDto device;
    device.deviceId = std::move(id);
    device.name = std::move(name);
    device.platform = std::move(platform);
    device.isAvailable = available;
    device.nowPlaying = std::move(now);
    return app::share_link::familyDeviceView(device);
}

// `available` and `current` have the same type and stand side by side, so swapping them compiles
// without complaint. An empty `current` means the device list does not say whether this is the
// present computer, which the tests treat differently from true.
OwnerPlaybackDeviceDto ownDevice(std::optional<QString> id, std::optional<QString> name,
                                 std::optional<bool> available, std::optional<bool> current,
                                 std::optional<OwnerPlaybackNowPlayingDto> now = std::nullopt) {
    OwnerPlaybackDeviceDto device;
    device.deviceId = std::move(id);
    device.name = std::move(name);
    // The platform is the same for each own device, because the tests of this group look at names,
    // ids and flags and not at icons.
    device.platform = QStringLiteral("macOS");
    device.isAvailable = available;
    device.isCurrentDevice = current;
    device.nowPlaying = std::move(now);
    return device;
}

// A past connection to the invitation `shortId`, `minutesAgo` before a
// fixed moment; remote-only connections to control links come back as
// remotes.
ConnectionHistoryItem invitation(const QString &shortId, int minutesAgo,
                                 std::optional<QString> linkName = std::nullopt,
                                 bool remoteOnly = false) {
    ConnectionHistoryItem item;
    item.shortId = shortId;
    item.linkName = std::move(linkName);
    // The values from here on make an entry that qualifies for the invitations group:
    // reconnectable and with a link that is not revoked. A test that wants an entry left out
    // spoils one of them afterwards, as the revoked entry does.
    item.canReconnect = true;
    item.role = SessionRole::Controller;
    ShareLink link;
    link.shortId = shortId;
    // The link gets a name of its own, so that the fallback from an absent or blank `linkName` can
    // be seen: "rmt" without a link name is expected to be titled "Link rmt".
    link.name = QStringLiteral("Link ") + shortId;
    link.mode = SessionMode::Control;
    link.isRevoked = false;
    link.isPersonal = false;
    item.link = link;
    api::models::SharedConnection connection;
    connection.role = SessionRole::Controller;
    // The link is a control link in both cases; only this playback mode decides between the two
    // kinds of tile. RemoteOnly leads to "Remote control", the other value to "Listen together".
    connection.localPlaybackMode = remoteOnly
                                       ? api::models::ShareLocalPlaybackMode::RemoteOnly
                                       : api::models::ShareLocalPlaybackMode::PlayOnThisDevice;
    item.connection = connection;
    // A larger `minutesAgo` gives an older entry: 50 minutes is 3,000,000 ms, so the time becomes
    // 1,779,997,000,000. The product is computed as an int before the subtraction, which holds up
    // to 35,791 minutes.
    item.connectedAt =
        api::models::Timestamp::fromEpochMilliseconds(1'780'000'000'000 - minutesAgo * 60'000);
    return item;
}

// Mixes entries that should become tiles with entries that each break one rule. Four devices
// qualify in the end, d1, d3, d4 and d5, which is one more than the group shows, so the limit of
// three is exercised as well.
QuickConnectionsInputs familyInputs() {
    QuickConnectionsInputs inputs;
    // One friend, one family member with a blank id, one complete family member, and one without a
    // name. Only rel1 and rel2 may contribute tiles.
    inputs.familyRelationships = {
        relationship(QStringLiteral("friend1"), RelationshipKind::Friend, QStringLiteral("Ann")),
        relationship(QStringLiteral("  "), RelationshipKind::Family, QStringLiteral("Blank")),
        relationship(QStringLiteral("rel1"), RelationshipKind::Family, QStringLiteral("Mila")),
        relationship(QStringLiteral("rel2"), RelationshipKind::Family, std::nullopt),
    };
    // The friend's device is available and has an id, so nothing but the kind of relationship can
    // keep it out.
    inputs.familyDevices[QStringLiteral("friend1")] = {familyDevice(
        QStringLiteral("f1"), QStringLiteral("Ann's Mac"), QStringLiteral("macos"), true)};
    // Likewise an otherwise good device, kept out only by the blank relationship id it is filed
    // under.
    inputs.familyDevices[QStringLiteral("  ")] = {familyDevice(
        QStringLiteral("b1"), QStringLiteral("Blank Mac"), QStringLiteral("macos"), true)};
    // Here the devices themselves are varied: d1 has blanks around its id and song name, d2 is
    // unavailable, the third has a blank id, and d3 has no name and is playing something with an
    // artist but no title.
    inputs.familyDevices[QStringLiteral("rel1")] = {
        familyDevice(QStringLiteral(" d1 "), QStringLiteral("Mila's Mac"), QStringLiteral("macOS"),
                     true, playing(QStringLiteral(" Song "), QStringLiteral("Artist"))),
        familyDevice(QStringLiteral("d2"), QStringLiteral("Away"), QStringLiteral("ios"), false),
        familyDevice(QStringLiteral("  "), QStringLiteral("No id"), QStringLiteral("ios"), true),
        familyDevice(QStringLiteral("d3"), std::nullopt, QStringLiteral("iOS"), true,
                     playing(std::nullopt, QStringLiteral("Artist only"))),
    };
    // d4 has a blank name and a blank artist, so both its title and its subtitle need a fallback.
    // d5 is a valid device that falls off the end because three others come first.
    inputs.familyDevices[QStringLiteral("rel2")] = {
        familyDevice(QStringLiteral("d4"), QStringLiteral("  "), QStringLiteral("Android"), true,
                     playing(QStringLiteral("Solo"), QStringLiteral("  "))),
        familyDevice(QStringLiteral("d5"), QStringLiteral("Fourth"), std::nullopt, true),
    };
    return inputs;
}

// ---------- what the groups show ----------

TEST(QuickConnectionsModelTest, DeviceGlyphFollowsThePlatform) {
    // The platform is compared without regard to case but is not trimmed: "windows" and "Linux"
    // both give the desktop glyph, while " macos" with its leading blank falls to the general one,
    // as do an unlisted platform and none at all.
    const std::pair<std::optional<QString>, Glyph> cases[] = {
        {QStringLiteral("macOS"), Glyph::desktop},
        {QStringLiteral("windows"), Glyph::desktop},
        {QStringLiteral("Linux"), Glyph::desktop},
        {QStringLiteral("iOS"), Glyph::phoneIphone},
        {QStringLiteral("android"), Glyph::phoneAndroid},
        {QStringLiteral("ipados"), Glyph::devices},
        {QStringLiteral(" macos"), Glyph::devices},
        {std::nullopt, Glyph::devices},
    };
    for (const auto &[platform, glyph] : cases) {
        SCOPED_TRACE(platform.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(quickConnectionDeviceGlyph(platform), glyph);
    }
}

TEST(QuickConnectionsModelTest, FamilyTilesListOnlyAvailableDevicesOfFamilyMembers) {
    const QuickConnectionsModel model = quickConnectionsModel(familyInputs());
    // Holds just the fields that differ between the tiles. What the three have in common is
    // checked inside the loop.
    struct Expected {
        QString key;
        QString title;
        QString subtitle;
        Glyph icon;
        QString deviceId;
    };
    // The order is that of the relationships and, within each, of its devices. The titles show the
    // fallback for an absent name (d3) and a blank one (d4). The subtitles show that an artist
    // without a song counts as "Online" and that a song with a blank artist stands alone, without
    // the dash.
    const Expected expected[] = {
        {QStringLiteral("quick_family_rel1_d1"), QStringLiteral("Mila's Mac"),
         QStringLiteral("Mila · Song — Artist"), Glyph::desktop, QStringLiteral("d1")},
        {QStringLiteral("quick_family_rel1_d3"), QStringLiteral("Lirva device"),
         QStringLiteral("Mila · Online"), Glyph::phoneIphone, QStringLiteral("d3")},
        {QStringLiteral("quick_family_rel2_d4"), QStringLiteral("Lirva device"),
         QStringLiteral("Family member · Solo"), Glyph::phoneAndroid, QStringLiteral("d4")},
    };
    // Four qualify; the group shows three.
    ASSERT_EQ(model.family.tiles.size(), 3U);
    // The size was asserted just before, so a shorter list ends the test there instead of being
    // indexed past its end.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        const QuickConnectionTileModel &tile = model.family.tiles[i];
        EXPECT_EQ(tile.key, expected[i].key);
        EXPECT_EQ(tile.title, expected[i].title);
        EXPECT_EQ(tile.subtitle, expected[i].subtitle);
        EXPECT_EQ(tile.icon, expected[i].icon);
        EXPECT_EQ(tile.deviceId, expected[i].deviceId);
        EXPECT_EQ(tile.actionLabel, QStringLiteral("Control"));
        EXPECT_TRUE(tile.actionable);
        EXPECT_FALSE(tile.selected);
    }
    EXPECT_EQ(model.family.key, QStringLiteral("quick_family_block"));
    EXPECT_EQ(model.family.title, QStringLiteral("Family"));
    EXPECT_FALSE(model.family.note.has_value());
    EXPECT_FALSE(model.family.retry);
    EXPECT_TRUE(model.family.viewAll);
    // The family group is a plain member and exists even without tiles. The other two are optional
    // and stay absent here because the inputs carry neither own devices nor history.
    EXPECT_FALSE(model.devices.has_value());
    EXPECT_FALSE(model.invitations.has_value());
}

// Walks through the four combinations of loading and error with no devices at all. The note about
// nobody being online appears only when both are false, since in the other states it is not yet
// known who is online.
TEST(QuickConnectionsModelTest, FamilyGroupWithoutTilesSaysWhy) {
    struct Case {
        const char *label;
        bool loading;
        bool error;
        std::optional<QString> note;
        bool retry;
        bool retryEnabled;
    };
    // An error offers the retry whether or not a load is running, but a running load disables it.
    // So "failed_and_reloading" has retry true and retryEnabled false: the line stays in place and
    // cannot be pressed a second time.
    const Case cases[] = {
        {"idle", false, false, QStringLiteral("No family devices online right now."), false, false},
        {"loading", true, false, std::nullopt, false, false},
        {"failed", false, true, std::nullopt, true, true},
        {"failed_and_reloading", true, true, std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QuickConnectionsInputs inputs;
        inputs.familyLoading = c.loading;
        inputs.familyError = c.error;
        const QuickConnectionsModel model = quickConnectionsModel(inputs);
        EXPECT_TRUE(model.family.tiles.empty());
        EXPECT_EQ(model.family.note, c.note);
        EXPECT_EQ(model.family.retry, c.retry);
        EXPECT_EQ(model.family.retryEnabled, c.retryEnabled);
        // The key is compared only where a retry is offered, so its value in the other states is
        // left open.
        if (c.retry) {
            EXPECT_EQ(model.family.retryKey, QStringLiteral("quick_family_retry"));
        }
        // A family load alone is enough to set the general refreshing flag, with or without an
        // earlier error.
        EXPECT_EQ(model.refreshing, c.loading);
    }
}

TEST(QuickConnectionsModelTest, OwnDevicesLeaveOutThisComputerAndFailedLoads) {
    QuickConnectionsInputs inputs;
    // Of the five devices two remain. "me" is the current computer, o2 is not available and the
    // third has a blank id. o3 stays although its current flag is empty, so only an explicit true
    // takes a device out.
    inputs.devices.devices = app::share_link::ownerDeviceViews({
        ownDevice(QStringLiteral("me"), QStringLiteral("This Mac"), true, true),
        ownDevice(QStringLiteral("o1"), QStringLiteral("Studio"), true, false,
                  playing(QStringLiteral("Song"), std::nullopt)),
        ownDevice(QStringLiteral("o2"), QStringLiteral("Old"), false, false),
        ownDevice(QStringLiteral(" "), QStringLiteral("No id"), true, false),
        ownDevice(QStringLiteral("o3"), std::nullopt, true, std::nullopt,
                  playing(QStringLiteral("  "), QStringLiteral("Artist"))),
    });
    // Selects the device that has neither a name nor a song title, so a single tile shows the
    // fallbacks and the mark together.
    inputs.state.selectedOwnerDeviceId = QStringLiteral("o3");
    QuickConnectionsModel model = quickConnectionsModel(inputs);
    ASSERT_TRUE(model.devices.has_value());
    EXPECT_EQ(model.devices->title, QStringLiteral("Your devices"));
    ASSERT_EQ(model.devices->tiles.size(), 2U);
    EXPECT_EQ(model.devices->tiles[0].key, QStringLiteral("quick_device_o1"));
    EXPECT_EQ(model.devices->tiles[0].subtitle, QStringLiteral("Song"));
    EXPECT_EQ(model.devices->tiles[1].key, QStringLiteral("quick_device_o3"));
    EXPECT_EQ(model.devices->tiles[1].title, QStringLiteral("Lirva device"));
    // An artist behind a blank song name is not shown on its own, so the subtitle falls back to
    // the online wording, as it does for the family device d3.
    EXPECT_EQ(model.devices->tiles[1].subtitle, QStringLiteral("Online"));
    EXPECT_TRUE(model.devices->tiles[1].selected);
    // The marked tile is the one already connected to, so it is not offered as something to press.
    EXPECT_FALSE(model.devices->tiles[1].actionable);
    EXPECT_FALSE(model.devices->retry);

    // A family connection is the current one: the own device is not marked.
    inputs.state.activeFamilyRelationshipId = QStringLiteral("rel1");
    model = quickConnectionsModel(inputs);
    // selectedOwnerDeviceId is still "o3" at this point. The active family relationship takes
    // precedence over it, which both removes the mark and makes the tile pressable again.
    EXPECT_FALSE(model.devices->tiles[1].selected);
    EXPECT_TRUE(model.devices->tiles[1].actionable);

    // A failed load shows only the refresh line, even with earlier devices.
    inputs.devices.error = QStringLiteral("offline");
    // Error and loading are set together to show that the retry stays visible but disabled during
    // a new attempt. The device list from above is still in the inputs, so empty tiles prove that
    // the error hides them.
    inputs.devices.loading = true;
    model = quickConnectionsModel(inputs);
    ASSERT_TRUE(model.devices.has_value());
    EXPECT_TRUE(model.devices->tiles.empty());
    EXPECT_TRUE(model.devices->retry);
    EXPECT_FALSE(model.devices->retryEnabled);
    // Unlike the family group, this one gives its retry line no key, so a widget test cannot look
    // it up as it does "quick_family_retry".
    EXPECT_TRUE(model.devices->retryKey.isEmpty());
    EXPECT_TRUE(model.refreshing);

    // No device to offer and no failure: no group.
    QuickConnectionsInputs alone;
    // The only device is this computer, which is left out. With no error either, the whole group
    // is absent rather than empty.
    alone.devices.devices =
        app::share_link::ownerDeviceViews({ownDevice(QStringLiteral("me"), {}, true, true)});
    EXPECT_FALSE(quickConnectionsModel(alone).devices.has_value());
}

TEST(QuickConnectionsModelTest, InvitationsShowTheNewestThreeAndLeadToHistoryBeyond) {
    QuickConnectionsInputs inputs;
    // The revoked entry is the most recent of all, at one minute. If it were let through it would
    // take the first tile, so the checks on tiles[0] would notice.
    ConnectionHistoryItem revoked = invitation(QStringLiteral("rev"), 1);
    revoked.link->isRevoked = true;
    // Listed out of order on purpose. Sorted by age and reduced to one entry for each short id,
    // abc (2), rmt (10), zzz (20) and old (50) qualify, and the first three become tiles.
    inputs.links.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{
            invitation(QStringLiteral("old"), 50),
            invitation(QStringLiteral("abc"), 5, QStringLiteral("  Party  ")),
            revoked,
            invitation(QStringLiteral("rmt"), 10, std::nullopt, true),
            invitation(QStringLiteral("abc"), 2, QStringLiteral("Newer party")),
            invitation(QStringLiteral("zzz"), 20, QStringLiteral("  ")),
        });
    QuickConnectionsModel model = quickConnectionsModel(inputs);
    ASSERT_TRUE(model.invitations.has_value());
    EXPECT_EQ(model.invitations->key, QStringLiteral("quick_invitations_block"));
    EXPECT_EQ(model.invitations->title, QStringLiteral("Recent invitations"));
    ASSERT_EQ(model.invitations->tiles.size(), 3U);
    // Refers into `model`, which is assigned again further down, so it may be used only up to that
    // assignment.
    const auto &tiles = model.invitations->tiles;
    EXPECT_EQ(tiles[0].key, QStringLiteral("quick_invitation_abc"));
    // "abc" occurs twice, 5 and 2 minutes ago. The newer one supplies the title, so duplicates
    // must be resolved by time and not by their position in the list, where the older one comes
    // first.
    EXPECT_EQ(tiles[0].title, QStringLiteral("Newer party"));
    EXPECT_EQ(tiles[0].subtitle, QStringLiteral("Listen together"));
    EXPECT_EQ(tiles[0].actionLabel, QStringLiteral("Listen"));
    EXPECT_EQ(tiles[0].icon, Glyph::headphones);
    EXPECT_EQ(tiles[0].joinMode, ShareJoinMode::listen);
    EXPECT_EQ(tiles[1].key, QStringLiteral("quick_invitation_rmt"));
    EXPECT_EQ(tiles[1].title, QStringLiteral("Link rmt"));
    EXPECT_EQ(tiles[1].subtitle, QStringLiteral("Remote control"));
    EXPECT_EQ(tiles[1].actionLabel, QStringLiteral("Control"));
    EXPECT_EQ(tiles[1].icon, Glyph::remoteControl);
    // The join mode is what the button later passes on, so it has to agree with the visible label:
    // "Control" goes with remoteControl and "Listen" with listen.
    EXPECT_EQ(tiles[1].joinMode, ShareJoinMode::remoteControl);
    // A blank link name falls back to the link's own name.
    EXPECT_EQ(tiles[2].key, QStringLiteral("quick_invitation_zzz"));
    EXPECT_EQ(tiles[2].title, QStringLiteral("Link zzz"));
    for (const auto &tile : tiles) {
        EXPECT_TRUE(tile.actionable);
    }
    // Four qualify: "View all" leads to the history.
    EXPECT_TRUE(model.invitations->viewAll);
    EXPECT_FALSE(model.invitations->note.has_value());

    // Exactly three: no "View all".
    inputs.links.connectionHistory->erase(inputs.links.connectionHistory->begin());
    model = quickConnectionsModel(inputs);
    EXPECT_EQ(model.invitations->tiles.size(), 3U);
    EXPECT_FALSE(model.invitations->viewAll);

    // A link without any name shows its short id.
    ConnectionHistoryItem bare = invitation(QStringLiteral("bare"), 0);
    // Neither the history entry nor the link has a name now, which leaves the short id as the last
    // step of the fallback: link name of the entry, name of the link, short id.
    bare.link->name.reset();
    inputs.links.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{bare});
    model = quickConnectionsModel(inputs);
    EXPECT_EQ(model.invitations->tiles[0].title, QStringLiteral("bare"));

    // Nothing reconnectable: no group.
    inputs.links.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{revoked});
    EXPECT_FALSE(quickConnectionsModel(inputs).invitations.has_value());
}

// Uses a session whose link is not marked as personal. The tile with the session's short id gets
// the mark, the others are blocked, and the note tells the user why.
TEST(QuickConnectionsModelTest, DuringASessionInvitationsWaitAndTheSessionIsMarked) {
    QuickConnectionsInputs inputs;
    inputs.links.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{
            invitation(QStringLiteral("abc"), 1), invitation(QStringLiteral("def"), 2)});
    ShareLink session;
    session.shortId = QStringLiteral("abc");
    inputs.state.activeSession = session;
    QuickConnectionsModel model = quickConnectionsModel(inputs);
    ASSERT_TRUE(model.invitations.has_value());
    EXPECT_TRUE(model.invitations->tiles[0].selected);
    // Selected and connecting are separate flags: nothing is loading here, so the tile stands for
    // a finished connection.
    EXPECT_FALSE(model.invitations->tiles[0].connecting);
    EXPECT_FALSE(model.invitations->tiles[1].selected);
    EXPECT_FALSE(model.invitations->tiles[1].actionable);
    // `note` is optional and is compared directly with the text, so an absent note fails this
    // check as well.
    EXPECT_EQ(
        model.invitations->note,
        QStringLiteral("Disconnect from the current session before joining another invitation."));
    // The public invitation is the session's link when there is one.
    ShareLink invitationLink;
    invitationLink.shortId = QStringLiteral("def");
    // activeSession still names "abc". The mark moving to "def" shows that the public invitation
    // is asked first and the session only when there is no invitation.
    inputs.state.activePublicInvitation = invitationLink;
    model = quickConnectionsModel(inputs);
    EXPECT_FALSE(model.invitations->tiles[0].selected);
    EXPECT_TRUE(model.invitations->tiles[1].selected);
}

// Builds the link of a device's own session. The owner id is what ties it to a device: the tests
// below expect owner "studio" to match the listed device "studio", although the short id reads
// "device-studio".
ShareLink personalLink(const QString &ownerId) {
    ShareLink link;
    link.shortId = QStringLiteral("device-") + ownerId;
    link.ownerId = ownerId;
    link.isPersonal = true;
    return link;
}

// Separates the session a computer holds for itself, which must not block invitations, from
// sessions that steer something else, which must. Each step changes the state left by the one
// before, so their order matters.
TEST(QuickConnectionsModelTest, InThisComputersOwnPersonalSessionInvitationsCanBeJoined) {
    QuickConnectionsInputs inputs;
    inputs.links.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{
            invitation(QStringLiteral("abc"), 1), invitation(QStringLiteral("def"), 2)});
    // The normal signed-in state: registered, in its own personal session.
    inputs.state.activeSession = personalLink(QStringLiteral("me"));
    // The role matters along with the personal link. As the owner, this computer is not a guest of
    // another device, so there is nothing to disconnect from and no note is shown.
    inputs.state.myRole = app::share_link::ShareRole::owner;
    QuickConnectionsModel model = quickConnectionsModel(inputs);
    ASSERT_TRUE(model.invitations.has_value());
    for (const auto &tile : model.invitations->tiles) {
        EXPECT_TRUE(tile.actionable) << tile.key.toStdString();
        EXPECT_FALSE(tile.selected) << tile.key.toStdString();
    }
    EXPECT_FALSE(model.invitations->note.has_value());

    // Steering another of the account's devices is a session to leave first.
    inputs.state.activeSession = personalLink(QStringLiteral("studio"));
    inputs.state.myRole = app::share_link::ShareRole::controller;
    model = quickConnectionsModel(inputs);
    EXPECT_FALSE(model.invitations->tiles[0].actionable);
    EXPECT_TRUE(model.invitations->note.has_value());

    // So is steering a family member's device.
    inputs.state.activeSession = personalLink(QStringLiteral("mila-mac"));
    // The role goes back to owner, as in the first state that allowed joining. What blocks the
    // invitations now is the active family relationship, so role and link alone must not decide
    // it.
    inputs.state.myRole = app::share_link::ShareRole::owner;
    inputs.state.activeFamilyRelationshipId = QStringLiteral("rel1");
    model = quickConnectionsModel(inputs);
    EXPECT_FALSE(model.invitations->tiles[0].actionable);
    EXPECT_TRUE(model.invitations->note.has_value());
}

// The devices page and quick connections mark the same device as the one
// this computer plays on or steers.
struct ChosenDeviceCase {
    // Becomes the last part of the test's name, for which GoogleTest accepts only letters, digits
    // and underscores, and it must be unique within the list.
    const char *name;
    // Changes a default state in place, so each case spells out only the fields it depends on.
    std::function<void(ShareLinkState &)> arrange;
    // The listed id of the device asked about.
    const char *listedId;
    // The expected mark in both places. In quick connections it is also the opposite of what the
    // button's availability should be, because nothing is loading in these cases.
    bool chosen;
};

class ChosenDeviceCases : public ::testing::TestWithParam<ChosenDeviceCase> {};

// Runs one state through two separate routes, the overview of the devices page and the quick
// connections model, and holds both to the same expected value. A change to the matching rule in
// one of them alone therefore fails here.
TEST_P(ChosenDeviceCases, AreTheSameOnTheDevicesPageAndInQuickConnections) {
    const ChosenDeviceCase &c = GetParam();
    QuickConnectionsInputs inputs;
    // The current flag is left empty. With true the device would count as this computer, its tile
    // would be left out, and there would be nothing to compare.
    const OwnerPlaybackDeviceDto device =
        ownDevice(QString::fromLatin1(c.listedId), QStringLiteral("Studio"), true, std::nullopt);
    inputs.devices.devices = app::share_link::ownerDeviceViews({device});
    c.arrange(inputs.state);

    const app::share_link::OwnerDevicesOverview page =
        app::share_link::ownerDevicesOverview(inputs.state, inputs.devices);
    EXPECT_EQ(app::share_link::ownerDeviceRowFlags(app::share_link::ownerDeviceView(device), page)
                  .selected,
              c.chosen);

    const QuickConnectionsModel model = quickConnectionsModel(inputs);
    ASSERT_TRUE(model.devices.has_value());
    // The name is irrelevant to the match; what counts is that the single listed device got a
    // tile, so index 0 below is surely the device asked about.
    ASSERT_EQ(model.devices->tiles.size(), 1U);
    EXPECT_EQ(model.devices->tiles[0].selected, c.chosen);
    EXPECT_EQ(model.devices->tiles[0].actionable, !c.chosen);
}

// The cases cover the id match with blanks on either side, the personal session as a second source
// when no id is chosen, and the family connection that overrides both.
INSTANTIATE_TEST_SUITE_P(
    States, ChosenDeviceCases,
    ::testing::Values(ChosenDeviceCase{"NothingChosen", [](ShareLinkState &) {}, "studio", false},
                      ChosenDeviceCase{"Chosen",
                                       [](ShareLinkState &s) {
                                           s.selectedOwnerDeviceId = QStringLiteral("studio");
                                       },
                                       "studio", true},
                      ChosenDeviceCase{"BlanksAroundTheChosenId",
                                       [](ShareLinkState &s) {
                                           s.selectedOwnerDeviceId = QStringLiteral(" studio ");
                                       },
                                       "studio", true},
                      ChosenDeviceCase{"BlanksAroundTheListedId",
                                       [](ShareLinkState &s) {
                                           s.selectedOwnerDeviceId = QStringLiteral("studio");
                                       },
                                       " studio ", true},
                      ChosenDeviceCase{"BlanksAroundBoth",
                                       [](ShareLinkState &s) {
                                           // Both ids carry blanks, so they match only if both
                                           // sides treat them in the same way. The two cases above
                                           // have the blanks on one side only.
                                           s.selectedOwnerDeviceId = QStringLiteral(" studio ");
                                       },
                                       " studio ", true},
                      ChosenDeviceCase{"ItsPersonalSessionWithNothingChosen",
                                       [](ShareLinkState &s) {
                                           // No device id is chosen here. The owner of the
                                           // personal session, "studio", is what identifies the
                                           // device.
                                           s.activeSession = personalLink(QStringLiteral("studio"));
                                           s.myRole = app::share_link::ShareRole::controller;
                                       },
                                       "studio", true},
                      ChosenDeviceCase{"OwnPersonalSessionOfAnUnmarkedListedDevice",
                                       [](ShareLinkState &s) {
                                           s.activeSession = personalLink(QStringLiteral("studio"));
                                           // The same session seen as its owner. Since the list
                                           // does not flag the device as the current computer, it
                                           // is still shown, and the mark has to appear for this
                                           // role too.
                                           s.myRole = app::share_link::ShareRole::owner;
                                       },
                                       "studio", true},
                      ChosenDeviceCase{"AnotherDevicesPersonalSession",
                                       [](ShareLinkState &s) {
                                           // The session belongs to "other", so the listed
                                           // "studio" stays unmarked: a personal session marks
                                           // only the device that owns it.
                                           s.activeSession = personalLink(QStringLiteral("other"));
                                           s.myRole = app::share_link::ShareRole::controller;
                                       },
                                       "studio", false},
                      ChosenDeviceCase{"AFamilyDeviceSteered",
                                       [](ShareLinkState &s) {
                                           s.selectedOwnerDeviceId = QStringLiteral("studio");
                                           // The chosen id alone would match. The family
                                           // relationship cancels it, the same rule the
                                           // own-devices test checks for o3.
                                           s.activeFamilyRelationshipId = QStringLiteral("rel1");
                                       },
                                       "studio", false},
                      ChosenDeviceCase{"ABlankChosenIdFallsBackToThePersonalSession",
                                       [](ShareLinkState &s) {
                                           // A blank id counts as no choice. If it were taken as a
                                           // real id it would match nothing, and the session owned
                                           // by "studio" would not be consulted.
                                           s.selectedOwnerDeviceId = QStringLiteral("  ");
                                           s.activeSession = personalLink(QStringLiteral("studio"));
                                       },
                                       "studio", true}),
    [](const ::testing::TestParamInfo<ChosenDeviceCase> &info) { return info.param.name; });

TEST(QuickConnectionsModelTest, WhileTheBlocIsBusyNothingCanBePressed) {
    QuickConnectionsInputs inputs = familyInputs();
    // The loading flag with a family device as the target describes a connection being made. It
    // should block tiles in all three groups, not only the one that is connecting.
    inputs.state.isLoading = true;
    inputs.state.activeFamilyRelationshipId = QStringLiteral("rel1");
    inputs.state.activeFamilyDeviceId = QStringLiteral("d3");
    inputs.devices.devices = app::share_link::ownerDeviceViews(
        {ownDevice(QStringLiteral("o1"), QStringLiteral("Studio"), true, false)});
    inputs.links.connectionHistory = app::share_link::connectionHistoryViews(
        std::vector<ConnectionHistoryItem>{invitation(QStringLiteral("abc"), 1)});
    const QuickConnectionsModel model = quickConnectionsModel(inputs);
    // All three pointers lead to the same group type. The inputs fill the own devices and the
    // history, which is what allows the two optional groups to be dereferenced here.
    for (const auto *group : {&model.family, &*model.devices, &*model.invitations}) {
        for (const auto &tile : group->tiles) {
            SCOPED_TRACE(tile.key.toStdString());
            EXPECT_FALSE(tile.actionable);
            // Compares the flag with the outcome of the key test, so it checks both directions:
            // the d3 tile must be connecting and no other tile may be.
            EXPECT_EQ(tile.connecting, tile.key == QStringLiteral("quick_family_rel1_d3"));
        }
    }
    // Index 1 is d3, the second device of rel1 that qualifies. It stays selected while connecting,
    // so both flags can hold at once.
    EXPECT_TRUE(model.family.tiles[1].selected);
}

// ---------- the view ----------

class QuickConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The motion setting is shared beyond this fixture, so each test sets it explicitly
        // instead of relying on what ran before.
        ui::MotionSettings::shared().setReduceMotion(false);
        window.resize(720, 1200);
        column = new QVBoxLayout(&window);
        window.setLocale(QLocale(QStringLiteral("en_US")));
        // The window has to be shown, because Qt reports a child widget as visible only when its
        // parents are visible too, and the progress check depends on that.
        window.show();
    }

    // Turns each callback into a short string such as "family:rel1/d1" or "join:abc/remote", so
    // one comparison covers which action ran, with which arguments and how often. The lambdas hold
    // the fixture's `this` and must not run after it is gone.
    QuickConnectionsActions recordingActions() {
        QuickConnectionsActions actions;
        actions.onSelectFamilyDevice = [this](const QString &relationship, const QString &device) {
            calls.push_back(QStringLiteral("family:") + relationship + QLatin1Char('/') + device);
        };
        actions.onSelectOwnerDevice = [this](const QString &device) {
            calls.push_back(QStringLiteral("device:") + device);
        };
        actions.onJoin = [this](const QString &shortId, ShareJoinMode mode) {
            calls.push_back(QStringLiteral("join:") + shortId +
                            (mode == ShareJoinMode::remoteControl ? QStringLiteral("/remote")
                                                                  : QStringLiteral("/listen")));
        };
        actions.onOpenFamily = [this] { calls.push_back(QStringLiteral("open:family")); };
        actions.onOpenDevices = [this] { calls.push_back(QStringLiteral("open:devices")); };
        actions.onShowHistory = [this] { calls.push_back(QStringLiteral("open:history")); };
        actions.onRefresh = [this] { calls.push_back(QStringLiteral("refresh")); };
        return actions;
    }

    // The window is the parent and owns the view, so callers never delete the pointer and may use
    // it until the end of the test.
    QuickConnections *viewOf(const QuickConnectionsInputs &inputs) {
        auto *view = new QuickConnections(ui, inputs, recordingActions(), &window);
        column->addWidget(view);
        settle();
        return view;
    }

    // Brings the view to rest after a change: first the virtual clock moves on, so scheduled work
    // and animations can finish, then widgets marked for deletion are really removed.
    void settle() {
        scheduler.advance(1000);
        // Qt holds back deferred deletions until control returns to the event loop, which does not
        // happen inside a test. Without this call, findChild could still return a tile that has
        // been replaced, and checks for nullptr would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The assertion leaves only this helper, not the calling test, so a null control is recorded
    // as a failure and the test goes on with its next line.
    static void press(QWidget *control) {
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    }

    // Looks the key up as a Qt object name at any depth. A key that is not there gives nullptr,
    // which the tests use to show that a group or button was not built.
    QWidget *find(const QString &key) const { return window.findChild<QWidget *>(key); }

    // The order of these members matters. `ui` is built from the theme and the scheduler, so it
    // follows them, and the window is destroyed before all three, taking its views along while
    // what they were given still exists.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    std::vector<QString> calls;
};

// Fills the three groups so that each has something to press. The four invitations are one more
// than fit, which is needed for the history's "View all" to appear, and both join modes are among
// the first three.
QuickConnectionsInputs everyGroup() {
    QuickConnectionsInputs inputs = familyInputs();
    inputs.devices.devices = app::share_link::ownerDeviceViews(
        {ownDevice(QStringLiteral("me"), QStringLiteral("This Mac"), true, true),
         ownDevice(QStringLiteral("o1"), QStringLiteral("Studio"), true, false,
                   playing(QStringLiteral("Night Drive"), QStringLiteral("Kavinsky")))});
    inputs.links.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{
            invitation(QStringLiteral("abc"), 1, QStringLiteral("Friday mix")),
            invitation(QStringLiteral("rmt"), 2, QStringLiteral("Office radio"), true),
            invitation(QStringLiteral("ccc"), 3), invitation(QStringLiteral("ddd"), 4)});
    return inputs;
}

TEST_F(QuickConnectionsTest, EachButtonAsksForItsConnection) {
    viewOf(everyGroup());
    // Pairs each button's object name with the exact log entry it must cause. The first two show
    // that the relationship id and the device id arrive trimmed and in that order.
    const std::pair<const char *, const char *> cases[] = {
        {"quick_family_rel1_d1_action", "family:rel1/d1"},
        {"quick_family_rel2_d4_action", "family:rel2/d4"},
        {"quick_device_o1_action", "device:o1"},
        {"quick_invitation_abc_action", "join:abc/listen"},
        {"quick_invitation_rmt_action", "join:rmt/remote"},
        {"quick_family_block_view_all", "open:family"},
        {"quick_devices_block_view_all", "open:devices"},
        {"quick_invitations_block_view_all", "open:history"},
        {"quick_connections_refresh", "refresh"},
    };
    for (const auto &[key, call] : cases) {
        SCOPED_TRACE(key);
        // Cleared before each press, so the comparison below requires exactly one call: a button
        // that fired twice or also set off a neighbour would fail.
        calls.clear();
        QWidget *control = find(QString::fromLatin1(key));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isEnabled());
        press(control);
        EXPECT_EQ(calls, std::vector<QString>{QString::fromLatin1(call)});
    }
    EXPECT_EQ(find(QStringLiteral("quick_device_me")), nullptr);
    EXPECT_NE(find(QStringLiteral("share_quick_connections")), nullptr);
}

TEST_F(QuickConnectionsTest, CurrentConnectionIsMarkedNotOffered) {
    QuickConnectionsInputs inputs = everyGroup();
    inputs.state.activeFamilyRelationshipId = QStringLiteral("rel1");
    inputs.state.activeFamilyDeviceId = QStringLiteral("d1");
    QuickConnections *view = viewOf(inputs);
    // The connected tile has no button at all. A mark under the "_trailing" name takes its place.
    EXPECT_EQ(find(QStringLiteral("quick_family_rel1_d1_action")), nullptr);
    QWidget *mark = find(QStringLiteral("quick_family_rel1_d1_trailing"));
    ASSERT_NE(mark, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(mark);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Connected"));
    // Read through the accessibility interface, so the test covers what a screen reader is told
    // and not only what is drawn.
    EXPECT_TRUE(node->state().selected);
    // While the connection is being made, the mark says so and nothing else
    // can be pressed.
    inputs.state.isLoading = true;
    view->render(inputs);
    settle();
    // Queried again after the render, because the mark may have been replaced and an accessibility
    // interface does not outlive its widget.
    node = QAccessible::queryAccessibleInterface(
        find(QStringLiteral("quick_family_rel1_d1_trailing")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Connecting..."));
    calls.clear();
    for (const char *key :
         {"quick_family_rel2_d4_action", "quick_device_o1_action", "quick_invitation_abc_action"}) {
        SCOPED_TRACE(key);
        QWidget *button = find(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        // Pressed although disabled, so the empty log afterwards proves that a click has no
        // effect, beyond the enabled flag being false.
        press(button);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(QuickConnectionsTest, RefreshWaitsForARunningLoad) {
    QuickConnectionsInputs inputs;
    inputs.familyError = true;
    QuickConnections *view = viewOf(inputs);
    EXPECT_FALSE(find(QStringLiteral("quick_connections_progress"))->isVisible());
    // The family retry is expected to log "refresh", the same entry as the general refresh button:
    // it has no callback of its own.
    press(find(QStringLiteral("quick_family_retry")));
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("refresh")});
    EXPECT_EQ(find(QStringLiteral("quick_family_block_note")), nullptr);
    inputs.familyLoading = true;
    // The error stays set while the load runs, so the retry line is still there to be found, now
    // disabled together with the general button, and the progress line becomes visible.
    view->render(inputs);
    settle();
    EXPECT_TRUE(find(QStringLiteral("quick_connections_progress"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("quick_family_retry"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("quick_connections_refresh"))->isEnabled());
    // The family group alone; no own devices, no invitations.
    EXPECT_NE(find(QStringLiteral("quick_family_block")), nullptr);
    EXPECT_EQ(find(QStringLiteral("quick_devices_block")), nullptr);
    EXPECT_EQ(find(QStringLiteral("quick_invitations_block")), nullptr);
}

TEST_F(QuickConnectionsTest, MissingActionsLeaveButtonsDisabledAndViewAllHidden) {
    // Built directly and not through viewOf, which would supply the recording actions. With no
    // callbacks the connect buttons stay in place but disabled, while "View all" is not built.
    auto *view = new QuickConnections(ui, everyGroup(), {}, &window);
    column->addWidget(view);
    settle();
    EXPECT_FALSE(find(QStringLiteral("quick_family_rel1_d1_action"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("quick_connections_refresh"))->isEnabled());
    EXPECT_EQ(find(QStringLiteral("quick_family_block_view_all")), nullptr);
    // Handing the actions over later must be enough to bring the buttons to life; the inputs are
    // not rendered again by the test.
    view->setActions(recordingActions());
    settle();
    press(find(QStringLiteral("quick_family_rel1_d1_action")));
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("family:rel1/d1")});
}

TEST_F(QuickConnectionsTest, ButtonGoesUnderTheTextsWhenTheTileIsNarrow) {
    viewOf(everyGroup());
    const auto arrangement = [this] {
        QWidget *tile = find(QStringLiteral("quick_device_o1"));
        QWidget *button = find(QStringLiteral("quick_device_o1_action"));
        QWidget *title = find(QStringLiteral("quick_device_o1_title"));
        const QPoint buttonAt = button->mapTo(tile, QPoint(0, 0));
        const QPoint titleAt = title->mapTo(tile, QPoint(0, 0));
        // Positions are taken relative to the tile. With the title at y 10 and 20 high, a button
        // at y 40 counts as below (40 > 30), while one beside the title at y 12 does not.
        return std::pair{tile->width(), buttonAt.y() > titleAt.y() + title->height()};
    };
    window.resize(720, 1200);
    settle();
    settle();
    auto [wide, under] = arrangement();
    EXPECT_GE(wide, 300);
    EXPECT_FALSE(under);
    window.resize(300, 1200);
    settle();
    settle();
    auto [narrow, stacked] = arrangement();
    // Besides the tile this confirms that the window really shrank. A minimum width in the layout
    // could have held it wider, and the stacked arrangement would then not have been tested.
    EXPECT_LT(narrow, 300);
    EXPECT_TRUE(stacked);
}

TEST_F(QuickConnectionsTest, ALongSubtitleTakesAtMostTwoLines) {
    QuickConnectionsInputs inputs;
    QString longName;
    // Thirty repetitions of 21 characters make 630, far more than two lines can hold at this
    // width, for the device name and the song alike.
    for (int i = 0; i < 30; ++i) {
        longName += QStringLiteral("Very long song title ");
    }
    inputs.devices.devices = app::share_link::ownerDeviceViews({ownDevice(
        QStringLiteral("o1"), longName, true, false, playing(longName, QStringLiteral("Artist")))});
    viewOf(inputs);
    window.resize(360, 1200);
    settle();
    settle();
    // The lookup asks for the concrete type as well as the name, so a subtitle made from another
    // kind of widget would yield nullptr.
    auto *subtitle = window.findChild<components::cards::ShadowedText *>(
        QStringLiteral("quick_device_o1_subtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->lineCount(subtitle->width()), 2);
    // Only the display is cut. The accessible name keeps the full text, with the blank at the end
    // of the song name trimmed before the dash.
    EXPECT_EQ(subtitle->accessibleName(), longName.trimmed() + QStringLiteral(" — Artist"));
    auto *title = window.findChild<components::cards::CardTextLine *>(
        QStringLiteral("quick_device_o1_title"));
    ASSERT_NE(title, nullptr);
    // The title is handled differently from the subtitle: it is shortened within its line and does
    // not wrap.
    EXPECT_TRUE(title->isElided());
}

TEST_F(QuickConnectionsTest, AnOwnerThatRendersDuringThePressIsSafe) {
    // The owner hands over the busy state from inside the press: the tile
    // that was pressed is replaced while its press is still running.
    QuickConnectionsInputs inputs = everyGroup();
    QuickConnections *view = viewOf(inputs);
    QuickConnectionsActions actions = recordingActions();
    // `inputs` is captured by reference and changed inside the callback, so it must live as long
    // as the view can call back; here both last until the end of the test.
    actions.onSelectOwnerDevice = [this, view, &inputs](const QString &device) {
        calls.push_back(QStringLiteral("device:") + device);
        inputs.state.isLoading = true;
        inputs.state.selectedOwnerDeviceId = device;
        view->render(inputs);
    };
    view->setActions(actions);
    settle();
    press(find(QStringLiteral("quick_device_o1_action")));
    settle();
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("device:o1")});
    // The selected and loading state turns the button into the connecting mark, so the absent
    // button proves that the render from within the press took effect, and the single log entry
    // that the press was not repeated.
    EXPECT_EQ(find(QStringLiteral("quick_device_o1_action")), nullptr);
    QAccessibleInterface *node =
        QAccessible::queryAccessibleInterface(find(QStringLiteral("quick_device_o1_trailing")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Connecting..."));
}

// ---------- screenshots ----------

TEST_F(QuickConnectionsTest, Screenshots) {
    // The images depend on the font, so on a machine without it the test is skipped instead of
    // saving pictures with a substitute.
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    QuickConnectionsInputs empty;
    QuickConnectionsInputs failed;
    failed.familyError = true;
    failed.devices.error = QStringLiteral("offline");
    // The own-devices group is reloading while the family group is not, so one image shows a
    // disabled retry line, an enabled one and the refresh in progress.
    failed.devices.loading = true;
    QuickConnectionsInputs all = everyGroup();
    QuickConnectionsInputs current = everyGroup();
    ShareLink session;
    session.shortId = QStringLiteral("abc");
    session.name = QStringLiteral("Friday mix");
    // The session shares its short id with the newest invitation. That tile is drawn as connected,
    // and the note about disconnecting first appears under the others.
    current.state.activeSession = session;
    QuickConnectionsInputs connecting = everyGroup();
    connecting.state.selectedOwnerDeviceId = QStringLiteral("o1");
    connecting.state.isLoading = true;
    const std::pair<const char *, const QuickConnectionsInputs *> shots[] = {
        {"empty", &empty},
        {"failed", &failed},
        {"all_groups", &all},
        {"current_marked", &current},
        {"connecting", &connecting}};
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // Set before a page is created, since the page copies the background colour into its
        // palette once and would not follow a later change.
        theme.setBrightness(brightness);
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const auto &[name, inputs] : shots) {
                    // Each picture gets a fresh page on the stack. The view and layout belong to
                    // it and are gone before the next round, so no state carries over between
                    // pictures.
                    QWidget page;
                    page.setLayoutDirection(direction);
                    // Right-to-left pages use the Russian locale, so these images vary the
                    // mirrored layout and the language setting at the same time.
                    page.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                        : QStringLiteral("en_US")));
                    page.setAutoFillBackground(true);
                    QPalette palette = page.palette();
                    palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                    page.setPalette(palette);
                    auto *pageColumn = new QVBoxLayout(&page);
                    pageColumn->addWidget(
                        new QuickConnections(ui, *inputs, recordingActions(), &page));
                    page.resize(width, page.sizeHint().height());
                    page.show();
                    settle();
                    settle();
                    // The width is fixed, so the height is worked out again once the texts have
                    // wrapped. Qt returns -1 from heightForWidth when the layout has no such
                    // dependency, and the size hint is used then.
                    page.resize(width, page.heightForWidth(width) > 0 ? page.heightForWidth(width)
                                                                      : page.sizeHint().height());
                    settle();
                    // Each varying part goes into the name, so no two pictures overwrite each
                    // other, for example "share_link/quick_connections_failed_dark_599_rtl".
                    const QString file =
                        QStringLiteral("share_link/quick_connections_%1_%2_%3_%4")
                            .arg(QString::fromLatin1(name))
                            .arg(brightness == ui::theme::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"))
                            .arg(width)
                            .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                              : QStringLiteral("ltr"));
                    ASSERT_FALSE(test::saveScreenshot(page, file).isEmpty());
                    ++saved;
                }
            }
        }
    }
    // 2 brightness values x 2 widths x 2 directions x 5 states = 40. Adding a state or a width
    // means changing this number as well.
    EXPECT_EQ(saved, 40);
}

} // namespace
} // namespace lirva::app::screens::share_link
