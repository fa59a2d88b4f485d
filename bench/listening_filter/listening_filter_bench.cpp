// The listening filters over 10,000 playback candidates with every filter
// on: the genre check alone, and the whole check current play makes for a
// queue (ratings, explicit and Cyrillic titles, storefront, only new,
// genres, release years). The goal is well under 5 ms for the whole check.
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

// Two genres each (one of them the primary genre now and then), release
// dates from 1960 on, some explicit, some titled in Cyrillic, a few artists.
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
        songs.push_back(std::move(song));
    }
    return songs;
}

struct BenchFilters {
    BenchFilters()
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
        for (int i = 0; i < 10'000; i += 2) {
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

void BM_GenresIsGood10k(benchmark::State &state) {
    BenchFilters filters;
    const auto songs = benchCandidates(10'000);
    for (auto _ : state) {
        int good = 0;
        for (const auto &song : songs) {
            good += filters.genres->isGood(*song) ? 1 : 0;
        }
        benchmark::DoNotOptimize(good);
    }
}
BENCHMARK(BM_GenresIsGood10k)->Unit(benchmark::kMillisecond);

void BM_EveryFilter10k(benchmark::State &state) {
    BenchFilters filters;
    const auto songs = benchCandidates(10'000);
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
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_EveryFilter10k)->Unit(benchmark::kMillisecond);

} // namespace
