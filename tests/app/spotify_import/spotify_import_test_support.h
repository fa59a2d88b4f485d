/*
 * Builds the import with real services, a real provider and a real bloc, and lets one loopback
 * HTTPS server, a fake realtime server and a virtual scheduler take the place of the network and
 * the clock. A test scripts replies with answer() or a route on the server, starts work with
 * load(), an event on the bloc or a provider task, and pumps until the result is there before it
 * reads the state. The switches authorized and realtimeTokens can be changed by a test after
 * construction.
 */
#pragma once

#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/network/https/header_interceptors.h"
#include "app/spotify_import/spotify_bloc.h"
#include "tests/support/backend_realtime_tokens.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/json_sync.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::spotify_import {

namespace net = services::network;

// Gives the same fixed token to anonymous and authorized requests, so a test needs no sign-in
// before its scripted requests.
class SpotifyImportTestProvider final : public net::AuthProviderBase {
public:
    QCoro::Task<std::optional<net::HttpHeaders>> anonymousBearer() override {
        co_return net::BearerInterceptor::getToken(QStringLiteral("account-token-1"));
    }
    QCoro::Task<std::optional<net::HttpHeaders>> authorizedBearer() override {
        co_return net::BearerInterceptor::getToken(QStringLiteral("account-token-1"));
    }
};

// The import as the app builds it: the product backend and the streaming
// Web API played by one loopback HTTPS server, the realtime server by the
// fake one, all on virtual time; the import bloc over a real provider.
class SpotifyImportFixture : public ::testing::Test {
protected:
    SpotifyImportFixture() {
        base::config::AppConfig config = base::config::AppConfig::empty();
        const QString domain = server.host() + u':' + QString::number(server.port());
        // All five bases lead to the same host and port, and a cleared prefix keeps the paths as
        // the tests script them.
        for (base::config::ApiBase *base : {&config.appleApi, &config.lirvaApi, &config.spotifyApi,
                                            &config.spotifyBase, &config.spotifyPartner}) {
            base->domain = domain;
            base->apiPrefix = std::nullopt;
        }
        // Gives the v1 at the start of the Web API paths, such as /v1/albums/ and /v1/tracks.
        config.spotifyApi.version = QStringLiteral("v1");
        config.lirvaApi.properties.insert(QStringLiteral("realtimeHost"),
                                          QStringLiteral("127.0.0.1:") +
                                              QString::number(realtime.port()));
        // Has to be in the container before the services below, whose addresses come from it.
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        net::ClientEnvironment environment;
        environment.scheduler = &scheduler;
        environment.settings.sslConfiguration =
            test::TestCertificate::instance().clientConfiguration();
        net::ApisServiceDi(environment)
            .registerServiceBaseScope(container, base::di::Environment::test);
        // Services are taken out of the container further down, so whatever is still being set up
        // has to be ready first.
        test::runTask(container.allReady());
        for (const char *name : {net::AuthProviderBase::kAuthLirvaProvider,
                                 net::AuthProviderBase::kAuthSpotifyProvider}) {
            container.registerSingleton<net::AuthProviderBase>(
                std::make_shared<SpotifyImportTestProvider>(), QString::fromLatin1(name));
        }
        test::registerBackendRealtimeTokens(container);
        server.route(QStringLiteral("/auth/ws/connect"),
                     [this](const test::ScriptedRequest &request) {
                         const utils::Json body = utils::Json::parse(request.body.toStdString());
                         // Read at the time of the request, so a test can switch it off after the
                         // constructor has run. With tokens on, a body with a channel gets the
                         // subscription token sub-1, and one without gets the connection token
                         // conn-1.
                         if (!realtimeTokens) {
                             return test::ScriptedReply::json(200, "{}");
                         }
                         return test::ScriptedReply::json(200, body.contains("channel")
                                                                   ? R"({"token": "sub-1"})"
                                                                   : R"({"token": "conn-1"})");
                     });
        // Has to match the connection token from the route above, or the fake server would not
        // accept the connection.
        realtime.setAcceptedToken(QStringLiteral("conn-1"));
        // The services belong to the container and the logger to the fixture. The authorization
        // check reads the member when it is called, not its value at this point.
        provider = std::make_unique<SpotifyProvider>(
            SpotifyProvider::Deps{.playlists = *container.get<net::PlaylistSpotifyHttpsService>(
                                      QStringLiteral("PlaylistSpotifyHttpsDi")),
                                  .albums = *container.get<net::AlbumSpotifyHttpsService>(
                                      QStringLiteral("_albumSpotifyHttpsService")),
                                  .tracks = *container.get<net::TrackSpotifyHttpsService>(
                                      QStringLiteral("_trackSpotifyHttpsService")),
                                  .logger = logger,
                                  .hasUserAuthorization = [this]() { return authorized; },
                                  .shortLinkHosts = {QStringLiteral("spotify.link")},
                                  .fetchPage = {}});
        bloc = std::make_unique<SpotifyBloc>(*provider, scheduler);
    }
    ~SpotifyImportFixture() override { bloc.reset(); }

    void answer(const QString &path, QByteArray body, int status = 200) {
        // Body and status are copied into the handler, which runs after answer() has returned and
        // gives the same reply each time.
        server.route(path, [body, status](const test::ScriptedRequest &) {
            return test::ScriptedReply::json(status, body);
        });
    }
    bool pumpUntil(const std::function<bool()> &condition) {
        return test::pumpUntil(condition, scheduler);
    }
    // Until `path` was asked `times` and every answer has been taken in.
    bool settled(const QString &path, int times) {
        const auto auth =
            container.get<net::AuthLirvaHttpsService>(QStringLiteral("_authLirvaHttpsService"));
        const auto playlists = container.get<net::PlaylistSpotifyHttpsService>(
            QStringLiteral("PlaylistSpotifyHttpsDi"));
        return pumpUntil([this, path, times, auth, playlists]() {
            // The count has to match exactly, so one request too many also fails. Empty pending
            // counts alone would not do, as they can be seen before the request is sent.
            return server.requestCount(path) == times && auth->pendingCount() == 0 &&
                   playlists->pendingCount() == 0;
        });
    }
    // Meant for the first load on a fresh bloc: after it the version stays above 1, so a later
    // load has to compare with a version taken before it.
    bool settledLink() {
        return pumpUntil([this]() {
            return bloc->state().data() && !bloc->state().isLoading() &&
                   bloc->state().version() > 1;
        });
    }
    void load(const QString &text) { bloc->add(std::make_shared<LoadSpotifyEvent>(text)); }

    // Members are destroyed from the bottom up, so the bloc and the provider go before the
    // container, the servers and the scheduler they work with. Keep that order when adding
    // members.
    utils::VirtualScheduler scheduler;
    test::LoopbackHttpsServer server;
    test::FakeRealtimeServer realtime;
    base::di::ServiceContainer container;
    test::RecordingLogger logger;
    bool authorized = true;
    // Without them the backend gives no realtime token and the wait polls.
    bool realtimeTokens = true;
    std::unique_ptr<SpotifyProvider> provider;
    std::unique_ptr<SpotifyBloc> bloc;
};

} // namespace lirva::app::spotify_import
