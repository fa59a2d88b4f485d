/*
 * Links are followed through two stages: the policy's verdict on a text, and the local socket over
 * which a second launch hands its links to the running instance. The server judges a message line
 * by line and reports each outcome as a signal, which the fixture collects in lists and a counter.
 * Sockets deliver through the event loop, so the tests pump it until the expected outcome shows.
 * Time limits run on a virtual scheduler and cost no real waiting.
 */
#include "app/core/single_instance/link_forwarding.h"
#include "app/core/single_instance/link_policy.h"

#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

namespace lirva::app::core::single_instance {
namespace {

struct PolicyCase {
    const char *name;
    QString text;
    bool accepted;
};

class Policy : public ::testing::TestWithParam<PolicyCase> {};

// Only the verdict is compared here; what the accepted URL looks like is left to the later tests.
TEST_P(Policy, AcceptsOnlyBoundedLinksOfAllowedSchemes) {
    EXPECT_EQ(LinkPolicy().accept(GetParam().text).has_value(), GetParam().accepted)
        << GetParam().text.toStdString();
}

// Schemes match whatever their case, and a web link needs https, a host and no user info:
// "https:/x" has a path but no host. The long case is well formed with 16 + 3,000 = 3,016
// characters, so its length alone turns it down.
INSTANTIATE_TEST_SUITE_P(
    Links, Policy,
    ::testing::Values(
        PolicyCase{"app_scheme", QStringLiteral("lirvaapp://open/settings"), true},
        PolicyCase{"app_scheme_upper", QStringLiteral("LIRVAAPP://open/album/us/1"), true},
        PolicyCase{"web_share", QStringLiteral("https://lirva.app/s/AbC12"), true},
        PolicyCase{"plain_http", QStringLiteral("http://lirva.app/s/AbC12"), false},
        PolicyCase{"file", QStringLiteral("file:///etc/passwd"), false},
        PolicyCase{"script", QStringLiteral("javascript:alert(1)"), false},
        PolicyCase{"user_info", QStringLiteral("https://user:pw@lirva.app/x"), false},
        PolicyCase{"relative", QStringLiteral("settings"), false},
        PolicyCase{"spaces", QStringLiteral("lirvaapp://open/a b"), false},
        PolicyCase{"control", QStringLiteral("lirvaapp://open/a\u0007"), false},
        PolicyCase{"https_without_host", QStringLiteral("https:/x"), false},
        PolicyCase{"too_long", QStringLiteral("lirvaapp://open/") + QString(3000, QLatin1Char('a')),
                   false},
        PolicyCase{"empty", QString(), false}),
    [](const ::testing::TestParamInfo<PolicyCase> &info) { return std::string(info.param.name); });

// The first argument is itself an acceptable link, which proves that it is skipped by position. Of
// the other three, the option is no link and the file scheme is not allowed, so one remains.
TEST(LinkPolicy, ArgumentsSkipTheProgramAndJunk) {
    const QList<QUrl> links = LinkPolicy().linksFromArguments(
        {QStringLiteral("lirvaapp://program"), QStringLiteral("--verbose"),
         QStringLiteral("lirvaapp://open/home"), QStringLiteral("file:///x")});
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].toString(), QStringLiteral("lirvaapp://open/home"));
}

class ForwardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A full path inside the temporary folder gives each test its own socket, so it cannot
        // meet a running app or another test.
        name = dir.filePath(QStringLiteral("links"));
        QObject::connect(&server, &LinkForwardServer::linkReceived, &server,
                         [this](const QUrl &url) { received << url.toString(); });
        QObject::connect(&server, &LinkForwardServer::linkRejected, &server,
                         [this](const QString &why) { rejected << why; });
        QObject::connect(&server, &LinkForwardServer::activationRequested, &server,
                         [this]() { ++activations; });
    }

    // A raw client, as any local process could be.
    void sendRaw(const QByteArray &bytes) {
        // Writing straight to the socket gets past forwardToRunningInstance, so a test can send
        // bytes that a list of URLs would not produce.
        QLocalSocket socket;
        socket.connectToServer(name);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on and fails
        // at its own wait.
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        ASSERT_TRUE(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
    }

    QTemporaryDir dir;
    QString name;
    utils::VirtualScheduler scheduler;
    // The server sets its time limits on this scheduler, which is therefore declared first and
    // outlives it.
    LinkForwardServer server{scheduler};
    QStringList received;
    QStringList rejected;
    int activations = 0;
};

TEST_F(ForwardingTest, SecondLaunchHandsItsLinksToTheRunningInstance) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    LinkForwardServer second(scheduler);
    // A live server keeps its name, and the newcomer learns that it is the second launch.
    EXPECT_EQ(second.listen(name), LinkForwardServer::ListenResult::otherInstanceRunning);

    // True means the links were handed over, not that they were handled; the server reads them
    // once the event loop is pumped, and they arrive in the order given.
    ASSERT_TRUE(forwardToRunningInstance({QUrl(QStringLiteral("lirvaapp://open/settings")),
                                          QUrl(QStringLiteral("https://lirva.app/s/AbC"))},
                                         name));
    ASSERT_TRUE(test::pumpUntil([this]() { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("lirvaapp://open/settings"),
                                     QStringLiteral("https://lirva.app/s/AbC")}));
    EXPECT_TRUE(rejected.isEmpty());
}

// False tells the caller that nobody took the links. It differs from having none to send, which
// succeeds when a server is listening.
TEST_F(ForwardingTest, NoRunningInstanceMeansNothingIsForwarded) {
    EXPECT_FALSE(
        forwardToRunningInstance({QUrl(QStringLiteral("lirvaapp://open/home"))}, name, 100));
}

TEST_F(ForwardingTest, StaleSocketOfACrashedInstanceIsReplaced) {
    // On Unix a crashed process leaves its socket file behind, and binding to an existing path
    // fails. A plain file with nobody behind it plays that part, so the server must tell a dead
    // name from a live one.
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
}

TEST_F(ForwardingTest, BadLinesAreRejectedAndGoodOnesStillPass) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    sendRaw(QByteArrayLiteral(
        "file:///etc/passwd\njavascript:alert(1)\nlirvaapp://open/feed\nnot a link\n"));
    // Three of the four lines are bad and the last one is among them, so by the third rejection
    // the good line before it has been handled too.
    ASSERT_TRUE(test::pumpUntil([this]() { return rejected.size() == 3; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("lirvaapp://open/feed")}));
}

TEST_F(ForwardingTest, OversizedOrUndecodableMessagesAreDropped) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    // That makes 8,292 bytes with no line end, so the limit has to act before a line is complete.
    sendRaw(QByteArray(8'192 + 100, 'a')); // over the 8 KiB limit
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return rejected.contains(QStringLiteral("message too large")); }));
    // The bytes 0xFF and 0xFE never occur in UTF-8. They come over a new connection, which also
    // shows that the server still listens after dropping the first.
    sendRaw(QByteArrayLiteral("lirvaapp://open/\xff\xfe\n"));
    ASSERT_TRUE(
        test::pumpUntil([this]() { return rejected.contains(QStringLiteral("not UTF-8")); }));
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(ForwardingTest, ConnectionThatNeverFinishesIsClosedAfterItsTime) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(1000));
    // The link is acceptable, but with no line end and the socket left open the message stays
    // unfinished.
    socket.write("lirvaapp://open/home");
    ASSERT_TRUE(socket.waitForBytesWritten(1000));
    // The limit starts when the server notices the connection; advancing the clock before that
    // would count towards nothing.
    ASSERT_TRUE(test::pumpUntil([this]() { return scheduler.pendingCount() == 1; }));
    scheduler.advance(1'999); // the time limit is two seconds
    EXPECT_TRUE(rejected.isEmpty());
    // This reaches 2,000 exactly, so the limit strikes at two seconds and not after them. The
    // unfinished link is dropped, not delivered.
    scheduler.advance(1);
    EXPECT_EQ(rejected, (QStringList{QStringLiteral("timed out")}));
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(ForwardingTest, EmptyMessageAsksForTheWindow) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    // Even without links a connection is made, and the server takes the empty message as a request
    // for activation.
    ASSERT_TRUE(forwardToRunningInstance({}, name));
    ASSERT_TRUE(test::pumpUntil([this]() { return activations == 1; }));
}

} // namespace
} // namespace lirva::app::core::single_instance
