// The one song list: how long the model and the view to its first frame
// take to build with 1,000, 10,000 and 100,000 songs (growth per tenfold at
// most x11, i.e. linear), and with 10,000 songs how long a full repaint of the rows in view and a
// scrolled frame take at 1024 x 768 (goals: under 50 ms to build, under 4 ms a frame in the release
// build), and how much memory a row takes beyond its song (goal: under
// 1 KiB).
#include "app/apple/common/resource_json.h"
#include "app/apple/song/song.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

namespace {

using namespace lirva::app;

constexpr int kSongListBenchSongs = 10'000;

class SongListBenchAccess final : public catalogue::SongAccess {
public:
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    QCoro::Task<void> setLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString, std::optional<QString>) override { co_return; }
};

class SongListBenchHost final : public components::song::SongCardHost {
public:
    [[nodiscard]] bool hasCurrentPlay() const override { return current != nullptr; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return current; }
    [[nodiscard]] services::common::PlayerStateType playerState() const override {
        return services::common::PlayerStateType::play;
    }
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return true; }

    apple::SongPtr current;
};

// Catalogue songs as the music API gives them: a name, an artist, an album,
// an ISRC, a release date, artwork (seven pictures shared among them) and an
// artist relationship; every fourth is loved, every ninth explicit.
std::vector<components::song::SongListEntry> songListBenchEntries(int count) {
    std::vector<components::song::SongListEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        nlohmann::ordered_json attributes = {
            {"name", QStringLiteral("Song number %1").arg(i).toStdString()},
            {"artistName", "Nora Vale and the Quiet Hours"},
            {"albumName", "Neon Harbour (Deluxe Edition)"},
            {"isrc", QStringLiteral("GBBEN%1").arg(i, 7, 10, QChar('0')).toStdString()},
            {"durationInMillis", 201000},
            {"releaseDate", "2023-04-14"},
            {"artwork",
             {{"bgColor", "2b3a67"},
              {"url",
               QStringLiteral("https://img.test/%1/{w}x{h}bb.jpg").arg(i % 7).toStdString()}}},
            {"playParams", {{"id", std::to_string(i + 1)}, {"kind", "song"}}}};
        if (i % 9 == 1) {
            attributes["contentRating"] = "explicit";
        }
        const nlohmann::ordered_json map = {
            {"id", std::to_string(i + 1)},
            {"type", "songs"},
            {"attributes", attributes},
            {"relationships",
             {{"artists",
               {{"data",
                 {{{"id", QStringLiteral("art-%1").arg(i % 97).toStdString()},
                   {"type", "artists"}}}}}}}}};
        apple::SongPtr song = apple::Song::fromMap(
            map, apple::ReadContext{QStringLiteral("us"), QStringLiteral("us")});
        song->loadedIsrc = apple::LoadedState::loaded;
        if (i % 4 == 1) {
            song = song->withRating(1);
        }
        entries.push_back({std::move(song), i % 13 == 5 ? 3 : 1});
    }
    return entries;
}

// The songs of one count, made once. Only the last count asked is kept:
// the sizes run one after the other, and 100,000 songs are a lot to hold.
const std::vector<components::song::SongListEntry> &
songListBenchSongs(int count = kSongListBenchSongs) {
    static std::vector<components::song::SongListEntry> entries;
    if (static_cast<int>(entries.size()) != count) {
        entries.clear();
        entries = songListBenchEntries(count);
    }
    return entries;
}

// The song counts the build benchmarks run at, to read the growth per
// tenfold.
void songListBenchSizes(benchmark::internal::Benchmark *bench) {
    bench->Arg(1'000)->Arg(10'000)->Arg(100'000)->Complexity(benchmark::oN);
}

// The picture of a URL at its pixel edge, at once.
QCoro::Task<QImage> songListBenchArtwork(QString, int pixelEdge) {
    QImage image(pixelEdge, pixelEdge, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x5B, 0x7C, 0xFF));
    co_return image;
}

struct SongListBench {
    ui::theme::CustomTheme theme;
    lirva::utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    catalogue::SongStore store;
    SongListBenchAccess access;
    SongListBenchHost host;
    components::song::SongListView view{
        ui, {access, store, host}, {}, nullptr, [](QString url, int edge) {
            return songListBenchArtwork(std::move(url), edge);
        }};
    components::song::SongListModel &model = view.songs();
    components::song::SongRowDelegate *delegate = &view.rows();

    SongListBench() {
        model.setSongs(songListBenchSongs());
        host.current = songListBenchSongs().front().song;
        view.resize(1024, 768);
        view.show();
    }

    // Paints once, then lets the artwork of the rows in view arrive.
    void warm(QImage &target) {
        paint(target);
        QEventLoop loop;
        for (int turn = 0; turn < 10'000 && (delegate->artwork().loadsRunning() > 0 ||
                                             delegate->artwork().loadsQueued() > 0);
             ++turn) {
            loop.processEvents(QEventLoop::AllEvents, 5);
        }
        paint(target);
    }
    // The whole list: its rows and its scroll bar.
    void paint(QImage &target) {
        target.fill(Qt::transparent);
        view.render(&target);
    }
    // The rows' area alone, as a repaint of the rows redraws it.
    void paintRows(QImage &target) {
        target.fill(Qt::transparent);
        view.viewport()->render(&target);
    }
};

// From the songs in hand to a model ready to show: every row and the
// indexes by id, ISRC and artist.
void BM_SongListBuild(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    const std::vector<components::song::SongListEntry> &songs = songListBenchSongs(count);
    catalogue::SongStore store;
    SongListBenchAccess access;
    SongListBenchHost host;
    for (auto _ : state) {
        components::song::SongListModel model({access, store, host});
        model.setSongs(songs);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetComplexityN(count);
    state.counters["songs"] = count;
}
BENCHMARK(BM_SongListBuild)->Apply(songListBenchSizes)->Unit(benchmark::kMillisecond);

// The kit's list from nothing to its first painted frame at 1024 x 768:
// the view, its model and rows, the songs set, laid out and painted
// (artwork still on its way, as on a first open).
void BM_SongListViewBuild(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    const std::vector<components::song::SongListEntry> &songs = songListBenchSongs(count);
    ui::theme::CustomTheme theme;
    lirva::utils::VirtualScheduler scheduler;
    catalogue::SongStore store;
    SongListBenchAccess access;
    SongListBenchHost host;
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        components::song::SongListView view(
            {theme, scheduler}, {access, store, host}, {}, nullptr,
            [](QString url, int edge) { return songListBenchArtwork(std::move(url), edge); });
        view.songs().setSongs(songs);
        view.resize(1024, 768);
        view.show();
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetComplexityN(count);
    state.counters["songs"] = count;
}
BENCHMARK(BM_SongListViewBuild)
    ->Apply(songListBenchSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A full repaint of the rows in view at 1024 x 768, artwork loaded.
void BM_SongListFullRepaint(benchmark::State &state) {
    SongListBench bench;
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    bench.warm(target);
    for (auto _ : state) {
        bench.paintRows(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["rows_in_view"] = 768.0 / bench.delegate->rowPainter().rowHeight();
}
BENCHMARK(BM_SongListFullRepaint)->Unit(benchmark::kMillisecond);

// The same with the list's scroll bar (the platform style's) painted too.
void BM_SongListFullRepaintWithScrollBar(benchmark::State &state) {
    SongListBench bench;
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    bench.warm(target);
    for (auto _ : state) {
        bench.paint(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SongListFullRepaintWithScrollBar)->Unit(benchmark::kMillisecond);

// The rows at pixel ratio 2 (artwork decoded at twice the edge).
void BM_SongListFullRepaintRatio2(benchmark::State &state) {
    SongListBench bench;
    QImage target(2048, 1536, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    bench.warm(target);
    for (auto _ : state) {
        bench.paintRows(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SongListFullRepaintRatio2)->Unit(benchmark::kMillisecond);

// One frame of a scroll: a wheel notch further (wrapping at the end), then
// the paint.
void BM_SongListScrollFrame(benchmark::State &state) {
    SongListBench bench;
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    bench.warm(target);
    QScrollBar *bar = bench.view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + 120;
        bar->setValue(next > bar->maximum() ? 0 : next);
        bench.paint(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SongListScrollFrame)->Unit(benchmark::kMillisecond);

// Heap bytes a row adds beyond its song: the row, its index entries and
// the model's share of its containers.
void BM_SongListMemoryPerRow(benchmark::State &state) {
    const std::vector<components::song::SongListEntry> &songs = songListBenchSongs();
    catalogue::SongStore store;
    SongListBenchAccess access;
    SongListBenchHost host;
    double perRow = 0;
    for (auto _ : state) {
        std::vector<components::song::SongListEntry> copy = songs;
        const std::size_t before = mallinfo2().uordblks;
        auto model = std::make_unique<components::song::SongListModel>(
            components::song::SongListDeps{access, store, host});
        model->setSongs(std::move(copy));
        const std::size_t after = mallinfo2().uordblks;
        perRow = static_cast<double>(after - before) / kSongListBenchSongs;
        benchmark::DoNotOptimize(model->rowCount());
    }
    state.counters["bytes_per_row"] = perRow;
}
BENCHMARK(BM_SongListMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
