// The rigs' drive loops hold the virtual clock while a request is on its way
// to a loopback server, and only then: a request that a server holds on
// purpose lets the clock move, so that its client's time-out can end it.
#include "tests/support/fake_services/fake_http_host.h"
#include "tests/support/held_requests.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/replies_in_flight.h"
#include "utils/virtual_scheduler.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lirva::test {
namespace {

class RequestsOnTheirWayTest : public ::testing::Test {
protected:
    RequestsOnTheirWayTest()
        : host(QStringLiteral("loopback"), [this](const FakeHttpRequest &) {
            FakeHttpReply reply = FakeHttpReply::text("answer");
            reply.hold = holds;
            return reply;
        }) {
        EXPECT_TRUE(host.listen(0)) << host.errorString().toStdString();
        https.route(QStringLiteral("/hang"),
                    [](const ScriptedRequest &) { return ScriptedReply::hang(); });
    }
    ~RequestsOnTheirWayTest() override {
        fakeDropHungRequests();
        EXPECT_TRUE(pumpUntil([this]() { return utils::repliesInFlight() == before; }));
    }

    // Sent and counted as the app's pipelines send and count theirs.
    std::unique_ptr<QNetworkReply> send(const QUrl &url) {
        QNetworkRequest request(url);
        request.setSslConfiguration(TestCertificate::instance().clientConfiguration());
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        utils::countReplyInFlight(reply.get());
        return reply;
    }
    [[nodiscard]] QUrl plainUrl() const {
        return QUrl(QStringLiteral("http://") + host.authority() + QStringLiteral("/song"));
    }

    // When the virtual clock reaches 10 ms from now: whether `reply` had
    // finished by then (empty while that time has not come).
    std::shared_ptr<std::optional<bool>> finishedAtTenMs(QNetworkReply *reply) {
        auto seen = std::make_shared<std::optional<bool>>();
        scheduler.schedule(10, nullptr, [seen, reply]() { *seen = reply->isFinished(); });
        return seen;
    }

    const int before = utils::repliesInFlight();
    utils::VirtualScheduler scheduler;
    bool holds = false;
    FakeHttpHost host;
    LoopbackHttpsServer https;
    QNetworkAccessManager network;
};

TEST_F(RequestsOnTheirWayTest, TheClockMovesOnlyOnceTheAnswerHasLanded) {
    const std::unique_ptr<QNetworkReply> reply = send(plainUrl());
    EXPECT_EQ(utils::repliesInFlight(), before + 1);
    EXPECT_GE(requestsOnTheirWay(), 1);
    const auto seen = finishedAtTenMs(reply.get());

    advanceAfterRequests(scheduler, 10);

    ASSERT_TRUE(seen->has_value());
    EXPECT_TRUE(**seen);
    EXPECT_EQ(reply->readAll(), QByteArray("answer"));
    EXPECT_EQ(utils::repliesInFlight(), before);
}

struct HeldCase {
    const char *name;
    // A held reply of a fake host, else a scripted hang of the HTTPS server.
    bool fakeHost;
};

class HeldRequestTest
    : public RequestsOnTheirWayTest
    , public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldRequestTest, AHeldRequestLetsTheClockMoveWithItsReplyStillOpen) {
    const int heldBefore = heldRequests();
    holds = GetParam().fakeHost;
    const std::unique_ptr<QNetworkReply> reply =
        send(GetParam().fakeHost ? plainUrl() : https.url(QStringLiteral("/hang")));
    ASSERT_TRUE(pumpUntil([heldBefore]() { return heldRequests() == heldBefore + 1; }));
    EXPECT_EQ(utils::repliesInFlight(), before + 1);
    EXPECT_EQ(requestsOnTheirWay(), 0);
    const auto seen = finishedAtTenMs(reply.get());

    advanceAfterRequests(scheduler, 10);

    ASSERT_TRUE(seen->has_value());
    EXPECT_FALSE(**seen);
}

INSTANTIATE_TEST_SUITE_P(Servers, HeldRequestTest,
                         ::testing::Values(HeldCase{"HeldReplyOfAFakeHost", true},
                                           HeldCase{"ScriptedHangOfTheHttpsServer", false}),
                         [](const ::testing::TestParamInfo<HeldCase> &info) {
                             return std::string(info.param.name);
                         });

// A server that holds a request for a while and then passes it on (a relay
// that delays it on the virtual clock) lets it go: from then on the clock
// waits for its answer again, and moves only once it has landed.
TEST_F(RequestsOnTheirWayTest, ARequestItsServerLetsGoHoldsTheClockAgain) {
    QTcpServer relay;
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> connection;
    QObject::connect(&relay, &QTcpServer::newConnection, &relay, [&relay, &connection]() {
        connection = relay.nextPendingConnection();
        QObject::connect(connection, &QTcpSocket::readyRead, connection, [&connection]() {
            if (!connection->readAll().isEmpty() && heldRequests() == 0) {
                countAsHeld(connection);
            }
        });
    });
    const int heldBefore = heldRequests();
    ASSERT_EQ(heldBefore, 0);
    const std::unique_ptr<QNetworkReply> reply =
        send(QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(relay.serverPort()) +
                  QStringLiteral("/song")));
    ASSERT_TRUE(pumpUntil([]() { return heldRequests() == 1; }));
    EXPECT_EQ(requestsOnTheirWay(), 0);

    releaseHeld(connection);
    EXPECT_EQ(heldRequests(), 0);
    EXPECT_GE(requestsOnTheirWay(), 1);
    connection->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nanswer");
    const auto seen = finishedAtTenMs(reply.get());

    advanceAfterRequests(scheduler, 10);

    ASSERT_TRUE(seen->has_value());
    EXPECT_TRUE(**seen);
    EXPECT_EQ(reply->readAll(), QByteArray("answer"));
}

struct EndingCase {
    const char *name;
    std::function<void(std::unique_ptr<QNetworkReply> &)> end;
};

class ReplyEndingTest
    : public RequestsOnTheirWayTest
    , public ::testing::WithParamInterface<EndingCase> {};

// However a client ends a reply that never got its answer, it stops counting:
// a count left behind would hold every later rig's clock still.
TEST_P(ReplyEndingTest, AReplyEndedBeforeItsAnswerIsNoLongerCounted) {
    holds = true;
    std::unique_ptr<QNetworkReply> reply = send(plainUrl());
    const int heldBefore = heldRequests();
    ASSERT_TRUE(pumpUntil([heldBefore]() { return heldRequests() == heldBefore + 1; }));
    ASSERT_EQ(utils::repliesInFlight(), before + 1);

    GetParam().end(reply);

    EXPECT_EQ(utils::repliesInFlight(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReplyEndingTest,
    ::testing::Values(
        EndingCase{"Aborted", [](std::unique_ptr<QNetworkReply> &reply) { reply->abort(); }},
        // What a client does when it goes with the reply still open.
        EndingCase{"AbortedWithItsSignalsBlocked",
                   [](std::unique_ptr<QNetworkReply> &reply) {
                       reply->blockSignals(true);
                       reply->abort();
                   }},
        // What the updater's idle time-out does.
        EndingCase{"AbortedWithItsConnectionsCut",
                   [](std::unique_ptr<QNetworkReply> &reply) {
                       reply->disconnect();
                       reply->abort();
                   }},
        EndingCase{"Destroyed", [](std::unique_ptr<QNetworkReply> &reply) { reply.reset(); }}),
    [](const ::testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::test
