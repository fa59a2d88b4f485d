/*
 * Exercises the play queue model by itself, without services or a player. Small song lists go into
 * the model, and the tests compare the ids it kept, its current index and its lookup tables. The
 * tests of the stored form write the model to JSON, in some cases erase a field there, and read it
 * back, which filters and deduplicates again and may move the current index. The parameterised
 * suites send tables of index cases and of damaged JSON through that same reading path.
 */
#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/playback/current_play_model.h"

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using apple::Json;
using apple::LoadedState;
using apple::SongPtr;

// The defaults describe a loaded song that can play, so a test spells out just what it wants
// different. Tests fill the members by position, so inserting or reordering one would silently
// change their meaning: {id, nullopt, loaded, true, false} takes away the play parameters and
// keeps the duration.
struct ModelSongDef {
    QString id;
    std::optional<QString> isrc{};
    LoadedState state = LoadedState::loaded;
    bool duration = true;
    bool playParams = true;
    bool attributes = true;
};

SongPtr modelSong(const ModelSongDef &def) {
    auto song = std::make_shared<apple::Song>();
    song->id = def.id;
    song->type = QStringLiteral("songs");
    song->loadedIsrc = def.state;
    song->currentStoreFront = QStringLiteral("us");
    song->userStoreFront = QStringLiteral("us");
    if (def.attributes) {
        song->attributes.emplace();
        song->attributes->name = QStringLiteral("Song ") + def.id;
        song->attributes->isrc = def.isrc;
        if (def.duration) {
            song->attributes->durationInMillis = 200'000;
        }
        if (def.playParams) {
            apple::PlayParameters params;
            params.id = def.id;
            params.catalogId = QStringLiteral("c") + def.id;
            params.kind = QStringLiteral("song");
            song->attributes->playParams = params;
        }
    }
    return song;
}

QStringList modelIds(const CurrentPlayModel &model) {
    QStringList ids;
    for (const auto &song : model.copySongs()) {
        ids << song->id.value_or(QString());
    }
    return ids;
}

// The ISRCs of a and b differ in case and surrounding blanks but give the same key, USX1, so b
// goes. Songs c and d have no ISRC, which does not make them duplicates of each other.
TEST(CurrentPlayModel, FirstSongOfAnIsrcWinsUnlessDuplicatesAreKept) {
    const std::vector<SongPtr> songs{modelSong({QStringLiteral("a"), QStringLiteral("usx1")}),
                                     modelSong({QStringLiteral("b"), QStringLiteral(" USX1 ")}),
                                     modelSong({QStringLiteral("c"), std::nullopt}),
                                     modelSong({QStringLiteral("d"), std::nullopt})};
    const CurrentPlayModel deduplicated(QStringLiteral("q"), {0, songs});
    EXPECT_EQ(modelIds(deduplicated), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(deduplicated.indexByIsrc().value(QStringLiteral("USX1")), 0);
    // Positions count the songs that were kept. d was fourth in the input, but with b gone it
    // stands at 2.
    EXPECT_EQ(deduplicated.indexByCatalogId().value(QStringLiteral("cd")), 2);

    const CurrentPlayModel kept(QStringLiteral("q"), {0, songs, std::nullopt, std::nullopt, true});
    EXPECT_EQ(modelIds(kept), (QStringList{"a", "b", "c", "d"}));
    // With duplicates kept, the key belongs to the later entry: a at 0 and b at 1 share USX1, and
    // both lookups name b.
    EXPECT_EQ(kept.indexByIsrc().value(QStringLiteral("USX1")), 1);
    EXPECT_EQ(kept.songsByIsrc().value(QStringLiteral("USX1")), songs[1]);
}

// A loaded song needs both a duration and play parameters, and an unavailable one goes even with
// both. The unload placeholder passes without any attributes, so the filter must look at the load
// state before it asks for them.
TEST(CurrentPlayModel, TheFilterDropsSongsThatCannotPlayAndKeepsPlaceholders) {
    const std::vector<SongPtr> songs{
        modelSong({QStringLiteral("noDuration"), std::nullopt, LoadedState::loaded, false}),
        modelSong({QStringLiteral("noParams"), std::nullopt, LoadedState::loaded, true, false}),
        modelSong({QStringLiteral("gone"), std::nullopt, LoadedState::unavailable}),
        modelSong({QStringLiteral("placeholder"), std::nullopt, LoadedState::unload, false, false,
                   false}),
        modelSong({QStringLiteral("ok")})};
    const CurrentPlayModel model(std::nullopt, {3, songs});
    EXPECT_EQ(modelIds(model), (QStringList{"placeholder", "ok"}));
    // The index is stored as given: 3 no longer names a song.
    EXPECT_EQ(model.current(), 3);
    EXPECT_EQ(model.currentSong(), nullptr);
}

TEST(CurrentPlayModel, CurrentSongAndCopyDefaults) {
    const std::vector<SongPtr> songs{modelSong({QStringLiteral("a")}),
                                     modelSong({QStringLiteral("b")})};
    EXPECT_EQ(CurrentPlayModel(std::nullopt, {-1, songs}).currentSong(), nullptr);
    EXPECT_EQ(CurrentPlayModel(std::nullopt, {2, songs}).currentSong(), nullptr);
    EXPECT_EQ(CurrentPlayModel(std::nullopt, {1, songs}).currentSong(), songs[1]);
    // copyWith fills an unset index with 0 if there are songs to point at. With an empty list it
    // stays unset.
    EXPECT_EQ(CurrentPlayModel(std::nullopt, {std::nullopt, songs}).copyWith().current(), 0);
    EXPECT_EQ(
        CurrentPlayModel(std::nullopt, {std::nullopt, std::vector<SongPtr>{}}).copyWith().current(),
        std::nullopt);
}

TEST(CurrentPlayModel, StationSongReplacesItsPlaceholderByIdentity) {
    const auto placeholder =
        modelSong({QStringLiteral("p"), QStringLiteral("USX1"), LoadedState::unload, false, false});
    // Equal to the placeholder in value but a different object, which separates a match by pointer
    // from a match by id or content.
    const auto lookalike = std::make_shared<apple::Song>(*placeholder);
    const CurrentPlayModel model(std::nullopt, {0, std::vector<SongPtr>{placeholder}});
    const auto resolved = modelSong({QStringLiteral("r"), QStringLiteral("USX1")});
    const auto replaced = model.recordStationSong(resolved, placeholder);
    EXPECT_EQ(modelIds(replaced), QStringList{"r"});
    EXPECT_EQ(replaced.current(), 0);
    // No queue entry is this very object, so the song is appended and becomes current. It shares
    // USX1 with p, so the result has to keep duplicates, or r would be lost to the first song.
    const auto appended = model.recordStationSong(resolved, lookalike);
    EXPECT_EQ(modelIds(appended), (QStringList{"p", "r"}));
    EXPECT_EQ(appended.current(), 1);
    EXPECT_TRUE(appended.preserveDuplicateTracks());
}

TEST(CurrentPlayModel, StoredFormRoundTrip) {
    auto album = std::make_shared<apple::Album>();
    album->id = QStringLiteral("al1");
    album->type = QStringLiteral("albums");
    album->href = QStringLiteral("/v1/catalog/us/albums/al1");
    auto station = std::make_shared<apple::Album>();
    station->id = QStringLiteral("ra.1");
    station->type = QStringLiteral("stations");
    const std::vector<SongPtr> songs{modelSong({QStringLiteral("a"), QStringLiteral("usx1")}),
                                     modelSong({QStringLiteral("b"), QStringLiteral("usx1")})};
    // Duplicates are kept here so that b survives construction and is written out. The flag itself
    // is not stored, which is why reading back drops b again.
    const CurrentPlayModel model(QStringLiteral("Mix"), {1, songs, QStringLiteral("pl.1"),
                                                         ResourceList{album, station}, true});
    const Json stored = model.toDtoMap();
    EXPECT_FALSE(stored.contains("preserveDuplicateTracks"));
    EXPECT_EQ(stored["resources"].size(), 1U);
    const auto restored = CurrentPlayModel::fromDtoMap(stored, QStringLiteral("us"));
    EXPECT_EQ(modelIds(restored), QStringList{"a"});
    // The saved song "b" repeats "a"'s ISRC and is dropped: the queue resumes
    // on the last song kept, not on an index that names nothing.
    EXPECT_EQ(restored.current(), 0);
    EXPECT_EQ(restored.name(), QStringLiteral("Mix"));
    EXPECT_EQ(restored.sourceId(), QStringLiteral("pl.1"));
    ASSERT_TRUE(restored.resources().has_value());
    EXPECT_EQ(restored.resources()->front()->id, QStringLiteral("al1"));
    EXPECT_EQ(restored.resources()->front()->type, QStringLiteral("albums"));
}

TEST(CurrentPlayModel, RestoredSongsWithoutDurationAreDropped) {
    Json stored =
        CurrentPlayModel(std::nullopt, {0, std::vector<SongPtr>{modelSong({QStringLiteral("a")}),
                                                                modelSong({QStringLiteral("b")})}})
            .toDtoMap();
    // Erased in the JSON because the constructor would already have filtered out a song without a
    // duration. The entry must therefore be rejected while reading.
    stored["songs"][0]["attributes"].erase("durationInMillis");
    EXPECT_EQ(modelIds(CurrentPlayModel::fromDtoMap(stored, QStringLiteral("us"))),
              QStringList{"b"});
}

// savedCurrent and withoutDuration count in the saved queue a to e, while expected counts in the
// queue that remains after dropping.
struct RestoreCurrentCase {
    // Used as the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores and wants no repeats.
    const char *name;
    int savedCurrent;
    std::vector<int> withoutDuration;
    std::optional<int> expected;
    QString expectedId;
};

class CurrentPlayModelRestoreCurrent : public ::testing::TestWithParam<RestoreCurrentCase> {};

// Songs dropped while reading the saved queue back keep `current` on the song
// that was playing (or the first kept one after it).
TEST_P(CurrentPlayModelRestoreCurrent, ResumesOnTheSavedSong) {
    const auto &param = GetParam();
    std::vector<SongPtr> songs;
    for (const char *id : {"a", "b", "c", "d", "e"}) {
        songs.push_back(modelSong({QString::fromLatin1(id)}));
    }
    Json stored = CurrentPlayModel(std::nullopt, {param.savedCurrent, songs}).toDtoMap();
    for (const int index : param.withoutDuration) {
        stored["songs"][static_cast<std::size_t>(index)]["attributes"].erase("durationInMillis");
    }
    const auto restored = CurrentPlayModel::fromDtoMap(stored, QStringLiteral("us"));
    EXPECT_EQ(restored.current(), param.expected);
    ASSERT_NE(restored.currentSong(), nullptr);
    EXPECT_EQ(restored.currentSong()->id, param.expectedId);
}

// Dropping 0 and 2 before a saved 3 leaves b, d, e, so d is now at 3 - 2 = 1. With c itself
// dropped, d moves up into index 2. With d and e dropped nothing follows, so the last kept song, c
// at 2, is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayModelRestoreCurrent,
    ::testing::Values(RestoreCurrentCase{"nothingDropped", 3, {}, 3, QStringLiteral("d")},
                      RestoreCurrentCase{"twoBeforeDropped", 3, {0, 2}, 1, QStringLiteral("d")},
                      RestoreCurrentCase{"currentDropped", 2, {2}, 2, QStringLiteral("d")},
                      RestoreCurrentCase{
                          "currentAndRestDropped", 3, {3, 4}, 2, QStringLiteral("c")},
                      RestoreCurrentCase{"afterDropped", 1, {2, 3}, 1, QStringLiteral("b")}),
    [](const auto &info) { return std::string(info.param.name); });

struct DamagedCase {
    const char *name;
    Json stored;
    QStringList ids;
    std::optional<int> current;
};

class CurrentPlayModelDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(CurrentPlayModelDamaged, ReadsWhatItCanAndNeverThrows) {
    const auto model = CurrentPlayModel::fromDtoMap(GetParam().stored, QStringLiteral("us"));
    EXPECT_EQ(modelIds(model), GetParam().ids);
    EXPECT_EQ(model.current(), GetParam().current);
}

// The index is read even where the songs are unusable, and the text 2 is accepted as the number 2,
// while x leaves it unset. A top-level array gives an empty model.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayModelDamaged,
    ::testing::Values(DamagedCase{"songsNotAList", Json{{"songs", "x"}, {"current", "2"}}, {}, 2},
                      DamagedCase{
                          "entriesNotMaps", Json{{"songs", {1, "a", nullptr}}}, {}, std::nullopt},
                      DamagedCase{"badLoadState",
                                  Json{{"songs", {{{"id", "a"}, {"loadedIsrc", "weird"}}}}},
                                  {},
                                  std::nullopt},
                      DamagedCase{"currentNotANumber", Json{{"current", "x"}}, {}, std::nullopt},
                      DamagedCase{"notAMap", Json::array({1}), {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// An unset member leaves no key behind, so a bare model becomes an empty object. A list that is
// set but empty is still written, which keeps the two cases apart.
TEST(CurrentPlayModel, MapsLeaveOutNulls) {
    EXPECT_EQ(CurrentPlayModel(std::nullopt).toDtoMap(), Json::object());
    const CurrentPlayModel withEmptyResources(
        std::nullopt, {std::nullopt, std::nullopt, std::nullopt, ResourceList{}});
    EXPECT_EQ(withEmptyResources.toMap(), (Json{{"resources", Json::array()}}));
    EXPECT_EQ(CurrentPlayModel(std::nullopt, {4, std::nullopt, QStringLiteral("love")}).toString(),
              QStringLiteral("CurrentModel = null, love 4"));
}

// Songs are compared by content, not by pointer, unlike the placeholder search in
// recordStationSong. The current index is part of the comparison.
TEST(CurrentPlayModel, EqualityIsByValue) {
    const auto a = modelSong({QStringLiteral("a")});
    const auto copy = std::make_shared<apple::Song>(*a);
    EXPECT_EQ(CurrentPlayModel(std::nullopt, {0, std::vector<SongPtr>{a}}),
              CurrentPlayModel(std::nullopt, {0, std::vector<SongPtr>{copy}}));
    EXPECT_NE(CurrentPlayModel(std::nullopt, {0, std::vector<SongPtr>{a}}),
              CurrentPlayModel(std::nullopt, {1, std::vector<SongPtr>{a}}));
}

// The key is trimmed and put in upper case. A value of blanks gives no key, like a missing one,
// instead of an empty key.
TEST(CurrentPlayModel, IsrcKey) {
    EXPECT_EQ(currentPlayIsrcKey(QStringLiteral("  usabc1 ")), QStringLiteral("USABC1"));
    EXPECT_EQ(currentPlayIsrcKey(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(currentPlayIsrcKey(std::nullopt), std::nullopt);
}

} // namespace
} // namespace lirva::app::playback
