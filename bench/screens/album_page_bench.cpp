// The album page with the fixture's 250-track album in a warm album cache:
// from building the page to its first painted frame, opened again (the
// repository keeps the album it read parsed; its stored row is still
// checked) and opened from the stored row alone (the cache read, the
// album's parse, the header and the rows in view), and one scrolled frame
// of the collapsing header over the list, at 1280 x 900. Goal: under 16 ms
// each in the release build.
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/album_bloc.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/album_repository.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/song/card/song_card_host.h"
#include "app/screens/album/album_page.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/ui/theme/custom_theme.h"
#include "bench/support/source_root.h"
#include "cache/feature_databases.h"
#include "tests/support/fake_services/fake_generated_catalog.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace {

using namespace lirva::app;

class AlbumBenchAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
};

class AlbumBenchSongs final : public catalogue::SongAccess {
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

class AlbumBenchHost final : public components::song::SongCardHost {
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

// The fixture album as the catalogue answers it.
nlohmann::ordered_json albumBenchAlbum() {
    QFile file(lirva::bench::sourceRoot() +
               QStringLiteral("/tests/support/fake_services/fixtures/catalog/artist.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray text = file.readAll();
    text.replace("{artwork}", "bench://artwork");
    nlohmann::ordered_json catalogue = nlohmann::ordered_json::parse(text.toStdString());
    catalogue["songs"] = nlohmann::ordered_json::array();
    lirva::test::fakeExpandGeneratedAlbums(catalogue);
    for (const auto &album : catalogue["albums"]) {
        if (album.value("id", std::string()) == "800100001") {
            return album;
        }
    }
    return {};
}

// Every collaborator of the page but the network: the catalogue service is
// built as the app builds it and never asked, the cache is warm.
struct AlbumBenchBed {
    AlbumBenchBed() {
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
        db = std::make_unique<lirva::cache::AlbumDriftManager>(
            folder.path(), lirva::utils::QtScheduler::instance());
        QCoro::waitFor(db->putItemAsync(QStringLiteral("us.800100001"), albumBenchAlbum()));
        forgetKeptAlbums();
    }

    // A repository that has read nothing yet: the next open reads the
    // stored row, as the first visit of a session does.
    void forgetKeptAlbums() {
        provider.reset();
        repository = std::make_unique<catalogue::AlbumRepository>(
            *db, lirva::utils::LoggerDi::logger(QStringLiteral("flowAlbum")));
        provider = std::make_unique<catalogue::AlbumProvider>(
            *repository, *catalog, auth,
            lirva::utils::LoggerDi::logger(QStringLiteral("flowAlbum")));
    }

    std::unique_ptr<screens::album::AlbumPage> open() {
        screens::album::AlbumPageDeps deps{
            .ui = {theme, lirva::utils::QtScheduler::instance()},
            .bloc = std::make_shared<catalogue::AlbumBloc>(*provider),
            .songs = songs,
            .songStore = songStore,
            .host = host,
            .play = nullptr,
            .home = nullptr,
            .browsingStorefront = [] { return QStringLiteral("us"); },
            .siteName = QStringLiteral("lirva.app"),
            .siteOrigin = QStringLiteral("https://lirva.app"),
            .loader = nullptr,
            .rowArtwork = {}};
        auto page = std::make_unique<screens::album::AlbumPage>(
            std::move(deps), QStringLiteral("800100001"), std::nullopt, std::nullopt);
        page->resize(1280, 900);
        return page;
    }

    base::di::ServiceContainer container;
    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog;
    QTemporaryDir folder;
    AlbumBenchAuth auth;
    ui::theme::CustomTheme theme;
    AlbumBenchSongs songs;
    catalogue::SongStore songStore;
    AlbumBenchHost host;
    std::unique_ptr<lirva::cache::DriftManager> db;
    std::unique_ptr<catalogue::AlbumRepository> repository;
    std::unique_ptr<catalogue::AlbumProvider> provider;
};

// Made once and never destroyed: its database and services must not
// outlive the application object in a static destructor.
AlbumBenchBed &albumBenchBed() {
    static AlbumBenchBed *bed = new AlbumBenchBed;
    return *bed;
}

// From the page's construction to its first painted frame with the rows;
// the wait for the cache database (on its own thread) is part of it.
std::unique_ptr<screens::album::AlbumPage> albumBenchOpenToFirstFrame(AlbumBenchBed &bed,
                                                                      QPixmap &frame) {
    auto page = bed.open();
    page->show();
    while (page->rowCount() == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    page->render(&frame);
    benchmark::DoNotOptimize(frame);
    return page;
}

// Opens the album again and again to its first frame; `fromStoredRow`
// makes every open the first of a session, which reads the stored row.
void albumBenchOpens(benchmark::State &state, bool fromStoredRow) {
    AlbumBenchBed &bed = albumBenchBed();
    QPixmap frame(1280, 900);
    albumBenchOpenToFirstFrame(bed, frame).reset();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (fromStoredRow) {
            state.PauseTiming();
            bed.forgetKeptAlbums();
            state.ResumeTiming();
        }
        auto page = albumBenchOpenToFirstFrame(bed, frame);
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The album opened again, as going Back to it does: the repository has it
// parsed from the visit before and only checks that its row still stands.
void BM_AlbumPageWarmOpen(benchmark::State &state) {
    albumBenchOpens(state, false);
}
BENCHMARK(BM_AlbumPageWarmOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The album's first visit of a session: read from its stored row, parsed
// and built on the cache's thread.
void BM_AlbumPageStoredOpen(benchmark::State &state) {
    albumBenchOpens(state, true);
}
BENCHMARK(BM_AlbumPageStoredOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One scrolled frame as the window draws it: the scroll moves the header a
// step and the rows, and the window paints what that left to paint (the
// rows that came into view, the header while it collapses) into its
// backing store.
void BM_AlbumPageScrollFrame(benchmark::State &state) {
    AlbumBenchBed &bed = albumBenchBed();
    auto page = bed.open();
    page->show();
    while (page->rowCount() == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QCoreApplication::processEvents();
    QScrollBar *bar = page->scrollPage()->scrollArea()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 24) % std::max(1, bar->maximum());
        bar->setValue(value);
        // The window's update request: it paints the dirty region and flushes.
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_AlbumPageScrollFrame)->Unit(benchmark::kMillisecond);

// The whole page drawn again after the same scroll (what a screenshot or a
// window with nothing painted before costs).
void BM_AlbumPageScrollFullRender(benchmark::State &state) {
    AlbumBenchBed &bed = albumBenchBed();
    auto page = bed.open();
    page->show();
    while (page->rowCount() == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QScrollBar *bar = page->scrollPage()->scrollArea()->verticalScrollBar();
    QPixmap frame(1280, 900);
    int value = 0;
    for (auto _ : state) {
        value = (value + 24) % std::max(1, bar->maximum());
        bar->setValue(value);
        page->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_AlbumPageScrollFullRender)->Unit(benchmark::kMillisecond);

} // namespace
