// The catalogue search's merge of a page of the four kinds into a result
// set that already holds a few pages, and the list lookup over a long song
// list for one keystroke. Goal: each under 2 ms.
#include "app/catalogue/list_lookup.h"
#include "app/catalogue/search_model.h"

#include <benchmark/benchmark.h>

#include <string>

namespace search_bench {

using lirva::app::apple::Json;
using lirva::app::catalogue::LookupFilter;
using lirva::app::catalogue::LookupViewModel;
using lirva::app::catalogue::SearchModel;

// One page of every kind: 24 items each, with a next link.
Json searchBenchPage(int offset) {
    Json results = Json::object();
    for (const char *kind : {"artists", "albums", "songs", "playlists"}) {
        Json data = Json::array();
        for (int i = 0; i < 24; ++i) {
            // The four kinds share the same ids within a page, while pages 24 apart share none:
            // offset 0 ends at 700000023 and offset 24 starts at 700000024.
            const std::string id = std::to_string(700000000 + offset + i);
            data.push_back({{"id", id},
                            {"type", kind},
                            {"attributes",
                             {{"name", std::string(kind) + " " + id},
                              {"artistName", "Tide Pool Choir"},
                              {"genreNames", Json::array({"Pop"})},
                              {"isrc", "QZFKE26S" + id},
                              {"artwork", {{"url", "https://art.example/{w}x{h}.png"}}}}}});
        }
        results[kind] = {{"data", data},
                         {"next", "/v1/catalog/us/search?offset=" + std::to_string(offset + 24)}};
    }
    return results;
}

void BM_SearchMergeFourKinds(benchmark::State &state) {
    // Loads offsets 0, 24 and 48, that is 72 different items of each kind, before the timing
    // starts.
    SearchModel shown;
    for (int page = 0; page < 3; ++page) {
        shown = shown.addMore(SearchModel::fromJson(searchBenchPage(page * 24), "us"));
    }
    // Offset 72 follows directly on the pages already held, so the merge meets new ids only. It is
    // parsed here so that the loop times the merge alone.
    const SearchModel next = SearchModel::fromJson(searchBenchPage(72), "us");
    for (auto _ : state) {
        // The result goes into a new model, not back into `shown`, so the set does not grow from
        // turn to turn.
        SearchModel merged = shown.addMore(next);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_SearchMergeFourKinds)->Unit(benchmark::kMicrosecond);

void BM_ListLookupPerKeystroke(benchmark::State &state) {
    std::vector<QString> names;
    names.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        names.push_back(QStringLiteral("Song %1 of the Long Way Home Sessions").arg(i));
    }
    // The filter runs for an item and a query, so one keystroke may cost up to 10,000 calls of it.
    const LookupViewModel<QString> loaded(
        QString(), names, {[](const QString &item, const QString &query) {
            return lirva::app::catalogue::lookupTextMatches(item, query);
        }});
    // The first three queries are beginnings of "Home", a word in every name. The last has its
    // parts in another order than the names: "Song 99 of the Long Way Home Sessions" holds both
    // "Home" and "99", but not side by side.
    const QStringList keystrokes{QStringLiteral("h"), QStringLiteral("ho"), QStringLiteral("hom"),
                                 QStringLiteral("home 99")};
    int turn = 0;
    for (auto _ : state) {
        LookupViewModel<QString> next = loaded.copyWith(keystrokes[turn++ % keystrokes.size()]);
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(BM_ListLookupPerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace search_bench
