/*
 * Checks how Apple song resources are read from JSON, written back in several map forms, grouped
 * and shared. Many tests parse the songs_response.json fixture or a small inline map through a
 * ReadContext, which supplies the storefronts a map lacks, and then look at the resulting songs.
 * Songs are held by shared pointer, so one object can sit in several lists: filling it changes it
 * in place and tells its listeners, while rating it makes a separate song. The first two tests
 * cover the facts kept for playability checks: where they lie in memory, and that they follow
 * changes to the members behind them.
 */
#include "apple_test_support.h"

#include "app/apple/song/song_isrc_group.h"
#include "app/apple/song/song_lists.h"
#include "utils/base_exception.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace lirva::app::apple {
namespace {

using test::appleFixture;
using test::appleSong;
using test::appleUsContext;

// Records the genre names that parsing hands over. The lists are flattened into one, so a count
// over seen covers everything parsed with the same context.
class SongTestGenres : public GenreNameSink {
public:
    void add(const QStringList &names) override { seen.append(names); }
    QStringList seen;
};

// What a playability check reads of a song: the facts its checks made of
// its attributes, in one line of 64 bytes of their own, and in a row of 128
// bytes (two lines) after the facts of its id, the load state, storefronts
// and relationships; and the id in the song's first two lines. A long
// queue's check reads those lines of each song and, for the storefronts and
// the artist, what they point to.
TEST(Song, WhatTheChecksReadLiesInARowAtTheSongsEnd) {
    Song song;
    // Bytes from the start of the song to an address inside it. Taking the address of a member and
    // adding 1 gives the place just past its end.
    const auto offset = [&song](const void *member) {
        return static_cast<const char *>(member) - reinterpret_cast<const char *>(&song);
    };
    // Must bind to the object inside the song: the address of a copy would make the offsets below
    // meaningless.
    const SongChecks &checks = song.checks();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&checks) % 64, 0U);
    // isrcKeyHash has to end within 64 bytes of the start of the checks, and since that start is
    // aligned to 64, reading up to it touches a single cache line.
    EXPECT_LE(offset(&checks.isrcKeyHash + 1), offset(&checks) + 64);
    // The load state follows the checks without a gap, so the 128 bytes measured from it directly
    // continue the line of the checks.
    const auto first = offset(&song.loadedIsrc);
    EXPECT_EQ(first, offset(&checks + 1));
    // The storefronts are measured by where they start and the relationships by where they end, so
    // the whole relationships member has to fit into the row.
    for (const void *member : {static_cast<const void *>(&song.userStoreFront),
                               static_cast<const void *>(&song.currentStoreFront),
                               static_cast<const void *>(&song.relationships + 1)}) {
        EXPECT_GE(offset(member), first);
        EXPECT_LE(offset(member), first + 128);
    }
    // Measured from the end of the id, so no part of it may reach past the song's first 128 bytes.
    EXPECT_LT(offset(&song.id + 1), 128);
}

// A song's checks' facts are those of its members as they are now, however
// they were changed since it was made: each case changes one made from the
// same map and must read as one made anew with the change.
struct SongChecksCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest requires.
    const char *name;
    // Changes the song it is given in place; the same object is examined afterwards.
    std::function<void(Song &)> change;
};

class SongChecksTable : public ::testing::TestWithParam<SongChecksCase> {};

// Compares the changed song's facts with those of a song built from the changed members. Facts
// left over from the first parse would differ from the fresh ones and fail the case.
TEST_P(SongChecksTable, FollowEveryChangeOfTheSong) {
    // The id has a blank at each end, so index 1 is the 4: the case idInPlace turns " 42 " into "
    // 72 ".
    const Json map = {{"id", " 42 "},
                      {"type", "songs"},
                      {"attributes",
                       {{"name", "Song"},
                        {"isrc", "usabc1900001"},
                        {"durationInMillis", 1000},
                        {"releaseDate", "2019-05-17"},
                        {"genreNames", {"Pop", "Rock"}},
                        {"playParams", {{"id", "42"}, {"kind", "song"}}}}}};
    const std::shared_ptr<Song> song = Song::fromMap(map, appleUsContext());
    // Kept by value, since the change that follows alters the song these facts came from.
    const SongChecks before = song->checksWithId();
    GetParam().change(*song);
    // Made anew from the members as they are.
    Song fresh;
    // Only the id and the attributes are carried over, as the cases change nothing else that the
    // comparison needs. With no attributes, fresh keeps its own empty state.
    fresh.id = song->id;
    if (song->attributes) {
        // as_const makes this read go through the const access, whereas the cases change the song
        // through the mutable one.
        fresh.attributes = SongAttributes(*std::as_const(*song).attributes);
    }
    // The second expectation guards the first: a case that left the facts as they were would match
    // the fresh song without proving anything.
    EXPECT_TRUE(song->checksWithId().sameFacts(fresh.checksWithId()));
    EXPECT_FALSE(song->checksWithId().sameFacts(before));
}

// The cases differ in how they reach a member: some write into the existing string or list, some
// replace or reset a whole member, and ratedCopy assigns a whole other song over this one. For
// example, releaseYear overwrites four characters and leaves "1999-05-17", and genresMany grows
// the list from two names to five. A new case must really alter the facts, or the comparison with
// the earlier ones fails.
INSTANTIATE_TEST_SUITE_P(
    Changes, SongChecksTable,
    ::testing::Values(
        SongChecksCase{"idInPlace", [](Song &s) { (*s.id)[1] = QLatin1Char('7'); }},
        SongChecksCase{"idBlank", [](Song &s) { s.id = QStringLiteral("  "); }},
        SongChecksCase{"nameInCyrillic",
                       [](Song &s) { s.attributes->name = QStringLiteral("Песня"); }},
        SongChecksCase{"isrcInPlace", [](Song &s) { s.attributes->isrc->append(u'9'); }},
        SongChecksCase{"isrcGone", [](Song &s) { s.attributes->isrc.reset(); }},
        SongChecksCase{"genreInPlace",
                       [](Song &s) { (*s.attributes->genreNames)[1] = QStringLiteral("Jazz"); }},
        SongChecksCase{"genresMany",
                       [](Song &s) {
                           *s.attributes->genreNames << QStringLiteral("A") << QStringLiteral("B")
                                                     << QStringLiteral("C");
                       }},
        SongChecksCase{
            "releaseYear",
            [](Song &s) { s.attributes->releaseDate->replace(0, 4, QStringLiteral("1999")); }},
        SongChecksCase{"explicit",
                       [](Song &s) { s.attributes->contentRating = QStringLiteral("explicit"); }},
        SongChecksCase{"rating", [](Song &s) { s.attributes->rating = -1; }},
        SongChecksCase{"durationGone", [](Song &s) { s.attributes->durationInMillis.reset(); }},
        SongChecksCase{"attributesGone", [](Song &s) { s.attributes = std::nullopt; }},
        SongChecksCase{"attributesEmpty", [](Song &s) { s.attributes.emplace(); }},
        SongChecksCase{"ratedCopy", [](Song &s) { s = *s.withRating(1); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Song, ResponseFixtureReadsEverySongWithItsStorefrontsAndKeys) {
    SongTestGenres genres;
    // The current storefront comes first and the user's second. They differ here so that a mix-up
    // of the two shows.
    const ReadContext context{QStringLiteral("de"), QStringLiteral("us"), &genres};
    const auto response = SongResponse::fromMap(appleFixture("songs_response.json"), context);
    ASSERT_TRUE(response.has_value());
    ASSERT_TRUE(response->data.has_value());
    ASSERT_EQ(response->data->size(), 4U); // the number 42 is skipped
    EXPECT_EQ(response->offset(), QStringLiteral("25"));
    EXPECT_EQ(response->lastPageLoaded, false);

    const Song &first = *response->data->at(0);
    // The key is the ISRC trimmed and in upper case, while the attribute keeps the delivered text:
    // " usabc1900001 " gives "USABC1900001".
    EXPECT_EQ(first.isrcKey(), QStringLiteral("USABC1900001"));
    EXPECT_EQ(first.attributes->isrc, QStringLiteral(" usabc1900001 "));
    EXPECT_EQ(first.currentStoreFront, QStringLiteral("de"));
    EXPECT_EQ(first.userStoreFront, QStringLiteral("us"));
    EXPECT_EQ(first.artistId(), QStringLiteral("501"));
    EXPECT_EQ(first.albumId(), QStringLiteral("701"));
    EXPECT_TRUE(first.isExplicit());
    EXPECT_TRUE(first.loaded());
    EXPECT_FALSE(first.canUseSongId()); // requested in de, the user is in us
    EXPECT_EQ(first.attributes->genreNames, (QStringList{"Pop", "Music"}));
    EXPECT_EQ(first.attributes->previews->size(), 1U);
    EXPECT_EQ(first.relationships->station->data.at(0).attributes->name,
              QStringLiteral("Rain on Glass Station"));

    const Song &noIsrc = *response->data->at(1);
    EXPECT_FALSE(noIsrc.isrcKey().has_value());
    EXPECT_FALSE(noIsrc.loaded());
    // Two separate songs may share a key; reading a response does not merge them.
    EXPECT_EQ(response->data->at(2)->isrcKey(), response->data->at(3)->isrcKey());
    EXPECT_EQ(genres.seen.count(QStringLiteral("Pop")), 1);
}

// Writes each song to its map and reads it back with an empty context, so the storefronts can only
// come from the map itself.
TEST(Song, FullMapFormRoundTripsToAnEqualSong) {
    const auto response =
        SongResponse::fromMap(appleFixture("songs_response.json"), appleUsContext());
    for (const SongPtr &song : *response->data) {
        const SongPtr copy = Song::fromMap(song->toMap(), ReadContext{});
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->toMap(), song->toMap()) << song->toString().toStdString();
        // Relationship links are not part of the map form, so the first copy
        // is the fixed point: copying it again changes nothing.
        EXPECT_EQ(*Song::fromMap(copy->toMap(), ReadContext{}), *copy);
    }
    // A song without relationships has no links to lose, so its first copy already equals the
    // original.
    const SongPtr plain = response->data->at(1); // no relationships at all
    EXPECT_EQ(*Song::fromMap(plain->toMap(), ReadContext{}), *plain);
    const SongPtr related = response->data->at(0);
    // The albums relationship itself survives the round trip; only its href is gone.
    EXPECT_FALSE(Song::fromMap(related->toMap(), ReadContext{})->relationships->albums->href);
    const auto again = SongResponse::fromMap(response->toMap(), appleUsContext());
    EXPECT_TRUE(again->data.has_value());
    EXPECT_EQ(again->data->size(), 4U);
}

// The expected orders are not alphabetical, so a Json type that sorted its object keys would fail
// here.
TEST(Song, MapFormsWriteTheirKeysInOrder) {
    const auto response =
        SongResponse::fromMap(appleFixture("songs_response.json"), appleUsContext());
    const Song &song = *response->data->at(0);
    auto keysOf = [](const Json &map) {
        std::string keys;
        for (const auto &[key, value] : map.items()) {
            keys += key + ",";
        }
        return keys;
    };
    EXPECT_EQ(keysOf(song.toMap()),
              "id,currentStoreFront,userStoreFront,type,loadedIsrc,href,attributes,relationships,");
    // The saved form leaves out loadedIsrc and relationships, which the full form above has.
    EXPECT_EQ(keysOf(song.toSaveMap()),
              "id,currentStoreFront,userStoreFront,type,href,attributes,");
    EXPECT_EQ(keysOf(song.toSaveMap().at("attributes")),
              "previews,artwork,artistName,albumName,releaseDate,name,isrc,playParams,genreNames,"
              "durationInMillis,");
    // This form lifts the ISRC to the top level, and as the normalised key rather than the
    // delivered text.
    EXPECT_EQ(keysOf(song.toAndroidJson()), "id,type,isrc,href,attributes,");
    EXPECT_EQ(song.toAndroidJson().at("isrc"), "USABC1900001");
    EXPECT_EQ(keysOf(song.toMap().at("relationships")), "artists,albums,genres,station,");
    // The ISRC as delivered, blanks and all.
    EXPECT_EQ(song.toSync().at("id"), " usabc1900001 ");
}

TEST(Song, SaveMapLosesLoadStateAndRelationships) {
    const auto response =
        SongResponse::fromMap(appleFixture("songs_response.json"), appleUsContext());
    SongPtr song = response->data->at(0);
    // Set by hand so that the unload expected after the round trip is plainly a loss and not the
    // value the song had before.
    song->loadedIsrc = LoadedState::loaded;
    ASSERT_TRUE(song->loaded());
    // Read with an empty context, so the storefront "us" checked below was stored in the saved
    // map.
    const SongPtr saved = Song::fromMap(song->toSaveMap(), ReadContext{});
    EXPECT_EQ(saved->loadedIsrc, LoadedState::unload);
    EXPECT_FALSE(saved->relationships);
    EXPECT_FALSE(saved->loaded());
    EXPECT_EQ(saved->id, QStringLiteral("1001"));
    EXPECT_EQ(saved->currentStoreFront, QStringLiteral("us"));
    EXPECT_EQ(saved->attributes->name, QStringLiteral("Rain on Glass"));
}

// Each storefront is looked up in the map first, and the context fills in only what is missing
// there. Thus "gb" and "fr" win over "us" and "de" in the first song, and the second song, which
// has only an id, takes both from the context.
TEST(Song, StorefrontsComeFromTheMapBeforeTheContext) {
    const Json withOwn = {{"id", "1"}, {"userStoreFront", "gb"}, {"currentStoreFront", "fr"}};
    const SongPtr own =
        Song::fromMap(withOwn, ReadContext{QStringLiteral("de"), QStringLiteral("us")});
    EXPECT_EQ(own->userStoreFront, QStringLiteral("gb"));
    EXPECT_EQ(own->currentStoreFront, QStringLiteral("fr"));
    const SongPtr bare =
        Song::fromMap(Json{{"id", "1"}}, ReadContext{QStringLiteral("de"), QStringLiteral("us")});
    EXPECT_EQ(bare->userStoreFront, QStringLiteral("us"));
    EXPECT_EQ(bare->currentStoreFront, QStringLiteral("de"));
}

TEST(Song, CanUseSongIdOnlyInTheUsersOwnStorefront) {
    struct Case {
        std::optional<QString> id;
        std::optional<QString> current;
        bool expected;
    };
    // The user is in "us" in each row. The id counts only if it is there and the current
    // storefront is known and equal: a missing storefront is not taken for a match.
    const Case cases[] = {
        {QStringLiteral("1"), QStringLiteral("us"), true},
        {QStringLiteral("1"), QStringLiteral("gb"), false},
        {QStringLiteral("1"), std::nullopt, false},
        {std::nullopt, QStringLiteral("us"), false},
    };
    for (const Case &c : cases) {
        Song song;
        song.id = c.id;
        song.userStoreFront = QStringLiteral("us");
        song.currentStoreFront = c.current;
        EXPECT_EQ(song.canUseSongId(), c.expected);
    }
}

TEST(Song, BadShapesFailTheParse) {
    const ReadContext context = appleUsContext();
    // The load state fails with an exception of its own type, both for a value that is no string
    // and for a string that names no state.
    EXPECT_THROW((void)Song::fromMap(Json{{"loadedIsrc", 3}}, context), utils::RequiredException);
    EXPECT_THROW((void)Song::fromMap(Json{{"loadedIsrc", "gone"}}, context),
                 utils::RequiredException);
    EXPECT_THROW((void)Song::fromMap(Json{{"attributes", "x"}}, context), ResourceReadError);
    EXPECT_THROW((void)Song::fromMap(Json{{"relationships", 1}}, context), ResourceReadError);
    // The list is accepted but its entry 1 is no object, which fails the whole song. The data list
    // of a response is more forgiving and skips such an entry.
    EXPECT_THROW((void)Song::fromMap(Json{{"attributes", {{"previews", {1}}}}}, context),
                 ResourceReadError);
    EXPECT_THROW((void)SongResponse::fromMap(Json{{"data", "x"}}, context), ResourceReadError);
    // A wrong scalar is only read as nothing; a non-list previews as none.
    const SongPtr lenient =
        Song::fromMap(Json{{"attributes", {{"trackNumber", 1.5}, {"previews", "x"}}}}, context);
    // 1.5 is not an integer, so the track number stays unset and is not rounded.
    EXPECT_FALSE(lenient->attributes->trackNumber.has_value());
    // A previews value that is no list still yields a list, an empty one, so it can be
    // dereferenced here.
    EXPECT_TRUE(lenient->attributes->previews->empty());
    // A null map gives a null pointer instead of an exception, so callers have to test the result.
    EXPECT_FALSE(Song::fromMap(Json(), context));
}

TEST(Song, TracksTurnBareIsrcsIntoPlaceholders) {
    // Three entries of different kinds: a bare string becomes a placeholder, an object is read as
    // a song, and the number is dropped, which leaves two.
    const Json tracks = {{"data", {" usabc1900003", {{"id", "9"}, {"type", "songs"}}, 17}},
                         {"next", "null"},
                         {"meta", {{"total", 40}}}};
    const TrackRelationship relationship = TrackRelationship::fromMap(tracks, appleUsContext());
    ASSERT_EQ(relationship.data->size(), 2U);
    const Song &placeholder = *relationship.data->at(0);
    EXPECT_EQ(placeholder.loadedIsrc, LoadedState::unload);
    // The text is kept as delivered, with its leading blank; normalising is left to isrcKey().
    EXPECT_EQ(placeholder.attributes->isrc, QStringLiteral(" usabc1900003"));
    EXPECT_FALSE(placeholder.id.has_value());
    EXPECT_FALSE(placeholder.loaded());
    EXPECT_FALSE(placeholder.canUseSongId());
    EXPECT_EQ(relationship.data->at(1)->id, QStringLiteral("9"));
    EXPECT_EQ(relationship.meta->total, 40);
    // The string "null" as next counts as no next page, so it is not written back either.
    EXPECT_FALSE(relationship.toMap().contains("next"));
}

// A song is sent if it has play parameters and is not marked unavailable. The ISRC plays no part
// in that choice, so of the four songs the first and the last go out, the last one as null.
TEST(Song, TrackSyncSendsOnlyPlayableSongs) {
    TrackRelationship tracks;
    const SongPtr playable = appleSong({QStringLiteral("1"), QStringLiteral(" ab1 ")});
    // Empty play parameters are enough; what matters is that they are present.
    playable->attributes->playParams = PlayParameters{};
    const SongPtr noParams = appleSong({QStringLiteral("2"), QStringLiteral("ab2")});
    noParams->attributes->playParams.reset();
    const SongPtr unavailable = appleSong({QStringLiteral("3"), QStringLiteral("ab3")});
    unavailable->attributes->playParams = PlayParameters{};
    unavailable->loadedIsrc = LoadedState::unavailable;
    const SongPtr noIsrc = appleSong({QStringLiteral("4"), std::nullopt});
    noIsrc->attributes->playParams = PlayParameters{};
    tracks.data = std::vector<SongPtr>{playable, noParams, unavailable, noIsrc};
    EXPECT_EQ(tracks.toSync().dump(), R"({"data":[" ab1 ",null]})");
}

// Songs with the same normalised key fall into one group, which holds the first of them and a
// count. "usabc1" and "  USABC1 " meet under USABC1, so songs 1 and 3 make one group of two. The
// song without an ISRC has no key to share and stays a group by itself.
TEST(Song, GroupsByIsrcKeyInFirstAppearanceOrder) {
    const std::vector<SongPtr> songs = {
        appleSong({QStringLiteral("1"), QStringLiteral("usabc1")}),
        appleSong({QStringLiteral("2"), std::nullopt}),
        appleSong({QStringLiteral("3"), QStringLiteral("  USABC1 ")}),
        appleSong({QStringLiteral("4"), QStringLiteral("GB0002")}),
    };
    const std::vector<SongIsrcGroup> groups = groupSongsByIsrc(songs);
    ASSERT_EQ(groups.size(), 3U);
    EXPECT_EQ(groups[0].song, songs[0]);
    EXPECT_EQ(groups[0].count, 2);
    EXPECT_EQ(groups[1].song, songs[1]);
    EXPECT_EQ(groups[1].count, 1);
    EXPECT_EQ(groups[2].song, songs[3]);
    EXPECT_EQ(groups[2].count, 1);

    // The index knows only songs that have a key, hence two entries here against three groups.
    const SongIsrcIndex index(songs);
    EXPECT_EQ(index.size(), 2);
    ASSERT_NE(index.find(QStringLiteral("USABC1")), nullptr);
    EXPECT_EQ(index.find(QStringLiteral("USABC1"))->size(), 2U);
    // find() compares its argument as it is, so callers must pass a key that is already
    // normalised.
    EXPECT_EQ(index.find(QStringLiteral("usabc1")), nullptr);
}

TEST(Song, SharedSongsTellTheirListenersWhenFilledNeverWhenRated) {
    const SongPtr placeholder = Song::placeholder(QStringLiteral("usabc1900001"));
    // Both lists hold the same object, so whatever fills it through one is seen through the other.
    const std::vector<SongPtr> listA{placeholder};
    const std::vector<SongPtr> listB{placeholder};
    int told = 0;
    // The listener writes to a local variable by reference, so it must not be called after that
    // variable is gone. The number returned is what unsubscribe() needs later.
    const int subscription = placeholder->subscribe([&told] { ++told; });

    const auto response =
        SongResponse::fromMap(appleFixture("songs_response.json"), appleUsContext());
    // Fills the existing object and keeps its address, which is how listB sees the new id. The
    // listeners are told once for the whole fill, not once per member.
    placeholder->fillFrom(*response->data->at(0));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(listB[0]->id, QStringLiteral("1001"));
    EXPECT_EQ(*listA[0], *response->data->at(0));

    // A rating makes a new song without the listeners; the shared one stays.
    const SongPtr rated = placeholder->withRating(1);
    EXPECT_NE(rated, placeholder);
    EXPECT_EQ(rated->rating(), 1);
    EXPECT_EQ(rated->attributes->name, QStringLiteral("Rain on Glass"));
    EXPECT_EQ(listB[0]->rating(), std::nullopt);
    EXPECT_EQ(told, 1);
    // A song without attributes can be rated too, and the rating can be read back from the copy.
    const SongPtr bare = Song().withRating(-1);
    EXPECT_EQ(bare->rating(), -1);

    // Unsubscribed before the load state changes, so the count has to stay at 1.
    placeholder->unsubscribe(subscription);
    placeholder->setLoadedIsrc(LoadedState::loaded);
    EXPECT_EQ(told, 1);
}

// An empty optional means "not given" and never "clear it", so copyWith() cannot remove a value.
// The rating goes from 0 to 1 when 1 is passed, and stays 1 when nothing is.
TEST(Song, CopyWithReplacesOnlyWhatIsGiven) {
    SongAttributes attributes;
    attributes.playParams = PlayParameters{QStringLiteral("1")};
    attributes.rating = 0;
    const SongAttributes rated = attributes.copyWith(std::nullopt, 1);
    EXPECT_EQ(rated.playParams, attributes.playParams);
    EXPECT_EQ(rated.rating, 1);
    const SongAttributes kept = rated.copyWith(std::nullopt, std::nullopt);
    EXPECT_EQ(kept.rating, 1);
}

TEST(Song, ReleaseDatesAndShareTexts) {
    // The local date text depends on the default locale, so it is fixed here to get "5/17/2019" on
    // any machine. The setting applies to the whole process and outlasts this test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SongAttributes year;
    year.releaseDate = QStringLiteral("2018");
    // A year alone is no full date: there is no date to format, and the local text falls back to
    // the string as delivered.
    EXPECT_FALSE(year.releaseDateTime().has_value());
    EXPECT_EQ(year.releaseLocal(), QStringLiteral("2018"));

    const auto response =
        SongResponse::fromMap(appleFixture("songs_response.json"), appleUsContext());
    const Song &song = *response->data->at(0);
    ASSERT_TRUE(song.attributes->releaseDateTime().has_value());
    EXPECT_EQ(song.attributes->releaseLocal(), QStringLiteral("5/17/2019"));
    // The order is artist, name, then album and local date in brackets, with a blank at the end
    // that belongs to the expected text.
    EXPECT_EQ(song.shareTitle(),
              QStringLiteral("Mira Vale - Rain on Glass (Blue Hours - 5/17/2019) "));
    // The path ends in the normalised key, not in the song's id, and the storefront is the one
    // passed in, not the song's own.
    EXPECT_EQ(song.shareUrl(QStringLiteral("https://lirva.example"), QStringLiteral("us")),
              QStringLiteral("https://lirva.example/song/us/USABC1900001"));
    EXPECT_EQ(song.toString(),
              QStringLiteral("Song { id: 1001, type: songs, attributes: Rain on Glass }"));
    // Without an ISRC the last part of the path is the word null.
    EXPECT_EQ(
        response->data->at(1)->shareUrl(QStringLiteral("https://l.example"), QStringLiteral("de")),
        QStringLiteral("https://l.example/song/de/null"));
}

// An empty id string is stored as no id. Unlike a placeholder from a track list, which keeps the
// ISRC as delivered, this one stores the normalised form in the attribute itself.
TEST(Song, NowPlayingPlaceholderCarriesTheIsrcKey) {
    const SongPtr song =
        Song::fromNowPlaying(QString(), QStringLiteral("Harbor"), QStringLiteral("Oskar Lind"),
                             std::nullopt, QStringLiteral(" gbxyz1800042"));
    EXPECT_FALSE(song->id.has_value());
    EXPECT_EQ(song->attributes->isrc, QStringLiteral("GBXYZ1800042"));
    EXPECT_EQ(song->loadedIsrc, LoadedState::unload);
}

} // namespace
} // namespace lirva::app::apple
