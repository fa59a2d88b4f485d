/*
 * Runs the app's real playlist import service against in-process fakes, over plain HTTP and a
 * realtime connection. The fixture starts the fakes, has them write a configuration file and
 * builds the service container from it, so requests go to the ports chosen at start. Imports that
 * are ready are simply awaited with runTask. Queued ones run as a coroutine while the test pumps
 * the loop, waits for the realtime subscription, ends the import with finishImport and then waits
 * for the result.
 */
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/realtime_token_source.h"
#include "app/services/network/https/header_interceptors.h"
#include "tests/support/backend_realtime_tokens.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::test {
namespace {

namespace network = app::services::network;
using app::base::config::AppSettingsPersistent;

// Supplies a fixed token in place of a sign-in, so no test depends on an account flow. Neither
// method awaits anything, so callers get their answer at once.
class FakeServicesImportProvider final : public network::AuthProviderBase {
public:
    QCoro::Task<std::optional<network::HttpHeaders>> anonymousBearer() override {
        co_return network::BearerInterceptor::getToken(QStringLiteral("account-token"));
    }
    QCoro::Task<std::optional<network::HttpHeaders>> authorizedBearer() override {
        co_return std::nullopt;
    }
};

// The app's own service registry, configured from the file the fakes wrote.
class FakeServicesImportTest : public ::testing::Test {
protected:
    FakeServicesImportTest() {
        // With -1 a queued import does not end by itself: the tests choose the moment with
        // finishImport, after checking what happened before it.
        services.setImportDelayMs(-1);
        EXPECT_TRUE(services.start(0)) << services.errorString().toStdString();
        // The file can only be written after start(0), which takes any free ports: the addresses
        // in it are not known earlier.
        const QString path = dir.filePath(QStringLiteral("fake.json"));
        EXPECT_TRUE(services.writeConfiguration(path));
        // Must be set before appConfigNow() below, which reads the configuration through this
        // variable.
        qputenv(AppSettingsPersistent::kConfigFileVariable, path.toUtf8());
        container.registerSingleton<app::base::config::AppSettings>(
            std::make_shared<app::base::config::AppSettings>(
                AppSettingsPersistent::appConfigNow(utils::AssetLoader(QStringList{}))));
        network::ClientEnvironment environment;
        environment.scheduler = &scheduler;
        network::ApisServiceDi(environment)
            .registerServiceBaseScope(container, app::base::di::Environment::dev);
        runTask(container.allReady());
        // Registered under the name kAuthLirvaProvider, the key by which the container tells this
        // provider from others of the same base type.
        container.registerSingleton<network::AuthProviderBase>(
            std::make_shared<FakeServicesImportProvider>(),
            QString::fromLatin1(network::AuthProviderBase::kAuthLirvaProvider));
        registerBackendRealtimeTokens(container);
    }
    // The variable belongs to the whole process: left set, it would point later tests at a file in
    // a temporary folder that is already removed.
    ~FakeServicesImportTest() override { qunsetenv(AppSettingsPersistent::kConfigFileVariable); }

    std::shared_ptr<network::PlaylistSpotifyHttpsService> playlists() const {
        return container.get<network::PlaylistSpotifyHttpsService>(
            QStringLiteral("PlaylistSpotifyHttpsDi"));
    }

    // Members are destroyed in reverse order: the container goes first, while the fakes and the
    // scheduler, whose address was handed to its services, still exist.
    QTemporaryDir dir;
    utils::VirtualScheduler scheduler;
    FakeServices services;
    app::base::di::ServiceContainer container;
};

// Shared by the test and the coroutine, so a coroutine that resumes after a failed ASSERT has left
// the test still writes to live memory. The flag is separate because an empty playlist is also a
// possible outcome.
struct FakeServicesImportResult {
    bool done = false;
    std::optional<network::PlaylistSpotify> playlist;
};

// Parameters are taken by value so that the coroutine frame owns them: the service pointer passed
// in is a temporary, and a reference to it would dangle after the first suspension.
QCoro::Task<void> fakeServicesImport(std::shared_ptr<network::PlaylistSpotifyHttpsService> service,
                                     QString id, std::shared_ptr<FakeServicesImportResult> result) {
    result->playlist = co_await service->getPlaylistSpotifyRequest(id);
    result->done = true;
}

// A full share link is given on purpose: the logged request shows that only the id
// 37i9dQZF1DXfake0001 is left of it, without host or "?si=1".
TEST_F(FakeServicesImportTest, AnImportedPlaylistComesOverPlainHttpFromTheFakeBackend) {
    const std::optional<network::PlaylistSpotify> playlist =
        runTask(playlists()->getPlaylistSpotifyRequest(
            QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXfake0001?si=1")));
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->name, QStringLiteral("Fake Focus"));
    EXPECT_TRUE(services.requestLog().contains(
        QStringLiteral("backend GET /api/spotify/playlists/37i9dQZF1DXfake0001?limit=50 -> 200")));
}

TEST_F(FakeServicesImportTest, AQueuedImportFinishesThroughTheFakeRealtimeServer) {
    auto result = std::make_shared<FakeServicesImportResult>();
    QCoro::Task<void> running =
        fakeServicesImport(playlists(), QStringLiteral("37i9dQZF1DXqueued01"), result);
    // The import is ended only once the app has subscribed, so that its completion has a listener.
    // The count starts at zero because each test has its own fakes.
    ASSERT_TRUE(pumpUntil(
        [this]() { return services.realtime().received().subscribes.size() == 1; }, scheduler));
    EXPECT_EQ(services.realtime().received().connects[0].token(), "fake-connection");
    EXPECT_EQ(services.realtime().received().subscribes[0].token(), "fake-subscription");
    services.finishImport(QStringLiteral("37i9dQZF1DXqueued01"));
    ASSERT_TRUE(pumpUntil([result]() { return result->done; }, scheduler));
    ASSERT_TRUE(result->playlist);
    EXPECT_EQ(result->playlist->uri, QStringLiteral("spotify:playlist:37i9dQZF1DXqueued01"));
    // Realtime only: no second passed, so no status was polled.
    for (const QString &line : services.requestLog()) {
        EXPECT_FALSE(line.contains(QStringLiteral("/status"))) << line.toStdString();
    }
}

// The cover of an imported playlist is a picture the fake music service
// draws: a relative "{artwork}" address loads nothing, and the playlist page
// showed a blank cover.
TEST_F(FakeServicesImportTest, AnImportedPlaylistsCoverIsAPictureOfTheFakeMusicService) {
    // Built at run time, since the port in the authority differs from run to run.
    const QString artwork =
        QStringLiteral("http://") + services.musicAuthority() + QStringLiteral("/artwork/");
    const std::optional<network::PlaylistSpotify> ready =
        runTask(playlists()->getPlaylistSpotifyRequest(QStringLiteral("37i9dQZF1DXfake0001")));
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->map["images"][0]["url"],
              (artwork + QStringLiteral("sp-37i9dQZF1DXfake0001/640x640bb.png")).toStdString());

    // The second way to a cover: a playlist that arrives only after its queued import has
    // finished. The mixed case of the id must survive into the picture's address.
    auto queued = std::make_shared<FakeServicesImportResult>();
    QCoro::Task<void> running =
        fakeServicesImport(playlists(), QStringLiteral("5qUeUeDImpOrtFakeQueue"), queued);
    ASSERT_TRUE(pumpUntil(
        [this]() { return services.realtime().received().subscribes.size() == 1; }, scheduler));
    services.finishImport(QStringLiteral("5qUeUeDImpOrtFakeQueue"));
    ASSERT_TRUE(pumpUntil([queued]() { return queued->done; }, scheduler));
    ASSERT_TRUE(queued->playlist);
    EXPECT_EQ(queued->playlist->map["images"][0]["url"],
              (artwork + QStringLiteral("sp-5qUeUeDImpOrtFakeQueue/640x640bb.png")).toStdString());

    // The third way: the metadata request, which answers a map of playlists, here with one entry
    // for the one id asked.
    const std::map<QString, network::PlaylistSpotify> metadata =
        runTask(playlists()->getPlaylistsMetadataSpotifyRequest(
            true, {QStringLiteral("37i9dQZF1DXfake0001")}));
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata.begin()->second.map["images"][0]["url"],
              (artwork + QStringLiteral("sp-37i9dQZF1DXfake0001/640x640bb.png")).toStdString());
}

} // namespace
} // namespace lirva::test
