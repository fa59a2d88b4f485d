// Which past connections are offered for a quick reconnection, and how:
// the rules as tables over history items, and one history loaded from the
// fake backend through the bloc.
#include "api/models/connection_history_item.h"
#include "app/share_link/links/connection_history_reconnect.h"

#include "api/models/session_mode.h"
#include "api/models/session_role.h"
#include "api/models/share_local_playback_mode.h"

#include <gtest/gtest.h>

#include <optional>

namespace lirva::app::share_link {
namespace {

using api::models::SessionMode;
using api::models::SessionRole;
using api::models::SharedConnection;
using api::models::ShareLink;
using api::models::ShareLocalPlaybackMode;
using api::models::Timestamp;

// The defaults describe a reconnectable, undated item with a link and no roles, so a table row
// names just what differs from that. Rows use designated initializers, which must follow the order
// of declaration: a field that is moved here breaks the rows that name it.
struct ItemFields {
    // Goes into both the item and its link, so the two never disagree in these tests.
    std::optional<QString> shortId = QStringLiteral("abc");
    std::optional<bool> canReconnect = true;
    std::optional<SessionRole> role{};
    std::optional<SessionRole> connectionRole{};
    std::optional<ShareLocalPlaybackMode> mode{};
    std::optional<SessionMode> linkMode{};
    std::optional<bool> revoked{};
    std::optional<bool> personal{};
    // Minutes after 2026-01-01 00:00 UTC; none: undated.
    std::optional<int> minute{};
    // When false, no link is made, and linkMode, revoked and personal have no effect.
    bool withLink = true;
};

// The backend's item with these fields, as shared listening reads it.
ConnectionHistoryView item(const ItemFields &fields) {
    api::models::ConnectionHistoryItem made;
    made.shortId = fields.shortId;
    made.canReconnect = fields.canReconnect;
    made.role = fields.role;
    // A connection exists only when a row sets one of its fields. Other rows leave it absent, and
    // then the rules have the item's own role to go by.
    if (fields.connectionRole || fields.mode) {
        SharedConnection connection;
        connection.role = fields.connectionRole;
        connection.localPlaybackMode = fields.mode;
        made.connection = connection;
    }
    if (fields.withLink) {
        ShareLink link;
        link.shortId = fields.shortId;
        link.mode = fields.linkMode;
        link.isRevoked = fields.revoked;
        link.isPersonal = fields.personal;
        made.link = link;
    }
    if (fields.minute) {
        // The minute is widened to 64 bits before it is multiplied, since an int product would
        // overflow above 35,791 minutes, about 24 days. Minute 30 adds 1,800,000 ms to the base.
        made.connectedAt =
            Timestamp::fromEpochMilliseconds(1'767'225'600'000LL + qint64(*fields.minute) * 60'000);
    }
    return connectionHistoryView(made);
}

// The expected values are given by position in the table, and three of them are bools in a row:
// remote control, short id, reconnectable. Swapping two of these fields would still compile.
struct ItemCase {
    const char *name;
    ItemFields fields;
    bool remoteControl;
    bool hasShortId;
    bool reconnectable;
    ShareJoinMode joinMode;
};

class ConnectionHistoryItemRules : public ::testing::TestWithParam<ItemCase> {};

// The four rules are checked on the same item because they are independent answers: an item may
// support remote control and still not be reconnectable, as with a blank short id.
TEST_P(ConnectionHistoryItemRules, DecideControlReconnectAndJoinMode) {
    const ItemCase &param = GetParam();
    const ConnectionHistoryView made = item(param.fields);
    EXPECT_EQ(supportsRemoteControl(made), param.remoteControl);
    EXPECT_EQ(hasReconnectShortId(made), param.hasShortId);
    EXPECT_EQ(isReconnectable(made), param.reconnectable);
    EXPECT_EQ(preferredJoinMode(made), param.joinMode);
}

constexpr auto kOwner = SessionRole::Owner;
constexpr auto kController = SessionRole::Controller;
constexpr auto kListener = SessionRole::Listener;
constexpr auto kRemoteOnly = ShareLocalPlaybackMode::RemoteOnly;
constexpr auto kHere = ShareLocalPlaybackMode::PlayOnThisDevice;

// A controller role, a control link or remote-only playback each give remote control, but an owner
// gets none even with a control link and remote-only playback together. The join mode is
// remoteControl only where control is supported and playback is remote-only; a controller playing
// on this device joins to listen. Reconnecting needs a short id that is not blank and canReconnect
// set to true, so an absent flag counts as no.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionHistoryItemRules,
    ::testing::Values(
        ItemCase{"listener_on_listen_link",
                 {.role = kListener, .linkMode = SessionMode::Listen},
                 false,
                 true,
                 true,
                 ShareJoinMode::listen},
        ItemCase{"listener_on_control_link",
                 {.role = kListener, .linkMode = SessionMode::Control},
                 true,
                 true,
                 true,
                 ShareJoinMode::listen},
        ItemCase{"controller_playing_here",
                 {.connectionRole = kController, .mode = kHere, .linkMode = SessionMode::Listen},
                 true,
                 true,
                 true,
                 ShareJoinMode::listen},
        ItemCase{"remote_only_listener",
                 {.connectionRole = kListener, .mode = kRemoteOnly},
                 true,
                 true,
                 true,
                 ShareJoinMode::remoteControl},
        ItemCase{"owner_on_control_link_remote_only",
                 {.role = kOwner, .mode = kRemoteOnly, .linkMode = SessionMode::Control},
                 false,
                 true,
                 true,
                 ShareJoinMode::listen},
        // The connection's role wins over the item's.
        ItemCase{"connection_owner_over_item_controller",
                 {.role = kController, .connectionRole = kOwner},
                 false,
                 true,
                 true,
                 ShareJoinMode::listen},
        ItemCase{"blank_short_id",
                 {.shortId = QStringLiteral("  "), .role = kController},
                 true,
                 false,
                 false,
                 ShareJoinMode::listen},
        ItemCase{
            "no_short_id", {.shortId = std::nullopt}, false, false, false, ShareJoinMode::listen},
        ItemCase{"can_reconnect_absent",
                 {.canReconnect = std::nullopt},
                 false,
                 true,
                 false,
                 ShareJoinMode::listen},
        ItemCase{"can_reconnect_false",
                 {.canReconnect = false},
                 false,
                 true,
                 false,
                 ShareJoinMode::listen}),
    [](const ::testing::TestParamInfo<ItemCase> &info) { return info.param.name; });

// One row is a whole history with the answers of both selections, which follow different rules and
// may disagree.
struct ListCase {
    const char *name;
    // Listed in any order; the minute, not the position, says which is newer.
    std::vector<ItemFields> items;
    // Short ids of the quick-reconnect invitations, in order.
    QStringList invitations;
    // Short id of the latest quick reconnect, or none.
    std::optional<QString> latest;
};

class QuickReconnectRules : public ::testing::TestWithParam<ListCase> {};

// Keeps the ids as they are, spaces included, so the tests can see that trimming serves the
// comparison alone. A missing id becomes an empty string.
QStringList shortIds(const std::vector<ConnectionHistoryView> &items) {
    QStringList ids;
    for (const ConnectionHistoryView &made : items) {
        ids << made.shortId.value_or(QString());
    }
    return ids;
}

// Both functions get the same unsorted list. The latest reconnect is checked on its own because it
// need not be the first invitation, nor be among the invitations at all.
TEST_P(QuickReconnectRules, OfferTheNewestUsableInvitations) {
    const ListCase &param = GetParam();
    std::vector<ConnectionHistoryView> items;
    for (const ItemFields &fields : param.items) {
        items.push_back(item(fields));
    }
    EXPECT_EQ(shortIds(quickReconnectInvitations(items)), param.invitations);
    const std::optional<ConnectionHistoryView> latest = latestQuickReconnect(items);
    // shortId is itself optional, so "no latest item" and an expected value of none compare
    // directly, without reading through an empty optional.
    EXPECT_EQ(latest ? latest->shortId : std::nullopt, param.latest);
}

// Invitations are reduced to the newest entry of each trimmed short id before unusable ones are
// dropped. With "abc" joinable at minute 5 but not at minute 9, the list is therefore empty;
// dropping first would offer minute 5. The latest reconnect skips blank and unreconnectable
// entries one by one, so it does find minute 5. It also does not look at revoked or personal:
// "gone" at minute 9 is the latest, while the invitations hold just "ok". An item without a link
// passes both.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickReconnectRules,
    ::testing::Values(
        ListCase{"empty", {}, {}, std::nullopt},
        ListCase{"newest_first",
                 {{.shortId = QStringLiteral("old"), .minute = 1},
                  {.shortId = QStringLiteral("new"), .minute = 30},
                  {.shortId = QStringLiteral("mid"), .minute = 10}},
                 {QStringLiteral("new"), QStringLiteral("mid"), QStringLiteral("old")},
                 QStringLiteral("new")},
        // The newest entry of a short id decides, even when it cannot be
        // joined; the latest reconnect still finds the older one.
        ListCase{"newer_unreconnectable_hides_older",
                 {{.shortId = QStringLiteral("abc"), .minute = 5},
                  {.shortId = QStringLiteral("abc"), .canReconnect = false, .minute = 9}},
                 {},
                 QStringLiteral("abc")},
        ListCase{"short_ids_compared_trimmed",
                 {{.shortId = QStringLiteral(" abc "), .minute = 9},
                  {.shortId = QStringLiteral("abc"), .minute = 5}},
                 {QStringLiteral(" abc ")},
                 QStringLiteral(" abc ")},
        ListCase{"revoked_and_personal_never_offered",
                 {{.shortId = QStringLiteral("gone"), .revoked = true, .minute = 9},
                  {.shortId = QStringLiteral("mine"), .personal = true, .minute = 8},
                  {.shortId = QStringLiteral("ok"), .minute = 1}},
                 {QStringLiteral("ok")},
                 QStringLiteral("gone")},
        ListCase{"without_link_passes",
                 {{.shortId = QStringLiteral("bare"), .minute = 3, .withLink = false}},
                 {QStringLiteral("bare")},
                 QStringLiteral("bare")},
        ListCase{
            "blank_short_ids_skipped",
            {{.shortId = QStringLiteral(" "), .minute = 9}, {.shortId = std::nullopt, .minute = 8}},
            {},
            std::nullopt},
        // Undated entries count as 1970: after every dated one.
        ListCase{"undated_after_dated",
                 {{.shortId = QStringLiteral("undated")},
                  {.shortId = QStringLiteral("dated"), .minute = 0}},
                 {QStringLiteral("dated"), QStringLiteral("undated")},
                 QStringLiteral("dated")},
        ListCase{"latest_skips_unreconnectable",
                 {{.shortId = QStringLiteral("a"), .canReconnect = false, .minute = 9},
                  {.shortId = QStringLiteral("b"), .minute = 2}},
                 {QStringLiteral("b")},
                 QStringLiteral("b")}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::app::share_link
