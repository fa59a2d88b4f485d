// Decoding and re-encoding a shared-session snapshot response the size of a
// long queue: the work behind every snapshot a follower receives.

#include "api/models/share_snapshot_response.h"

#include <benchmark/benchmark.h>

#include <string>

namespace lirva::api::models {
namespace {

// Tracks in the sample queue. Each benchmark multiplies its iterations by this, so items per
// second in the report means tracks per second.
constexpr int kQueueItems = 5000;

// Builds the sample response as JSON text. It uses no clock or random input, so the benchmarks all
// work on the same content and their runs stay comparable.
std::string snapshotText() {
    Json queue = Json::array();
    for (int i = 0; i < kQueueItems; ++i) {
        // The same id goes into catalogId and the metadata. It runs from 1440000000 to 1440004999,
        // which fits a 32-bit int.
        const std::string id = std::to_string(1'440'000'000 + i);
        // The number in isrc stays four digits wide: i = 0 gives 1000 and i = 4999 gives 5999. It
        // would start to repeat only at i = 9000.
        queue.push_back(
            Json{{"trackInstanceId", "ti_" + std::to_string(i)},
                 {"catalogId", id},
                 {"isrc", "USUM7170" + std::to_string(1000 + i % 9000)},
                 {"name", "Song number " + std::to_string(i)},
                 {"artistName", "Some Artist"},
                 {"durationMs", 180'000 + i},
                 {"metadata",
                  {{"id", id},
                   {"type", "songs"},
                   {"attributes", {{"name", "Song"}, {"genreNames", {"Pop", "Music"}}}}}}});
    }
    // The current track is the third queue entry, which lasts 180,002 ms, so the position of
    // 61,250 ms falls inside it.
    const Json snapshot{{"sessionId", "ses_01HX"},
                        {"generation", 7},
                        {"revision", 120},
                        {"queueRevision", 33},
                        {"currentTrackInstanceId", "ti_2"},
                        {"playerState", "playing"},
                        {"positionMs", 61'250},
                        {"playbackRate", 1.0},
                        {"positionAtServerTimeMs", 1'714'557'600'000LL},
                        {"repeatMode", "none"},
                        {"shuffle", false},
                        {"queue", queue}};
    const Json response{{"snapshot", snapshot},
                        {"status", "Active"},
                        {"requiresHostObservation", false},
                        {"commands",
                         {{{"commandId", "cmd_5"},
                           {"status", "Applied"},
                           {"completedAtUtc", "2024-05-01T10:00:01.250Z"}}}}};
    return response.dump();
}

// Times text parsing and model building together; the text is built before the loop, so its cost
// stays out of the result.
void BM_DecodeSnapshot(benchmark::State &state) {
    const std::string text = snapshotText();
    for (auto _ : state) {
        std::optional<ShareSnapshotResponse> response =
            ShareSnapshotResponse::fromJson(Json::parse(text));
        // Keeps the compiler from dropping the decoded value as unused, which could remove the
        // work being timed.
        benchmark::DoNotOptimize(response);
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
    // Counts the JSON text read in each iteration, which adds a bytes-per-second figure to the
    // report.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

void BM_EncodeSnapshot(benchmark::State &state) {
    // Decoded once before the loop, so the timing covers only toJson and dump.
    const ShareSnapshotResponse response =
        *ShareSnapshotResponse::fromJson(Json::parse(snapshotText()));
    for (auto _ : state) {
        std::string text = response.toJson().dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_EncodeSnapshot)->Unit(benchmark::kMillisecond);

// Each pass goes from text to model and back to text, so its time can be set against the two
// benchmarks above.
void BM_DecodeAndReencodeSnapshot(benchmark::State &state) {
    const std::string text = snapshotText();
    for (auto _ : state) {
        const std::optional<ShareSnapshotResponse> response =
            ShareSnapshotResponse::fromJson(Json::parse(text));
        std::string again = response->toJson().dump();
        benchmark::DoNotOptimize(again);
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_DecodeAndReencodeSnapshot)->Unit(benchmark::kMillisecond);

// The codec alone, without JSON text parsing and printing.
void BM_ModelFromParsedJson(benchmark::State &state) {
    // Parsed once and const, so each pass decodes the same tree and the timing holds only fromJson
    // and toJson.
    const Json parsed = Json::parse(snapshotText());
    for (auto _ : state) {
        std::optional<ShareSnapshotResponse> response = ShareSnapshotResponse::fromJson(parsed);
        Json written = response->toJson();
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_ModelFromParsedJson)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lirva::api::models
