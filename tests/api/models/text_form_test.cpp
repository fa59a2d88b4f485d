// Text form, equality and hash, including that secrets never reach the text
// form (which ends up in logs) while `toJson` still sends them.

#include "api/models/friend_playlist_dto.h"
#include "api/models/genre.h"
#include "api/models/playback_command_request.h"
#include "api/models/playback_snapshot_dto.h"
#include "api/models/share_clock_response.h"
#include "api/models/share_link_detail_response.h"
#include "api/models/share_session_capabilities_dto.h"
#include "api/models/song.h"
#include "api/models/track_relationship.h"
#include "tests/api/models/model_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace lirva::api::models::test {
namespace {

// The decoder is called without a null check, so the type must be registered. A read error is not
// caught here and fails the test that asked.
QString textOf(std::string_view type, std::string_view input) {
    const auto model = ModelRegistry::instance().find(type)(parseJson(input));
    return model ? model->toString() : QStringLiteral("<null>");
}

// One JSON input whose text form must hide some fields while its wire form keeps them.
struct SecretCase {
    std::string name;
    std::string type;
    std::string input;
    // Matched as plain substrings, so a short value needs its "=" in front: "ut" alone would be
    // found inside the model name "EmulatorAuth", while "=ut" matches only a printed value.
    std::vector<std::string> hidden; // field names and values that must not show
    // Left empty, only the hidden strings are checked.
    std::string expectedText;        // the whole text form, when given
};

void PrintTo(const SecretCase &c, std::ostream *os) {
    *os << c.name;
}

class SecretFieldTest : public ::testing::TestWithParam<SecretCase> {};

TEST_P(SecretFieldTest, LeftOutOfTextFormButWritten) {
    const SecretCase &c = GetParam();
    const QString text = textOf(c.type, c.input);
    for (const std::string &hidden : c.hidden) {
        // A non-fatal check, so one run reports every string that leaks and not just the first.
        EXPECT_FALSE(text.contains(QString::fromStdString(hidden)))
            << hidden << " in " << text.toStdString();
    }
    if (!c.expectedText.empty()) {
        EXPECT_EQ(text.toStdString(), c.expectedText);
    }
    // The wire form is unchanged: every key that was read is written back.
    EXPECT_EQ(decodeAndWrite(c.type, c.input), parseJson(c.input).dump());
}

// The hidden names are those the text form would print, which can differ from the JSON keys:
// "access_token" on the wire is looked for as "accessToken". A secret's name has to vanish
// together with its value, so a model holding nothing else prints as empty brackets, as in
// "WSConnectResponse[]". The nested case checks that a model printed inside another still leaves
// its own secrets out.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecretFieldTest,
    ::testing::Values(
        SecretCase{"RealtimeToken",
                   "WSConnectResponse",
                   R"({"token":"eyJhbGciOi.secret"})",
                   {"token", "eyJhbGciOi"},
                   "WSConnectResponse[]"},
        SecretCase{"SubscriptionTokenAndLease",
                   "ShareSessionContextDto",
                   R"({"sessionId":"s1","subscriptionToken":"sub-secret","hostLeaseId":"lease-7"})",
                   {"subscriptionToken", "sub-secret", "hostLeaseId", "lease-7"},
                   "ShareSessionContextDto[protocolVersion=null, sessionId=s1, generation=null, "
                   "connectionId=null, channel=null, role=null, capabilities=null, "
                   "localPlaybackMode=null, status=null]"},
        SecretCase{
            "NestedContextHidesItsSecrets",
            "OwnerPlaybackDeviceSessionDto",
            R"({"device":{"deviceId":"d1"},"context":{"sessionId":"s1","subscriptionToken":"sub-secret","hostLeaseId":"lease-7"}})",
            {"subscriptionToken", "sub-secret", "hostLeaseId", "lease-7"},
            ""},
        SecretCase{"LeaseRenewal",
                   "RenewHostLeaseRequest",
                   R"({"connectionId":"c1","hostLeaseId":"lease-7","generation":3})",
                   {"hostLeaseId", "lease-7"},
                   "RenewHostLeaseRequest[connectionId=c1, generation=3]"},
        SecretCase{"ObservationLease",
                   "HostObservationRequest",
                   R"({"connectionId":"c1","hostLeaseId":"lease-7","snapshot":{"revision":2}})",
                   {"hostLeaseId", "lease-7"},
                   ""},
        SecretCase{
            "SignInWithApple",
            "UserAuthDto",
            R"({"systemId":"d1","storeFront":"us","appleIdentityToken":"id-tok","appleAuthorizationCode":"auth-code","appleNonce":"nonce-1","appleEmail":"a@b.c"})",
            {"appleIdentityToken", "id-tok", "appleAuthorizationCode", "auth-code", "appleNonce",
             "nonce-1"},
            ""},
        SecretCase{"EmulatorTokens",
                   "EmulatorAuth",
                   R"({"id":"e","userToken":"ut","developerToken":"dt","jwt":"jw"})",
                   {"userToken", "developerToken", "jwt", "=ut", "=dt", "=jw"},
                   "EmulatorAuth[id=e, storeFront=null]"},
        SecretCase{"InviteLink",
                   "RelationshipInviteDto",
                   R"({"id":"i1","inviteUrl":"https://x/invite/abc"})",
                   {"inviteUrl", "invite/abc"},
                   ""},
        SecretCase{"InviteToken",
                   "AcceptRelationshipInviteRequest",
                   R"({"token":"one-time"})",
                   {"token", "one-time"},
                   "AcceptRelationshipInviteRequest[]"},
        SecretCase{
            "SpotifyTokens",
            "SpotifyApiResponse",
            R"({"access_token":"at","token_type":"Bearer","expires_in":3600,"refresh_token":"rt","scope":"s"})",
            {"accessToken", "refreshToken", "=at", "=rt"},
            "SpotifyApiResponse[tokenType=Bearer, expiresIn=3600, scope=s]"},
        SecretCase{"SpotifyRefresh",
                   "SpotifyRefreshRequest",
                   R"({"refresh_token":"rt","scope":"s"})",
                   {"refreshToken", "=rt"},
                   "SpotifyRefreshRequest[scope=s]"},
        SecretCase{
            "SpotifyExchange",
            "SpotifyExchangeRequest",
            R"({"code":"c0de","state":"st","code_verifier":"ver","redirect_uri":"app://cb"})",
            {"code=", "c0de", "codeVerifier", "ver"},
            "SpotifyExchangeRequest[state=st, redirectUri=app://cb]"}),
    [](const ::testing::TestParamInfo<SecretCase> &info) { return info.param.name; });

// The input gives serverSendTimeMs first, yet the text lists serverReceiveTimeMs first: the order
// comes from the model's fields, not from the JSON that was read.
TEST(TextFormTest, NamesEveryFieldInOrder) {
    EXPECT_EQ(textOf("ShareClockResponse", R"({"serverSendTimeMs":2,"serverReceiveTimeMs":1})"),
              QStringLiteral("ShareClockResponse[serverReceiveTimeMs=1, serverSendTimeMs=2]"));
    // Absent fields are shown as null in the text form, although toJson leaves them out for models
    // such as this one's neighbour PlaybackCommandRequest.
    EXPECT_EQ(
        textOf("ShareClockResponse", "{}"),
        QStringLiteral("ShareClockResponse[serverReceiveTimeMs=null, serverSendTimeMs=null]"));
    // The closing bracket belongs to the expected text, which also fixes payload as the last field
    // shown.
    EXPECT_TRUE(
        textOf("PlaybackCommandRequest", R"({"connectionId":"c","commandId":"k"})")
            .startsWith(QStringLiteral("PlaybackCommandRequest[connectionId=c, commandId=k, "
                                       "generation=null, baseRevision=null, queueRevision=null, "
                                       "type=null, expectedTrackInstanceId=null, "
                                       "targetTrackInstanceId=null, payload=null]")));
}

TEST(TextFormTest, ShowsValuesOfEveryKind) {
    // Nested models print in full with their own type name, and lists put their elements between
    // brackets. The enumeration appears by name, and the date-time 0 appears as "1970-01-01
    // 00:00:00.000Z", with a blank where the wire form has a "T".
    EXPECT_EQ(
        textOf(
            "ShareLinkDetailResponse",
            R"({"link":{"mode":"Listen","isRevoked":false,"createdAt":0},"connections":[{"id":"a"},{"id":"b"}]})"),
        QStringLiteral(
            "ShareLinkDetailResponse[link=ShareLink[id=null, shortId=null, ownerId=null, "
            "ownerUserId=null, isPersonal=null, devicePlatform=null, name=null, mode=Listen, "
            "isRevoked=false, createdAt=1970-01-01 00:00:00.000Z, revokedAt=null, "
            "updatedAt=null], connections=[SharedConnection[id=a, linkId=null, sessionId=null, "
            "userId=null, role=null, localPlaybackMode=null, isActive=null, connectedAt=null, "
            "lastSeenAt=null, disconnectedAt=null, disconnectReason=null], SharedConnection[id=b, "
            "linkId=null, sessionId=null, userId=null, role=null, localPlaybackMode=null, "
            "isActive=null, connectedAt=null, lastSeenAt=null, disconnectedAt=null, "
            "disconnectReason=null]], activeConnectionsCount=null, "
            "usesPlaybackDeviceSession=null]"));
    // The field is a double, so the integer 1 that was read prints as 1.0.
    const QString snapshot = textOf("PlaybackSnapshotDto", R"({"playbackRate":1,"queue":[]})");
    EXPECT_TRUE(snapshot.contains(QStringLiteral("playbackRate=1.0,"))) << snapshot.toStdString();
    // The first bracket after "queue=[" closes the empty list and the second closes the model, so
    // queue must stay the last field.
    EXPECT_TRUE(snapshot.endsWith(QStringLiteral("queue=[]]")));
    // Strings in a list print without quotes, unlike those inside a free-form JSON value such as
    // the meta below.
    EXPECT_EQ(textOf("FriendPlaylistDto", R"({"songIsrcs":["A","B"],"type":"DisLike"})"),
              QStringLiteral("FriendPlaylistDto[shareId=null, type=DisLike, name=null, "
                             "description=null, imageUrl=null, songIsrcs=[A, B], createdAt=null]"));
    // A field that holds any JSON prints as compact JSON, with its quotes kept.
    EXPECT_EQ(textOf("Genre", R"({"meta":{"k":[1,"x"]}})"),
              QStringLiteral("Genre[href=null, id=null, meta={\"k\":[1,\"x\"]}, attributes=null, "
                             "type=null]"));
}

// Two JSON inputs for the same type and whether the models read from them must be equal.
struct EqualityCase {
    std::string name;
    std::string type;
    std::string a;
    std::string b;
    bool equal;
};

void PrintTo(const EqualityCase &c, std::ostream *os) {
    *os << c.name;
}

class EqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(EqualityTest, ComparesFieldByField) {
    const EqualityCase &c = GetParam();
    // The decoder is not checked for null, so a mistyped type name in a case would crash the test
    // instead of failing it cleanly.
    const auto decode = ModelRegistry::instance().find(c.type);
    const auto a = decode(parseJson(c.a));
    const auto b = decode(parseJson(c.b));
    // Both must have decoded before they are dereferenced below; a case whose input gives no model
    // is a failure, not an inequality.
    ASSERT_TRUE(a && b);
    // Comparing the result with the flag lets one test cover equal and unequal pairs.
    EXPECT_EQ(*a == *b, c.equal);
    if (c.equal) {
        // Equal models must also write the same JSON, even when they were read from different
        // forms: createdAt 1000 and "1970-01-01T00:00:01Z" both come out as the same UTC text.
        EXPECT_EQ(a->toJson(), b->toJson());
    }
}

// Equality works on what was read, not on the JSON text: key order is irrelevant, 1 equals 1.0 in
// a double field, and 1000 milliseconds equal one second past the epoch. Absence is a value of its
// own, distinct from an empty string and from an empty list. Lists compare by order and length,
// and an empty object counts as an element, so [{"id":"a"},{}] has two.
INSTANTIATE_TEST_SUITE_P(
    Cases, EqualityTest,
    ::testing::Values(
        EqualityCase{"SameJson", "ShareLink", R"({"id":"1","mode":"Listen","createdAt":5})",
                     R"({"id":"1","mode":"Listen","createdAt":5})", true},
        EqualityCase{"KeyOrderDoesNotMatter", "ShareLink", R"({"id":"1","name":"n"})",
                     R"({"name":"n","id":"1"})", true},
        EqualityCase{"AbsentDiffersFromEmpty", "ShareLink", R"({"name":""})", "{}", false},
        EqualityCase{"EnumDiffers", "ShareLink", R"({"mode":"Listen"})", R"({"mode":"Control"})",
                     false},
        EqualityCase{"SameInstantDifferentForm", "ShareLink", R"({"createdAt":1000})",
                     R"({"createdAt":"1970-01-01T00:00:01Z"})", true},
        EqualityCase{"ListOrderMatters", "FriendPlaylistDto", R"({"songIsrcs":["A","B"]})",
                     R"({"songIsrcs":["B","A"]})", false},
        EqualityCase{"ModelListOrderMatters", "ShareLinkDetailResponse",
                     R"({"connections":[{"id":"a"},{"id":"b"}]})",
                     R"({"connections":[{"id":"b"},{"id":"a"}]})", false},
        EqualityCase{"ListLengthMatters", "ShareLinkDetailResponse",
                     R"({"connections":[{"id":"a"}]})", R"({"connections":[{"id":"a"},{}]})",
                     false},
        EqualityCase{"EmptyListDiffersFromAbsent", "PlaybackSnapshotDto", R"({"queue":[]})", "{}",
                     false},
        EqualityCase{"NestedModelCompared", "Song",
                     R"({"attributes":{"name":"x","genreNames":["Pop"]}})",
                     R"({"attributes":{"name":"x","genreNames":["Rock"]}})", false},
        EqualityCase{"AnyValueMapsCompareByValue", "Genre", R"({"meta":{"a":1}})",
                     R"({"meta":{"a":1}})", true},
        EqualityCase{"DoubleComparedByValue", "PlaybackSnapshotDto", R"({"playbackRate":1})",
                     R"({"playbackRate":1.0})", true}),
    [](const ::testing::TestParamInfo<EqualityCase> &info) { return info.param.name; });

// The same text is read twice, so the two songs share nothing and can only match by value, through
// nested attributes, lists and relationships.
TEST(HashTest, EqualModelsHashAlike) {
    const char *json =
        R"({"href":"/s","id":"1","meta":{"m":[1]},"attributes":{"name":"N","genreNames":["Pop"],"durationInMillis":1000,"previews":[{"url":"u"}]},"relationships":{"albums":{"data":[{"id":"al"}]}},"rating":"Like"})";
    const auto a = Song::fromJson(parseJson(json));
    const auto b = Song::fromJson(parseJson(json));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->hashCode(), b->hashCode());
    // The std::hash specialisation has to agree with hashCode, as it is what the unordered set
    // below uses.
    EXPECT_EQ(std::hash<Song>{}(*a), a->hashCode());

    std::unordered_set<Song> set{*a, *b};
    // The second copy equals the first and is not stored again.
    EXPECT_EQ(set.size(), 1U);
    Song changed = *a;
    // Changing one field is enough to make the song a different key. The set then holds two
    // entries by inequality alone, so this would be true even if both hashes happened to collide.
    changed.rating = Rating::DisLike;
    EXPECT_NE(changed, *a);
    set.insert(changed);
    EXPECT_EQ(set.size(), 2U);
}

TEST(HashTest, BooleanAndAbsentContributions) {
    ShareClockResponse absent;
    // With every field absent the hash is zero, so absent fields contribute nothing.
    EXPECT_EQ(absent.hashCode(), 0U);
    ShareSessionCapabilitiesDto capabilities{true, false, std::nullopt};
    // One true, one false and one absent flag add up to 1231 + 1237 + 0 = 2468. The exact sum is
    // fixed here, so another way of combining the fields would fail.
    EXPECT_EQ(capabilities.hashCode(), 1231U + 1237U);
}

TEST(ModelInCodeTest, BuiltModelsWriteOnlyWhatIsSet) {
    PlaybackCommandRequest request;
    request.connectionId = QStringLiteral("c1");
    request.commandId = QStringLiteral("k1");
    request.type = PlaybackCommandType::SelectTrack;
    // The inner braces hold a string and a value, which the JSON library takes as a key and its
    // value, so this is the object {"index":3} and not an array.
    request.payload = Json{{"index", 3}};
    EXPECT_EQ(
        request.toJson().dump(),
        R"({"connectionId":"c1","commandId":"k1","type":"SelectTrack","payload":{"index":3}})");
    // fromJson returns an optional, and an empty one never equals a model, so a failed read fails
    // here too.
    EXPECT_EQ(PlaybackCommandRequest::fromJson(request.toJson()), request);
}

TEST(ModelInCodeTest, RecursiveCatalogueGraphCopiesAndCompares) {
    TrackRelationship tracks;
    Song song;
    song.id = QStringLiteral("s1");
    // The same song is put in twice on purpose: a list keeps duplicates, as the size and the
    // written JSON below confirm.
    tracks.data = std::vector<Song>{song, song};
    const TrackRelationship copy = tracks;
    // The copy owns its own songs, so equality has to follow the contents and not their addresses.
    EXPECT_EQ(copy, tracks);
    ASSERT_TRUE(copy.data.has_value());
    EXPECT_EQ(copy.data->size(), 2U);
    EXPECT_EQ(copy.toJson().dump(), R"({"data":[{"id":"s1"},{"id":"s1"}]})");
}

} // namespace
} // namespace lirva::api::models::test
