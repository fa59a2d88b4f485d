// The native sync's own cost: a 500-song queue walked song by song through
// the bloc's sync handler (CPU time per sync; the whole queue already stands
// at the host, so no replenishment is asked),
// and matching a report by title in a 10,000-song queue, the slowest match.
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_native_sync.h"
#include "utils/log_level.h"
#include "utils/virtual_scheduler.h"

#include <benchmark/benchmark.h>

namespace {

using lirva::app::playback::CurrentPlayBloc;
using lirva::app::playback::CurrentPlayBlocDeps;
using lirva::app::playback::CurrentPlayModel;
using lirva::app::services::common::NowPlayingItem;

// Resolved songs (ISRC, album, duration, play parameters), so each report
// matches a queue song.
std::vector<lirva::app::apple::SongPtr> nativeSyncBenchSongs(int count) {
    std::vector<lirva::app::apple::SongPtr> songs;
    lirva::app::apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("us");
    context.userStoreFront = QStringLiteral("us");
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(3'000'000 + i);
        const lirva::app::apple::Json map = {
            {"id", id},
            {"type", "songs"},
            {"attributes",
             {{"name", "Song " + std::to_string(i)},
              {"artistName", "Artist"},
              {"isrc", "USNSYNC" + std::to_string(i)},
              {"durationInMillis", 200000},
              {"playParams", {{"id", id}, {"kind", "song"}}}}},
            {"relationships", {{"albums", {{"data", {{{"id", "al-1"}, {"type", "albums"}}}}}}}}};
        auto song = lirva::app::apple::Song::fromMap(map, context);
        song->loadedIsrc = lirva::app::apple::LoadedState::loaded;
        songs.push_back(std::move(song));
    }
    return songs;
}

// Puts a prepared view model into the state: the whole queue already
// stands at the host, so the walk measures the sync alone.
class NativeSyncBenchSeed final : public lirva::app::playback::CurrentPlayEvent {
public:
    explicit NativeSyncBenchSeed(lirva::app::playback::CurrentPlayViewModel model)
        : model_(std::move(model)) {}

protected:
    QCoro::Task<void>
    handleAsync(CurrentPlayBloc &,
                lirva::bloc::Emitter<lirva::app::playback::CurrentPlayState> emitter) override {
        if (const auto current = emitter.state()) {
            emitter(current->copyWithoutError(model_, false));
        }
        co_return;
    }

private:
    lirva::app::playback::CurrentPlayViewModel model_;
};

void BM_NativeSyncQueueWalk(benchmark::State &state) {
    const auto songs = nativeSyncBenchSongs(500);
    int syncs = 0;
    int replenishes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lirva::utils::VirtualScheduler scheduler;
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        CurrentPlayBloc bloc(deps, false);
        bloc.logger().setLogLevel(lirva::utils::LogLevel::warning);
        lirva::app::playback::CurrentPlayViewModel model;
        model.currentPlayModel = CurrentPlayModel(
            QStringLiteral("Bench"), CurrentPlayModel::Args{.current = 0, .songs = songs});
        model.playerStateType = lirva::app::services::common::PlayerStateType::play;
        model.repeatState = lirva::app::services::common::RepeatState::none;
        model.loadedSongsCount = static_cast<int>(songs.size());
        bloc.add(std::make_shared<NativeSyncBenchSeed>(std::move(model)));
        scheduler.runPending();
        state.ResumeTiming();
        for (const auto &song : songs) {
            NowPlayingItem item;
            item.id = song->id;
            item.title = song->attributes->name;
            bloc.addSyncNative(item, std::nullopt);
            scheduler.advance(300);
            scheduler.runPending();
        }
        syncs = bloc.handledCount(QStringLiteral("SyncNativeCurrentPlayEvent"));
        replenishes = bloc.handledCount(QStringLiteral("ReplenishQueueCurrentPlayEvent"));
    }
    state.counters["syncsPerWalk"] = syncs;
    state.counters["replenishRequestsPerWalk"] = replenishes;
    state.counters["cpuPerSync"] = benchmark::Counter(
        static_cast<double>(syncs),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeSyncQueueWalk)->Unit(benchmark::kMillisecond);

void BM_NativeSyncMatchByTitle(benchmark::State &state) {
    const CurrentPlayModel model(
        QStringLiteral("Bench"),
        CurrentPlayModel::Args{.current = 0, .songs = nativeSyncBenchSongs(10'000)});
    NowPlayingItem item;
    item.title = QStringLiteral("Song 9999");
    item.artist = QStringLiteral("Artist");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            lirva::app::playback::native_sync::findNowPlayingSongIndex(model, item));
    }
}
BENCHMARK(BM_NativeSyncMatchByTitle)->Unit(benchmark::kMicrosecond);

} // namespace
