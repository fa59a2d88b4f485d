// The current-play bloc under load: a burst of 1,000 player reports through
// the sync throttle and the event queue (CPU time per report), and a
// 10,000-song queue saved to and restored from a real cache file.
#include "app/playback/current_play_bloc.h"
#include "cache/feature_databases.h"
#include "utils/log_level.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using lirva::app::playback::CurrentPlayBloc;
using lirva::app::playback::CurrentPlayBlocDeps;
using lirva::app::playback::CurrentPlayModel;
using lirva::app::services::common::NowPlayingItem;

template <typename T>
T blocBenchWait(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> value;
    auto runner = [](QCoro::Task<T> inner, std::optional<T> *out,
                     QEventLoop *waiting) -> QCoro::Task<void> {
        *out = co_await std::move(inner);
        waiting->quit();
    };
    auto running = runner(std::move(task), &value, &loop);
    if (!value) {
        loop.exec();
    }
    return std::move(*value);
}

void blocBenchWaitVoid(QCoro::Task<void> task) {
    blocBenchWait([](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

std::vector<lirva::app::apple::SongPtr> blocBenchSongs(int count) {
    std::vector<lirva::app::apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        auto song = std::make_shared<lirva::app::apple::Song>();
        song->id = QString::number(2'000'000 + i);
        song->type = QStringLiteral("songs");
        song->currentStoreFront = QStringLiteral("us");
        song->loadedIsrc = lirva::app::apple::LoadedState::loaded;
        song->attributes.emplace();
        song->attributes->name = QStringLiteral("Song ") + QString::number(i);
        song->attributes->isrc = QStringLiteral("usbench") + QString::number(i);
        song->attributes->durationInMillis = 200'000;
        lirva::app::apple::PlayParameters params;
        params.id = *song->id;
        params.catalogId = *song->id;
        params.kind = QStringLiteral("song");
        song->attributes->playParams = params;
        songs.push_back(std::move(song));
    }
    return songs;
}

void BM_PlayerEventBurst(benchmark::State &state) {
    lirva::utils::VirtualScheduler scheduler;
    CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    CurrentPlayBloc bloc(deps, true);
    bloc.logger().setLogLevel(lirva::utils::LogLevel::warning);
    NowPlayingItem item;
    item.id = QStringLiteral("2000001");
    for (auto _ : state) {
        for (int i = 0; i < 1'000; ++i) {
            item.playbackEntryId = QString::number(i);
            bloc.addSyncNative(item, std::nullopt);
        }
        scheduler.advance(300);
    }
    state.SetItemsProcessed(state.iterations() * 1'000);
    state.counters["handledSyncs"] =
        static_cast<double>(bloc.handledCount(QStringLiteral("SyncNativeCurrentPlayEvent")));
}
BENCHMARK(BM_PlayerEventBurst)->Unit(benchmark::kMicrosecond);

void BM_QueueSaveRestore(benchmark::State &state) {
    QTemporaryDir folder;
    lirva::utils::VirtualScheduler scheduler;
    lirva::cache::CurrentPlayDriftManager store(folder.path(), scheduler);
    const CurrentPlayModel model(QStringLiteral("queue"),
                                 CurrentPlayModel::Args{5'000, blocBenchSongs(10'000)});
    CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.cache = &store;
    for (auto _ : state) {
        CurrentPlayBloc bloc(deps, true);
        bloc.logger().setLogLevel(lirva::utils::LogLevel::warning);
        blocBenchWaitVoid(bloc.onSave(model));
        blocBenchWaitVoid(bloc.loadFromCache());
        scheduler.runPending();
        benchmark::DoNotOptimize(bloc.state());
    }
    blocBenchWaitVoid(store.close());
}
BENCHMARK(BM_QueueSaveRestore)->Unit(benchmark::kMillisecond);

} // namespace
