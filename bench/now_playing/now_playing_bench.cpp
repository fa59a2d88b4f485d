// The now-playing page on a queue of 10,000 songs: how long the screen takes
// to open (build, lay out and paint its first frame) and how long one
// scrolled frame of its queue takes, in the wide layout at 1280 x 760 (goal:
// under 16 ms each in the release build), and how many widgets it holds
// (goal: none per song off screen).
#include "app/apple/common/resource_json.h"
#include "app/apple/song/song.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/play_buttons/play_button_source.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_list_view.h"
#include "app/playback/current_play_view_model.h"
#include "app/screens/now_playing/current_play_queue.h"
#include "app/screens/now_playing/current_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using namespace lirva::app;
using services::common::PlayerStateType;

constexpr int kNowPlayingBenchSongs = 10'000;

class NowPlayingBenchAccess final : public catalogue::SongAccess {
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

class NowPlayingBenchHost final : public components::song::SongCardHost {
public:
    [[nodiscard]] bool hasCurrentPlay() const override { return true; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return current; }
    [[nodiscard]] PlayerStateType playerState() const override { return PlayerStateType::play; }
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return true; }
    apple::SongPtr current;
};

class NowPlayingBenchPlay final : public components::play_buttons::PlayButtonSource {
public:
    [[nodiscard]] std::optional<PlayerStateType> playerState() const override {
        return PlayerStateType::play;
    }
    QCoro::Task<void> requestPlaybackAsync(PlayerStateType) override { co_return; }
};

// Catalogue songs as the music API gives them, without artwork addresses
// (the page's pictures come from the network and are not what is measured).
playback::CurrentPlayViewModel nowPlayingBenchQueue() {
    std::vector<apple::SongPtr> songs;
    songs.reserve(kNowPlayingBenchSongs);
    for (int i = 0; i < kNowPlayingBenchSongs; ++i) {
        const nlohmann::ordered_json map = {
            {"id", std::to_string(i + 1)},
            {"type", "songs"},
            {"attributes",
             {{"name", QStringLiteral("Straßenbahn nach Nirgendwo, Teil %1").arg(i).toStdString()},
              {"artistName", "Группа Северный Ветер"},
              {"albumName", "Nachtzug nach Петербург"},
              {"isrc", QStringLiteral("QZBEN%1").arg(i, 7, 10, QChar('0')).toStdString()},
              {"durationInMillis", 201000},
              {"releaseDate", "2023-11-17"},
              {"artwork", {{"bgColor", "2b3a67"}}},
              {"playParams", {{"id", std::to_string(i + 1)}, {"kind", "song"}}}}}};
        apple::SongPtr song = apple::Song::fromMap(
            map, apple::ReadContext{QStringLiteral("us"), QStringLiteral("us")});
        song->loadedIsrc = apple::LoadedState::loaded;
        songs.push_back(std::move(song));
    }
    playback::CurrentPlayViewModel vm;
    vm.currentPlayModel = playback::CurrentPlayModel(
        QStringLiteral("10,000"), {.current = kNowPlayingBenchSongs / 2, .songs = songs});
    vm.playerStateType = PlayerStateType::play;
    return vm;
}

const playback::CurrentPlayState &nowPlayingBenchState() {
    static const playback::CurrentPlayState state(1, false, nowPlayingBenchQueue(), nullptr);
    return state;
}

struct NowPlayingBench {
    ui::theme::CustomTheme theme;
    lirva::utils::VirtualScheduler scheduler;
    catalogue::SongStore store;
    NowPlayingBenchAccess access;
    NowPlayingBenchHost host;
    NowPlayingBenchPlay play;

    [[nodiscard]] screens::now_playing::CurrentScreenDeps deps() {
        screens::now_playing::CurrentScreenDeps d;
        d.songs = &access;
        d.songStore = &store;
        d.host = &host;
        d.playSource = &play;
        return d;
    }
};

// Opening: the screen is made, takes the state, lays itself out in the wide
// layout and paints its first frame.
void BM_NowPlayingOpen(benchmark::State &state) {
    NowPlayingBench bench;
    const auto &queue = nowPlayingBenchState();
    bench.host.current = queue.data()->currentPlayModel->currentSong();
    QImage target(1280, 760, QImage::Format_ARGB32_Premultiplied);
    int widgets = 0;
    for (auto _ : state) {
        screens::now_playing::CurrentScreen screen({bench.theme, bench.scheduler}, bench.deps());
        screen.resize(1280, 760);
        screen.render(queue);
        screen.show();
        QCoreApplication::sendPostedEvents();
        target.fill(Qt::transparent);
        static_cast<QWidget &>(screen).render(&target);
        widgets = static_cast<int>(screen.findChildren<QWidget *>().size());
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["songs"] = kNowPlayingBenchSongs;
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_NowPlayingOpen)->Unit(benchmark::kMillisecond);

// One scrolled frame of the queue: the list moves by a row and its rows are
// painted again.
void BM_NowPlayingQueueScrollFrame(benchmark::State &state) {
    NowPlayingBench bench;
    const auto &queue = nowPlayingBenchState();
    bench.host.current = queue.data()->currentPlayModel->currentSong();
    screens::now_playing::CurrentScreen screen({bench.theme, bench.scheduler}, bench.deps());
    screen.resize(1280, 760);
    screen.render(queue);
    screen.show();
    QCoreApplication::processEvents();
    auto *list = screen.queueList();
    // Every row in the list, so that the frames scroll the whole queue.
    auto &rows = list->songModel();
    while (rows.canFetchMore({})) {
        rows.fetchMore({});
    }
    QCoreApplication::processEvents();
    QImage target(list->list().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    list->list().viewport()->render(&target);
    QScrollBar *bar = list->list().verticalScrollBar();
    const int step = list->rowHeight();
    int offset = 0;
    for (auto _ : state) {
        offset = offset + step > bar->maximum() ? 0 : offset + step;
        bar->setValue(offset);
        target.fill(Qt::transparent);
        list->list().viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["rows"] = list->songModel().rowCount();
}
BENCHMARK(BM_NowPlayingQueueScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
