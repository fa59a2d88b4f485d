// The playlist page with the fixture's 1,234-track playlist whole in a warm
// playlist cache: from building the page to its first painted frame (the
// header and the rows in view), and one scrolled frame of the collapsing
// header over the list, at 1280 x 900. Goal: under 16 ms each in the
// release build. Opened again, the playlist comes from the repository's
// recently read playlists (its stored row still checked); the stored open
// reads and parses the stored row as the first visit of a session does.
#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song_lists.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/playlist_catalog_source.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/playlist_detail_repository.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/song/card/song_card_host.h"
#include "app/screens/playlist/playlist_detail_page.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/ui/theme/custom_theme.h"
#include "bench/support/source_root.h"
#include "cache/cache_json_reader.h"
#include "cache/feature_databases.h"
#include "tests/support/fake_services/fake_generated_catalog.h"
#include "tests/support/fake_services/fake_playlists.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace {

using namespace lirva::app;

constexpr const char *kPlaylistBenchId = "pl.fake000000000000000000001234";

class PlaylistBenchAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
};

class PlaylistBenchSongs final : public catalogue::SongAccess {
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

class PlaylistBenchHost final : public components::song::SongCardHost {
public:
    [[nodiscard]] bool hasCurrentPlay() const override { return false; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return {}; }
    [[nodiscard]] services::common::PlayerStateType playerState() const override {
        return services::common::PlayerStateType::stop;
    }
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return true; }
};

// The fixture playlist as it is stored once paged to its end: every track,
// no next page.
nlohmann::ordered_json playlistBenchStored() {
    QFile file(lirva::bench::sourceRoot() +
               QStringLiteral("/tests/support/fake_services/fixtures/catalog/playlist.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray text = file.readAll();
    text.replace("{artwork}", "bench://artwork");
    nlohmann::ordered_json catalogue = nlohmann::ordered_json::parse(text.toStdString());
    catalogue["songs"] = nlohmann::ordered_json::array();
    lirva::test::fakeExpandGeneratedAlbums(catalogue);
    lirva::test::fakeExpandPlaylistTracks(catalogue);
    for (auto playlist : catalogue["playlists"]) {
        if (playlist.value("id", std::string()) == kPlaylistBenchId) {
            auto &tracks = playlist["relationships"]["tracks"];
            tracks["meta"] = {{"total", tracks["data"].size()}};
            tracks["href"] =
                std::string("/v1/catalog/us/playlists/") + kPlaylistBenchId + "/tracks";
            return playlist;
        }
    }
    return {};
}

// Every collaborator of the page but the network: the catalogue service is
// built as the app builds it and never asked, the cache is warm.
struct PlaylistBenchBed {
    PlaylistBenchBed() {
        base::config::AppConfig config = base::config::AppConfig::empty();
        config.appleApi.domain = QStringLiteral("127.0.0.1:9");
        config.appleApi.version = QStringLiteral("v1");
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        services::network::ClientEnvironment environment;
        environment.scheduler = &lirva::utils::QtScheduler::instance();
        services::network::ApisServiceDi(environment)
            .registerServiceBaseScope(container, base::di::Environment::test);
        QCoro::waitFor(container.allReady());
        catalog = container.get<services::network::CatalogAppleHttpsService>(
            QStringLiteral("_catalogAppleHttpsService"));
        source = std::make_unique<catalogue::CatalogPlaylistSource>(*catalog);
        db = std::make_unique<lirva::cache::PlaylistDetailDriftManager>(
            folder.path(), lirva::utils::QtScheduler::instance());
        lirva::utils::Logger &logger =
            lirva::utils::LoggerDi::logger(QStringLiteral("flowPlaylistDetail"));
        repository = std::make_unique<catalogue::PlaylistDetailRepository>(
            *db, [] { return QStringLiteral("us"); }, logger);
        provider =
            std::make_unique<catalogue::PlaylistDetailProvider>(*repository, *source, auth, logger);
        QCoro::waitFor(db->putItemAsync(QStringLiteral("us.") + QLatin1String(kPlaylistBenchId),
                                        playlistBenchStored()));
    }

    // A repository that has read nothing yet: the next open reads the row.
    void forgetReads() {
        provider.reset();
        repository = std::make_unique<catalogue::PlaylistDetailRepository>(
            *db, [] { return QStringLiteral("us"); },
            lirva::utils::LoggerDi::logger(QStringLiteral("flowPlaylistDetail")));
        provider = std::make_unique<catalogue::PlaylistDetailProvider>(
            *repository, *source, auth,
            lirva::utils::LoggerDi::logger(QStringLiteral("flowPlaylistDetail")));
    }

    std::unique_ptr<screens::playlist::PlaylistDetailPage> open() {
        catalogue::PlaylistDetailDeps blocDeps{.provider = *provider,
                                               .authStore = auth,
                                               .scheduler = lirva::utils::QtScheduler::instance()};
        screens::playlist::PlaylistPageDeps deps{
            .ui = {theme, lirva::utils::QtScheduler::instance()},
            .bloc = std::make_shared<catalogue::PlaylistDetailBloc>(std::move(blocDeps)),
            .songs = songs,
            .songStore = songStore,
            .host = host,
            .play = nullptr,
            .home = nullptr,
            .browsingStorefront = [] { return QStringLiteral("us"); },
            .ownStorefront = [] { return QStringLiteral("us"); },
            .productName = QStringLiteral("Lirva"),
            .shareUrl = {},
            .syncPlaylist = {},
            .favorites = {},
            .authorSummary = {},
            .random = nullptr,
            .loader = nullptr,
            // The rows' artwork is in the memory cache, as on a second visit.
            .rowArtwork = [](QString, int edge) -> QCoro::Task<QImage> {
                QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(0x6b, 0x2d, 0x5c));
                co_return image;
            }};
        screens::playlist::PlaylistPageArgs args;
        args.id = QString::fromLatin1(kPlaylistBenchId);
        auto page = std::make_unique<screens::playlist::PlaylistDetailPage>(std::move(deps),
                                                                            std::move(args));
        page->resize(1280, 900);
        return page;
    }

    base::di::ServiceContainer container;
    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog;
    std::unique_ptr<catalogue::CatalogPlaylistSource> source;
    QTemporaryDir folder;
    PlaylistBenchAuth auth;
    ui::theme::CustomTheme theme;
    PlaylistBenchSongs songs;
    catalogue::SongStore songStore;
    PlaylistBenchHost host;
    std::unique_ptr<lirva::cache::DriftManager> db;
    std::unique_ptr<catalogue::PlaylistDetailRepository> repository;
    std::unique_ptr<catalogue::PlaylistDetailProvider> provider;
};

// Made once and never destroyed: its database and services must not
// outlive the application object in a static destructor.
PlaylistBenchBed &playlistBenchBed() {
    static PlaylistBenchBed *bed = new PlaylistBenchBed;
    return *bed;
}

// From the page's construction to its first painted frame with the rows;
// the wait for the cache database (on its own thread) is part of it.
void BM_PlaylistPageWarmOpen(benchmark::State &state) {
    PlaylistBenchBed &bed = playlistBenchBed();
    QPixmap frame(1280, 900);
    for (auto _ : state) {
        auto page = bed.open();
        page->show();
        while (page->rowCount() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        page->render(&frame);
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        state.counters["rows"] = page->rowCount();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaylistPageWarmOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same from the stored row alone: its read and its parse off the UI
// thread, then the first frame.
void BM_PlaylistPageStoredOpen(benchmark::State &state) {
    PlaylistBenchBed &bed = playlistBenchBed();
    QPixmap frame(1280, 900);
    for (auto _ : state) {
        state.PauseTiming();
        bed.forgetReads();
        state.ResumeTiming();
        auto page = bed.open();
        page->show();
        while (page->rowCount() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        page->render(&frame);
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        state.counters["rows"] = page->rowCount();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaylistPageStoredOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One scrolled frame through the 1,234 rows: the header collapses a step
// and the rows in view are painted again.
void BM_PlaylistPageScrollFrame(benchmark::State &state) {
    PlaylistBenchBed &bed = playlistBenchBed();
    auto page = bed.open();
    page->show();
    while (page->rowCount() == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QScrollBar *bar = page->scrollPage()->scrollArea()->verticalScrollBar();
    QPixmap frame(1280, 900);
    int value = 0;
    for (auto _ : state) {
        value = (value + 240) % std::max(1, bar->maximum());
        bar->setValue(value);
        page->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["rows"] = page->rowCount();
}
BENCHMARK(BM_PlaylistPageScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The parts of the stored open on the cache's thread, apart, from the stored
// row's text (1.1 MB): read whole into JSON (how it was read before its
// tracks were taken as read), the playlist built from that JSON, and the read
// as it is now, each track built from its own small value as the text is
// read.
const std::string &playlistBenchStoredText() {
    static const std::string text = playlistBenchStored().dump();
    return text;
}

apple::ReadContext playlistBenchReadContext() {
    return apple::ReadContext{QStringLiteral("us"), QStringLiteral("us"), nullptr};
}

void BM_PlaylistStoredWholeRead(benchmark::State &state) {
    const std::string &text = playlistBenchStoredText();
    for (auto _ : state) {
        auto json = lirva::cache::CacheJsonReader::read(text);
        benchmark::DoNotOptimize(json);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PlaylistStoredWholeRead)->Unit(benchmark::kMillisecond);

void BM_PlaylistStoredWholeBuild(benchmark::State &state) {
    const auto json = lirva::cache::CacheJsonReader::read(playlistBenchStoredText());
    for (auto _ : state) {
        auto playlist = apple::Playlist::fromMap(json, playlistBenchReadContext());
        benchmark::DoNotOptimize(playlist);
    }
}
BENCHMARK(BM_PlaylistStoredWholeBuild)->Unit(benchmark::kMillisecond);

void BM_PlaylistStoredTakenRead(benchmark::State &state) {
    const std::string &text = playlistBenchStoredText();
    const apple::ReadContext context = playlistBenchReadContext();
    std::size_t tracks = 0;
    for (auto _ : state) {
        std::vector<apple::SongPtr> songs;
        lirva::cache::CacheJsonReader::ListTaker taker;
        taker.path = {"relationships", "tracks", "data"};
        taker.take = [&songs, &context](nlohmann::ordered_json &element) {
            apple::TrackRelationship::readElement(element, context, songs);
        };
        auto rest = lirva::cache::CacheJsonReader::read(text, taker);
        auto playlist = apple::Playlist::fromMap(rest, context);
        tracks = songs.size();
        benchmark::DoNotOptimize(playlist);
        benchmark::DoNotOptimize(songs);
    }
    state.counters["tracks"] = static_cast<double>(tracks);
}
BENCHMARK(BM_PlaylistStoredTakenRead)->Unit(benchmark::kMillisecond);

} // namespace
