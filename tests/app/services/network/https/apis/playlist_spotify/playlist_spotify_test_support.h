#pragma once

#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/header_interceptors.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>

namespace lirva::app::services::network {

// The account token, as the backend's provider gives it.
class PlaylistImportTestProvider final : public AuthProviderBase {
public:
    QCoro::Task<std::optional<HttpHeaders>> anonymousBearer() override {
        co_return BearerInterceptor::getToken(QStringLiteral("account-token-1"));
    }
    QCoro::Task<std::optional<HttpHeaders>> authorizedBearer() override { co_return std::nullopt; }
};

// What a running import left behind once it ended.
struct PlaylistImportOutcome {
    bool done = false;
    std::optional<PlaylistSpotify> playlist;
    std::exception_ptr error;
};

// The registry as the app builds it, the product backend played by a
// loopback HTTPS server and its realtime server by the fake one, on virtual
// time. The backend hands out the connection token "conn-1" and the
// subscription token "sub-1" unless a test says otherwise.
class PlaylistImportFixture : public ::testing::Test {
protected:
    PlaylistImportFixture();
    ~PlaylistImportFixture() override;

    [[nodiscard]] std::shared_ptr<PlaylistSpotifyHttpsService> service() const;

    // Starts an import; it runs while the test pumps and advances time.
    void start(const QString &idOrLink);
    // Processes sockets (and what is due on the scheduler) until `condition`.
    bool pumpUntil(const std::function<bool()> &condition);
    // Moves virtual time on, running the timers that fall due, once no
    // request is on its way (test::advanceAfterRequests).
    void advance(qint64 ms);
    // Until `path` was asked `times` and its answer has been taken in, so
    // the wait is back to waiting for its next second.
    bool settled(const QString &path, int times);
    bool finish() {
        return pumpUntil([this]() { return outcome->done; });
    }

    // Answers `path` with JSON `body`.
    void answer(const QString &path, QByteArray body);
    void answerSequence(const QString &path, std::vector<QByteArray> bodies);
    [[nodiscard]] int count(const QString &path) const { return server.requestCount(path); }
    void publish(const QByteArray &data) {
        realtimeServer.publish(QStringLiteral("spotify:playlist:abc"), data);
    }

    utils::VirtualScheduler scheduler;
    test::LoopbackHttpsServer server;
    test::FakeRealtimeServer realtimeServer;
    base::di::ServiceContainer container;
    // Empty: the backend answers without a token.
    QByteArray connectionToken = "conn-1";
    QByteArray subscriptionToken = "sub-1";
    std::shared_ptr<PlaylistImportOutcome> outcome = std::make_shared<PlaylistImportOutcome>();

private:
    std::optional<QCoro::Task<void>> m_running;
};

} // namespace lirva::app::services::network
