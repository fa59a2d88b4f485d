/*
 * Drives the relationships gateway over HTTP against a local fake backend and checks the decoded
 * models, the requests sent and the English sentence a failed call turns into. Each test starts
 * its own backend and signs in four users, and as() then builds a gateway for any of them, so a
 * change made by one user can be read back from another's side. Expected failures go through
 * failure(), which turns the ApiException into its sentence and status. The fake itself is also
 * used directly, to read tokens and recorded requests, force an expiry or plant the next answer.
 */
#include "api/client/api_exception.h"
#include "api/models/family_playback_device_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/rest/api_client.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/relationships/relationship_texts.h"
#include "tests/support/fake_services/fake_relationships.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"

#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

namespace lirva::app::share_link::relationships {
namespace {

namespace models = api::models;
using test::FakeRelationships;

// The gateway of three users of the fake backend: the signed-in user
// (fake-user-1), their family member (fake-user-2) and their friend
// (fake-user-3); a fourth has no relationship yet.
class GeneratedRelationshipsGatewayTest : public ::testing::Test {
protected:
    // The sign-in order fixes the user numbers: gateway-a is pushed first and so becomes user 1. A
    // failed ASSERT_TRUE here makes GoogleTest skip the test body, so no test runs with an empty
    // token list.
    void SetUp() override {
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        for (const char *system : {"gateway-a", "gateway-b", "gateway-c", "gateway-d"}) {
            tokens.push_back(QString::fromLatin1(fakes.signInToken(QString::fromLatin1(system))));
        }
    }

    // The gateway as the user with this number (1 to 4) calls.
    [[nodiscard]] GeneratedRelationshipsGateway as(int user) const {
        // User numbers start at 1 and the vector at 0, so as(4) reads tokens[3]. With 0 the cast
        // would wrap to a huge index and at() would throw. Each call creates a new client, so two
        // calls share nothing but the backend's state.
        return GeneratedRelationshipsGateway(api::rest::ApiClient::create(
            api::rest::HttpBearerAuth(tokens.at(static_cast<std::size_t>(user - 1))),
            QStringLiteral("http://") + fakes.backendAuthority()));
    }

    // The sentence a failed call shows in English.
    template <typename T>
    [[nodiscard]] static QString failure(QCoro::Task<T> task, qint64 *status = nullptr) {
        // Only ApiException is expected. Anything else, such as a decoding error of another type,
        // leaves this function and fails the test instead of passing as a sentence.
        try {
            (void)test::runTask(std::move(task));
        } catch (const api::client::ApiException &error) {
            // Written only on a failed call, so callers start their variable at 0 and a later
            // check for 403 cannot pass by accident.
            if (status != nullptr) {
                *status = error.code();
            }
            // std::current_exception() has to be called inside the handler. Outside it would be
            // null, and a null error reads as the generic sentence.
            return relationshipErrorMessage(std::current_exception(), QStringLiteral("en"));
        }
        // Records the failure without stopping the test; the empty string returned next then also
        // fails the caller's comparison with a sentence.
        ADD_FAILURE() << "the call succeeded";
        return {};
    }

    test::FakeServices fakes;
    // Indexed by user number minus one.
    std::vector<QString> tokens;
};

// Reads one relationship from both ends: person is the other party, so user 1 sees fake-user-3 as
// their friend, while user 2 sees fake-user-1 in the family entry.
TEST_F(GeneratedRelationshipsGatewayTest, ListsTheUsersFamilyAndFriendWithTheirNames) {
    // The temporary gateway lives until the end of the full expression, and runTask finishes the
    // call within it. A task kept in a variable for later would outlive its gateway.
    const std::vector<models::RelationshipDto> list = test::runTask(as(1).getRelationships());
    // Fatal on purpose, because the lines below index the list without a check of their own.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, QStringLiteral("fake-relationship-family"));
    EXPECT_EQ(list[0].kind, models::RelationshipKind::Family);
    EXPECT_EQ(personName(QStringLiteral("en"), list[0]), QStringLiteral("Dana Rivera"));
    EXPECT_EQ(list[1].kind, models::RelationshipKind::Friend);
    EXPECT_EQ(list[1].person->userId, QStringLiteral("fake-user-3"));
    // The family member sees the same relationship from the other side.
    const std::vector<models::RelationshipDto> theirs = test::runTask(as(2).getRelationships());
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].person->userId, QStringLiteral("fake-user-1"));
    EXPECT_TRUE(test::runTask(as(4).getRelationships()).empty());
}

TEST_F(GeneratedRelationshipsGatewayTest, ReadsFamilyDevicesButNotAFriendsDevices) {
    const std::vector<models::FamilyPlaybackDeviceDto> devices =
        test::runTask(as(1).getDevices(QStringLiteral("fake-relationship-family")));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].isAvailable, true);
    EXPECT_EQ(devices[0].nowPlaying->name, QStringLiteral("Morning"));
    EXPECT_EQ(devices[1].isAvailable, false);
    qint64 status = 0;
    // A bare 403 would read as the missing-permission sentence, so getting the family sentence
    // shows that the answer's error code reached the message as well as its status.
    EXPECT_EQ(failure(as(1).getDevices(QStringLiteral("fake-relationship-friend")), &status),
              QStringLiteral("Family access is no longer available. Refresh the list."));
    EXPECT_EQ(status, 403);
}

TEST_F(GeneratedRelationshipsGatewayTest, ReadsAFriendsLibraryThirtyAtMost) {
    const auto gateway = as(1);
    const std::vector<models::FriendPlaylistDto> playlists =
        test::runTask(gateway.getPlaylists(QStringLiteral("fake-relationship-friend")));
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0].songIsrcs.size(), 3);
    const std::vector<models::FriendLikedSongDto> likes =
        test::runTask(gateway.getLikes(QStringLiteral("fake-relationship-friend")));
    ASSERT_EQ(likes.size(), 2u);
    // A field the backend leaves out arrives as nullopt, not as an empty string.
    EXPECT_EQ(likes[1].storeFront, std::nullopt);
    // The caller passes only the relationship id, so limit=30 can only come from the gateway.
    // QStringList::contains compares whole entries, which pins the method, path and query
    // together.
    const QStringList &requests = fakes.relationships().requests();
    EXPECT_TRUE(requests.contains(QStringLiteral(
        "GET /api/relationships/fake-relationship-friend/library/playlists?limit=30")));
    EXPECT_TRUE(requests.contains(
        QStringLiteral("GET /api/relationships/fake-relationship-friend/library/likes?limit=30")));
}

// The steps build on each other: the invitation user 1 makes is previewed by user 4, refused to
// its maker, accepted once, refused the second time and then looked up in the lists.
TEST_F(GeneratedRelationshipsGatewayTest, AnInvitationIsMadePreviewedAcceptedOnceAndListed) {
    const std::optional<models::RelationshipInviteDto> invite =
        test::runTask(as(1).createInvite(models::RelationshipKind::Family));
    // Everything after this dereferences invite, its id and its inviteUrl, so the test must stop
    // here if one is missing.
    ASSERT_TRUE(invite && invite->id && invite->inviteUrl);
    EXPECT_EQ(invite->status, models::RelationshipInviteStatus::Pending);
    // Taken from the fake by invitation id rather than cut out of the link, so the next line
    // compares two independent values.
    const QString token = fakes.relationships().inviteToken(*invite->id);
    EXPECT_TRUE(invite->inviteUrl->endsWith(QStringLiteral("/invite/") + token));

    const std::optional<models::RelationshipInvitePreviewDto> preview =
        test::runTask(as(4).getInvitePreview(token));
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->inviterDisplayName, QStringLiteral("Alex Rivera"));
    EXPECT_EQ(preview->kind, models::RelationshipKind::Family);
    EXPECT_EQ(preview->canAccept, true);
    // The refusal must leave the invitation pending, since user 4 accepts the same token next.
    EXPECT_EQ(failure(as(1).acceptInvite(token)),
              QStringLiteral("You can’t accept your own invitation."));

    const std::optional<models::RelationshipDto> joined = test::runTask(as(4).acceptInvite(token));
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->kind, models::RelationshipKind::Family);
    // The person is seen from the accepting side, so it is the inviter's name.
    EXPECT_EQ(personName(QStringLiteral("en"), *joined), QStringLiteral("Alex Rivera"));
    EXPECT_EQ(failure(as(4).acceptInvite(token)),
              QStringLiteral("This invitation has already been used."));

    // The list holds the invitations a user made, not those they accepted: user 1 has one entry,
    // user 4 has none.
    const std::vector<models::RelationshipInviteDto> mine = test::runTask(as(1).getInvites());
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].status, models::RelationshipInviteStatus::Accepted);
    EXPECT_EQ(mine[0].redeemedBy->userId, QStringLiteral("fake-user-4"));
    EXPECT_TRUE(test::runTask(as(4).getInvites()).empty());
    // The two relationships from the start plus the one just joined make three.
    EXPECT_EQ(test::runTask(as(1).getRelationships()).size(), 3u);
}

TEST_F(GeneratedRelationshipsGatewayTest, ARevokedOrExpiredInvitationCannotBeAccepted) {
    const auto revoked = test::runTask(as(1).createInvite(models::RelationshipKind::Friend));
    const auto expired = test::runTask(as(1).createInvite(models::RelationshipKind::Friend));
    ASSERT_TRUE(revoked && expired);
    // Revoking goes through the gateway, while expiry is set in the fake directly, which spares
    // the test a wait.
    test::runTask(as(1).revokeInvite(*revoked->id));
    fakes.relationships().expireInvite(*expired->id);
    EXPECT_EQ(failure(as(4).acceptInvite(fakes.relationships().inviteToken(*revoked->id))),
              QStringLiteral("This invitation was revoked."));
    EXPECT_EQ(failure(as(4).acceptInvite(fakes.relationships().inviteToken(*expired->id))),
              QStringLiteral("This invitation has expired."));
    // Revoking is not repeatable: the second call on the same invitation is an error, not a silent
    // success.
    EXPECT_EQ(failure(as(1).revokeInvite(*revoked->id)),
              QStringLiteral("This invitation changed. Refresh and try again."));
    // Another user's invitation is not theirs to revoke.
    EXPECT_EQ(failure(as(4).revokeInvite(*expired->id)),
              QStringLiteral("This invitation was not found or the link is invalid."));
    EXPECT_EQ(failure(as(4).getInvitePreview(QStringLiteral("no-such-token"))),
              QStringLiteral("This invitation was not found or the link is invalid."));
    const std::vector<models::RelationshipInviteDto> mine = test::runTask(as(1).getInvites());
    ASSERT_EQ(mine.size(), 2u);
    // The invitation created second is listed first, so these indexes run opposite to the order of
    // creation above.
    EXPECT_EQ(mine[0].status, models::RelationshipInviteStatus::Expired);
    EXPECT_EQ(mine[1].status, models::RelationshipInviteStatus::Revoked);
}

TEST_F(GeneratedRelationshipsGatewayTest, FamilyIsDowngradedToFriendsAndAFriendRemoved) {
    const auto gateway = as(1);
    test::runTask(gateway.downgrade(QStringLiteral("fake-relationship-family")));
    // Asks the backend's own state, so the check does not rest on what the gateway reports.
    EXPECT_EQ(fakes.relationships().kindBetween(QStringLiteral("fake-user-1"),
                                                QStringLiteral("fake-user-2")),
              QStringLiteral("Friend"));
    // The relationship still exists but is a friendship now, and a downgrade needs a family one.
    EXPECT_EQ(failure(gateway.downgrade(QStringLiteral("fake-relationship-family"))),
              QStringLiteral("Family access is no longer available. Refresh the list."));
    // The friend removes it from their side.
    test::runTask(as(3).remove(QStringLiteral("fake-relationship-friend")));
    // User 1 began with user 2 as family and user 3 as friend. The first became a friend and the
    // second is gone, which leaves one entry, for user 2.
    const std::vector<models::RelationshipDto> left = test::runTask(gateway.getRelationships());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, models::RelationshipKind::Friend);
    EXPECT_EQ(left[0].person->userId, QStringLiteral("fake-user-2"));
    // Removing what the other side has already removed fails too.
    EXPECT_EQ(failure(gateway.remove(QStringLiteral("fake-relationship-friend"))),
              QStringLiteral("Family access is no longer available. Refresh the list."));
}

TEST_F(GeneratedRelationshipsGatewayTest, IdentifiersGoAsGivenInsideOnePathSegment) {
    // Were the leading blank trimmed, the id would match the family relationship and the call
    // would succeed.
    EXPECT_EQ(failure(as(1).getDevices(QStringLiteral(" fake-relationship-family"))),
              QStringLiteral("Family access is no longer available. Refresh the list."));
    // Were the slash sent unencoded, the path could resolve to /api/relationship-invites, a
    // different endpoint.
    EXPECT_EQ(failure(as(1).remove(QStringLiteral("../relationship-invites"))),
              QStringLiteral("Family access is no longer available. Refresh the list."));
    // Both relationships are still there, so the odd identifier removed nothing.
    EXPECT_EQ(test::runTask(as(1).getRelationships()).size(), 2u);
}

TEST_F(GeneratedRelationshipsGatewayTest, AnAnswerWithoutABodyIsAnEmptyListOrNothing) {
    // Plants bodiless answers, with 204 and with 200, before the calls that meet them. The preview
    // entry stops at the slash because the token follows it.
    FakeRelationships &fake = fakes.relationships();
    fake.answerNext(QStringLiteral("GET /api/relationships"), 204, {});
    fake.answerNext(QStringLiteral("GET /api/relationship-invites"), 200, {});
    fake.answerNext(QStringLiteral("GET /api/relationship-invites/public/"), 204, {});
    fake.answerNext(QStringLiteral("POST /api/relationship-invites"), 204, {});
    // Calls that return a list give an empty one; calls that return a single object give nullopt.
    // Neither throws.
    EXPECT_TRUE(test::runTask(as(1).getRelationships()).empty());
    EXPECT_TRUE(test::runTask(as(1).getInvites()).empty());
    EXPECT_EQ(test::runTask(as(1).getInvitePreview(QStringLiteral("any"))), std::nullopt);
    EXPECT_EQ(test::runTask(as(1).createInvite(models::RelationshipKind::Friend)), std::nullopt);
}

TEST_F(GeneratedRelationshipsGatewayTest, AnAccountRequiredAnswerReadsAsTheSignInSentence) {
    fakes.relationships().setAccountRequired(true);
    qint64 status = 0;
    // The status is 403 here as well, yet the sentence is about signing in and not about
    // permission, because a known code goes before the status.
    EXPECT_EQ(failure(as(1).getRelationships(), &status),
              QStringLiteral("Sign in to your Lirva account to use Family and Friends."));
    EXPECT_EQ(status, 403);
}

TEST_F(GeneratedRelationshipsGatewayTest, ABodyThatIsNotTheModelFailsAsADecodingError) {
    // The body is valid JSON but an object where a list is expected. Unlike a missing body, it
    // must not pass for an empty list.
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationships"), 200,
                                     R"({"not": "a list"})");
    EXPECT_ANY_THROW((void)test::runTask(as(1).getRelationships()));
}

TEST_F(GeneratedRelationshipsGatewayTest, ATransportFailureShowsTheGenericSentence) {
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // Built by hand because as() always points at the running backend.
    const GeneratedRelationshipsGateway gateway(
        api::rest::ApiClient::create(api::rest::HttpBearerAuth(tokens[0]),
                                     QStringLiteral("http://127.0.0.1:") + QString::number(port)));
    qint64 status = 0;
    EXPECT_EQ(failure(gateway.getInvites(), &status),
              QStringLiteral("Couldn’t complete the request. Please try again."));
    // No HTTP answer was received; the client reports a transport failure as 400, a status that
    // has no sentence of its own.
    EXPECT_EQ(status, 400);
}

} // namespace
} // namespace lirva::app::share_link::relationships
