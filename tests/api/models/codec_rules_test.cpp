// The reading and writing rules every backend model shares, each run as a
// table over a few representative models through decoding by type name.

#include "api/models/renew_host_lease_request.h"
#include "api/models/share_link.h"
#include "api/models/shared_queue_item_dto.h"
#include "tests/api/models/model_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace lirva::api::models::test {
namespace {

// One row of the tables below. A new rule is added as a row, without a new test body.
struct Case {
    // Becomes the last part of the test's full name, so GoogleTest needs it non-empty, unique
    // within its table and free of blanks and punctuation.
    std::string name;
    // Resolved by name at run time, so a misspelt type still compiles and shows up only when its
    // row runs. Enumerations are reached here through a model that holds them, such as mode in
    // ShareLink.
    std::string type;
    // The spelling of a number counts: 3 is an integer and 3.0 is not. 9223372036854775807, the
    // largest signed 64-bit value, is kept, while one more leaves the field absent.
    std::string input;
    // Compared character by character, so it must follow the model's own key order and number
    // format, not the input's. RatingSong given rating, storeFront and isrc comes back as isrc,
    // storeFront, rating and an artistIds list the input never had, and a playbackRate of 1 comes
    // back as 1.0. Integer dates are milliseconds since 1970 in UTC, so 86400000, which is 24 * 60
    // * 60 * 1000, is written as 1970-01-02T00:00:00.000Z.
    std::string expected; // compact JSON written back, "<null>" or "<error>"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the object's raw bytes instead of the row name.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Holds no state and only binds rows to the test body. Four tables instantiate it, and the table
// name leads the full test name, as in Kinds/RuleTest.ReadsAndWritesBack/IntegerKept, so two
// tables may use the same row name.
class RuleTest : public ::testing::TestWithParam<Case> {};

// Three outcomes have to stay apart. A model that was read comes back as JSON even if nothing in
// it was usable: ShareLink from {"isPersonal":1} gives {}. Input that is not an object gives the
// null marker, as ShareLink from [] does. A required field that is missing or of the wrong kind
// gives the error marker, as LeaveShareSessionRequest from {} does.
TEST_P(RuleTest, ReadsAndWritesBack) {
    const Case &c = GetParam();
    // A failed element costs only itself, not the model around it. In the UpdateRatingArtist row
    // the element with id a has no dateTime and is dropped, while b is kept and the outer model
    // still reads. A required nested model is stricter: HostObservationRequest with [] as its
    // snapshot fails as a whole.
    EXPECT_EQ(decodeAndWrite(c.type, c.input), c.expected);
}

// Shared by the four tables. GoogleTest calls it while registering the tests; without it the rows
// would carry bare numbers for names.
std::string caseName(const ::testing::TestParamInfo<Case> &info) {
    return info.param.name;
}

// Field kinds are exact: only a JSON integer is an integer, only true/false a
// boolean, only a text a text; anything else leaves an optional field absent.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RuleTest,
    ::testing::Values(
        Case{"IntegerKept", "ShareClockResponse", R"({"serverReceiveTimeMs":3})",
             R"({"serverReceiveTimeMs":3})"},
        Case{"NegativeIntegerKept", "ShareClockResponse", R"({"serverSendTimeMs":-5})",
             R"({"serverSendTimeMs":-5})"},
        Case{"IntegerAsFloatAbsent", "ShareClockResponse", R"({"serverReceiveTimeMs":3.0})", "{}"},
        Case{"IntegerAsTextAbsent", "ShareClockResponse", R"({"serverReceiveTimeMs":"3"})", "{}"},
        Case{"IntegerAsBooleanAbsent", "ShareClockResponse", R"({"serverReceiveTimeMs":true})",
             "{}"},
        Case{"IntegerBeyond64BitsAbsent", "ShareClockResponse",
             R"({"serverReceiveTimeMs":9223372036854775808})", "{}"},
        Case{"Largest64BitIntegerKept", "ShareClockResponse",
             R"({"serverReceiveTimeMs":9223372036854775807})",
             R"({"serverReceiveTimeMs":9223372036854775807})"},
        Case{"BooleanKept", "ShareSessionCapabilitiesDto", R"({"isHost":false})",
             R"({"isHost":false})"},
        Case{"BooleanAsNumberAbsent", "ShareLink", R"({"isPersonal":1})", "{}"},
        Case{"BooleanAsTextAbsent", "ShareLink", R"({"isPersonal":"true"})", "{}"},
        Case{"TextAsNumberAbsent", "ShareLink", R"({"name":17})", "{}"},
        Case{"EmptyTextKept", "ShareLink", R"({"name":""})", R"({"name":""})"},
        Case{"NonAsciiTextKept", "ShareLink", R"({"name":"Käse 🎵"})", R"({"name":"Käse 🎵"})"},
        Case{"DoubleFromInteger", "PlaybackSnapshotDto", R"({"playbackRate":1})",
             R"({"playbackRate":1.0})"},
        Case{"DoubleFromText", "PlaybackSnapshotDto", R"({"playbackRate":"0.5"})",
             R"({"playbackRate":0.5})"},
        Case{"DoubleFromUnreadableText", "PlaybackSnapshotDto", R"({"playbackRate":"fast"})", "{}"},
        Case{"DoubleFromNanTextAbsent", "PlaybackSnapshotDto", R"({"playbackRate":"nan"})", "{}"},
        Case{"DoubleFromInfTextAbsent", "PlaybackSnapshotDto", R"({"playbackRate":"-inf"})", "{}"},
        Case{"DoubleFromBooleanAbsent", "PlaybackSnapshotDto", R"({"playbackRate":true})", "{}"},
        Case{"PositionAsFloatAbsent", "PlaybackSnapshotDto", R"({"positionMs":1500.0})", "{}"},
        Case{"AnyValueKeepsObject", "SharedQueueItemDto",
             R"({"trackInstanceId":"t","catalogId":"c","metadata":{"b":1,"a":[true]}})",
             R"({"trackInstanceId":"t","catalogId":"c","metadata":{"b":1,"a":[true]}})"},
        Case{"AnyValueKeepsNumber", "Genre", R"({"meta":2.5})", R"({"meta":2.5})"},
        Case{"AnyValueNullAbsent", "Genre", R"({"meta":null})", "{}"},
        Case{"NestedModelFromEmptyObject", "ShareSessionContextDto", R"({"capabilities":{}})",
             R"({"capabilities":{}})"},
        Case{"NestedModelFromListAbsent", "ShareSessionContextDto", R"({"capabilities":[]})", "{}"},
        Case{"UnknownKeysIgnored", "StoreFront", R"({"meta":{"x":1},"id":"de"})", R"({"id":"de"})"},
        Case{
            "KeysWrittenInDeclarationOrder", "StoreFront",
            R"({"attributes":{"name":"Germany"},"href":"/h","type":"storefronts","id":"de"})",
            R"({"id":"de","type":"storefronts","href":"/h","attributes":{"supportedLanguageTags":[],"name":"Germany"}})"},
        Case{"SnakeCaseKeysOnly", "SpotifyApiResponse", R"({"accessToken":"a","expires_in":60})",
             R"({"expires_in":60})"},
        Case{"CapitalisedKeysNotRead", "SpotifyPlaylistRefreshResponse",
             R"({"Status":"success","PlaylistId":"p"})", "{}"},
        Case{"LowerCaseStorefrontKey", "PublicShareHistoryItemDto",
             R"({"storeFront":"us","storefront":"de"})", R"({"storefront":"de"})"},
        Case{"NotAnObjectList", "ShareLink", "[]", "<null>"},
        Case{"NotAnObjectText", "ShareLink", R"("link")", "<null>"},
        Case{"NotAnObjectNumber", "ShareLink", "5", "<null>"},
        Case{"NotAnObjectNull", "ShareLink", "null", "<null>"},
        Case{"AllAbsentWritesEmptyObject", "Song", "{}", "{}"},
        Case{"StationIgnoresRelationships", "Station",
             R"({"id":"ra.1","relationships":{"tracks":{}}})", R"({"id":"ra.1"})"}),
    caseName);

// Wire texts are exact and case-sensitive; an unknown text leaves the field
// absent and never fails the model.
INSTANTIATE_TEST_SUITE_P(
    EnumFields, RuleTest,
    ::testing::Values(
        Case{"ExactTextKept", "ShareLink", R"({"mode":"Control"})", R"({"mode":"Control"})"},
        Case{"LowerCaseAbsent", "ShareLink", R"({"mode":"control"})", "{}"},
        Case{"NumberAbsent", "ShareLink", R"({"mode":1})", "{}"},
        Case{"UnknownStatusAbsent", "ShareSessionContextDto",
             R"({"status":"waitingForHost","sessionId":"s"})", R"({"sessionId":"s"})"},
        Case{"CamelCaseStatusKept", "ShareSessionContextDto", R"({"status":"WaitingForHost"})",
             R"({"status":"WaitingForHost"})"},
        Case{"CommandStatusLowerCaseAbsent", "ShareCommandStatusDto", R"({"status":"applied"})",
             "{}"},
        Case{"DisLikeKept", "RatingSongUser", R"({"rating":"DisLike"})", R"({"rating":"DisLike"})"},
        Case{"DislikeAbsent", "RatingSongUser", R"({"rating":"Dislike"})", "{}"},
        Case{"UnknownKindKeepsOtherFields", "RelationshipDto", R"({"id":"r1","kind":"Colleague"})",
             R"({"id":"r1"})"},
        Case{"PlainTextModeStaysText", "PublicShareViewResponse", R"({"mode":"anything"})",
             R"({"mode":"anything"})"}),
    caseName);

// Lists of models: absent when missing or null, empty when present but not a
// list, and elements that cannot be read are dropped one by one.
INSTANTIATE_TEST_SUITE_P(
    Lists, RuleTest,
    ::testing::Values(
        Case{"MissingListAbsent", "ShareLinkDetailResponse", R"({"activeConnectionsCount":0})",
             R"({"activeConnectionsCount":0})"},
        Case{"NullListAbsent", "ShareLinkDetailResponse", R"({"connections":null})", "{}"},
        Case{"EmptyListKept", "PlaybackSnapshotDto", R"({"queue":[]})", R"({"queue":[]})"},
        Case{"ObjectInsteadOfListIsEmpty", "SongAttributes", R"({"previews":{}})",
             R"({"genreNames":[],"previews":[]})"},
        Case{"TextInsteadOfListIsEmpty", "ShareLinkDetailResponse", R"({"connections":"x"})",
             R"({"connections":[]})"},
        Case{"NonObjectElementsDropped", "GenreRelationship",
             R"({"data":[{"id":"g1"},"text",5,null,{"id":"g2"}]})",
             R"({"data":[{"id":"g1"},{"id":"g2"}]})"},
        Case{"UnreadableElementDropped", "PlaybackSnapshotDto",
             R"({"queue":[{"trackInstanceId":"t1","catalogId":"c1"},{"catalogId":"c2"}]})",
             R"({"queue":[{"trackInstanceId":"t1","catalogId":"c1"}]})"},
        Case{"NeverAbsentListFromMissing", "RatingResponceDto", "{}", R"({"data":[]})"},
        Case{"NeverAbsentListFromNull", "RatingResponceDto", R"({"data":null})", R"({"data":[]})"},
        Case{
            "NeverAbsentListDropsBadElement", "UpdateRatingArtist",
            R"({"data":[{"id":"a","storeFront":"us","rating":1},{"id":"b","storeFront":"us","rating":-1,"dateTime":0}]})",
            R"({"data":[{"id":"b","storeFront":"us","rating":-1,"dateTime":"1970-01-01T00:00:00.000Z"}]})"},
        Case{"BadArtistDroppedFromSync", "SyncArtistDto",
             R"({"storeFrontId":"us","data":[{"id":"1","appleId":"2","attributes":[]}]})",
             R"({"storeFrontId":"us","data":[]})"},
        Case{"TextListMissingIsEmpty", "FriendPlaylistDto", "{}", R"({"songIsrcs":[]})"},
        Case{"TextListFromSingleTextIsEmpty", "FriendPlaylistDto", R"({"songIsrcs":"US1"})",
             R"({"songIsrcs":[]})"},
        Case{"TextListKeepsOrder", "Attributes", R"({"supportedLanguageTags":["de","en-GB"]})",
             R"({"supportedLanguageTags":["de","en-GB"]})"},
        Case{"TextListDropsNonTexts", "FriendPlaylistDto",
             R"({"songIsrcs":["US1",2,null,"US2",{}]})", R"({"songIsrcs":["US1","US2"]})"},
        Case{"TextListOfSyncAlwaysWritten", "CheckSyncResponse", "{}", R"({"data":[]})"}),
    caseName);

// A required field that is missing, null or of another kind fails the read.
INSTANTIATE_TEST_SUITE_P(
    RequiredFields, RuleTest,
    ::testing::Values(
        Case{"PresentRequiredKept", "LeaveShareSessionRequest", R"({"connectionId":"c"})",
             R"({"connectionId":"c"})"},
        Case{"MissingFails", "LeaveShareSessionRequest", "{}", "<error>"},
        Case{"NullFails", "HeartbeatShareSessionRequest", R"({"connectionId":null})", "<error>"},
        Case{"WrongKindFails", "ResumeShareSessionRequest", R"({"connectionId":7})", "<error>"},
        Case{"SecondRequiredMissingFails", "RenewHostLeaseRequest", R"({"connectionId":"c"})",
             "<error>"},
        Case{"OptionalBesideRequiredLeftOut", "RenewHostLeaseRequest",
             R"({"connectionId":"c","hostLeaseId":"l"})",
             R"({"connectionId":"c","hostLeaseId":"l"})"},
        Case{"RequiredModelMissingFails", "HostObservationRequest",
             R"({"connectionId":"c","hostLeaseId":"l"})", "<error>"},
        Case{"RequiredModelNotAnObjectFails", "HostObservationRequest",
             R"({"connectionId":"c","hostLeaseId":"l","snapshot":[]})", "<error>"},
        Case{"RequiredModelEmptyObjectKept", "HostObservationRequest",
             R"({"connectionId":"c","hostLeaseId":"l","snapshot":{}})",
             R"({"connectionId":"c","hostLeaseId":"l","snapshot":{}})"},
        Case{"RequiredIntegerAsFloatFails", "RatingSong",
             R"({"isrc":"i","storeFront":"us","rating":1.0})", "<error>"},
        Case{"RequiredIntegerKept", "RatingSong", R"({"rating":-1,"storeFront":"us","isrc":"i"})",
             R"({"isrc":"i","storeFront":"us","rating":-1,"artistIds":[]})"},
        Case{"RequiredDateUnreadableFails", "CheckPlaylistDto",
             R"({"id":"p","storeFront":"us","lastModifiedDate":"yesterday"})", "<error>"},
        Case{"RequiredDateFromInteger", "CheckPlaylistDto",
             R"({"id":"p","storeFront":"us","lastModifiedDate":86400000})",
             R"({"id":"p","storeFront":"us","lastModifiedDate":"1970-01-02T00:00:00.000Z"})"},
        Case{"RequiredNestedModelListFails", "SyncArtist",
             R"({"id":"1","appleId":"2","attributes":[]})", "<error>"},
        Case{"TokenMustBeText", "AcceptRelationshipInviteRequest", R"({"token":42})", "<error>"},
        Case{"RegisterNeedsPlatform", "RegisterOwnerPlaybackDeviceRequest", R"({"name":"Mac"})",
             "<error>"},
        Case{"CustomPlaylistNeedsName", "CreateCustomPlaylistRequest", R"({"storeFront":"us"})",
             "<error>"},
        Case{"CustomPlaylistWritesIsrcsLast", "CreateCustomPlaylistRequest",
             R"({"storeFront":"us","name":"Mix"})",
             R"({"name":"Mix","storeFront":"us","songIsrcs":[]})"}),
    caseName);

// Dropping an element just makes the written list shorter, so the reports are checked as well. The
// index in a report is the place in the input, not in the shortened list: in ["a",1,null] the null
// is reported at 2.
TEST(DroppedElementsTest, EveryDroppedElementIsReportedWithItsPlace) {
    // Never handed to the decoding calls, yet it holds their reports, so it has to be alive before
    // the first read.
    const DroppedElements dropped;
    EXPECT_EQ(decodeAndWrite("FriendPlaylistDto", R"({"songIsrcs":["a",1,null]})"),
              R"({"songIsrcs":["a"]})");
    // An empty object is a readable command, so {} stays and only the 4 at index 1 is dropped.
    EXPECT_EQ(decodeAndWrite("ShareSnapshotResponse", R"({"commands":[{},4]})"),
              R"({"commands":[{}]})");
    // The reported place starts at the innermost model: the null appears as
    // AlbumAttributes.genreNames[0], without SyncAlbumDto or the data index that lead to it.
    EXPECT_EQ(
        decodeAndWrite("SyncAlbumDto",
                       R"({"storeFrontId":"us","data":[{"attributes":{"genreNames":[null]}}]})"),
        R"({"storeFrontId":"us","data":[{"attributes":{"genreNames":[]}}]})");
    const std::vector<std::string> expected{
        "FriendPlaylistDto.songIsrcs[1]", "FriendPlaylistDto.songIsrcs[2]",
        "ShareSnapshotResponse.commands[1]", "AlbumAttributes.genreNames[0]"};
    // One collector spans three reads, so this also fixes the order: two reports from the first
    // call, then one from each of the others. Comparing the whole vectors rejects an extra report
    // too.
    EXPECT_EQ(dropped.reports(), expected);
}

// Two of the four elements survive: b lacks catalogId, and [] is not an object. The good elements
// on either side keep their order, so a bad one in the middle does not end the read.
TEST(DroppedElementsTest, TopLevelListKeepsTheReadableElements) {
    const DroppedElements dropped;
    const std::vector<SharedQueueItemDto> items = SharedQueueItemDto::listFromJson(parseJson(
        R"([{"trackInstanceId":"a","catalogId":"1"},{"trackInstanceId":"b"},[],{"trackInstanceId":"c","catalogId":"3"}])"));
    // Has to be an ASSERT, since items[1] below would read past the end of a shorter vector.
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].trackInstanceId, "a");
    EXPECT_EQ(items[1].trackInstanceId, "c");
    EXPECT_EQ(dropped.reports().size(), 2U);
}

// A wrong kind of JSON at the top gives an empty list rather than an exception, so from the result
// alone a caller cannot tell it from a list that really was empty.
TEST(DroppedElementsTest, ListFromAnythingButAListIsEmpty) {
    // A single object is not wrapped into a list of one.
    EXPECT_TRUE(ShareLink::listFromJson(parseJson(R"({"id":"x"})")).empty());
    EXPECT_TRUE(ShareLink::listFromJson(Json()).empty());
    EXPECT_TRUE(ShareLink::listFromJson(parseJson("[]")).empty());
}

// The field is present but holds a number where a text is required, and that is still reported as
// MissingRequired. connectionId is valid here, so the error can only be about hostLeaseId.
TEST(RequiredFieldTest, ErrorNamesModelAndFieldButNotTheValue) {
    try {
        (void)RenewHostLeaseRequest::fromJson(parseJson(R"({"connectionId":"c","hostLeaseId":5})"));
        // Reached only when the read returns normally; without it a read that stopped throwing
        // would pass the test unnoticed.
        FAIL() << "expected a read error";
    } catch (const ModelReadError &error) {
        EXPECT_EQ(error.kind(), ModelReadError::Kind::MissingRequired);
        EXPECT_EQ(error.model(), "RenewHostLeaseRequest");
        EXPECT_EQ(error.field(), "hostLeaseId");
    }
}

} // namespace
} // namespace lirva::api::models::test
