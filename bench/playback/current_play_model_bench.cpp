// The play queue at 10,000 songs: construction with ISRC de-duplication,
// lookups, and the stored form's round trip.
#include "app/playback/current_play_model.h"

#include <benchmark/benchmark.h>

namespace {

using lirva::app::apple::SongPtr;
using lirva::app::playback::CurrentPlayModel;

// Every tenth song repeats an earlier ISRC, as albums in a mixed queue do.
std::vector<SongPtr> benchQueueSongs(int count) {
    std::vector<SongPtr> songs;
    songs.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto song = std::make_shared<lirva::app::apple::Song>();
        song->id = QString::number(1'000'000 + i);
        song->type = QStringLiteral("songs");
        song->currentStoreFront = QStringLiteral("us");
        song->userStoreFront = QStringLiteral("us");
        song->loadedIsrc = lirva::app::apple::LoadedState::loaded;
        song->attributes.emplace();
        song->attributes->name = QStringLiteral("Song ") + QString::number(i);
        song->attributes->isrc = QStringLiteral("usabc") + QString::number(i % 10 == 9 ? i - 1 : i);
        song->attributes->durationInMillis = 200'000;
        lirva::app::apple::PlayParameters params;
        params.id = song->id;
        params.catalogId = song->id;
        song->attributes->playParams = params;
        songs.push_back(std::move(song));
    }
    return songs;
}

void BM_QueueConstruction(benchmark::State &state) {
    const auto songs = benchQueueSongs(10'000);
    for (auto _ : state) {
        CurrentPlayModel model(QStringLiteral("queue"), {0, songs});
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_QueueConstruction)->Unit(benchmark::kMillisecond);

void BM_QueueLookups(benchmark::State &state) {
    const CurrentPlayModel model(QStringLiteral("queue"), {0, benchQueueSongs(10'000)});
    int i = 0;
    for (auto _ : state) {
        const QString id = QString::number(1'000'000 + (i % 10'000));
        benchmark::DoNotOptimize(model.indexByCatalogId().value(id, -1));
        benchmark::DoNotOptimize(
            model.indexByIsrc().value(QStringLiteral("USABC") + QString::number(i % 10'000), -1));
        ++i;
    }
}
BENCHMARK(BM_QueueLookups);

void BM_QueueStoredRoundTrip(benchmark::State &state) {
    const CurrentPlayModel model(QStringLiteral("queue"), {0, benchQueueSongs(10'000)});
    for (auto _ : state) {
        const auto stored = model.toDtoMap();
        const auto text = stored.dump();
        const auto restored = CurrentPlayModel::fromDtoMap(lirva::app::apple::Json::parse(text),
                                                           QStringLiteral("us"));
        benchmark::DoNotOptimize(restored);
    }
}
BENCHMARK(BM_QueueStoredRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
