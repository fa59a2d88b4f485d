#include "app/services/network/https/http_client.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/replies_in_flight.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirva::app::services::network {
namespace {

// Sends one request and records that the exchange ended, whichever way.
QCoro::Task<void> sendAndMark(HttpClient *client, QUrl url, std::shared_ptr<bool> ended) {
    try {
        (void)co_await client->send(client->newRequest(QStringLiteral("GET"), std::move(url)));
    } catch (const TransportError &) {
    }
    *ended = true;
}

// The network access manager is shared and outlives every client. A reply
// still in flight when its client goes must never resume the exchange: the
// client's members and its scheduler are gone by then (a page closed while
// its artist was loading crashed a later test this way).
TEST(HttpClientLifetime, AReplyInFlightWhenTheClientGoesNeverResumesItsExchange) {
    utils::VirtualScheduler scheduler;
    auto server = std::make_unique<test::LoopbackHttpsServer>();
    server->route(QStringLiteral("/hang"),
                  [](const test::ScriptedRequest &) { return test::ScriptedReply::hang(); });
    ClientSettings settings;
    settings.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    auto gone = std::make_unique<HttpClient>(scheduler, settings);
    HttpClient kept(scheduler, settings);

    const int before = utils::repliesInFlight();
    auto goneEnded = std::make_shared<bool>(false);
    auto keptEnded = std::make_shared<bool>(false);
    QCoro::Task<void> goneTask =
        sendAndMark(gone.get(), server->url(QStringLiteral("/hang")), goneEnded);
    QCoro::Task<void> keptTask =
        sendAndMark(&kept, server->url(QStringLiteral("/hang")), keptEnded);
    ASSERT_TRUE(test::pumpUntil(
        [&server]() { return server->requestCount(QStringLiteral("/hang")) == 2; }, scheduler));
    // Both replies are on their way (what the test rigs hold their clock for).
    EXPECT_EQ(utils::repliesInFlight(), before + 2);

    gone.reset();
    // The server going closes both connections: the kept client's exchange
    // ends with an error, the gone client's reply is silent.
    server.reset();
    ASSERT_TRUE(test::pumpUntil([keptEnded]() { return *keptEnded; }, scheduler));
    EXPECT_FALSE(*goneEnded);
    // Its time-outs are gone with it too.
    scheduler.advance(90'000);
    EXPECT_FALSE(*goneEnded);
    // Neither reply counts any more: the gone client's was aborted with its
    // signals blocked, and a count left behind would hold every later
    // rig's clock still.
    EXPECT_EQ(utils::repliesInFlight(), before);
}

} // namespace
} // namespace lirva::app::services::network
