/*
 * Reads playlists, stations, genres, recommendations and ratings from JSON and checks what
 * survives, what is dropped and what throws. Larger inputs come from fixtures read through a US
 * context; edge cases are small inline Json values. A model is usually built with fromMap,
 * inspected, then written back with toMap, toJson or a body method and compared as exact text, so
 * key order counts. The tests share no objects, and each parses its own input again.
 */
#include "apple_test_support.h"

#include "app/apple/curator/curator_lists.h"
#include "app/apple/genre/genre.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/rating/rating_models.h"
#include "app/apple/recommendation/recommendation.h"
#include "app/apple/station/station.h"
#include "utils/base_exception.h"
#include "utils/rating_type.h"

#include <gtest/gtest.h>

namespace lirva::app::apple {
namespace {

using test::appleFixture;
using test::appleUsContext;

TEST(PlaylistModel, FixtureReadsCuratorTracksAndDerivedTexts) {
    // The expected "3/1/2024" is a month-first date, so the default locale has to be US English.
    // The setting is process-wide and is not put back afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto response =
        PlaylistResponse::fromMap(appleFixture("playlists.json"), appleUsContext());
    // The checks below dereference data and index into it, so a failed read has to end the test
    // here.
    ASSERT_TRUE(response && response->data);
    ASSERT_EQ(response->data->size(), 2U);
    const Playlist &chill = response->data->at(0);
    EXPECT_EQ(chill.attributes->searchText(), QStringLiteral("Chill Mix Night Owl Easy Songs"));
    EXPECT_EQ(chill.globalId(), QStringLiteral("pl.g.1"));
    EXPECT_EQ(chill.attributes->lastModifiedDateLocal(), QStringLiteral("3/1/2024"));
    ASSERT_EQ(chill.relationships->curator->data->size(), 1U); // the text is skipped
    const auto &tracks = *chill.relationships->tracks->data;
    ASSERT_EQ(tracks.size(), 2U);
    EXPECT_EQ(tracks[0]->loadedIsrc, LoadedState::unload);
    EXPECT_EQ(tracks[0]->isrcKey(), QStringLiteral("USABC1900003"));

    const Playlist &library = response->data->at(1);
    // A playlist need not have a global id; the result is then an empty optional, not an empty
    // string.
    EXPECT_FALSE(library.globalId().has_value());
    // The local date can be text that is no date at all, so callers must not parse it back.
    EXPECT_EQ(library.attributes->lastModifiedDateLocal(), QStringLiteral("yesterday"));
    EXPECT_EQ(response->offset(), QStringLiteral("2"));
}

TEST(PlaylistModel, BodiesForTheBackend) {
    const auto response =
        PlaylistResponse::fromMap(appleFixture("playlists.json"), appleUsContext());
    const Playlist &chill = response->data->at(0);
    const Json sync = chill.toSync();
    EXPECT_EQ(sync.at("relationships").at("curator").dump(), R"({"data":["cu.9"]})");
    // The fixture's playlist has two tracks, but the sync body lists one, as a bare ISRC. The
    // track left out is the first, USABC1900003, whose loadedIsrc is still unload.
    EXPECT_EQ(sync.at("relationships").at("tracks").dump(), R"({"data":["GBXYZ1800042"]})");
    // The check body carries the full ISO timestamp, not the localised date that the first test
    // reads, and takes its storefront from the argument.
    EXPECT_EQ(chill.toCheck(QStringLiteral("us")).dump(),
              R"({"id":"pl.1","storeFront":"us","lastModifiedDate":"2024-03-01T10:00:00Z"})");
    Playlist bare;
    bare.id = QStringLiteral("pl.9");
    // With no attributes there is no date to send, and the key is left out instead of being
    // written as null.
    EXPECT_EQ(bare.toCheck(QStringLiteral("gb")).dump(), R"({"id":"pl.9","storeFront":"gb"})");
    // Without attributes the global id falls back to the plain id, but not for each form of id:
    // "pl.9" is accepted, while "sp.p-abc" below gives nothing.
    EXPECT_EQ(bare.globalId(), QStringLiteral("pl.9"));
    bare.id = QStringLiteral("sp.p-abc");
    EXPECT_FALSE(bare.globalId().has_value());
}

TEST(PlaylistModel, CopyKeepsAttributesAndRelationshipsButNotResources) {
    const auto response =
        PlaylistResponse::fromMap(appleFixture("playlists.json"), appleUsContext());
    Playlist chill = response->data->at(0);
    // Resources are set to an empty list, not left unset, so the check on the copy shows that the
    // map form drops them.
    chill.resources = std::vector<std::shared_ptr<const Resource>>{};
    const Playlist copy = Playlist::fromMap(chill.toMap(), appleUsContext());
    EXPECT_EQ(copy.attributes, chill.attributes);
    EXPECT_EQ(copy.attributes->searchText(), chill.attributes->searchText());
    EXPECT_FALSE(copy.resources.has_value());
    // A placeholder track gains its empty lists on the way; after that the
    // map form is stable.
    EXPECT_EQ(Playlist::fromMap(copy.toMap(), appleUsContext()).toMap(), copy.toMap());
    EXPECT_EQ(copy.relationships->tracks->data->at(0)->loadedIsrc, LoadedState::unload);
    EXPECT_FALSE(copy.toMap().at("relationships").at("tracks").contains("next"));
}

TEST(PlaylistModel, ShapesAndStubs) {
    // A missing id becomes the text "null" here, whereas fromDtoMap further down refuses the same
    // map and returns nothing.
    EXPECT_EQ(Playlist::fromMap(Json{{"type", "playlists"}}, appleUsContext()).id,
              QStringLiteral("null"));
    PlaylistAttributes nameOnly;
    nameOnly.name = QStringLiteral("Road Trip");
    // Three parts are joined with single spaces, and a missing part still leaves its separator,
    // hence the two trailing spaces.
    EXPECT_EQ(nameOnly.searchText(), QStringLiteral("Road Trip  "));
    // Malformed attributes only lose the attributes.
    EXPECT_FALSE(Playlist::fromMap(Json{{"attributes", 5}}, appleUsContext()).attributes);
    // Relationships are stricter than attributes: a value of the wrong type makes the whole read
    // throw.
    EXPECT_THROW((void)Playlist::fromMap(Json{{"relationships", 5}}, appleUsContext()),
                 ResourceReadError);
    EXPECT_THROW((void)PlaylistResponse::fromMap(Json{{"data", {1}}}, appleUsContext()),
                 ResourceReadError);
    EXPECT_FALSE(Playlist::fromDtoMap(Json{{"type", "playlists"}}).has_value());
    EXPECT_EQ(Playlist::fromDtoMap(Json{{"id", "pl.3"}})->id, QStringLiteral("pl.3"));
}

TEST(StationGenreModels, ListShapes) {
    EXPECT_TRUE(StationRelationship::fromMap(Json::object()).data.empty());
    // A missing list reads as empty in a relationship, but one of the wrong type throws.
    // StationResponse below accepts the same bad value and just leaves data unset.
    EXPECT_THROW((void)StationRelationship::fromMap(Json{{"data", "x"}}), ResourceReadError);
    const auto response = StationResponse::fromMap(Json{{"data", "x"}});
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->data.has_value());

    const GenreRelationship none = GenreRelationship::fromMap(Json::object());
    // Unlike the station relationship, this one tells a missing list from an empty one, and so
    // writes no data key back.
    EXPECT_FALSE(none.data.has_value());
    EXPECT_EQ(none.toMap(), Json::object());
    // One element that is not an object fails the whole list; the valid genre before it is not
    // returned.
    EXPECT_THROW((void)GenresResponse::fromMap(Json{{"data", {{{"id", "1"}}, "Pop"}}}),
                 utils::RequiredException);
    EXPECT_THROW((void)GenresResponse::fromMap(Json::object()), utils::RequiredException);
    const auto genres = GenresResponse::fromMap(
        Json{{"data", {{{"id", "14"}, {"type", "genres"}, {"attributes", {{"name", "Pop"}}}}}}});
    EXPECT_EQ(genres->toJson(),
              R"({"data":[{"id":"14","type":"genres","attributes":{"name":"Pop"}}]})");
}

TEST(StationGenreModels, StationRoundTrip) {
    // The number 1 for isLive and the string "4" for episodeNumber are there to exercise the casts
    // to bool and int.
    const Json map = {{"id", "ra.1"},
                      {"type", "stations"},
                      {"attributes",
                       {{"name", "Live One"},
                        {"isLive", 1},
                        {"episodeNumber", "4"},
                        {"artwork", {{"url", "u/{w}"}}}}}};
    const Station station = Station::fromMap(map);
    EXPECT_EQ(station.attributes->isLive, true);
    EXPECT_EQ(station.attributes->episodeNumber, 4);
    EXPECT_EQ(Station::fromMap(station.toMap()), station);
    // Artwork comes last in the input but first in the output, because toMap writes its own key
    // order.
    EXPECT_EQ(station.toMap().at("attributes").begin().key(), "artwork");
}

TEST(RecommendationModel, FixtureKeepsPlaylistsAlbumsAndStations) {
    const auto response =
        RecommendationResponse::fromMap(appleFixture("recommendations.json"), appleUsContext());
    ASSERT_TRUE(response && response->data);
    EXPECT_EQ(response->meta->account, QStringLiteral("OnboardingRequired"));
    ASSERT_EQ(response->data->size(), 2U);
    const Recommendation &first = response->data->at(0);
    EXPECT_EQ(first.attributes->title->stringForDisplay, QStringLiteral("Made for You"));
    const auto &contents = first.relationships->contents->data;
    ASSERT_EQ(contents.size(), 3U);
    // The contents are a variant per entry, so one list can mix the three kinds and keep their
    // order.
    EXPECT_TRUE(std::holds_alternative<Playlist>(contents[0]));
    EXPECT_TRUE(std::holds_alternative<Album>(contents[1]));
    EXPECT_TRUE(std::holds_alternative<Station>(contents[2]));
    const Json written = first.relationships->contents->toJson();
    EXPECT_EQ(written.at("data").size(), 3U);

    // An entry that could not be read in full stays in the list with the "null" id and no
    // attributes, so the size is still 2.
    const Recommendation &broken = response->data->at(1);
    EXPECT_EQ(broken.id, QStringLiteral("null"));
    EXPECT_FALSE(broken.attributes.has_value());
    EXPECT_EQ(broken.toString(), QStringLiteral("Data { id: null, type: personal-recommendation}"));

    const auto metaOnly =
        RecommendationResponse::fromMap(Json{{"meta", {{"account", "OnboardingRequired"}}}}, {});
    // A response without data is still returned, so that its meta can be read.
    EXPECT_FALSE(metaOnly->data.has_value());
    EXPECT_EQ(metaOnly->meta->account, QStringLiteral("OnboardingRequired"));
    // The account key is written even when unset, as an explicit null.
    EXPECT_EQ(RecommendationRootMeta{}.toMap().dump(), R"({"account":null})");
}

TEST(RatingModels, ReadAndWrite) {
    EXPECT_FALSE(RatingResponse::fromMap(Json::object())->data.has_value());
    EXPECT_FALSE(RatingResponse::fromMap(Json{{"data", nullptr}})->data.has_value());
    EXPECT_THROW((void)RatingResponse::fromMap(Json{{"data", {1}}}), ResourceReadError);
    // Malformed rating attributes throw, where a playlist would merely lose them; absent
    // attributes are accepted, as the next check shows.
    EXPECT_THROW((void)RatingData::fromJson(Json{{"attributes", "x"}}), ResourceReadError);
    EXPECT_FALSE(RatingData::fromJson(Json{{"id", "1"}}).attributes.has_value());

    const auto response = RatingResponse::fromMap(
        Json{{"data", {{{"id", "1001"}, {"type", "rating"}, {"attributes", {{"value", 1}}}}}}});
    EXPECT_EQ(response->data->at(0).attributes->value, 1);
    EXPECT_EQ(response->toJson().dump(),
              R"({"data":[{"id":"1001","type":"rating","attributes":{"value":1}}]})");
    // The request's toJson already gives finished text, so it needs no dump(), unlike the
    // response's toJson above.
    EXPECT_EQ((RatingRequest{RatingRequestAttributes{-1}}).toJson(),
              R"({"attributes":{"value":-1},"type":"ratings"})");
    // 100 is no known rating number, and such a number falls back to unrated instead of failing.
    EXPECT_EQ(utils::RatingTypes::fromNumber(100), utils::RatingType::unrated);
}

} // namespace
} // namespace lirva::app::apple
