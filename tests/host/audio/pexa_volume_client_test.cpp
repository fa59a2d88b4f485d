/*
 * Drives a volume client against a companion server on a loopback socket, with timeouts under the
 * control of a virtual scheduler. The fixture's connectWithState starts the client and answers its
 * first get; tests then send lines from the server or advance the clock, and look at the state,
 * the callbacks and the connection. Socket traffic and virtual time move separately: pumpUntil and
 * the server's wait functions drive the first, scheduler.advance the second. The server counts
 * requests from the start of a test, so after connectWithState the next request is number 2.
 */
#include "host/audio/pexa_volume_client.h"
#include "tests/host/audio/loopback_companion_server.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <memory>

namespace {

using lirva::host::audio::PexaVolumeClient;
using lirva::host::audio::PexaVolumeFailure;
using lirva::host::audio::PexaVolumeRequest;
using lirva::host::audio::PexaVolumeState;
using lirva::test::LoopbackCompanionServer;
using lirva::test::pumpUntil;
using lirva::utils::Json;
using Kind = PexaVolumeFailure::Kind;

// An answer is matched to its request by this id, so tests echo it back. at() throws when the key
// is missing, which fails the test at once.
std::string idOf(const Json &request) {
    return request.at("requestId").get<std::string>();
}

// The client is built from the scheduler and the server's port, so it is declared after both and
// destroyed before them.
class PexaVolumeClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The client is created but not started, which lets a test call refresh() on a client that
        // has no connection yet.
        client = std::make_unique<PexaVolumeClient>(scheduler, server.port());
        // Connected before the client starts, so the first state counts too: stateChanges is 1
        // once connectWithState has finished.
        QObject::connect(client.get(), &PexaVolumeClient::stateChanged, client.get(),
                         [this]() { ++stateChanges; });
    }

    // Starts the client and answers its first "get" with a state.
    void connectWithState(double volume = 0.5) {
        client->start();
        ASSERT_TRUE(server.waitForRequests(1));
        Json answer = {{"version", 1}, {"requestId", idOf(server.requests().back())}};
        answer["state"] = LoopbackCompanionServer::stateJson(QStringLiteral("out-1"), volume);
        server.sendLine(answer);
        // Waits until the client has read the answer. Sending it is not enough, as the bytes still
        // have to pass through the event loop.
        ASSERT_TRUE(pumpUntil([this]() { return client->state().has_value(); }));
    }

    // A "set" for the companion's output; its outcome lands in `outcome`.
    PexaVolumeRequest setRequest(double volume) {
        PexaVolumeRequest request;
        // A new id for each call keeps two waiting sets apart. The muted field stays unset, so
        // only the volume is asked for.
        request.requestId = lirva::host::audio::newPexaVolumeRequestId();
        request.method = QStringLiteral("set");
        request.outputId = QStringLiteral("out-1");
        request.volume = volume;
        return request;
    }

    // The client dropped its connection: the companion sees it go and the
    // state is gone.
    bool connectionDropped() {
        // The wait has to come first: && reads the client only after the companion has seen the
        // peer go.
        return server.waitForPeerGone() && !client->state().has_value() && !client->hasConnection();
    }

    lirva::utils::VirtualScheduler scheduler;
    LoopbackCompanionServer server;
    std::unique_ptr<PexaVolumeClient> client;
    int stateChanges = 0;
};

TEST_F(PexaVolumeClientTest, ConnectingSendsAGetWithAnUpperCaseUuidAndTakesTheAnsweredState) {
    connectWithState(0.25);
    const Json &get = server.requests().front();
    EXPECT_EQ(get.at("version"), 1);
    EXPECT_EQ(get.at("method"), "get");
    // Exactly version, requestId and method: a get carries no output, volume or muted key, not
    // even as null.
    EXPECT_EQ(get.size(), 3U);
    const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(QString::fromStdString(idOf(get))).hasMatch());
    EXPECT_DOUBLE_EQ(client->state()->volume, 0.25);
    EXPECT_EQ(stateChanges, 1);
}

// The get sent on connecting is already answered here, so the two refreshes can only share a new
// one. A single answer then has to run both callbacks, first caller first.
TEST_F(PexaVolumeClientTest, TwoRefreshesShareOneGetAndEndInCallOrder) {
    connectWithState();
    std::vector<int> ended;
    client->refresh([&ended]() { ended.push_back(1); });
    client->refresh([&ended]() { ended.push_back(2); });
    ASSERT_TRUE(server.waitForRequests(2));
    // Runs work that is already due on the scheduler, so a second get waiting there would be sent
    // before the count is taken. The 2 stands for the connecting get plus one shared get.
    scheduler.runPending();
    EXPECT_EQ(server.requests().size(), 2);
    Json answer = {{"version", 1}, {"requestId", idOf(server.requests().back())}};
    answer["state"] = LoopbackCompanionServer::stateJson(QStringLiteral("out-1"), 0.75);
    server.sendLine(answer);
    ASSERT_TRUE(pumpUntil([&ended]() { return ended.size() == 2; }));
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(client->state()->volume, 0.75);
}

// Nobody calls start() here: refresh() has to open the connection itself, and its callback waits
// for the answer, not just for the connection.
TEST_F(PexaVolumeClientTest, ARefreshWithoutConnectionSendsItsIdOnceConnected) {
    bool ended = false;
    client->refresh([&ended]() { ended = true; });
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(ended);
    // The answer holds neither state nor error. The matching id alone is enough to end the
    // refresh.
    server.sendLine({{"version", 1}, {"requestId", idOf(server.requests().front())}});
    ASSERT_TRUE(pumpUntil([&ended]() { return ended; }));
}

TEST_F(PexaVolumeClientTest, LinesSplitByteByByteOrMergedReadAsSingleLines) {
    connectWithState();
    Json first = {{"version", 1}, {"state", LoopbackCompanionServer::stateJson("out-1", 0.1)}};
    Json second = {{"version", 1}, {"state", LoopbackCompanionServer::stateJson("out-1", 0.2)}};
    const QByteArray text = lirva::utils::JsonSync::encodeBytes(first) + '\n';
    // One send for each byte, so the client may see any prefix of the line and must hold it until
    // the line feed arrives.
    for (const char byte : text) {
        server.send(QByteArray(1, byte));
    }
    ASSERT_TRUE(pumpUntil([this]() { return client->state()->volume == 0.1; }));
    server.send(lirva::utils::JsonSync::encodeBytes(second) + '\n' +
                lirva::utils::JsonSync::encodeBytes(first) + '\n');
    // The count shows that no merged line was lost: 1 for connecting at 0.5, 2 for the split line
    // at 0.1, then 3 for 0.2 and 4 for 0.1 again. The final volume alone could not tell, since it
    // equals the one before the merged send.
    ASSERT_TRUE(pumpUntil([this]() { return stateChanges == 4; }));
    EXPECT_DOUBLE_EQ(client->state()->volume, 0.1);
    EXPECT_TRUE(client->hasConnection());
}

// A message padded with an unknown key to exactly `size` bytes of JSON.
QByteArray paddedLine(qsizetype size) {
    Json message = {{"version", 1}, {"pad", ""}};
    // Measures the message with an empty pad; each x then adds one byte, as it needs no escaping.
    // The bare compact text {"version":1,"pad":""} has 22 bytes, so a size of 8192 takes 8170 of
    // them. A size below the bare length would make the difference negative.
    const qsizetype bare = static_cast<qsizetype>(message.dump().size());
    message["pad"] = std::string(static_cast<std::size_t>(size - bare), 'x');
    QByteArray line = QByteArray::fromStdString(message.dump());
    EXPECT_EQ(line.size(), size);
    return line;
}

TEST_F(PexaVolumeClientTest, ALineOf8192BytesIsReadAndOneOf8193DropsTheConnection) {
    connectWithState();
    // The limit counts the JSON text without its line feed, so 8193 bytes go over the wire here
    // and the line is still accepted.
    server.send(paddedLine(8192) + '\n');
    // The padded message has no state: reading it clears the copy.
    ASSERT_TRUE(pumpUntil([this]() { return !client->state().has_value(); }));
    EXPECT_TRUE(client->hasConnection());
    server.send(paddedLine(8193) + '\n');
    EXPECT_TRUE(connectionDropped());
}

// No line feed is ever sent, so the client has to apply the limit to the bytes it holds, not only
// to finished lines.
TEST_F(PexaVolumeClientTest, AnUnterminatedLinePastTheLimitDropsTheConnection) {
    connectWithState();
    server.send(QByteArray(8193, 'x'));
    EXPECT_TRUE(connectionDropped());
}

// One line that must cost the companion its connection. The name becomes part of the test name,
// where gtest takes only letters, digits and underscores.
struct PexaVolumeClientBadLine {
    const char *name;
    QByteArray bytes;
};

class PexaVolumeClientBadLineTest
    : public PexaVolumeClientTest
    , public ::testing::WithParamInterface<PexaVolumeClientBadLine> {};

TEST_P(PexaVolumeClientBadLineTest, DropsTheConnectionAndTheState) {
    connectWithState();
    server.send(GetParam().bytes);
    EXPECT_TRUE(connectionDropped());
    // One change for the state taken on connecting and one for its loss. A bad line must not
    // publish a state of its own in between.
    EXPECT_EQ(stateChanges, 2);
}

// The lines fail at different depths: no text, bytes that are not UTF-8, text that is not JSON,
// JSON that is not an object, an unsupported version, and complete states with a single value out
// of range. In those last three the other fields are valid, so the refusal comes from that one
// value.
INSTANTIATE_TEST_SUITE_P(
    Lines, PexaVolumeClientBadLineTest,
    ::testing::Values(
        PexaVolumeClientBadLine{"empty", "\n"},
        PexaVolumeClientBadLine{"nonUtf8", "{\"version\":1,\"error\":\"\xff\xfe\"}\n"},
        PexaVolumeClientBadLine{"notJson", "hello\n"}, PexaVolumeClientBadLine{"array", "[1]\n"},
        PexaVolumeClientBadLine{"version2", "{\"version\":2}\n"},
        PexaVolumeClientBadLine{
            "deviceZero",
            "{\"version\":1,\"state\":{\"outputId\":\"o\",\"coreAudioDeviceId\":0,\"outputName\":"
            "\"n\",\"volume\":0.5,\"muted\":false,\"canSetVolume\":true,\"canMute\":true}}\n"},
        PexaVolumeClientBadLine{
            "emptyOutputId",
            "{\"version\":1,\"state\":{\"outputId\":\"\",\"coreAudioDeviceId\":7,\"outputName\":"
            "\"n\",\"volume\":0.5,\"muted\":false,\"canSetVolume\":true,\"canMute\":true}}\n"},
        PexaVolumeClientBadLine{
            "volumeAboveOne",
            "{\"version\":1,\"state\":{\"outputId\":\"o\",\"coreAudioDeviceId\":7,\"outputName\":"
            "\"n\",\"volume\":1.5,\"muted\":false,\"canSetVolume\":true,\"canMute\":true}}\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PexaVolumeClientTest, NegativeZeroVolumeIsAccepted) {
    connectWithState();
    server.send("{\"version\":1,\"state\":{\"outputId\":\"o\",\"coreAudioDeviceId\":7,"
                "\"outputName\":\"n\",\"volume\":-0.0,\"muted\":false,\"canSetVolume\":true,"
                "\"canMute\":true}}\n");
    // The helper's state uses the output out-1, so seeing o proves that this line was read. The
    // volume could not be used to wait for a refused line.
    ASSERT_TRUE(pumpUntil([this]() { return client->state()->outputId == "o"; }));
    // Negative zero compares equal to 0.0, so it lies within the range 0 to 1 and passes this
    // check whether or not the sign is kept.
    EXPECT_EQ(client->state()->volume, 0.0);
}

// The error makes the difference: a message with neither state nor error clears the known state,
// while this one leaves it alone and reports no change.
TEST_F(PexaVolumeClientTest, AnErrorOnlyAnswerEndsTheRefreshAndKeepsTheKnownState) {
    connectWithState(0.4);
    bool ended = false;
    client->refresh([&ended]() { ended = true; });
    ASSERT_TRUE(server.waitForRequests(2));
    server.sendLine(
        {{"version", 1}, {"requestId", idOf(server.requests().back())}, {"error", "busy"}});
    ASSERT_TRUE(pumpUntil([&ended]() { return ended; }));
    ASSERT_TRUE(client->state().has_value());
    EXPECT_DOUBLE_EQ(client->state()->volume, 0.4);
    EXPECT_EQ(stateChanges, 1);
}

TEST_F(PexaVolumeClientTest, AnAnswerWithErrorAndStateRejectsAndTakesTheState) {
    connectWithState(0.4);
    std::optional<PexaVolumeClient::Result> outcome;
    const PexaVolumeRequest request = setRequest(0.9);
    client->request(request,
                    [&outcome](const PexaVolumeClient::Result &result) { outcome = result; });
    ASSERT_TRUE(server.waitForRequests(2));
    Json answer = {
        {"version", 1}, {"requestId", request.requestId.toStdString()}, {"error", "no \"way\""}};
    answer["state"] = LoopbackCompanionServer::stateJson(QStringLiteral("out-1"), 0.3);
    server.sendLine(answer);
    ASSERT_TRUE(pumpUntil([&outcome]() { return outcome.has_value(); }));
    const auto *failure = std::get_if<PexaVolumeFailure>(&*outcome);
    ASSERT_NE(failure, nullptr);
    // The companion's text is put in quotes and its own quotes are escaped, so no "way" comes out
    // as rejected("no \"way\"").
    EXPECT_EQ(failure->text(), QStringLiteral("rejected(\"no \\\"way\\\"\")"));
    // The state sent along with the refusal wins: neither the old 0.4 nor the requested 0.9
    // remains.
    EXPECT_DOUBLE_EQ(client->state()->volume, 0.3);
}

// Each request has its own deadline, counted from its own call. The first is made at 0 ms and ends
// at 3000; the second is made at 1000 and is still waiting then. A timeout must not close the
// connection or clear the state, or the second could no longer be answered.
TEST_F(PexaVolumeClientTest, AnIgnoredSetTimesOutAloneAfter3Seconds) {
    connectWithState();
    std::optional<PexaVolumeClient::Result> first;
    std::optional<PexaVolumeClient::Result> second;
    client->request(setRequest(0.9), [&first](const auto &result) { first = result; });
    scheduler.advance(1000);
    client->request(setRequest(0.8), [&second](const auto &result) { second = result; });
    ASSERT_TRUE(server.waitForRequests(3));
    // Keep the connection alive while the requests wait.
    server.sendLine({{"version", 1}, {"state", LoopbackCompanionServer::stateJson()}});
    ASSERT_TRUE(pumpUntil([this]() { return stateChanges == 1 && client->hasConnection(); }));
    // Moves the clock from 1000 to 2999 ms, one short of the first deadline; the next step reaches
    // it exactly.
    scheduler.advance(1999);
    EXPECT_FALSE(first.has_value());
    scheduler.advance(1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::get<PexaVolumeFailure>(*first).kind(), Kind::timedOut);
    EXPECT_FALSE(second.has_value());
    EXPECT_TRUE(client->hasConnection());
    EXPECT_TRUE(client->state().has_value());
    // The second is still answered on the same connection.
    Json answer = {{"version", 1}, {"requestId", idOf(server.requests().back())}};
    answer["state"] = LoopbackCompanionServer::stateJson(QStringLiteral("out-1"), 0.8);
    server.sendLine(answer);
    ASSERT_TRUE(pumpUntil([&second]() { return second.has_value(); }));
    EXPECT_DOUBLE_EQ(std::get<PexaVolumeState>(*second).volume, 0.8);
}

TEST_F(PexaVolumeClientTest, SilenceOfMoreThan4SecondsDropsTheConnectionAndTheNextTickReconnects) {
    connectWithState();
    // Exactly 4000 ms of silence is still allowed. At 5000 the limit is passed and the connection
    // goes; the step to 6000 brings the new one, which makes two connections in all.
    scheduler.advance(4000);
    EXPECT_TRUE(client->hasConnection());
    scheduler.advance(1000);
    EXPECT_TRUE(connectionDropped());
    scheduler.advance(1000);
    EXPECT_TRUE(pumpUntil([this]() { return server.connectionCount() == 2; }));
}

TEST_F(PexaVolumeClientTest, ACompanionThatClosesEndsWaitingRequestsAsUnavailable) {
    connectWithState();
    std::optional<PexaVolumeClient::Result> outcome;
    client->request(setRequest(0.9), [&outcome](const auto &result) { outcome = result; });
    ASSERT_TRUE(server.waitForRequests(2));
    server.closePeer();
    // The clock has not moved since the request, so the outcome comes from the closed connection
    // and not from the 3 second timeout.
    ASSERT_TRUE(pumpUntil([&outcome]() { return outcome.has_value(); }));
    EXPECT_EQ(std::get<PexaVolumeFailure>(*outcome).kind(), Kind::unavailable);
    EXPECT_FALSE(client->state().has_value());
    scheduler.advance(1000);
    EXPECT_TRUE(pumpUntil([this]() { return server.connectionCount() == 2; }));
}

// Does without the fixture, whose server would be listening. The test never advances the
// scheduler, so the refresh has to end through the refused connection.
TEST(PexaVolumeClientRefused, ARefreshWithNobodyListeningEndsWithoutState) {
    lirva::utils::VirtualScheduler scheduler;
    PexaVolumeClient client(scheduler, LoopbackCompanionServer::refusingPort());
    bool ended = false;
    client.refresh([&ended]() { ended = true; });
    ASSERT_TRUE(pumpUntil([&ended]() { return ended; }));
    EXPECT_FALSE(client.state().has_value());
    EXPECT_FALSE(client.hasConnection());
}

// Both callbacks hold a reference to a local variable, the kind of capture that would dangle if
// the client ran them after its owner had let go. Destruction drops them without calling them, not
// even with a failure.
TEST_F(PexaVolumeClientTest, NothingRunsAfterDestruction) {
    connectWithState();
    bool ran = false;
    client->refresh([&ran]() { ran = true; });
    client->request(setRequest(0.9), [&ran](const auto &) { ran = true; });
    client.reset();
    // Goes past the 3 second request timeout and the 4 second silence limit, so a timer left
    // behind by the client would fire here.
    scheduler.advance(5000);
    EXPECT_TRUE(server.waitForPeerGone());
    EXPECT_FALSE(ran);
}

} // namespace
