/*
 * Checks the JSON body that describes a listened song, comparing serialized text so that the order
 * of the keys counts as well as their values. The parameterized cases start from raw song JSON,
 * build a song object from it and pass it with an optional storefront and playlist id to
 * listenedSongPayload. A separate test calls enrichListenedContentPayload directly to show how
 * extra keys are appended to an existing body.
 */
#include "app/apple/song/song.h"
#include "app/services/common/lirva/listening_payload.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace lirva::app::services::common::lirva {
namespace {

struct ListeningPayloadCase {
    const char *name;
    const char *song;
    std::optional<QString> storefront;
    std::optional<QString> playlistId;
    const char *expected;
};

class ListeningPayloadTest : public ::testing::TestWithParam<ListeningPayloadCase> {};

TEST_P(ListeningPayloadTest, BuildsTheListenedContentBody) {
    const ListeningPayloadCase &c = GetParam();
    // The "us" pair given here does not decide the body's storeFront: the rated case passes "de"
    // separately and expects "de".
    const apple::SongPtr song = apple::Song::fromMap(utils::Json::parse(c.song),
                                                     {QStringLiteral("us"), QStringLiteral("us")});
    ASSERT_TRUE(song);
    // Parsing and dumping the expected text removes the spacing of the literal but keeps its key
    // order, so a reordered body fails.
    EXPECT_EQ(listenedSongPayload(*song, c.storefront, c.playlistId).dump(),
              utils::Json::parse(c.expected).dump());
}

// Ids are trimmed and blanks dropped: artists " a", "a", "  " and "b" give ["a","b"], and a blank
// playlist or song id leaves its key out. A non-blank catalogId wins over the song id, so 222
// replaces 111. A missing rating is written as 0.
INSTANTIATE_TEST_SUITE_P(
    Songs, ListeningPayloadTest,
    ::testing::Values(
        ListeningPayloadCase{
            "bare_song",
            R"({"id":"111","type":"songs","attributes":{"isrc":" usrc1 ","name":"A"}})",
            QStringLiteral("us"), std::nullopt,
            R"({"isrc":"USRC1","storeFront":"us","rating":0,"trackId":"111"})"},
        ListeningPayloadCase{
            "rated_with_artists_and_playlist",
            R"({"id":"111","type":"songs",
                "attributes":{"isrc":"USRC1","name":"A","rating":1,"playParams":{"id":"111","catalogId":" 222 "}},
                "relationships":{"artists":{"data":[{"id":" a","type":"artists"},{"id":"a","type":"artists"},
                                                    {"id":"  ","type":"artists"},{"id":"b","type":"artists"}]}}})",
            QStringLiteral("de"), QStringLiteral(" pl.x "),
            R"({"isrc":"USRC1","storeFront":"de","rating":1,"trackId":"222","playlistId":"pl.x","artistIds":["a","b"]})"},
        ListeningPayloadCase{
            "blank_playlist_and_no_storefront",
            R"({"id":"7","type":"songs","attributes":{"isrc":"X1","name":"A","rating":-1}})",
            std::nullopt, QStringLiteral("   "), R"({"isrc":"X1","rating":-1,"trackId":"7"})"},
        ListeningPayloadCase{
            "no_isrc_and_blank_id", R"({"id":" ","type":"songs","attributes":{"name":"A"}})",
            QStringLiteral("us"), std::nullopt, R"({"storeFront":"us","rating":0})"}),
    [](const ::testing::TestParamInfo<ListeningPayloadCase> &info) { return info.param.name; });

TEST(ListeningPayloadEnrichTest, LeavesTheBaseUnchangedAndKeepsItsKeysFirst) {
    const utils::Json base{{"isrc", "X"}, {"rating", 0}};
    const utils::Json enriched =
        enrichListenedContentPayload(base, {QStringLiteral("b"), QStringLiteral(" b ")},
                                     QStringLiteral("p"), QStringLiteral("t"));
    // The order shown needs a Json type that keeps insertion order; a sorting one would put
    // artistIds first.
    EXPECT_EQ(enriched.dump(),
              R"({"isrc":"X","rating":0,"trackId":"t","playlistId":"p","artistIds":["b"]})");
    EXPECT_EQ(base.dump(), R"({"isrc":"X","rating":0})");
}

} // namespace
} // namespace lirva::app::services::common::lirva
