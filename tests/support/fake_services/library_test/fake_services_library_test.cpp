/*
 * Drives the app's own link import and library code against the fake services, from a pasted link
 * to the stored playlist. The fixture starts the fakes, lets them write a configuration file,
 * builds the app's services from it and then replaces what a signed-in user would supply. A test
 * loads a link into the bloc and pumps the virtual scheduler until the state it waits for appears.
 * The set-up order matters, because each step reads what the one before it produced.
 */
#include "app/apple/song/song_lists.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/library/copy_to_library_provider.h"
#include "app/library/library_provider.h"
#include "app/library/library_store.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/network/https/header_interceptors.h"
#include "app/spotify_import/spotify_bloc.h"
#include "app/spotify_import/spotify_playlist_details.h"
#include "cache/feature_databases.h"
#include "tests/support/backend_realtime_tokens.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::test {
namespace {

namespace network = app::services::network;
namespace import = app::spotify_import;
namespace library = app::library;
using app::base::config::AppSettingsPersistent;

// Fixed credentials that need no sign-in. The fixture registers one instance under each of the
// three provider names, so requests to the different services carry the same tokens.
class FakeLibraryTokens final : public network::AuthProviderBase {
public:
    QCoro::Task<std::optional<network::HttpHeaders>> anonymousBearer() override {
        co_return network::BearerInterceptor::getToken(QStringLiteral("account-token"));
    }
    QCoro::Task<std::optional<network::HttpHeaders>> authorizedBearer() override {
        network::HttpHeaders headers = network::BearerInterceptor::getToken(QStringLiteral("dev"));
        // The user token travels in its own header beside the bearer; anonymousBearer leaves it
        // out.
        headers.set(QStringLiteral("Music-User-Token"), QStringLiteral("fake-user-token"));
        co_return headers;
    }
};

class FakeLibraryStorefront final : public app::services::cache_base::SelectedStorefront {
public:
    [[nodiscard]] QString selectedStorefrontId() const override { return QStringLiteral("us"); }
};

// The app's own services configured from the file the fakes wrote: a pasted
// link imported, copied into the library and found there.
class FakeServicesLibraryTest : public ::testing::Test {
protected:
    FakeServicesLibraryTest() {
        // The queue test checks that the import is still loading before it calls finishImport
        // itself, so it must not complete on its own before that.
        services.setImportDelayMs(-1);
        // A constructor cannot use the ASSERT macros, which return from the function; a failure
        // here is recorded and the set-up goes on.
        EXPECT_TRUE(services.start(0)) << services.errorString().toStdString();
        const QString path = dir.filePath(QStringLiteral("fake.json"));
        EXPECT_TRUE(services.writeConfiguration(path));
        // Must be set before appConfigNow below, which takes its configuration from the file named
        // here. The destructor unsets it, so a later test is not pointed at a file that went with
        // the temporary directory.
        qputenv(AppSettingsPersistent::kConfigFileVariable, path.toUtf8());
        config = AppSettingsPersistent::appConfigNow(utils::AssetLoader(QStringList{}));
        container.registerSingleton<app::base::config::AppSettings>(
            std::make_shared<app::base::config::AppSettings>(config));
        network::ClientEnvironment environment;
        // The services get a pointer to the fixture's scheduler, so tests move their time by
        // pumping it. The scheduler must outlive the container.
        environment.scheduler = &scheduler;
        network::ApisServiceDi(environment)
            .registerServiceBaseScope(container, app::base::di::Environment::dev);
        // The registrations have to be complete before the services are fetched by name further
        // down.
        runTask(container.allReady());
        for (const char *name : {network::AuthProviderBase::kAuthLirvaProvider,
                                 network::AuthProviderBase::kAuthSpotifyProvider,
                                 network::AuthProviderBase::kAuthAppleProvider}) {
            container.registerSingleton<network::AuthProviderBase>(
                std::make_shared<FakeLibraryTokens>(), QString::fromLatin1(name));
        }
        registerBackendRealtimeTokens(container);
        // The provider answers as for a user who has not authorised the streaming service. The
        // hosts of short links come from the configuration as one comma-separated string, so "a,b"
        // gives two hosts.
        provider = std::make_unique<import::SpotifyProvider>(import::SpotifyProvider::Deps{
            .playlists = *container.get<network::PlaylistSpotifyHttpsService>(
                QStringLiteral("PlaylistSpotifyHttpsDi")),
            .albums = *container.get<network::AlbumSpotifyHttpsService>(
                QStringLiteral("_albumSpotifyHttpsService")),
            .tracks = *container.get<network::TrackSpotifyHttpsService>(
                QStringLiteral("_trackSpotifyHttpsService")),
            .logger = logger,
            .hasUserAuthorization = []() { return false; },
            .shortLinkHosts = config->spotifyApi.properties.value(QStringLiteral("shortLinkHosts"))
                                  .split(QLatin1Char(',')),
            .fetchPage = {}});
        bloc = std::make_unique<import::SpotifyBloc>(*provider, scheduler);
        db = std::make_unique<cache::LibraryPlaylistDriftManager>(dir.path(), scheduler);
        libraryService = container.get<network::LibraryAppleHttpsService>(
            QStringLiteral("_libraryAppleHttpsService"));
        repository = std::make_unique<library::LibraryRepository>(*db, storefront);
        libraryProvider = std::make_unique<library::LibraryProvider>(*libraryService, *repository);
        store = std::make_unique<library::LibraryStore>(*db, *libraryProvider);
    }
    // The bloc and the store go first, so neither is left using the database when it closes. The
    // close runs here, while the scheduler and the temporary directory still exist.
    ~FakeServicesLibraryTest() override {
        bloc.reset();
        store.reset();
        runTask(db->close());
        qunsetenv(AppSettingsPersistent::kConfigFileVariable);
    }

    void load(const QString &text) { bloc->add(std::make_shared<import::LoadSpotifyEvent>(text)); }
    // Fits only the first load of a test. Once a result is there, the condition already holds, so
    // a second load could pass on the old result; later loads wait for a field that only their own
    // answer sets.
    bool settled() {
        return pumpUntil(
            [this]() {
                return bloc->state().data() && !bloc->state().isLoading() &&
                       bloc->state().version() > 1;
            },
            scheduler);
    }

    // Members are destroyed in reverse order: the directory goes last, after the database stored
    // in it, and the scheduler outlives the objects that were given it.
    QTemporaryDir dir;
    utils::VirtualScheduler scheduler;
    FakeServices services;
    std::optional<app::base::config::AppConfig> config;
    app::base::di::ServiceContainer container;
    RecordingLogger logger;
    std::unique_ptr<import::SpotifyProvider> provider;
    std::unique_ptr<import::SpotifyBloc> bloc;
    FakeLibraryStorefront storefront;
    std::unique_ptr<cache::DriftManager> db;
    std::shared_ptr<network::LibraryAppleHttpsService> libraryService;
    std::unique_ptr<library::LibraryRepository> repository;
    std::unique_ptr<library::LibraryProvider> libraryProvider;
    std::unique_ptr<library::LibraryStore> store;
};

TEST_F(FakeServicesLibraryTest, AQueuedImportIsPublishedThenCopiedIntoTheLibraryFromSpotify) {
    load(QStringLiteral("https://open.spotify.com/playlist/5qUeUeDImpOrtFakeQueue?si=x"));
    // The import may be finished only after the app has subscribed; a result published earlier
    // would find no listener.
    ASSERT_TRUE(pumpUntil(
        [this]() { return services.realtime().received().subscribes.size() == 1; }, scheduler));
    EXPECT_TRUE(bloc->state().isLoading());
    // The id stands here without the "?si=x" of the pasted link, which is not part of it.
    services.finishImport(QStringLiteral("5qUeUeDImpOrtFakeQueue"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(bloc->state().data()->playlist);
    const std::optional<import::PlaylistSpotifyDetails> details =
        import::PlaylistSpotifyDetails::fromMap(bloc->state().data()->playlist->map);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->name, QStringLiteral("Late Night Queue"));
    ASSERT_EQ(details->items.size(), 4U);

    // Copy: the imported tracks are placeholders known by ISRC, resolved
    // through the fake catalogue.
    std::shared_ptr<network::CatalogAppleHttpsService> catalog =
        container.get<network::CatalogAppleHttpsService>(
            QStringLiteral("_catalogAppleHttpsService"));
    library::CopyToLibraryModel model;
    model.name = details->name;
    model.sourceId = QStringLiteral("sp.p-5qUeUeDImpOrtFakeQueue");
    std::vector<app::apple::SongPtr> songs;
    for (const network::spotify::Item &item : details->items) {
        // Each of the four tracks must carry an ISRC, as the optionals are read unchecked.
        songs.push_back(app::apple::Song::placeholder(*item.track->externalIds->isrc));
    }
    model.songs = songs;
    library::CopyToLibraryProvider copier(library::CopyToLibraryProvider::Deps{
        .library = *libraryProvider,
        .store = *store,
        .service = *libraryService,
        .nameId = QStringLiteral("lirva"),
        .songsByIsrc =
            [catalog](QStringList isrcs) -> QCoro::Task<std::vector<app::apple::SongPtr>> {
            // The lookup takes the codes as one comma-separated string. The lambda holds the
            // catalogue service by shared pointer and takes the list by value, so both stay valid
            // while the call is suspended.
            auto answer = co_await catalog->getMultipleSongsByIsrc(isrcs.join(QLatin1Char(',')),
                                                                   QStringLiteral("us"));
            std::vector<app::apple::SongPtr> found;
            // A failed or empty answer gives an empty list, not an error.
            if (answer && answer->data) {
                found = *answer->data;
            }
            co_return found;
        },
        .scheduler = scheduler});
    runTask(store->fillStore(false));
    // Counted before the copy, so the later check does not depend on how many playlists the fake
    // library starts with.
    const std::size_t before = store->current()->size();
    const std::optional<library::LibraryPlaylist> created =
        runTask(copier.createNew(model)).playlist;
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->attributes && created->attributes->description);
    // The model sets no description, so this text comes from the copy itself.
    EXPECT_EQ(created->attributes->description->standard, QStringLiteral("From Spotify"));
    // The library, read again from the service, holds it first.
    runTask(store->fillStore(true));
    ASSERT_EQ(store->current()->size(), before + 1);
    EXPECT_EQ(store->current()->front().id, created->id);
    const std::optional<library::LibraryPlaylist> full =
        runTask(libraryProvider->fetchAsync(created->id, std::nullopt, false));
    ASSERT_TRUE(full && full->relationships);
    // All four placeholders were resolved and added; an ISRC the catalogue did not know would show
    // as a lower count.
    EXPECT_EQ((*full->relationships)["tracks"]["data"].size(), 4U);
}

TEST_F(FakeServicesLibraryTest, AShortLinkAnAlbumLinkAndARefusedLink) {
    // The address is built at run time, since the authority belongs to the running fakes.
    const QString shortLink =
        QStringLiteral("http://") + services.streamingAuthority() + QStringLiteral("/s/sunday");
    load(shortLink);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(bloc->state().data()->playlist);
    // The id is that of the playlist, not "sunday", which shows that the short link was followed
    // to its target.
    EXPECT_EQ(bloc->state().data()->id, QStringLiteral("4rOoJ6Egrf8K2IrywzwOMk"));

    load(QStringLiteral("https://open.spotify.com/album/1DFixLWuPkv3KT3TnV35m3"));
    // The loading flag is asked first, so the data is not touched during a load. Waiting for the
    // album keeps the playlist of the first link from passing as the answer.
    ASSERT_TRUE(pumpUntil(
        [this]() { return !bloc->state().isLoading() && bloc->state().data()->album; }, scheduler));
    EXPECT_EQ(bloc->state().data()->album->releaseDate, QStringLiteral("2024-05-10"));

    load(QStringLiteral("https://open.spotify.com/playlist/0000000000000000000000"));
    ASSERT_TRUE(
        pumpUntil([this]() { return !bloc->state().isLoading() && bloc->state().data()->notFound; },
                  scheduler));
    // The playlist loaded first must not linger in the state of a refused link.
    EXPECT_FALSE(bloc->state().data()->playlist);
}

} // namespace
} // namespace lirva::test
