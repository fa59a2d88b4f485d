#pragma once

// Shared by the auth test targets: a token maker, a logger that keeps its
// lines, the sign-in state, and clients that trust the loopback servers.

#include "app/auth/common/auth_client_factory.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/services/network/https/api_resolver_service.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

namespace lirva::app::auth::test_support {

// "<header>.<payload>.<signature>" with the payload text as given.
inline QString jwtWithPayload(const QByteArray &payload) {
    return QStringLiteral("eyJhbGciOiJFUzI1NiJ9.") +
           QString::fromLatin1(
               payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".c2lnbmF0dXJl");
}

inline QString jwtExpiringAt(qint64 expSeconds) {
    return jwtWithPayload(QByteArray(R"({"iss":"team","exp":)") + QByteArray::number(expSeconds) +
                          "}");
}

using AuthRecordingLogger = ::lirva::test::RecordingLogger;

class AuthFakeStore final : public AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return userToken; }
    [[nodiscard]] QString storeFront() const override { return storefront; }

    std::optional<QString> userToken;
    QString storefront = QStringLiteral("us");
};

// A client environment on the virtual scheduler that trusts the loopback
// servers' certificate.
inline services::network::ClientEnvironment
authTestEnvironment(utils::VirtualScheduler &scheduler) {
    services::network::ClientEnvironment environment;
    environment.scheduler = &scheduler;
    environment.settings.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    environment.musicApiHost = QStringLiteral("127.0.0.1");
    environment.versionHeaders = services::network::AppVersionHeaders{
        QStringLiteral("https://127.0.0.2"), QStringLiteral("7.1.3477+1142"),
        QStringLiteral("1142")};
    return environment;
}

// The product backend at the loopback server, under the prefix "api".
inline std::shared_ptr<const services::network::ApiResolverService>
authTestLirvaResolver(const test::LoopbackHttpsServer &server) {
    base::config::ApiBase base;
    base.domain = server.host() + u':' + QString::number(server.port());
    base.apiPrefix = QStringLiteral("api");
    using base::config::ApiPath;
    return std::make_shared<const services::network::ApiResolverService>(
        base, std::map<ApiPath, QString>{{ApiPath::auth, QStringLiteral("auth")},
                                         {ApiPath::token, QStringLiteral("token")},
                                         {ApiPath::spotify, QStringLiteral("spotify")}});
}

// Lets real sockets turn until `path` has seen `count` requests; after each
// failed attempt, once the retry step has started its back-off on the
// virtual scheduler, moves time past it.
inline void authAdvanceUntilRequests(utils::VirtualScheduler &scheduler,
                                     const test::LoopbackHttpsServer &server,
                                     const AuthRecordingLogger &logger, const QString &path,
                                     int count) {
    const QString retryStep = QStringLiteral("Determining whether to retry the request");
    for (int attempt = 1; attempt < count; ++attempt) {
        ASSERT_TRUE(test::pumpUntil([&server, &path, &logger, &retryStep, attempt]() {
            return server.requestCount(path) >= attempt && logger.count(retryStep) >= attempt;
        }));
        scheduler.advance(30'000);
    }
    ASSERT_TRUE(
        test::pumpUntil([&server, &path, count]() { return server.requestCount(path) >= count; }));
}

} // namespace lirva::app::auth::test_support
