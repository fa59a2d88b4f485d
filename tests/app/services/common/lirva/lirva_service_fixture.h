#pragma once

#include "app/services/common/lirva/lirva_service.h"
#include "app/services/common/lirva/playlist_share_cache.h"
#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/retry_runner.h"
#include "app/services/http_service_base/http_service.h"
#include "cache/feature_databases.h"
#include "cache/shared_isolate_pool.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::services::common::lirva {

// The rest of the app as the legacy road sees it.
class LirvaServiceTestContext final : public http_service_base::HttpServiceContext {
public:
    QCoro::Task<QString> accountToken() override { co_return QStringLiteral("acct-secret-token"); }
    [[nodiscard]] http_service_base::MusicCredentials musicCredentials() const override {
        return {};
    }
    QCoro::Task<std::optional<QString>> developerTokenAsync() override {
        co_return QStringLiteral("dev-secret-token");
    }
    QCoro::Task<void> httpErrorHandlerAsync(std::optional<network::HttpResponse>,
                                            std::exception_ptr, QString, bool) override {
        co_return;
    }
    QCoro::Task<void> httpLirvaErrorHandlerAsync(std::optional<network::HttpResponse>) override {
        co_return;
    }
    QCoro::Task<void> httpErrorAsync(QString) override { co_return; }
    QCoro::Task<void> logEventAsync(QString, QVariantMap) override { co_return; }
};

class LirvaServiceTestRandom final : public utils::RandomSource {
public:
    [[nodiscard]] double nextUnit() override { return 0.5; }
};

// The facade over a real legacy road to a loopback backend ("/api/"), with a
// real settings database for the share memo.
class LirvaServiceFixture : public ::testing::Test {
public:
    [[nodiscard]] static apple::SongPtr song(const char *json);

protected:
    LirvaServiceFixture();
    ~LirvaServiceFixture() override;

    [[nodiscard]] LirvaServiceDeps deps();
    // Opens the share memo (again) on the same database file.
    void reopenShareCache();

    // Runs `task` while letting the retry pauses pass: after each of
    // `failures` failed attempts (seen in the log) virtual time moves on.
    template <typename T>
    T drive(QCoro::Task<T> task, int failures, const QString &failureLine) {
        for (int failure = 1; failure <= failures; ++failure) {
            EXPECT_TRUE(test::pumpUntil(
                [this, &failureLine, failure]() { return logger.count(failureLine) >= failure; }));
            scheduler.advance(2'000);
            scheduler.advance(http_client_base::RetryRunner::delayMs(failure, 0.5));
        }
        return test::runTask(std::move(task));
    }

    utils::VirtualScheduler scheduler;
    utils::VirtualScheduler storageScheduler;
    test::RecordingLogger logger;
    LirvaServiceTestRandom random;
    http_client_base::RetryRunner runner{scheduler, random};
    test::LoopbackHttpsServer server;
    LirvaServiceTestContext context;
    http_client_base::HttpClientBase client;
    http_service_base::HttpService http;
    QTemporaryDir folder;
    cache::SharedIsolatePool pool;
    std::unique_ptr<cache::SettingsDriftManager> storage;
    std::unique_ptr<PlaylistShareCache> shareCache;
    std::unique_ptr<LirvaService> service;

    QString owner = QStringLiteral("user:u-1");
    QString userStorefront = QStringLiteral("us");
    QStringList refreshed;
    std::function<apple::SongPtr(apple::SongPtr)> refreshTo;
    std::vector<QString> reported;
    bool pushSent = false;
};

} // namespace lirva::app::services::common::lirva
