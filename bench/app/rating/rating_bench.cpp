// The ratings page's narrowing of a liked list of 1,234 songs for one
// keystroke: the lookup's new query over the prepared rows. Goal: under
// 2 ms.
#include "app/catalogue/list_lookup.h"
#include "app/screens/rating/rating_song_list.h"

#include <benchmark/benchmark.h>

namespace rating_bench {

using lirva::app::catalogue::LookupFilter;
using lirva::app::catalogue::LookupViewModel;
using lirva::app::screens::rating::RatedSongRow;

// Titles change with each song and artists with every fourth, so the pairs repeat after 16 songs:
// song 5 is "Salt Wind 5" by "Quiet Orchard".
std::vector<lirva::app::apple::SongPtr> ratingBenchSongs(int count) {
    const char *titles[] = {"Harbor Lights", "Salt Wind", "Moon Drift", "Echo Shell"};
    const char *artists[] = {"Low Harbor", "Quiet Orchard", "Neon Tide", "ABBA Nights"};
    std::vector<lirva::app::apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        auto song = std::make_shared<lirva::app::apple::Song>();
        song->id = QString::number(700000000 + i);
        // Creates the attributes, which the three assignments below write through.
        song->attributes.emplace();
        song->attributes->name = QString::fromLatin1(titles[i % 4]) + u' ' + QString::number(i);
        song->attributes->artistName = QString::fromLatin1(artists[(i / 4) % 4]);
        song->attributes->albumName = QStringLiteral("Glass Coast ") + QString::number(i % 40);
        songs.push_back(song);
    }
    return songs;
}

void BM_FilterLikedSongsPerKeystroke(benchmark::State &state) {
    // Built once outside the loop, so preparing the rows is not timed. Each turn derives its model
    // from this one with the empty query, not from the previous keystroke's result.
    const LookupViewModel<RatedSongRow> loaded(
        QString(), lirva::app::screens::rating::ratedSongRows(ratingBenchSongs(1234)),
        std::vector<LookupFilter<RatedSongRow>>{lirva::app::screens::rating::ratedRowFilter()});
    const QStringList keystrokes{QStringLiteral("h"), QStringLiteral("ha"), QStringLiteral("har"),
                                 QStringLiteral("harb"), QStringLiteral("harbo")};
    // Picks the five queries in turn and starts again at "h"; the 5 in the index below must equal
    // the length of the list.
    int turn = 0;
    for (auto _ : state) {
        const LookupViewModel<RatedSongRow> next = loaded.copyWith(keystrokes[turn++ % 5]);
        // Asking for the visible rows keeps the narrowing inside the timed part, even if it were
        // put off until they are read.
        benchmark::DoNotOptimize(next.visibleItems()->size());
    }
}
BENCHMARK(BM_FilterLikedSongsPerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace rating_bench
