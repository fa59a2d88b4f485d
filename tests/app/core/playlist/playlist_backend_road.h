/*
 * Builds a working LirvaService for tests, with real HTTP layers talking to fake servers on the
 * loopback. Construct the struct, call start() and use lirva only if that returned true; until
 * then client, http and lirva are null. Requests pass from the service through HttpService to
 * HttpClientBase, and the context answers whatever those layers ask of the app.
 */
#pragma once

#include "app/services/common/lirva/lirva_service.h"
#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/retry_runner.h"
#include "app/services/http_service_base/http_service.h"
#include "tests/support/fake_services/fake_services.h"
#include "utils/random_source.h"
#include "utils/virtual_scheduler.h"

#include <memory>

namespace lirva::app::core::playlist {

// The rest of the app as the backend road sees it: nobody signed in to the
// music service, every error only logged.
class PlaylistRoadContext final : public services::http_service_base::HttpServiceContext {
public:
    QCoro::Task<QString> accountToken() override { co_return QStringLiteral("account-token"); }
    [[nodiscard]] services::http_service_base::MusicCredentials musicCredentials() const override {
        return {};
    }
    // An absent developer token goes with the empty credentials above: both say that no music
    // account is there.
    QCoro::Task<std::optional<QString>> developerTokenAsync() override { co_return std::nullopt; }
    QCoro::Task<void> httpErrorHandlerAsync(std::optional<services::network::HttpResponse>,
                                            std::exception_ptr, QString, bool) override {
        co_return;
    }
    QCoro::Task<void>
    httpLirvaErrorHandlerAsync(std::optional<services::network::HttpResponse>) override {
        co_return;
    }
    QCoro::Task<void> httpErrorAsync(QString) override { co_return; }
    QCoro::Task<void> logEventAsync(QString, QVariantMap) override { co_return; }
};

class PlaylistRoadRandom final : public utils::RandomSource {
public:
    // A fixed value keeps whatever the retry runner draws from it the same in every run.
    [[nodiscard]] double nextUnit() override { return 0.5; }
};

// The product backend's facade as the app builds it, over HTTP to the
// loopback fakes (all playlists, shared playlists and their owners).
struct PlaylistBackendRoad {
    PlaylistBackendRoad(utils::VirtualScheduler &scheduler, utils::Logger &logger)
        : scheduler(scheduler), logger(logger) {}

    // False when the fakes could not start.
    bool start() {
        if (!fakes.start(0)) {
            return false;
        }
        // The fakes' authorities go into the base addresses, so the addresses are put together
        // after the fakes have started.
        const QString music =
            QStringLiteral("http://") + fakes.musicAuthority() + QStringLiteral("/v1/");
        client = std::make_unique<services::http_client_base::HttpClientBase>(
            scheduler, logger,
            services::http_client_base::HttpClientBase::Settings{music, std::nullopt, false,
                                                                 nullptr});
        http = std::make_unique<services::http_service_base::HttpService>(
            *client, context, runner, scheduler, logger,
            services::http_service_base::HttpService::Config{
                QStringLiteral("http://") + fakes.backendAuthority() + QStringLiteral("/api/"),
                music, QStringLiteral("Environment.test")});
        // LirvaService gets a bare pointer, so ownership of the HTTP service stays with this
        // struct.
        services::common::lirva::LirvaServiceDeps deps;
        deps.http = http.get();
        deps.logger = &logger;
        lirva = std::make_unique<services::common::lirva::LirvaService>(std::move(deps));
        return true;
    }

    // The order of these members is part of the design. runner is initialised from scheduler and
    // random, which must stand above it. Destruction runs upwards, so lirva goes before http, http
    // before client, and the fakes outlast all three. The scheduler and logger are borrowed and
    // must outlive the struct.
    utils::VirtualScheduler &scheduler;
    utils::Logger &logger;
    test::FakeServices fakes;
    PlaylistRoadRandom random;
    services::http_client_base::RetryRunner runner{scheduler, random};
    PlaylistRoadContext context;
    std::unique_ptr<services::http_client_base::HttpClientBase> client;
    std::unique_ptr<services::http_service_base::HttpService> http;
    std::unique_ptr<services::common::lirva::LirvaService> lirva;
};

} // namespace lirva::app::core::playlist
