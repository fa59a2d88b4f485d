// The listening filters over 1,000, 10,000 and 100,000 playback candidates
// with every filter on: the genre check alone, and the whole check current
// play makes for a queue (ratings, explicit and Cyrillic titles, storefront,
// only new, genres, release years). The goal is well under 5 ms for the
// whole check of 10,000, and time that grows no faster than the candidates
// (at most x11 per tenfold).
#include "app/base/di/service_container.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/listening_filter/genres_store.h"
#include "app/playback/listening_filter/year_range_store.h"
#include "app/playback/listening_filter_checks.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

using namespace lirva::app;
using playback::listening_filter::GenresRepository;
using playback::listening_filter::GenresStore;
using playback::listening_filter::YearRangeRepository;
using playback::listening_filter::YearRangeStore;
using playback::listening_filter::YearRangeViewModel;

const QStringList kBenchGenres{QStringLiteral("Pop"),        QStringLiteral("Rock"),
                               QStringLiteral("Jazz"),       QStringLiteral("Metal"),
                               QStringLiteral("Electronic"), QStringLiteral("Country"),
                               QStringLiteral("Classical"),  QStringLiteral("Hip-Hop/Rap")};

// Complete playable songs (a duration and play parameters, as the music API
// gives them): two genres each (one of them the primary genre now and then),
// release dates from 1960 on, some explicit, some titled in Cyrillic. A song
// without a duration is never playable, and the check would time nothing
// but that.
std::vector<apple::SongPtr> benchCandidates(int count) {
    std::vector<apple::SongPtr> songs;
    songs.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto song = std::make_shared<apple::Song>();
        song->id = QString::number(2'000'000 + i);
        song->type = QStringLiteral("songs");
        song->currentStoreFront = QStringLiteral("us");
        song->userStoreFront = QStringLiteral("us");
        song->loadedIsrc = apple::LoadedState::loaded;
        song->attributes.emplace();
        song->attributes->name = i % 17 == 0 ? QStringLiteral("Песня ") + QString::number(i)
                                             : QStringLiteral("Song ") + QString::number(i);
        song->attributes->isrc = QStringLiteral("USBEN") + QString::number(i);
        song->attributes->durationInMillis = 150'000 + (i % 120) * 1'000;
        song->attributes->genreNames =
            QStringList{kBenchGenres[i % kBenchGenres.size()],
                        i % 3 == 0 ? QStringLiteral("Music") : kBenchGenres[(i / 8) % 8]};
        song->attributes->releaseDate =
            QStringLiteral("%1-06-15").arg(1960 + i % 65, 4, 10, QLatin1Char('0'));
        if (i % 11 == 0) {
            song->attributes->contentRating = QStringLiteral("explicit");
        }
        apple::PlayParameters params;
        params.id = song->id;
        params.catalogId = song->id;
        song->attributes->playParams = params;
        // The checks' facts, made when a song is read (`Song::fromMap`), as
        // every song the app checks was.
        (void)song->checksWithId();
        songs.push_back(std::move(song));
    }
    return songs;
}

struct BenchFilters {
    explicit BenchFilters(int candidates)
        : genresDb(folder.path(), lirva::utils::QtScheduler::instance())
        , settingsDb(folder.path(), lirva::utils::QtScheduler::instance())
        , genresRepository(genresDb, lirva::utils::LoggerDi::logger(QStringLiteral("bench")))
        , yearsRepository(settingsDb, lirva::utils::LoggerDi::logger(QStringLiteral("bench")))
        , genres(std::make_shared<GenresStore>(genresRepository))
        , years(std::make_shared<YearRangeStore>(yearsRepository)) {
        // The store's changes apply in memory before their writes end.
        (void)genres->add(kBenchGenres);
        for (const QString &off :
             {QStringLiteral("Metal"), QStringLiteral("Country"), QStringLiteral("Classical")}) {
            (void)genres->disable(off);
        }
        QCoro::waitFor(years->update(YearRangeViewModel{1975, 2015}));
        container.registerSingleton<playback::SongGenreFilter>(genres);
        container.registerSingleton<playback::SongYearFilter>(years);
        // Every other candidate already heard.
        for (int i = 0; i < candidates; i += 2) {
            known.insert(QStringLiteral("USBEN") + QString::number(i));
        }
    }

    QTemporaryDir folder;
    lirva::cache::GenresDriftManager genresDb;
    lirva::cache::SettingsDriftManager settingsDb;
    GenresRepository genresRepository;
    YearRangeRepository yearsRepository;
    std::shared_ptr<GenresStore> genres;
    std::shared_ptr<YearRangeStore> years;
    base::di::ServiceContainer container;
    QSet<QString> known;
};

// The candidate counts every benchmark here runs at, to read the growth
// per tenfold.
void listeningFilterSizes(benchmark::internal::Benchmark *bench) {
    bench->Arg(1'000)->Arg(10'000)->Arg(100'000)->Complexity(benchmark::oN);
}

void BM_GenresIsGood(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    BenchFilters filters(count);
    const auto songs = benchCandidates(count);
    int good = 0;
    for (auto _ : state) {
        good = 0;
        for (const auto &song : songs) {
            good += filters.genres->isGood(*song) ? 1 : 0;
        }
        benchmark::DoNotOptimize(good);
    }
    state.SetComplexityN(count);
    state.counters["kept"] = good;
    if (good == 0) {
        state.SkipWithError("the genre check keeps no candidate: it times nothing");
    }
}
BENCHMARK(BM_GenresIsGood)->Apply(listeningFilterSizes)->Unit(benchmark::kMillisecond);

void BM_EveryFilter(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    BenchFilters filters(count);
    const auto songs = benchCandidates(count);
    playback::CurrentPlayListeningFilters hooks;
    playback::currentPlayAddFilterChecks(filters.container, hooks);
    hooks.onlyNew = []() { return true; };
    hooks.skipExplicit = []() { return true; };
    hooks.skipCyrillic = []() { return true; };
    hooks.artistRating = [](const QString &id) { return id.endsWith(QLatin1Char('7')) ? -1 : 0; };
    const QSet<QString> *known = &filters.known;
    hooks.knownIsrcKeys = [known]() { return *known; };
    playback::CurrentPlayListeningRules rules(std::move(hooks));
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto good = rules.goodSongs(songs);
        kept = good.size();
        benchmark::DoNotOptimize(kept);
    }
    state.SetComplexityN(count);
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["kept_share"] = static_cast<double>(kept) / count;
    // Every filter passes some of these songs (about one in ten); none kept
    // means a check stops early and this times only that.
    if (kept == 0) {
        state.SkipWithError("every filter keeps no candidate: it times an early exit");
    }
}
BENCHMARK(BM_EveryFilter)->Apply(listeningFilterSizes)->Unit(benchmark::kMillisecond);

} // namespace
