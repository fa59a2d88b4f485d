#pragma once

#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/header_interceptors.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>

namespace lirva::app::services::network {

// Credentials as the music-service provider gives them: the developer token
// alone in anonymous mode, the user token beside it in authorised mode.
class ApisServicesTestProvider final : public AuthProviderBase {
public:
    explicit ApisServicesTestProvider(QString developerToken)
        : m_developerToken(std::move(developerToken)) {}
    QCoro::Task<std::optional<HttpHeaders>> anonymousBearer() override {
        co_return BearerInterceptor::getToken(m_developerToken);
    }
    QCoro::Task<std::optional<HttpHeaders>> authorizedBearer() override {
        HttpHeaders headers = BearerInterceptor::getToken(m_developerToken);
        headers.set(QStringLiteral("Music-User-Token"), QStringLiteral("user-token-1"));
        co_return headers;
    }

private:
    QString m_developerToken;
};

using ApisServicesTestLogger = ::lirva::test::RecordingLogger;

// The query of a request as the server read it.
[[nodiscard]] inline QUrlQuery apisQueryOf(const test::ScriptedRequest &request) {
    const QByteArray target = request.target;
    const qsizetype mark = target.indexOf('?');
    return QUrlQuery(mark < 0 ? QString() : QString::fromLatin1(target.mid(mark + 1)));
}

// The registry as the app builds it, every API pointed at one loopback server
// that plays the music API and the streaming Web API ("v1" for both), with
// the providers registered under their names.
class ApisServicesFixture : public ::testing::Test {
protected:
    ApisServicesFixture() {
        base::config::AppConfig config = base::config::AppConfig::empty();
        const QString domain = server.host() + u':' + QString::number(server.port());
        for (base::config::ApiBase *base : {&config.appleApi, &config.lirvaApi, &config.spotifyApi,
                                            &config.spotifyBase, &config.spotifyPartner}) {
            base->domain = domain;
            base->apiPrefix = std::nullopt;
        }
        config.appleApi.version = QStringLiteral("v1");
        config.spotifyApi.version = QStringLiteral("v1");
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        ClientEnvironment environment;
        environment.scheduler = &scheduler;
        environment.settings.sslConfiguration =
            test::TestCertificate::instance().clientConfiguration();
        ApisServiceDi(environment).registerServiceBaseScope(container, base::di::Environment::test);
        test::runTask(container.allReady());
        container.registerSingleton<AuthProviderBase>(
            std::make_shared<ApisServicesTestProvider>(QStringLiteral("developer-token-1")),
            QString::fromLatin1(AuthProviderBase::kAuthAppleProvider));
        container.registerSingleton<AuthProviderBase>(
            std::make_shared<ApisServicesTestProvider>(QStringLiteral("streaming-token-1")),
            QString::fromLatin1(AuthProviderBase::kAuthSpotifyProvider));
    }

    template <typename Service>
    std::shared_ptr<Service> service(const char *name) {
        return container.get<Service>(QString::fromLatin1(name));
    }

    // Answers `path` with `body` and counts nothing else.
    void answer(const QString &path, QByteArray body) {
        server.route(path, [body](const test::ScriptedRequest &) {
            return test::ScriptedReply::json(200, body);
        });
    }

    utils::VirtualScheduler scheduler;
    test::LoopbackHttpsServer server;
    base::di::ServiceContainer container;
};

} // namespace lirva::app::services::network
