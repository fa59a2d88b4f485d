/*
 * Drives a realtime client against a fake server over loopback sockets, with timers on virtual
 * time. A test sets the server's behaviour, makes and connects a client, waits for an event line
 * or a server-side count, then advances the scheduler to just before a deadline and over it. The
 * fixture's event log shows what the client reported, and the server's record shows what reached
 * it. Waiting before advancing matters: a timer exists once the client has handled the event that
 * starts it, and time advanced earlier does not count for it.
 */
#include "tests/app/services/network/realtime/realtime_client_test_support.h"

#include <QtNetwork/QAbstractSocket>
#include <QtWebSockets/QWebSocketProtocol>

#include <stdexcept>

namespace lirva::test::realtime {
namespace {

class RealtimeClientTest : public RealtimeClientFixture {};

TEST_F(RealtimeClientTest, ConnectsWithItsTokenAndReportsConnectingThenConnected) {
    server.setAcceptedToken(QStringLiteral("conn-1"));
    makeClient().connectToServer();

    ASSERT_TRUE(waitFor(QStringLiteral("connected")));
    // The log is empty until connectToServer, so the first line is the report that call causes,
    // with code 0.
    EXPECT_EQ(events.first(), QStringLiteral("connecting 0 connect called"));
    ASSERT_EQ(server.received().connects.size(), 1);
    EXPECT_EQ(server.received().connects[0].token(), "conn-1");
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connected);
    EXPECT_FALSE(client->clientId().isEmpty());

    client->disconnectFromServer();
    // Read without waiting, so the report must come from within disconnectFromServer. The server
    // learns of the closed socket through the event loop, hence the wait on the next check.
    EXPECT_EQ(events.last(), QStringLiteral("disconnected 0 disconnect called"));
    EXPECT_TRUE(waitUntil([this]() { return server.clientCount() == 0; }));
}

// A realtime push or reply is one small frame that must leave at once: the
// connection's socket sends without waiting to gather more (no Nagle's
// algorithm). Qt's WebSocket sets this itself; the test keeps it so.
TEST_F(RealtimeClientTest, TheConnectionSendsSmallFramesAtOnce) {
    server.setAcceptedToken(QStringLiteral("conn-1"));
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));

    // The search goes through nested children, so it reaches the socket inside the WebSocket
    // object. Exactly one must be found, or the option below could be read from a socket that is
    // not the connection's.
    const QList<QAbstractSocket *> sockets = client->findChildren<QAbstractSocket *>();
    ASSERT_EQ(sockets.size(), 1);
    EXPECT_EQ(sockets.first()->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(sockets.first()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    client->disconnectFromServer();
}

// One way for the server to end a connection. The expected line holds the state the client moves
// to, the code it reports and the reason, and reconnects selects which half of the test runs
// afterwards.
struct RealtimeServerCodeCase {
    const char *name;
    quint16 code;
    bool asPush; // a disconnect push before the close frame
    const char *expected;
    bool reconnects;
};

class RealtimeServerCodeTest
    : public RealtimeClientFixture
    , public ::testing::WithParamInterface<RealtimeServerCodeCase> {};

// Ends a working connection with the given code and then checks one of two outcomes: no second
// connection within a minute, or a retry at exactly 500 ms.
TEST_P(RealtimeServerCodeTest, ReconnectsOrStopsAsTheCodeSays) {
    const auto &param = GetParam();
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));
    // Without this the "connected" line of the first connection would satisfy the wait for the
    // second one below.
    events.clear();

    if (param.asPush) {
        server.disconnectAll(param.code, QStringLiteral("by server"));
    } else {
        server.closeAll(param.code, QStringLiteral("by server"));
    }
    ASSERT_TRUE(waitFor(QString::fromUtf8(param.expected)));

    if (!param.reconnects) {
        EXPECT_EQ(client->state(), rt::RealtimeClientState::Disconnected);
        // A minute is far beyond the 500 ms at which the first retry would come, so a retry
        // scheduled by mistake would have fired by now.
        scheduler.advance(60'000);
        EXPECT_EQ(server.received().connections, 1);
        return;
    }
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connecting);
    // The random source gives 0: the first retry comes after 500 ms exactly.
    scheduler.advance(499);
    EXPECT_EQ(server.received().connections, 1);
    scheduler.advance(1);
    EXPECT_TRUE(waitFor(QStringLiteral("connected")));
    EXPECT_EQ(server.received().connects.size(), 2);
}

// In these rows 3001, 3005 and 4000 lead to a reconnect, while 3500, 3999 and 4500 stop the
// client, whether the code comes in a push or in the close frame. The WebSocket's own close code
// 1001 is not passed on: the client reports its code 1, "transport closed", and reconnects.
INSTANTIATE_TEST_SUITE_P(
    Codes, RealtimeServerCodeTest,
    ::testing::Values(
        RealtimeServerCodeCase{"Shutdown", 3001, true, "connecting 3001 by server", true},
        RealtimeServerCodeCase{"CustomReconnect", 4000, true, "connecting 4000 by server", true},
        RealtimeServerCodeCase{"CloseFrameReconnect", 3005, false, "connecting 3005 by server",
                               true},
        RealtimeServerCodeCase{"InvalidToken", 3500, true, "disconnected 3500 by server", false},
        RealtimeServerCodeCase{"CustomTerminal", 4500, true, "disconnected 4500 by server", false},
        RealtimeServerCodeCase{"CloseFrameTerminal", 3999, false, "disconnected 3999 by server",
                               false},
        RealtimeServerCodeCase{"GoingAway", 1001, false, "connecting 1 transport closed", true}),
    [](const ::testing::TestParamInfo<RealtimeServerCodeCase> &info) {
        return std::string(info.param.name);
    });

// The connection ends here without a code from the server, and the client reports the same line as
// for close code 1001.
TEST_F(RealtimeClientTest, ADroppedConnectionReconnects) {
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));
    server.dropAll();
    ASSERT_TRUE(waitFor(QStringLiteral("connecting 1 transport closed")));
    scheduler.advance(500);
    // Counts the lines because "connected" is already in the log from the first connection, so
    // waitFor would return at once.
    EXPECT_TRUE(waitUntil([this]() { return events.count(QStringLiteral("connected")) == 2; }));
}

TEST_F(RealtimeClientTest, RetriesGrowFromHalfASecondWithJitterFromTheRandomSource) {
    random.value = 0.5;
    // Three refusals with true as the last argument, which the client answers with a retry. The
    // fourth connect is accepted.
    server.failNextConnects(3, 100, QStringLiteral("internal error"), true);
    makeClient().connectToServer();
    // The first failure must be logged before time moves, since the first retry delay runs from
    // there.
    ASSERT_TRUE(
        waitUntil([this]() { return events.count(QStringLiteral("error connect 100")) == 1; }));

    // 500 + 0.5 x 500, then 500 + 0.5 x 1000, then 500 + 0.5 x 2000.
    const qint64 delays[] = {750, 1000, 1500};
    for (int retry = 0; retry < 3; ++retry) {
        // For retry 0 this stops at 749 ms with one connection made; the next millisecond
        // completes the 750 and brings the second.
        scheduler.advance(delays[retry] - 1);
        EXPECT_EQ(server.received().connections, retry + 1) << "retry " << retry;
        scheduler.advance(1);
        ASSERT_TRUE(
            waitUntil([this, retry]() { return server.received().connects.size() == retry + 2; }));
    }
    EXPECT_TRUE(waitFor(QStringLiteral("connected")));
    // Reporting connecting once: the failed attempts were all one connecting spell.
    EXPECT_EQ(eventsStartingWith(QStringLiteral("connecting")).size(), 1);
}

// The last argument is false here, and the client goes to disconnected with the server's code and
// reason instead of trying again.
TEST_F(RealtimeClientTest, ARefusedConnectStopsWithTheServersCode) {
    server.failNextConnects(1, 103, QStringLiteral("permission denied"), false);
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("disconnected 103 permission denied")));
    EXPECT_TRUE(logged(QStringLiteral("error connect 103")));
}

// With a 25 s interval the allowance is 25 + 10 = 35 s, so 34,999 ms is the last moment at which
// the connection still counts as alive.
TEST_F(RealtimeClientTest, MissingServerPingsForTheIntervalPlusTenSecondsReconnect) {
    server.setPingIntervalSeconds(25);
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));

    scheduler.advance(34'999);
    server.sendPing();
    // The pong proves that the client has handled the ping and restarted its allowance. Advancing
    // before that would run out the old allowance, which has 1 ms left.
    ASSERT_TRUE(waitUntil([this]() { return server.received().pongs == 1; }));
    // The ping starts the allowance again.
    scheduler.advance(34'999);
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connected);
    scheduler.advance(1);
    EXPECT_EQ(events.last(), QStringLiteral("connecting 2 no ping"));
}

// The server takes the connect command but holds its reply, so the client's own limit of 10,000 ms
// has to end the attempt.
TEST_F(RealtimeClientTest, AConnectWithoutReplyForTenSecondsFailsAndIsRetried) {
    server.setHoldReplies(true);
    makeClient().connectToServer();
    ASSERT_TRUE(waitUntil([this]() { return server.received().connects.size() == 1; }));

    scheduler.advance(9999);
    EXPECT_FALSE(logged(QStringLiteral("error connect 1")));
    scheduler.advance(1);
    EXPECT_TRUE(logged(QStringLiteral("error connect 1")));

    // Replies must flow again before the retry at 500 ms, or the second attempt would hang like
    // the first.
    server.setHoldReplies(false);
    scheduler.advance(500);
    EXPECT_TRUE(waitFor(QStringLiteral("connected")));
}

// The connection lives for 60 s by the server's answer, and at 60,000 ms the client asks the
// callback for a new token and sends it over the same connection.
TEST_F(RealtimeClientTest, TheTokenIsRefreshedWhenItsTimeIsUp) {
    server.setConnectionTtlSeconds(60);
    int asked = 0;
    rt::RealtimeClientOptions options;
    options.token = QStringLiteral("conn-1");
    options.getToken = [&asked]() -> QCoro::Task<QString> {
        ++asked;
        // The first call returns conn-2 and the second conn-3, so each refresh on the server can
        // be matched to its call and told from the initial conn-1.
        co_return QStringLiteral("conn-%1").arg(asked + 1);
    };
    makeClient(std::move(options)).connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));

    scheduler.advance(59'999);
    EXPECT_EQ(asked, 0);
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([this]() { return server.received().refreshTokens.size() == 1; }));
    EXPECT_EQ(server.received().refreshTokens[0], QStringLiteral("conn-2"));
    // The server's answer sets the next refresh 60 s later.
    scheduler.advance(60'000);
    ASSERT_TRUE(waitUntil([this]() { return server.received().refreshTokens.size() == 2; }));
    EXPECT_EQ(server.received().refreshTokens[1], QStringLiteral("conn-3"));
    // Still one connect after two refreshes: the connection was kept, not replaced.
    EXPECT_EQ(server.received().connects.size(), 1);
}

// Follows five calls of the token callback: two failures, a success, a failure and a success. Each
// delay is checked from both sides, 1 ms before it ends and at its end.
TEST_F(RealtimeClientTest, AFailedRefreshIsRetriedAfterABackoffThatGrowsUntilOneWorks) {
    server.setConnectionTtlSeconds(60);
    // The whole random part: the n-th retry in a row waits 500 ms plus
    // 500 x 2^n ms.
    random.value = 1.0;
    int asked = 0;
    rt::RealtimeClientOptions options;
    options.token = QStringLiteral("conn-1");
    options.getToken = [&asked]() -> QCoro::Task<QString> {
        ++asked;
        // Calls 1 and 2 fail in a row to show the growth, and call 4 fails after a success to show
        // the reset. The token carries the call's number, so conn-3 and conn-5 are the ones that
        // reach the server.
        if (asked == 1 || asked == 2 || asked == 4) {
            throw std::runtime_error("the token source is down");
        }
        co_return QStringLiteral("conn-%1").arg(asked);
    };
    makeClient(std::move(options)).connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));

    scheduler.advance(60'000);
    ASSERT_TRUE(waitUntil([&asked]() { return asked == 1; }));
    // The first backoff is 500 + 1.0 x 500 = 1000 ms, so nothing may be asked at 999.
    scheduler.advance(999);
    EXPECT_EQ(asked, 1);
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&asked]() { return asked == 2; }));
    // The second failure in a row waits 500 + 1.0 x 1000 = 1500 ms.
    scheduler.advance(1'499);
    EXPECT_EQ(asked, 2);
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([this]() { return server.received().refreshTokens.size() == 1; }));
    EXPECT_EQ(server.received().refreshTokens[0], QStringLiteral("conn-3"));

    // The refresh that worked forgets the failures: the next failure waits
    // the first backoff again.
    scheduler.advance(60'000);
    ASSERT_TRUE(waitUntil([&asked]() { return asked == 4; }));
    scheduler.advance(999);
    EXPECT_EQ(asked, 4);
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([this]() { return server.received().refreshTokens.size() == 2; }));
    EXPECT_EQ(server.received().refreshTokens[1], QStringLiteral("conn-5"));
    // Failed refreshes leave the connection up; no second connect was needed.
    EXPECT_EQ(server.received().connects.size(), 1);
}

// An empty token, unlike an exception from the callback, is final: the client closes the
// connection and sends no refresh.
TEST_F(RealtimeClientTest, NoTokenWhenTheTimeIsUpStopsAsUnauthorized) {
    server.setConnectionTtlSeconds(60);
    rt::RealtimeClientOptions options;
    options.token = QStringLiteral("conn-1");
    options.getToken = []() -> QCoro::Task<QString> { co_return QString(); };
    makeClient(std::move(options)).connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));

    scheduler.advance(60'000);
    EXPECT_EQ(events.last(), QStringLiteral("disconnected 1 unauthorized"));
    EXPECT_TRUE(server.received().refreshTokens.isEmpty());
    EXPECT_TRUE(waitUntil([this]() { return server.clientCount() == 0; }));
}

// The server refuses the old token with code 109. Unlike code 103, this does not stop the client:
// it fetches a new token and the retry after 500 ms carries it.
TEST_F(RealtimeClientTest, AnExpiredTokenIsReplacedAndTheConnectRetried) {
    server.addExpiredToken(QStringLiteral("old"));
    server.setAcceptedToken(QStringLiteral("new"));
    rt::RealtimeClientOptions options;
    options.token = QStringLiteral("old");
    options.getToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("new"); };
    makeClient(std::move(options)).connectToServer();

    ASSERT_TRUE(waitFor(QStringLiteral("error connect 109")));
    scheduler.advance(500);
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));
    ASSERT_EQ(server.received().connects.size(), 2);
    EXPECT_EQ(server.received().connects[1].token(), "new");
}

// With no initial token the callback is asked before a socket is opened, so an empty answer leaves
// the server with no connection at all. The callback finishes without suspending, so the result
// can be read straight after connectToServer.
TEST_F(RealtimeClientTest, NoTokenFromTheCallbackStopsAsUnauthorized) {
    rt::RealtimeClientOptions options;
    options.getToken = []() -> QCoro::Task<QString> { co_return QString(); };
    makeClient(std::move(options)).connectToServer();
    EXPECT_EQ(events.last(), QStringLiteral("disconnected 1 unauthorized"));
    EXPECT_EQ(server.received().connections, 0);
}

// A thrown exception counts as a passing failure: it is logged under connectToken, and the
// callback is asked again after the first backoff of 500 ms.
TEST_F(RealtimeClientTest, AFailingTokenCallbackIsRetriedLater) {
    int asked = 0;
    rt::RealtimeClientOptions options;
    options.getToken = [&asked]() -> QCoro::Task<QString> {
        if (++asked == 1) {
            throw std::runtime_error("backend down");
        }
        co_return QStringLiteral("conn-1");
    };
    makeClient(std::move(options)).connectToServer();
    EXPECT_TRUE(logged(QStringLiteral("error connectToken 0")));
    scheduler.advance(500);
    EXPECT_TRUE(waitFor(QStringLiteral("connected")));
}

// Raw bytes the server sends in place of a valid frame, and the line that must follow.
struct RealtimeBadFrameCase {
    const char *name;
    QByteArray frame;
    const char *expected;
};

class RealtimeBadFrameTest
    : public RealtimeClientFixture
    , public ::testing::WithParamInterface<RealtimeBadFrameCase> {};

// A frame that cannot be read ends the client in the disconnected state, with no retry, even
// though the connection worked until then.
TEST_P(RealtimeBadFrameTest, StopsTheConnectionWithAClearCode) {
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));
    server.sendRawToAll(GetParam().frame);
    ASSERT_TRUE(waitFor(QString::fromUtf8(GetParam().expected)));
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Disconnected);
}

// The first byte of the garbage is read as a length of 9, but 7 bytes follow it. The second frame
// is 16 bytes over one mebibyte and is told apart by its own code, 3 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Frames, RealtimeBadFrameTest,
    ::testing::Values(RealtimeBadFrameCase{"Garbage", QByteArray("\x09garbage", 8),
                                           "disconnected 2 bad protocol"},
                      RealtimeBadFrameCase{"LargerThanOneMebibyte",
                                           QByteArray(1024 * 1024 + 16, '\0'),
                                           "disconnected 3 message size limit exceeded"}),
    [](const ::testing::TestParamInfo<RealtimeBadFrameCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::test::realtime
