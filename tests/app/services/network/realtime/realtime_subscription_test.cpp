/*
 * Drives a realtime client against a test server and a hand-advanced scheduler, and checks how
 * channel subscriptions start, resume after a lost connection, renew their tokens, time out and
 * end. The tests read two records: the event log, whose lines spell out state changes and
 * publications, and the server's lists of received requests. Subscriptions are mostly added and
 * subscribed before connectToServer, so the connect itself carries them. waitFor and waitUntil let
 * an exchange with the server finish, while scheduler.advance moves the client's timers, so delays
 * and limits can be checked to the millisecond. The last group covers subscribedAsync, the
 * awaitable way to learn how a subscribe ended.
 */
#include "tests/app/services/network/realtime/realtime_client_test_support.h"

namespace lirva::test::realtime {
namespace {

class RealtimeSubscriptionTest : public RealtimeClientFixture {
protected:
    // With these options the "subscribed" log line also carries offset and epoch, and a reconnect
    // asks the server to recover from the last position. Tests that leave them out wait for the
    // shorter line.
    static rt::RealtimeSubscriptionOptions recoverableOptions() {
        rt::RealtimeSubscriptionOptions options;
        options.positioned = true;
        options.recoverable = true;
        return options;
    }
};

TEST_F(RealtimeSubscriptionTest, SeveralChannelsOnOneClientEachWithItsToken) {
    // Each channel gets its own token, so a client that mixed the two up would be refused.
    server.setChannelToken(QStringLiteral("a"), QStringLiteral("token-a"));
    server.setChannelToken(QStringLiteral("b"), QStringLiteral("token-b"));
    makeClient();
    rt::RealtimeSubscriptionOptions optionsA;
    optionsA.token = QStringLiteral("token-a");
    rt::RealtimeSubscriptionOptions optionsB;
    optionsB.token = QStringLiteral("token-b");
    // Made before the connect: the first connect already subscribes them.
    addSubscription(QStringLiteral("a"), optionsA)->subscribe();
    addSubscription(QStringLiteral("b"), optionsB)->subscribe();
    // Both lines are in the log before a connection exists: subscribe() moves to subscribing at
    // once, and the order is that of the calls.
    EXPECT_EQ(events.mid(0, 2), QStringList({QStringLiteral("subscribing a 0 subscribe called"),
                                             QStringLiteral("subscribing b 0 subscribe called")}));
    // A channel name can be registered once per client; asking for it again throws instead of
    // handing back the first subscription.
    EXPECT_THROW(client->newSubscription(QStringLiteral("a")), std::invalid_argument);

    client->connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0")));
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed b recovered=0 wasRecovering=0")));
    // Fatal on failure, because the next two lines index into this list. The order of the requests
    // is the order in which the subscriptions were made.
    ASSERT_EQ(server.received().subscribes.size(), 2);
    EXPECT_EQ(server.received().subscribes[0].token(), "token-a");
    EXPECT_EQ(server.received().subscribes[1].token(), "token-b");

    // Published in the reverse of the subscribing order. Once the later message, to "a", has
    // arrived, the earlier one, to "b", must already be logged, so it needs no wait of its own.
    // Both carry offset 1, since each channel counts its own publications.
    server.publish(QStringLiteral("b"), "to b");
    server.publish(QStringLiteral("a"), "to a");
    ASSERT_TRUE(waitFor(QStringLiteral("publication a to a 1")));
    EXPECT_TRUE(logged(QStringLiteral("publication b to b 1")));
}

TEST_F(RealtimeSubscriptionTest, PublicationsBatchedInOneFrameArriveInOrder) {
    makeClient();
    addSubscription(QStringLiteral("a"), recoverableOptions())->subscribe();
    client->connectToServer();
    // Wait for the subscribe to finish at offset 0, so that the whole batch below arrives as live
    // publications and is numbered from 1.
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0 offset=0 epoch=") +
                        server.epoch(QStringLiteral("a"))));

    QStringList epochs;
    // The log line of a publication shows its text and offset but not its epoch, so a second
    // connection collects the epochs. With client.get() as the context object, Qt drops the
    // connection when the client is destroyed.
    QObject::connect(
        client->subscription(QStringLiteral("a")), &rt::RealtimeSubscription::publication,
        client.get(),
        [&epochs](const rt::RealtimePublicationEvent &event) { epochs << event.epoch; });
    // Waiting for the last of the three is enough: the comparison of the whole list then shows
    // that the other two came before it, in order and once each.
    server.publishBatch(QStringLiteral("a"), {"one", "two", "three"});
    ASSERT_TRUE(waitFor(QStringLiteral("publication a three 3")));
    EXPECT_EQ(
        eventsStartingWith(QStringLiteral("publication")),
        QStringList({QStringLiteral("publication a one 1"), QStringLiteral("publication a two 2"),
                     QStringLiteral("publication a three 3")}));
    EXPECT_EQ(epochs, QStringList(3, server.epoch(QStringLiteral("a"))));
    // The position follows the last publication delivered: from 0, three messages lead to offset 3
    // in the same epoch. This is the pair that a recovering subscribe sends to the server.
    EXPECT_EQ(client->subscription(QStringLiteral("a"))->streamPosition(),
              (rt::RealtimeStreamPosition{3, server.epoch(QStringLiteral("a"))}));
}

// One way a reconnect can go: what the server does to the stream meanwhile, and what the log must
// show then. expectedPublications is the complete list of publication lines after the drop, the
// live one included.
struct RealtimeRecoveryCase {
    const char *name;
    bool serverRecovers;
    bool newEpoch;
    const char *expectedSubscribed; // after the reconnect; %1 = the epoch
    QStringList expectedPublications;
};

class RealtimeRecoveryTest
    : public RealtimeSubscriptionTest
    , public ::testing::WithParamInterface<RealtimeRecoveryCase> {};

TEST_P(RealtimeRecoveryTest, MissedPublicationsComeBeforeLiveOnes) {
    const auto &param = GetParam();
    makeClient();
    addSubscription(QStringLiteral("a"), recoverableOptions())->subscribe();
    client->connectToServer();
    // Kept in a variable because a stream reset changes what server.epoch() returns, while the
    // recovering subscribe must still name the epoch the client saw last.
    const QString firstEpoch = server.epoch(QStringLiteral("a"));
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0 offset=0 epoch=") +
                        firstEpoch));
    server.publish(QStringLiteral("a"), "p1");
    server.publish(QStringLiteral("a"), "p2");
    ASSERT_TRUE(waitFor(QStringLiteral("publication a p2 2")));

    server.dropAll();
    // The client has to notice the drop before the stream changes. p3 and p4 are then published
    // with nobody subscribed, so they can reach the client only through recovery.
    ASSERT_TRUE(waitFor(QStringLiteral("subscribing a 1 transport closed")));
    server.setRecoveryAllowed(param.serverRecovers);
    if (param.newEpoch) {
        // A reset gives the stream a new epoch and starts its offsets again, so p3 and p4 become 1
        // and 2 instead of 3 and 4.
        server.resetStream(QStringLiteral("a"), QStringLiteral("second"));
    }
    server.publish(QStringLiteral("a"), "p3");
    server.publish(QStringLiteral("a"), "p4");
    // Forget p1 and p2, or their lines would count in the comparison at the end.
    events.clear();

    // The client comes back only after a delay that runs on this scheduler; without the step no
    // reconnect would happen.
    scheduler.advance(500);
    const QString epoch = server.epoch(QStringLiteral("a"));
    ASSERT_TRUE(waitFor(QString::fromUtf8(param.expectedSubscribed).arg(epoch)));
    // The list still holds the subscribe of the first connection, so the one made after the drop
    // is the last.
    const auto &resubscribe = server.received().subscribes.last();
    EXPECT_TRUE(resubscribe.recover());
    // The offset sent is that of the last publication seen, p2, and not of the next one wanted. It
    // is the same in the three cases, since the client cannot know yet what became of the stream.
    EXPECT_EQ(resubscribe.offset(), 2u);
    EXPECT_EQ(QString::fromStdString(resubscribe.epoch()), firstEpoch);

    server.publish(QStringLiteral("a"), "live");
    // The offset of the live message depends on the case (5 or 3), so the wait matches only the
    // start of the line.
    ASSERT_TRUE(waitUntil(
        [this]() { return !eventsStartingWith(QStringLiteral("publication a live")).isEmpty(); }));
    // Comparing the complete list checks two things: recovered messages come before the live one,
    // and without recovery p3 and p4 do not show up at all.
    EXPECT_EQ(eventsStartingWith(QStringLiteral("publication")), param.expectedPublications);
}

// The offsets follow from p2 being number 2. While the epoch stays, p3 and p4 take 3 and 4, so the
// subscribe reports offset 4 and the live message is 5, whether or not the server recovers. After
// a reset p3 and p4 are 1 and 2, so it reports 2 and the live message is 3. In that last case the
// server is willing to recover, but the client's epoch no longer matches, so recovered stays 0.
INSTANTIATE_TEST_SUITE_P(
    Recovery, RealtimeRecoveryTest,
    ::testing::Values(
        RealtimeRecoveryCase{"Recovered",
                             true,
                             false,
                             "subscribed a recovered=1 wasRecovering=1 offset=4 epoch=%1",
                             {QStringLiteral("publication a p3 3"),
                              QStringLiteral("publication a p4 4"),
                              QStringLiteral("publication a live 5")}},
        RealtimeRecoveryCase{"NotRecovered",
                             false,
                             false,
                             "subscribed a recovered=0 wasRecovering=1 offset=4 epoch=%1",
                             {QStringLiteral("publication a live 5")}},
        RealtimeRecoveryCase{"NewEpoch",
                             true,
                             true,
                             "subscribed a recovered=0 wasRecovering=1 offset=2 epoch=%1",
                             {QStringLiteral("publication a live 3")}}),
    [](const ::testing::TestParamInfo<RealtimeRecoveryCase> &info) {
        // Names each test after its case instead of its index. GoogleTest accepts only letters,
        // digits and underscores here, and the names must be unique.
        return std::string(info.param.name);
    });

TEST_F(RealtimeSubscriptionTest, AnUnsubscribePushEndsOrRenewsTheSubscriptionByItsCode) {
    makeClient();
    addSubscription(QStringLiteral("a"))->subscribe();
    addSubscription(QStringLiteral("b"))->subscribe();
    client->connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed b recovered=0 wasRecovering=0")));

    // The code decides what the push means: 2000 ends the subscription, while 2500 sends it back
    // to subscribing, and it renews itself over the same connection.
    server.pushUnsubscribe(QStringLiteral("a"), 2000, QStringLiteral("server unsubscribe"));
    server.pushUnsubscribe(QStringLiteral("b"), 2500, QStringLiteral("insufficient state"));
    ASSERT_TRUE(waitFor(QStringLiteral("unsubscribed a 2000 server unsubscribe")));
    ASSERT_TRUE(waitFor(QStringLiteral("subscribing b 2500 insufficient state")));
    // The first "subscribed b" line, from the connect, is already in the log, so the renewal shows
    // only as a second one.
    ASSERT_TRUE(waitUntil(
        [this]() { return eventsStartingWith(QStringLiteral("subscribed b")).size() == 2; }));
    EXPECT_EQ(client->subscription(QStringLiteral("a"))->state(),
              rt::RealtimeSubscriptionState::Unsubscribed);
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connected);
}

TEST_F(RealtimeSubscriptionTest, AnExpiredSubscriptionTokenIsReplacedAndTheSubscribeRetried) {
    // The server treats the token the subscription starts with as expired and wants another for
    // the channel, so only a token fetched through getToken can succeed.
    server.addExpiredSubscriptionToken(QStringLiteral("sub-old"));
    server.setChannelToken(QStringLiteral("a"), QStringLiteral("sub-new"));
    makeClient();
    rt::RealtimeSubscriptionOptions options;
    options.token = QStringLiteral("sub-old");
    options.getToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("sub-new"); };
    addSubscription(QStringLiteral("a"), options)->subscribe();
    client->connectToServer();

    // Code 109 is reported as an error of the subscription and does not end it: a retry is
    // scheduled instead.
    ASSERT_TRUE(waitFor(QStringLiteral("suberror a subscribe 109")));
    // The retry is due 500 ms after the error. At 499 ms the server has still seen only the
    // rejected request; one more millisecond sends the second, now with the new token.
    scheduler.advance(499);
    EXPECT_EQ(server.received().subscribes.size(), 1);
    scheduler.advance(1);
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0")));
    EXPECT_EQ(server.received().subscribes.last().token(), "sub-new");
}

TEST_F(RealtimeSubscriptionTest, TheSubscriptionTokenIsRefreshedWhenItsTimeIsUp) {
    server.setSubscriptionTtlSeconds(30);
    makeClient();
    rt::RealtimeSubscriptionOptions options;
    options.token = QStringLiteral("sub-1");
    options.getToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("sub-2"); };
    addSubscription(QStringLiteral("a"), options)->subscribe();
    client->connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0")));

    // The server granted 30 seconds, so the refresh falls due at 30,000 ms: nothing is sent at
    // 29,999, and the next millisecond triggers it.
    scheduler.advance(29'999);
    EXPECT_TRUE(server.received().subRefreshes.isEmpty());
    scheduler.advance(1);
    // The timer only starts the refresh; the request still has to travel to the server, hence the
    // wait.
    ASSERT_TRUE(waitUntil([this]() { return server.received().subRefreshes.size() == 1; }));
    EXPECT_EQ(server.received().subRefreshes[0].channel(), "a");
    EXPECT_EQ(server.received().subRefreshes[0].token(), "sub-2");
}

TEST_F(RealtimeSubscriptionTest, NoSubscriptionTokenWhenItsTimeIsUpEndsTheSubscription) {
    server.setSubscriptionTtlSeconds(30);
    makeClient();
    rt::RealtimeSubscriptionOptions options;
    options.token = QStringLiteral("sub-1");
    // getToken completes normally but has no token to offer, which counts as a lost right to the
    // channel and not as an error to retry.
    options.getToken = []() -> QCoro::Task<QString> { co_return QString(); };
    addSubscription(QStringLiteral("a"), options)->subscribe();
    client->connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0")));

    scheduler.advance(30'000);
    // Checked without a wait: the subscription has ended by the time advance returns. Only the
    // message that tells the server needs one.
    EXPECT_TRUE(logged(QStringLiteral("unsubscribed a 1 unauthorized")));
    ASSERT_TRUE(waitUntil([this]() { return server.received().unsubscribes.size() == 1; }));
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connected);
}

TEST_F(RealtimeSubscriptionTest, ARefusedSubscribeEndsOnlyThatSubscription) {
    server.setChannelToken(QStringLiteral("secret"), QStringLiteral("right"));
    makeClient();
    rt::RealtimeSubscriptionOptions options;
    options.token = QStringLiteral("wrong");
    addSubscription(QStringLiteral("secret"), options)->subscribe();
    // No token is set for this channel on either side. Its success shows that the refusal of
    // "secret" leaves the connection and the other subscription alone.
    addSubscription(QStringLiteral("open"))->subscribe();
    client->connectToServer();
    // Code 103 ends the subscription at once, unlike the expired token's 109, which leads to a
    // retry.
    ASSERT_TRUE(waitFor(QStringLiteral("unsubscribed secret 103 permission denied")));
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed open recovered=0 wasRecovering=0")));
}

TEST_F(RealtimeSubscriptionTest, ASubscribeWithoutReplyForTenSecondsReconnectsTheClient) {
    // Connect before the replies are held, or the connect itself would stay unanswered and the
    // subscribe would never be sent.
    makeClient().connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("connected")));
    server.setHoldReplies(true);
    addSubscription(QStringLiteral("a"))->subscribe();
    // The request must be out before the clock moves, so that the ten seconds are counted from it.
    ASSERT_TRUE(waitUntil([this]() { return server.received().subscribes.size() == 1; }));

    // One millisecond short of the limit the connection still stands. At 10,000 ms the client
    // gives up the whole connection, not just the subscription.
    scheduler.advance(9999);
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connected);
    scheduler.advance(1);
    EXPECT_TRUE(logged(QStringLiteral("connecting 3 subscribe timeout")));
    // Replies must flow again before the reconnect, which is due 500 ms later; otherwise the new
    // attempt would hang as well.
    server.setHoldReplies(false);
    scheduler.advance(500);
    EXPECT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0")));
}

TEST_F(RealtimeSubscriptionTest, RemovingASubscriptionUnsubscribesOnTheServer) {
    makeClient();
    auto *subscription = addSubscription(QStringLiteral("a"));
    subscription->subscribe();
    client->connectToServer();
    ASSERT_TRUE(waitFor(QStringLiteral("subscribed a recovered=0 wasRecovering=0")));

    // Removal includes an unsubscribe: the event is logged within the call, the client no longer
    // finds the channel, and the server is told. The pointer is not used after this line.
    client->removeSubscription(subscription);
    EXPECT_TRUE(logged(QStringLiteral("unsubscribed a 0 unsubscribe called")));
    EXPECT_EQ(client->subscription(QStringLiteral("a")), nullptr);
    ASSERT_TRUE(waitUntil([this]() { return server.received().unsubscribes.size() == 1; }));
    // Nothing reaches the removed subscription any more.
    server.publish(QStringLiteral("a"), "late");
    // A minute of timers runs out here, so one left over from the removed subscription would show
    // up as an event or a lost connection.
    scheduler.advance(60'000);
    EXPECT_TRUE(eventsStartingWith(QStringLiteral("publication")).isEmpty());
    EXPECT_EQ(client->state(), rt::RealtimeClientState::Connected);
}

} // namespace
} // namespace lirva::test::realtime

namespace lirva::test::realtime {
namespace {

// The ways a wait for a subscribe can end: with the subscribed event, with an error for the
// unsubscribe, or with a timeout when no answer comes.
enum class RealtimeWaitEnd {
    Subscribed,
    Refused,
    Silent
};

struct RealtimeWaitCase {
    const char *name;
    RealtimeWaitEnd end;
};

class RealtimeSubscribedWaitTest
    : public RealtimeClientFixture
    , public ::testing::WithParamInterface<RealtimeWaitCase> {};

TEST_P(RealtimeSubscribedWaitTest, EndsWithTheEventTheUnsubscribeOrTheTimeLimit) {
    if (GetParam().end == RealtimeWaitEnd::Refused) {
        // Refuse one subscribe with code 103; the exception from the wait must hand that code on.
        server.failNextSubscribes(1, 103, QStringLiteral("permission denied"), false);
    }
    if (GetParam().end == RealtimeWaitEnd::Silent) {
        // Held from before the connect, so that nothing is answered and only the time limit can
        // end the wait.
        server.setHoldReplies(true);
    }
    makeClient();
    auto *subscription = addSubscription(QStringLiteral("a"), {});
    subscription->subscribe();
    std::optional<rt::RealtimeSubscribedEvent> event;
    std::exception_ptr error;
    bool done = false;
    // The lambda takes pointers as parameters instead of capturing: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object. It catches every exception, so
    // the outcome becomes plain values that the test can look at once finished is set.
    auto waiting = [](rt::RealtimeSubscription *waited,
                      std::optional<rt::RealtimeSubscribedEvent> *out, std::exception_ptr *failure,
                      bool *finished) -> QCoro::Task<void> {
        try {
            *out = co_await waited->subscribedAsync(5000);
        } catch (...) {
            *failure = std::current_exception();
        }
        *finished = true;
    };
    // A QCoro task starts running at once, so the 5000 ms count from here, before the connect. The
    // steps of 4999 and 1 below rely on that.
    auto task = waiting(subscription, &event, &error, &done);
    client->connectToServer();

    if (GetParam().end == RealtimeWaitEnd::Silent) {
        ASSERT_TRUE(waitUntil([this]() { return server.received().connects.size() == 1; }));
        scheduler.advance(4999);
        EXPECT_FALSE(done);
        scheduler.advance(1);
        // No wait here: the coroutine is resumed and finishes inside the advance that reaches the
        // limit.
        ASSERT_TRUE(done);
        EXPECT_THROW(std::rethrow_exception(error), utils::TimeoutError);
        return;
    }
    ASSERT_TRUE(waitUntil([&done]() { return done; }));
    if (GetParam().end == RealtimeWaitEnd::Subscribed) {
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->channel, QStringLiteral("a"));
        // Already subscribed: the wait ends at once with the same event.
        const auto again = runTask(subscription->subscribedAsync(5000));
        EXPECT_EQ(again.channel, QStringLiteral("a"));
        // Asked a third time to show that an answered wait does not use the kept event up.
        const auto third = runTask(subscription->subscribedAsync(5000));
        EXPECT_EQ(third.channel, QStringLiteral("a"));
    } else {
        try {
            std::rethrow_exception(error);
        } catch (const rt::RealtimeUnsubscribedError &unsubscribed) {
            // The handler takes only this error type; another one would escape and fail the test.
            EXPECT_EQ(unsubscribed.code(), 103u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, RealtimeSubscribedWaitTest,
                         ::testing::Values(RealtimeWaitCase{"Subscribed",
                                                            RealtimeWaitEnd::Subscribed},
                                           RealtimeWaitCase{"Refused", RealtimeWaitEnd::Refused},
                                           RealtimeWaitCase{"Silent", RealtimeWaitEnd::Silent}),
                         [](const ::testing::TestParamInfo<RealtimeWaitCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace lirva::test::realtime
