/*
 * Builds the environment shared by the LirvaService tests: an HTTP client and service aimed at the
 * loopback server, a settings database in a temporary folder, the share cache and the service
 * itself. deps() supplies callbacks that write into fixture members, which the tests then read or
 * change.
 */
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

#include "app/apple/song/song_attributes.h"

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {

using http_client_base::HttpClientBase;

// The server is declared before the client and the HTTP service, so its URLs are available in this
// list.
LirvaServiceFixture::LirvaServiceFixture()
    : client(scheduler, logger,
             HttpClientBase::Settings{server.url(QStringLiteral("/v1/")).toString(),
                                      test::TestCertificate::instance().clientConfiguration(),
                                      false, nullptr})
    , http(client, context, runner, scheduler, logger,
           http_service_base::HttpService::Config{server.url(QStringLiteral("/api/")).toString(),
                                                  server.url(QStringLiteral("/v1/")).toString(),
                                                  QStringLiteral("Environment.test")}) {
    storage = std::make_unique<cache::SettingsDriftManager>(folder.path(), storageScheduler, pool);
    reopenShareCache();
}

// The order is fixed: the service points to the cache and the cache to the storage, so both must
// go before the storage is closed.
LirvaServiceFixture::~LirvaServiceFixture() {
    service.reset();
    shareCache.reset();
    test::runTask(storage->close());
}

void LirvaServiceFixture::reopenShareCache() {
    // Dropped first because it holds a plain pointer to the cache that the next statement
    // replaces.
    service.reset();
    shareCache =
        std::make_unique<PlaylistShareCache>(storage.get(), [this]() -> QCoro::Task<QString> {
            // The owner is read at each call, so a test can clear or change it without reopening
            // the cache.
            if (owner.isEmpty()) {
                throw PlaylistShareError(kPlaylistShareNoOwner);
            }
            QString key = owner;
            co_return key;
        });
    service = std::make_unique<LirvaService>(deps());
}

LirvaServiceDeps LirvaServiceFixture::deps() {
    LirvaServiceDeps deps;
    deps.http = &http;
    deps.logger = &logger;
    deps.shareCache = shareCache.get();
    deps.reportError = [this](std::exception_ptr, QString) -> QCoro::Task<void> {
        // Only the fact of a report is kept; tests count the entries and cannot tell the errors
        // apart.
        reported.push_back(QStringLiteral("reported"));
        co_return;
    };
    // Reads the member when called, so a test may change the storefront after the service was
    // built.
    deps.userStorefront = [this]() { return userStorefront; };
    deps.pushSent = [this]() { pushSent = true; };
    deps.refreshSong = [this](apple::SongPtr given) -> QCoro::Task<apple::SongPtr> {
        refreshed.append(given->id.value_or(QString()));
        // Without a refreshTo function the song comes back unchanged, but its id has still been
        // noted.
        co_return refreshTo ? refreshTo(given) : given;
    };
    deps.siteOrigin = QStringLiteral("https://lirva.example");
    return deps;
}

apple::SongPtr LirvaServiceFixture::song(const char *json) {
    return apple::Song::fromMap(utils::Json::parse(json),
                                {QStringLiteral("us"), QStringLiteral("us")});
}

} // namespace lirva::app::services::common::lirva
