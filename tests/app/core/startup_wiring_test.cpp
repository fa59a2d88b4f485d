#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/core/feature_delegates.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"

#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponse>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

using services::network::AuthProviderBase;
using services::network::HttpHeaders;

class NoCredentials final : public AuthProviderBase {
public:
    QCoro::Task<std::optional<HttpHeaders>> anonymousBearer() override { co_return std::nullopt; }
    QCoro::Task<std::optional<HttpHeaders>> authorizedBearer() override { co_return std::nullopt; }
};

class PlainJsonRequest final : public services::network::HttpsRequest<utils::Json> {
public:
    explicit PlainJsonRequest(QUrl uri) : m_uri(std::move(uri)) {}
    [[nodiscard]] QString className() const override { return QStringLiteral("PlainJsonRequest"); }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] services::network::HttpsMethod method() const override {
        return services::network::HttpsMethod::get;
    }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] int retries() const override { return 0; }
    [[nodiscard]] bool refresh() const override { return true; }
    [[nodiscard]] Transform transform() const override {
        return [](const utils::Json &map) { return map; };
    }

private:
    QUrl m_uri;
};

// The service registrations exactly as the running app lists them, against a
// plain loopback backend the configuration names.
class StartupWiringTest : public ::testing::Test {
protected:
    StartupWiringTest() {
        server.server().route(
            QStringLiteral("/auth/version"), [this](const QHttpServerRequest &request) {
                for (const auto &[name, value] : request.headers()) {
                    seen.insert(name.toLower(), value);
                }
                return QHttpServerResponse(QByteArray("application/json"), QByteArray("{}"));
            });
        base::config::AppConfig config = base::config::AppConfig::empty();
        config.lirvaApi.domain = QStringLiteral("127.0.0.1:") + QString::number(server.port());
        config.lirvaApi.apiPrefix = std::nullopt;
        config.lirvaApi.properties.insert(QStringLiteral("plainHttp"), QStringLiteral("true"));
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        container.registerSingleton<AuthProviderBase>(
            std::make_shared<NoCredentials>(),
            QString::fromLatin1(AuthProviderBase::kAuthLirvaProvider));
    }

    // Registers the app's delegate named `name` as start-up does.
    void registerServiceBase(const QString &name) {
        for (const auto &delegate : applicationDelegates()->serviceBaseDelegates()) {
            if (delegate != nullptr && delegate->delegateName() == name) {
                delegate->registerServiceBaseScope(container, base::di::Environment::release);
                test::runTask(container.allReady());
                return;
            }
        }
        FAIL() << "no delegate " << name.toStdString();
    }

    test::LoopbackHttpServer server;
    base::di::ServiceContainer container;
    QHash<QByteArray, QByteArray> seen;
};

// Every delegate the app adds must sit in one of the registry's lists: one
// left out ends the start on the error screen. The play buttons of groups are
// the one such delegate that once was missed.
TEST(StartupDelegates, EveryDelegateTheAppAddsIsListed) {
    std::shared_ptr<base::di::FeatureDelegateRegistry> registry;
    ASSERT_NO_THROW(registry = applicationDelegates());
    QStringList screenUsers;
    for (const auto &delegate : registry->screenUserDelegates()) {
        screenUsers.append(delegate->delegateName());
    }
    EXPECT_TRUE(screenUsers.contains(QStringLiteral("PlaybackAdaptersDi")));
}

// The app's one order, as each scope reads it: 6 critical registrations,
// the 39 feature registrations plus the root's backend adapters in the
// service base, and the places that matter.
TEST(StartupDelegates, EachScopeReadsTheOneOrder) {
    const base::di::FeatureDelegateRegistry registry(featureDelegateOrder());
    using base::di::DelegateHook;
    EXPECT_EQ(registry.order(DelegateHook::critical).size(), 6);
    EXPECT_EQ(registry.order(DelegateHook::context),
              (QStringList{QStringLiteral("RelativeSizeDi"), QStringLiteral("ThemeDi")}));
    const QStringList base = registry.order(DelegateHook::serviceBase);
    EXPECT_EQ(base.size(), 40);
    // The backend adapters right after the facade they lead to.
    EXPECT_EQ(base.indexOf(QStringLiteral("BackendAdaptersDi")),
              base.indexOf(QStringLiteral("CommonDi")) + 1);
    // The settings page's registration beside the settings store's, the
    // update screen's right after the error one, the now-playing page's
    // after current play, and the playback adapters' user scope after current
    // play's (its group playback is made of current play's); the
    // relationships pages' and then the invitation page's after the
    // share-link registration, and the relationships bloc in the user scope.
    const QStringList screens = registry.order(DelegateHook::screenBase);
    EXPECT_EQ(screens.size(), 35);
    const QStringList users = registry.order(DelegateHook::screenUser);
    EXPECT_EQ(users.size(), 34);
    EXPECT_TRUE(users.contains(QStringLiteral("RelationshipsDi")));
    EXPECT_TRUE(registry.order(DelegateHook::serviceUser).isEmpty());
    EXPECT_EQ(users.indexOf(QStringLiteral("PlaybackAdaptersDi")),
              users.indexOf(QStringLiteral("CurrentPlayDi")) + 1);
    EXPECT_EQ(screens.indexOf(QStringLiteral("SettingsPageDi")),
              screens.indexOf(QStringLiteral("SettingsDi")) + 1);
    EXPECT_EQ(screens.indexOf(QStringLiteral("UpdateDi")),
              screens.indexOf(QStringLiteral("ErrorDi")) + 1);
    EXPECT_EQ(screens.indexOf(QStringLiteral("NowPlayingDi")),
              screens.indexOf(QStringLiteral("CurrentPlayDi")) + 1);
    EXPECT_EQ(screens.indexOf(QStringLiteral("RelationshipsDi")),
              screens.indexOf(QStringLiteral("ShareLinkDi")) + 1);
    EXPECT_EQ(screens.indexOf(QStringLiteral("RelationshipInviteDi")),
              screens.indexOf(QStringLiteral("RelationshipsDi")) + 1);
    // Every name in the order is a class the app adds.
    const std::shared_ptr<base::di::FeatureDelegateRegistry> app = applicationDelegates();
    for (const base::di::DelegateOrderEntry &entry : featureDelegateOrder()) {
        EXPECT_TRUE(app->contains(QString::fromLatin1(entry.name))) << entry.name;
    }
}

TEST_F(StartupWiringTest, RequestsToTheProductBackendCarryTheAppVersion) {
    registerServiceBase(QStringLiteral("ApisServiceDi"));
    auto service = auth::lirva::AuthLirvaDi::service(container);
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PlainJsonRequest>(server.url(QStringLiteral("/auth/version")))));
    EXPECT_EQ(seen.value("appversion"), QByteArray("7.1.3477+1142"));
    EXPECT_EQ(seen.value("buildversion"), QByteArray("1142"));
    // A fresh version-4 UUID per request.
    const QByteArray requestId = seen.value("x-request-id");
    EXPECT_EQ(requestId.size(), 36);
    EXPECT_EQ(requestId.at(14), '4');
}

} // namespace
} // namespace lirva::app::core
