// Enumeration codecs: exact, case-sensitive wire texts; anything else decodes
// to no value.

#include "api/models/content_type_resource.h"
#include "api/models/playback_command_status.h"
#include "api/models/playback_command_type.h"
#include "api/models/rating.h"
#include "api/models/relationship_invite_status.h"
#include "api/models/relationship_kind.h"
#include "api/models/session_mode.h"
#include "api/models/session_role.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/share_session_status.h"
#include "api/models/user_playlist_type.h"
#include "tests/api/models/model_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace lirva::api::models::test {
namespace {

struct EnumCase {
    std::string name;
    std::string type;
    // Being JSON, a text carries its own quotes, which lets the same table also feed null,
    // numbers, booleans and objects.
    std::string input;    // JSON text
    std::string expected; // the wire text decoded, or "" for no value
};

// Shows the row name in failure output instead of the raw bytes of the four strings.
void PrintTo(const EnumCase &c, std::ostream *os) {
    *os << c.name;
}

class EnumDecodeTest : public ::testing::TestWithParam<EnumCase> {};

// Reaches each enumeration through the registry by its type name, so a row checks the registration
// as well as the decoder.
TEST_P(EnumDecodeTest, DecodesByExactWireText) {
    const EnumCase &c = GetParam();
    const ModelRegistry::Decoder decode = ModelRegistry::instance().find(c.type);
    // A name the registry does not know must stop the test here, before the call below goes
    // through a null decoder.
    ASSERT_NE(decode, nullptr);
    // Makes sure the name stands for an enumeration, as the last step reads the result as a plain
    // text.
    ASSERT_TRUE(ModelRegistry::instance().isEnum(c.type));
    const std::optional<AnyModel> constant = decode(parseJson(c.input));
    // An enumeration's toJson is its wire text as a JSON string. "DisLike" read as Rating comes
    // back unchanged, while "Dislike" decodes to no value and is compared as an empty text.
    EXPECT_EQ(constant ? constant->toJson().get<std::string>() : std::string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnumDecodeTest,
    ::testing::Values(
        EnumCase{"Family", "RelationshipKind", R"("Family")", "Family"},
        EnumCase{"Friend", "RelationshipKind", R"("Friend")", "Friend"},
        EnumCase{"LowerCaseFamily", "RelationshipKind", R"("family")", ""},
        EnumCase{"UpperCaseFamily", "RelationshipKind", R"("FAMILY")", ""},
        EnumCase{"PluralFriends", "RelationshipKind", R"("Friends")", ""},
        EnumCase{"EmptyText", "RelationshipKind", R"("")", ""},
        EnumCase{"Null", "RelationshipKind", "null", ""},
        EnumCase{"NumberOne", "RelationshipKind", "1", ""},
        EnumCase{"NumberZero", "SessionMode", "0", ""},
        EnumCase{"BooleanTrue", "SessionMode", "true", ""},
        EnumCase{"ObjectValue", "SessionMode", R"({"Control":1})", ""},
        EnumCase{"TrailingBlank", "SessionMode", R"("Listen ")", ""},
        EnumCase{"Redeeming", "RelationshipInviteStatus", R"("Redeeming")", "Redeeming"},
        EnumCase{"ActiveIsNoInviteStatus", "RelationshipInviteStatus", R"("Active")", ""},
        EnumCase{"WaitingForHost", "ShareSessionStatus", R"("WaitingForHost")", "WaitingForHost"},
        EnumCase{"PlayOnThisDevice", "ShareLocalPlaybackMode", R"("PlayOnThisDevice")",
                 "PlayOnThisDevice"},
        EnumCase{"Controller", "SessionRole", R"("Controller")", "Controller"},
        EnumCase{"SelectTrack", "PlaybackCommandType", R"("SelectTrack")", "SelectTrack"},
        EnumCase{"LowerSelectTrack", "PlaybackCommandType", R"("selectTrack")", ""},
        EnumCase{"Expired", "PlaybackCommandStatus", R"("Expired")", "Expired"},
        EnumCase{"ArtistRecom", "ContentTypeResource", R"("ArtistRecom")", "ArtistRecom"},
        EnumCase{"LowerArtistRecom", "ContentTypeResource", R"("artistRecom")", ""},
        EnumCase{"RatingDisLike", "Rating", R"("DisLike")", "DisLike"},
        EnumCase{"RatingDislike", "Rating", R"("Dislike")", ""},
        EnumCase{"RatingLowerLike", "Rating", R"("like")", ""},
        EnumCase{"NewLoveArtists", "UserPlaylistType", R"("NewLoveArtists")", "NewLoveArtists"},
        EnumCase{"LowerNewLoveArtists", "UserPlaylistType", R"("newLoveArtists")", ""},
        EnumCase{"PlaylistDisLike", "UserPlaylistType", R"("DisLike")", "DisLike"},
        EnumCase{"PlaylistDislike", "UserPlaylistType", R"("Dislike")", ""}),
    [](const ::testing::TestParamInfo<EnumCase> &info) { return info.param.name; });

// Checks one enumeration in both directions, text to constant and back. E cannot be deduced from
// the texts, so the caller has to name it. A failed ASSERT leaves only this helper, and the
// calling test goes on to its next enumeration.
template <class E>
void expectWireTextsRoundTrip(std::initializer_list<std::string_view> texts) {
    // Catches a constant added without a text in the caller's list; the loop walks that list and
    // would not notice it.
    ASSERT_EQ(EnumTraits<E>::kWireTexts.size(), texts.size());
    std::size_t index = 0;
    for (const std::string_view text : texts) {
        const std::optional<E> constant = EnumCodec<E>::decode(text);
        ASSERT_TRUE(constant.has_value()) << text;
        // Ties the position in the list to the constant's numeric value, so the values have to run
        // from 0 without gaps. WaitingForHost, second in ShareSessionStatus, must be 1.
        EXPECT_EQ(static_cast<std::size_t>(*constant), index) << text;
        EXPECT_EQ(wireText(*constant), text);
        ++index;
    }
}

// Order matters as much as spelling here: inserting a constant in the middle shifts those after it
// and fails the test. The same text may have different numbers in different enumerations: Expired
// is 3 in PlaybackCommandStatus and 4 in RelationshipInviteStatus.
TEST(EnumWireTextTest, EveryConstantInDeclaredOrder) {
    expectWireTextsRoundTrip<SessionMode>({"Control", "Listen"});
    expectWireTextsRoundTrip<SessionRole>({"Owner", "Controller", "Listener"});
    expectWireTextsRoundTrip<ShareSessionStatus>({"Active", "WaitingForHost", "Closed"});
    expectWireTextsRoundTrip<ShareLocalPlaybackMode>({"PlayOnThisDevice", "RemoteOnly"});
    expectWireTextsRoundTrip<PlaybackCommandType>({"Play", "Pause", "Seek", "SelectTrack",
                                                   "ReplaceQueue", "SetShuffle", "SetRepeat",
                                                   "Forward"});
    expectWireTextsRoundTrip<PlaybackCommandStatus>({"Pending", "Applied", "Rejected", "Expired"});
    expectWireTextsRoundTrip<RelationshipKind>({"Friend", "Family"});
    expectWireTextsRoundTrip<RelationshipInviteStatus>(
        {"Pending", "Redeeming", "Accepted", "Revoked", "Expired"});
    expectWireTextsRoundTrip<ContentTypeResource>(
        {"None", "Artist", "Album", "Song", "ArtistRecom", "PlaylistRecom"});
    expectWireTextsRoundTrip<Rating>({"None", "Like", "Loading", "DisLike"});
    // DisLike is 7 here but 3 in Rating, so the two cannot be converted into each other by number.
    expectWireTextsRoundTrip<UserPlaylistType>({"None", "Love", "Personal", "NewLove",
                                                "YourLoveSongs", "New", "NewLoveArtists",
                                                "DisLike"});
}

// Covers the QString entry points, which have to match case as strictly as the JSON path: "Listen"
// is found and "listen" gives no value.
TEST(EnumWireTextTest, TransformerDecodesQStrings) {
    EXPECT_EQ(SessionModeTypeTransformer::decode(QStringLiteral("Listen")), SessionMode::Listen);
    EXPECT_EQ(SessionModeTypeTransformer::decode(QStringLiteral("listen")), std::nullopt);
    EXPECT_EQ(wireQString(ShareLocalPlaybackMode::RemoteOnly), QStringLiteral("RemoteOnly"));
}

} // namespace
} // namespace lirva::api::models::test
