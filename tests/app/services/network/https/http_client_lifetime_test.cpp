#include "app/services/network/https/http_client.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/replies_in_flight.h"
#include "utils/shared_completion.h"
#include "utils/virtual_scheduler.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lirva::app::services::network {
namespace {

// How one exchange ended, as its caller saw it.
struct Ending {
    bool ended = false;
    std::optional<TransportErrorKind> failedAs;
};

// Fetches one address through the whole chain and records how it ended. Only
// the frame's own values are touched after the await, as every caller whose
// owner may go first must do.
QCoro::Task<void> fetchAndMark(HttpClient *client, QUrl url, std::shared_ptr<Ending> ending) {
    try {
        (void)co_await client->fetch(client->newRequest(QStringLiteral("GET"), std::move(url)));
    } catch (const TransportError &error) {
        ending->failedAs = error.kind();
    }
    ending->ended = true;
}

// Counts the error steps it is asked to take.
class CountingErrorStep : public Interceptor {
public:
    explicit CountingErrorStep(std::shared_ptr<int> steps)
        : Interceptor(kError), m_steps(std::move(steps)) {}
    QString name() const override { return QStringLiteral("CountingErrorStep"); }
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override {
        ++*m_steps;
        co_return ErrorStepOutcome::next(std::move(error));
    }

private:
    std::shared_ptr<int> m_steps;
};

// A request step that waits for the test (a credential still being fetched).
class WaitingRequestStep : public Interceptor {
public:
    explicit WaitingRequestStep(utils::SharedCompletion<bool> gate)
        : Interceptor(kRequest), m_gate(std::move(gate)) {}
    QString name() const override { return QStringLiteral("WaitingRequestStep"); }
    QCoro::Task<std::optional<HttpResponse>> onRequest(std::shared_ptr<RequestOptions>) override {
        // The frame's own copy: the step may be gone when the wait ends.
        const utils::SharedCompletion<bool> gate = m_gate;
        (void)co_await gate.waitAsync();
        co_return std::nullopt;
    }

private:
    utils::SharedCompletion<bool> m_gate;
};

class HttpClientLifetime : public ::testing::Test {
protected:
    HttpClientLifetime() {
        server->route(QStringLiteral("/hang"),
                      [](const test::ScriptedRequest &) { return test::ScriptedReply::hang(); });
        settings.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    }

    utils::VirtualScheduler scheduler;
    std::unique_ptr<test::LoopbackHttpsServer> server =
        std::make_unique<test::LoopbackHttpsServer>();
    ClientSettings settings;
};

// The network access manager is shared and outlives every client. A reply
// still in flight when its client goes ends its exchange right then, with a
// cancelled error, and the exchange touches nothing of the client from then
// on (its steps, its list of replies, its time-outs): left suspended, it kept
// every frame of its callers forever; resumed over the freed client, it
// crashed a later test.
TEST_F(HttpClientLifetime, AReplyInFlightWhenTheClientGoesEndsCancelledWithoutTheClientsSteps) {
    auto goneSteps = std::make_shared<int>(0);
    auto gone = std::make_unique<HttpClient>(scheduler, settings);
    gone->addInterceptor(std::make_unique<CountingErrorStep>(goneSteps));
    HttpClient kept(scheduler, settings);

    const int before = utils::repliesInFlight();
    auto goneEnding = std::make_shared<Ending>();
    auto keptEnding = std::make_shared<Ending>();
    QCoro::Task<void> goneTask =
        fetchAndMark(gone.get(), server->url(QStringLiteral("/hang")), goneEnding);
    QCoro::Task<void> keptTask =
        fetchAndMark(&kept, server->url(QStringLiteral("/hang")), keptEnding);
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return server->requestCount(QStringLiteral("/hang")) == 2; }, scheduler));
    // Both replies are on their way (what the test rigs hold their clock for).
    EXPECT_EQ(utils::repliesInFlight(), before + 2);

    gone.reset();
    EXPECT_TRUE(goneEnding->ended);
    EXPECT_EQ(goneEnding->failedAs, TransportErrorKind::cancelled);
    EXPECT_EQ(*goneSteps, 0);
    // The other client's exchange goes on.
    EXPECT_FALSE(keptEnding->ended);
    EXPECT_EQ(utils::repliesInFlight(), before + 1);

    // The server going closes the kept client's connection: its exchange
    // ends with an error of its own.
    server.reset();
    ASSERT_TRUE(test::pumpUntil([keptEnding]() { return keptEnding->ended; }, scheduler));
    EXPECT_NE(keptEnding->failedAs, TransportErrorKind::cancelled);
    EXPECT_EQ(utils::repliesInFlight(), before);
    // The gone client's time-outs went with it.
    scheduler.advance(90'000);
    EXPECT_EQ(*goneSteps, 0);
}

// A request step still waiting when its client goes: the exchange resumes
// after the client and its steps are freed, and ends cancelled without
// reaching them or the network.
TEST_F(HttpClientLifetime, ARequestStepWaitingWhenTheClientGoesEndsCancelledAfterIt) {
    utils::SharedCompletion<bool> gate;
    auto gone = std::make_unique<HttpClient>(scheduler, settings);
    gone->addInterceptor(std::make_unique<WaitingRequestStep>(gate));
    gone->addInterceptor(std::make_unique<CountingErrorStep>(std::make_shared<int>(0)));

    auto ending = std::make_shared<Ending>();
    QCoro::Task<void> task = fetchAndMark(gone.get(), server->url(QStringLiteral("/hang")), ending);
    gone.reset();
    EXPECT_FALSE(ending->ended);

    gate.complete(true);
    ASSERT_TRUE(test::pumpUntil([ending]() { return ending->ended; }, scheduler));
    EXPECT_EQ(ending->failedAs, TransportErrorKind::cancelled);
    EXPECT_EQ(server->requestCount(QStringLiteral("/hang")), 0);
}

// A reply that its manager ends (the shared one ends every reply it holds as
// it goes, at exit) ends its exchange as cancelled, not as a failure of the
// network.
TEST_F(HttpClientLifetime, AReplyItsManagerEndsEndsItsExchangeCancelled) {
    QNetworkAccessManager manager;
    HttpClient client(scheduler, settings, &manager);
    auto ending = std::make_shared<Ending>();
    QCoro::Task<void> task = fetchAndMark(&client, server->url(QStringLiteral("/hang")), ending);
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return server->requestCount(QStringLiteral("/hang")) == 1; }, scheduler));

    const QList<QNetworkReply *> replies = manager.findChildren<QNetworkReply *>();
    ASSERT_EQ(replies.size(), 1);
    replies.front()->abort();
    ASSERT_TRUE(test::pumpUntil([ending]() { return ending->ended; }, scheduler));
    EXPECT_EQ(ending->failedAs, TransportErrorKind::cancelled);
}

} // namespace
} // namespace lirva::app::services::network
