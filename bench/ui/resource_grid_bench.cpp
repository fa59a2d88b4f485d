// A library grid of 1,000 tiles: how long until its first picture, how long
// one scrolled frame takes, and how much memory the decoded artwork of the
// tiles in view holds (each decoded at its exact pixel edge, never whole).
#include "app/apple/playlist/playlist.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/images/image_decode.h"
#include "app/components/images/music_image.h"
#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

namespace {

using namespace lirva::app;

constexpr int kUiBenchTiles = 1000;

components::cards::GridResources uiBenchResources() {
    components::cards::GridResources resources;
    const QColor colours[] = {QColor(0xFF, 0x4D, 0x8D), QColor(0x5B, 0x7C, 0xFF),
                              QColor(0xA5, 0x6B, 0xFF)};
    for (int i = 0; i < kUiBenchTiles; ++i) {
        auto playlist = std::make_shared<apple::Playlist>();
        playlist->id = QString::number(i);
        playlist->type = QStringLiteral("playlists");
        playlist->attributes.emplace();
        playlist->attributes->name = QStringLiteral("Playlist %1").arg(i);
        playlist->attributes->artwork.emplace();
        playlist->attributes->artwork->bgColor = colours[i % 3];
        resources.push_back(std::move(playlist));
    }
    return resources;
}

struct UiBenchGrid {
    ui::theme::CustomTheme theme;
    lirva::utils::VirtualScheduler scheduler;
    ui::AnimationClock clock{scheduler};
    components::cards::ArtworkTileFactory factory{theme, nullptr, &clock};
    components::cards::ResourceGridView grid{
        components::cards::ResourceCardServices{
            {theme, scheduler}, &factory, nullptr, nullptr, &clock},
        uiBenchResources(), 11, QStringLiteral("bench_grid")};

    UiBenchGrid() { grid.resize(1024, 768); }
};

void uiBenchPaint(QWidget &widget, QImage &target) {
    target.fill(Qt::transparent);
    widget.render(&target);
}

// From an empty window to the grid's first full picture: layout, the tiles
// in view and one paint.
void BM_ResourceGridFirstPaint(benchmark::State &state) {
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    int live = 0;
    for (auto _ : state) {
        UiBenchGrid bench;
        bench.grid.show();
        uiBenchPaint(bench.grid, target);
        live = bench.grid.liveCellCount();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["tiles"] = kUiBenchTiles;
    state.counters["live_tiles"] = live;
}
BENCHMARK(BM_ResourceGridFirstPaint)->Unit(benchmark::kMillisecond);

// One frame of a scroll as the window paints it: move by a wheel notch
// (wrapping at the end), make the tiles that came near the view, and the
// window's update request, which paints what the scroll left dirty into the
// backing store and flushes it. The grid lies on the page's plain ground,
// as the library's and the playlists' grids do.
void BM_ResourceGridScrollFrame(benchmark::State &state) {
    UiBenchGrid bench;
    bench.grid.setOpaque(true);
    bench.grid.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = bench.grid.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + 120;
        bar->setValue(next > bar->maximum() ? 0 : next);
        QCoreApplication::sendPostedEvents();
    }
    state.counters["live_tiles"] = bench.grid.liveCellCount();
}
BENCHMARK(BM_ResourceGridScrollFrame)->Unit(benchmark::kMillisecond);

// The same scroll with the whole grid drawn again into a picture (what a
// screenshot or a window with nothing painted before costs).
void BM_ResourceGridScrollFullRender(benchmark::State &state) {
    UiBenchGrid bench;
    bench.grid.show();
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = bench.grid.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + 120;
        bar->setValue(next > bar->maximum() ? 0 : next);
        uiBenchPaint(bench.grid, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["live_tiles"] = bench.grid.liveCellCount();
}
BENCHMARK(BM_ResourceGridScrollFullRender)->Unit(benchmark::kMillisecond);

// The artwork of the tiles in view decoded at their exact pixel edge (the
// card width at pixel ratio 2) from a large source picture; reports the
// bytes held against what full-size decoding would take.
void BM_ResourceGridDecodedArtworkMemory(benchmark::State &state) {
    UiBenchGrid bench;
    bench.grid.show();
    const int edge =
        components::images::MusicImage::pixelEdge(bench.grid.gridLayout().cardWidth, 2);
    QImage source(3000, 3000, QImage::Format_RGB32);
    {
        QPainter painter(&source);
        painter.fillRect(source.rect(), QColor(0x5B, 0x7C, 0xFF));
        painter.fillRect(QRect(500, 500, 2000, 2000), QColor(0xFF, 0x4D, 0x8D));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "JPEG", 90);
    const int live = bench.grid.liveCellCount();
    qint64 held = 0;
    for (auto _ : state) {
        held = 0;
        for (int i = 0; i < live; ++i) {
            const QImage decoded = components::images::decodeImageAtEdge(bytes, edge);
            if (decoded.width() != edge || decoded.height() != edge) {
                state.SkipWithError("a tile's artwork was not decoded at its pixel edge");
                return;
            }
            held += decoded.sizeInBytes();
        }
    }
    state.counters["pixel_edge"] = edge;
    state.counters["live_tiles"] = live;
    state.counters["decoded_bytes"] = static_cast<double>(held);
    state.counters["full_size_bytes"] = static_cast<double>(live) * 3000.0 * 3000.0 * 4.0;
}
BENCHMARK(BM_ResourceGridDecodedArtworkMemory)->Unit(benchmark::kMillisecond);

} // namespace
