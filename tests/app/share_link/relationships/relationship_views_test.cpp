/*
 * Checks how backend DTOs for relationships, invitations, previews and friend playlists become the
 * views the pages read. A test fills a DTO by hand, passes it through one conversion function and
 * compares the result with a literal view, so neither a network nor an event loop is needed.
 * Statuses run through a parameterized table; the remaining fields are covered by single tests,
 * with default DTOs standing for answers in which nothing was sent. The tests share no state and
 * may run in any order.
 */
#include "app/share_link/views/relationship_views.h"

#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace relationship_views_test {

struct InviteStatusCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // characters GoogleTest accepts there.
    const char *name;
    api::models::RelationshipInviteStatus wire;
    RelationshipInviteStatus expected;
};

class RelationshipInviteStatusTest : public ::testing::TestWithParam<InviteStatusCase> {};

TEST_P(RelationshipInviteStatusTest, EveryStatusOfTheBackendKeepsItsMeaning) {
    api::models::RelationshipInviteDto invite;
    // The other fields stay at their defaults: the status must convert without an id or a kind
    // beside it.
    invite.status = GetParam().wire;
    EXPECT_EQ(relationshipInviteView(invite).status, GetParam().expected);
}

using Wire = api::models::RelationshipInviteStatus;
// The rows are written out by hand, so a status added to the wire enum is covered only once it
// gets a row here.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RelationshipInviteStatusTest,
    ::testing::Values(
        InviteStatusCase{"Pending", Wire::Pending, RelationshipInviteStatus::Pending},
        InviteStatusCase{"Redeeming", Wire::Redeeming, RelationshipInviteStatus::Redeeming},
        InviteStatusCase{"Accepted", Wire::Accepted, RelationshipInviteStatus::Accepted},
        InviteStatusCase{"Revoked", Wire::Revoked, RelationshipInviteStatus::Revoked},
        InviteStatusCase{"Expired", Wire::Expired, RelationshipInviteStatus::Expired}),
    [](const ::testing::TestParamInfo<InviteStatusCase> &info) {
        return std::string(info.param.name);
    });

TEST(RelationshipViews, KeepWhatTheBackendSentAndLeaveAbsentFieldsAbsent) {
    api::models::RelationshipDto family;
    // The spaces around the id are deliberate: they would disappear if the conversion trimmed what
    // it copies.
    family.id = QStringLiteral(" r-1 ");
    family.kind = api::models::RelationshipKind::Family;
    family.person =
        api::models::RelationshipPersonDto{QStringLiteral("u-1"), QStringLiteral("Dana")};
    const RelationshipView view = relationshipView(family);
    EXPECT_EQ(view.id, QStringLiteral(" r-1 "));
    EXPECT_EQ(view.kind, RelationshipKind::Family);
    // Fatal on purpose, because the next line dereferences the optional.
    ASSERT_TRUE(view.person.has_value());
    EXPECT_EQ(view.person->displayName, QStringLiteral("Dana"));

    // A DTO with nothing set must give empty optionals, not empty strings or a default kind.
    const RelationshipView bare = relationshipView(api::models::RelationshipDto{});
    EXPECT_EQ(bare.id, std::nullopt);
    EXPECT_EQ(bare.kind, std::nullopt);
    EXPECT_EQ(bare.person, std::nullopt);

    api::models::RelationshipInviteDto invite;
    invite.kind = api::models::RelationshipKind::Friend;
    // A person with an id but no name stays a person; only the name is absent.
    invite.redeemedBy = api::models::RelationshipPersonDto{QStringLiteral("u-2"), std::nullopt};
    const RelationshipInviteView inviteView = relationshipInviteView(invite);
    EXPECT_EQ(inviteView.kind, RelationshipKind::Friend);
    EXPECT_EQ(inviteView.status, std::nullopt);
    ASSERT_TRUE(inviteView.redeemedBy.has_value());
    EXPECT_EQ(inviteView.redeemedBy->displayName, std::nullopt);
}

TEST(RelationshipViews, APlaylistCountsItsSongsAndKindsGoBothWays) {
    api::models::FriendPlaylistDto playlist;
    playlist.name = QStringLiteral("Road trip");
    playlist.songIsrcs = {QStringLiteral("USRC17607839"), QStringLiteral("GBAYE0601498"),
                          QStringLiteral("USUM71703861")};
    // The view carries the number of songs, not their codes: three ISRCs give 3.
    EXPECT_EQ(friendPlaylistView(playlist), (FriendPlaylistView{QStringLiteral("Road trip"), 3}));
    for (const RelationshipKind kind : {RelationshipKind::Friend, RelationshipKind::Family}) {
        EXPECT_EQ(relationshipKind(wireRelationshipKind(kind)), kind);
    }
    // The round trip above would also pass if both functions swapped Friend and Family; this fixed
    // pair rules that out.
    EXPECT_EQ(wireRelationshipKind(RelationshipKind::Family),
              api::models::RelationshipKind::Family);
}

TEST(RelationshipViews, APreviewKeepsWhoSentItWhatForAndWhetherItCanBeAccepted) {
    api::models::RelationshipInvitePreviewDto preview;
    preview.inviterDisplayName = QStringLiteral("Alex Rivera");
    preview.kind = api::models::RelationshipKind::Family;
    preview.status = api::models::RelationshipInviteStatus::Pending;
    preview.canAccept = true;
    EXPECT_EQ(
        relationshipInvitePreviewView(preview),
        (RelationshipInvitePreviewView{QStringLiteral("Alex Rivera"), RelationshipKind::Family,
                                       RelationshipInviteStatus::Pending, true}));
    // Fields missing from a preview match those of a default view, so no inviter, kind or status
    // is made up.
    EXPECT_EQ(relationshipInvitePreviewView(api::models::RelationshipInvitePreviewDto{}),
              RelationshipInvitePreviewView{});
}

} // namespace relationship_views_test
} // namespace lirva::app::share_link
