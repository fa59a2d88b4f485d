/*
 * Measures three steps on one kind of input: turning playlist JSON into a PlaylistResponse,
 * building a SongIsrcIndex from its songs, and grouping those songs by recording. One generator
 * writes the JSON for all three, so their song counts and shared ISRCs are the same. The first
 * benchmark times text to models in its loop, while the other two parse once beforehand and time
 * only the work on the song list. The rates of all three are in songs per second, so they can be
 * set side by side.
 */
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/song/song_isrc_group.h"
#include "utils/bounded_json.h"
#include "utils/json_sync.h"

#include <benchmark/benchmark.h>

#include <string>

namespace apple_resources_bench {

using lirva::app::apple::Json;
using lirva::app::apple::PlaylistResponse;
using lirva::app::apple::ReadContext;
using lirva::app::apple::SongIsrcIndex;
using lirva::app::apple::SongPtr;

// A playlist response whose tracks are `count` full catalogue songs, as the
// service sends them; every tenth song shares its ISRC with the one before.
std::string playlistResponseText(int count) {
    // An explicit array keeps `tracks` an empty list when `count` is 0; a default Json value would
    // be written as null.
    Json tracks = Json::array();
    for (int i = 0; i < count; ++i) {
        // Song 9 takes the number of song 8, song 19 that of song 18, and so on: 1,000 songs have
        // 1,000 ids but only 900 different ISRCs.
        const int recording = i % 10 == 9 ? i - 1 : i;
        const std::string id = std::to_string(100000 + i);
        // Names and relationship ids use the same divisions, so they stay in step: song 45 is
        // track 10 of "Album 3" (id 703) by "Artist 1" (id 501). The ISRC is lower case with a
        // blank at either end, and both songs of a pair carry it in identical form.
        tracks.push_back(
            Json{{"id", id},
                 {"type", "songs"},
                 {"href", "/v1/catalog/us/songs/" + id},
                 {"attributes",
                  {{"albumName", "Album " + std::to_string(i / 12)},
                   {"artistName", "Artist " + std::to_string(i / 40)},
                   {"artwork",
                    {{"width", 3000},
                     {"height", 3000},
                     {"url", "https://img.example/" + id + "/{w}x{h}bb.jpg"},
                     {"bgColor", "1a2b3c"},
                     {"textColor1", "f0f0f0"}}},
                   {"durationInMillis", 180000 + i},
                   {"genreNames", {"Pop", "Music"}},
                   {"isrc", " usabc" + std::to_string(1000000 + recording) + " "},
                   {"name", "Song " + std::to_string(i)},
                   {"playParams", {{"id", id}, {"kind", "song"}}},
                   {"previews", {{{"url", "https://audio.example/" + id + ".m4a"}}}},
                   {"releaseDate", "2019-05-17"},
                   {"trackNumber", i % 12 + 1},
                   {"url", "https://music.example/us/song/" + id}}},
                 {"relationships",
                  {{"artists",
                    {{"data", {{{"id", std::to_string(500 + i / 40)}, {"type", "artists"}}}}}},
                   {"albums",
                    {{"data", {{{"id", std::to_string(700 + i / 12)}, {"type", "albums"}}}}}}}}});
    }
    // The additional braces around the playlist make `data` an array holding one object, which is
    // what tracksOf relies on when it takes the front element.
    const Json response = {{"data",
                            {{{"id", "pl.bench"},
                              {"type", "playlists"},
                              {"attributes", {{"name", "Bench Mix"}, {"curatorName", "Bench"}}},
                              {"relationships", {{"tracks", {{"data", tracks}}}}}}}}};
    return lirva::utils::JsonSync::encode(response);
}

constexpr int kSongs = 1000;

// Every link down to the track list must be present, as it is in the generated text, because none
// is checked here. The caller gets a vector of its own, not a reference into the response.
std::vector<SongPtr> tracksOf(const PlaylistResponse &response) {
    return *response.data->front().relationships->tracks->data;
}

// JSON text to models: the songs of a 1,000-song playlist answer per second.
void BM_ParsePlaylistResponse(benchmark::State &state) {
    const std::string text = playlistResponseText(kSongs);
    const ReadContext context{QStringLiteral("us"), QStringLiteral("us"), nullptr};
    for (auto _ : state) {
        // Both the JSON tree and the models are made and destroyed within the turn, so their
        // release is part of the time.
        const Json value = lirva::utils::BoundedJson::parse(text);
        auto response = PlaylistResponse::fromMap(value, context);
        benchmark::DoNotOptimize(response);
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParsePlaylistResponse)->Unit(benchmark::kMillisecond);

// The ISRC index of those songs (ten percent are a second id of a recording).
void BM_BuildIsrcIndex(benchmark::State &state) {
    const ReadContext context{QStringLiteral("us"), QStringLiteral("us"), nullptr};
    const auto response = PlaylistResponse::fromMap(
        lirva::utils::BoundedJson::parse(playlistResponseText(kSongs)), context);
    const std::vector<SongPtr> songs = tracksOf(*response);
    for (auto _ : state) {
        SongIsrcIndex index(songs);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_BuildIsrcIndex)->Unit(benchmark::kMicrosecond);

// The rows of a song list grouped by recording.
void BM_GroupSongsByIsrc(benchmark::State &state) {
    const ReadContext context{QStringLiteral("us"), QStringLiteral("us"), nullptr};
    const auto response = PlaylistResponse::fromMap(
        lirva::utils::BoundedJson::parse(playlistResponseText(kSongs)), context);
    const std::vector<SongPtr> songs = tracksOf(*response);
    for (auto _ : state) {
        auto groups = lirva::app::apple::groupSongsByIsrc(songs);
        benchmark::DoNotOptimize(groups);
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_GroupSongsByIsrc)->Unit(benchmark::kMicrosecond);

} // namespace apple_resources_bench
