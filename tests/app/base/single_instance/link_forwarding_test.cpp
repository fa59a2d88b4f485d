/*
 * Checks how links given to a second launch reach the instance already running, and which links
 * are let through. The first half tests the link policy alone: scheme, web host, port, user info
 * and length, then picking links out of program arguments. The second half runs a real local
 * socket server in a temporary directory, with a virtual clock for its time limit. Links go in
 * through the forwarding function or a raw socket and come out as signals, which the fixture
 * collects. Socket traffic needs the event loop, so tests pump it until the expected signals have
 * arrived.
 */
#include "app/base/single_instance/link_forwarding.h"
#include "app/base/single_instance/link_policy.h"

#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

namespace lirva::app::base::single_instance {
namespace {

// The web hosts of the shipped configuration.
LinkPolicy linkForwardingWebPolicy() {
    return LinkPolicy({QStringLiteral("lirva.app"), QStringLiteral(" WWW.lirva.app "), QString()});
}

// A run of one Cyrillic letter that takes two bytes in UTF-8. Each byte is percent-encoded to
// three characters, so a short text grows sixfold on the wire: 337 letters become 2,022 bytes.
QString linkForwardingCyrillic(int letters) {
    return QString(letters, QChar(0x0436));
}

// One text and whether the policy takes it. The reason for a refusal is not compared here; the
// tests on arguments and on a policy without hosts do that.
struct PolicyCase {
    const char *name;
    QString text;
    bool accepted;
};

class Policy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(Policy, AcceptsOnlyBoundedLinksOfAllowedSchemes) {
    // The text is printed on failure, because the case name alone does not show what was parsed.
    EXPECT_EQ(linkForwardingWebPolicy().accept(GetParam().text).has_value(), GetParam().accepted)
        << GetParam().text.toStdString();
}

// A web host must match a listed one as a whole, apart from letter case: sub-hosts, longer names
// that contain it and a trailing dot all fail. Port 443 passes since it is the https default, and
// user info fails even when empty. Length is measured on the encoded form, not the text: 337
// Cyrillic letters give 25 + 2,022 = 2,047 bytes and pass, 338 give 2,053 and fail. In the last
// case 6,094 typed characters shrink to 2,048, because "%61" is sent as "a".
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
        PolicyCase{"empty", QString(), false},
        PolicyCase{"second_web_host", QStringLiteral("https://www.lirva.app/s/AbC12"), true},
        PolicyCase{"web_host_capitals", QStringLiteral("HTTPS://LIRVA.App/s/AbC12"), true},
        PolicyCase{"default_port", QStringLiteral("https://lirva.app:443/s/AbC12"), true},
        PolicyCase{"other_host", QStringLiteral("https://any.host/settings"), false},
        PolicyCase{"host_as_prefix", QStringLiteral("https://lirva.app.evil.com/settings"), false},
        PolicyCase{"host_as_suffix", QStringLiteral("https://evillirva.app/settings"), false},
        PolicyCase{"sub_host", QStringLiteral("https://evil.lirva.app/settings"), false},
        PolicyCase{"host_in_path", QStringLiteral("https://evil.com/lirva.app"), false},
        PolicyCase{"host_in_query", QStringLiteral("https://evil.com/?lirva.app"), false},
        PolicyCase{"host_trailing_dot", QStringLiteral("https://lirva.app./settings"), false},
        PolicyCase{"user_info_before_host", QStringLiteral("https://lirva.app@evil.com/x"), false},
        PolicyCase{"user_info_on_own_host", QStringLiteral("https://u@lirva.app/x"), false},
        PolicyCase{"empty_user_info", QStringLiteral("https://@lirva.app/x"), false},
        PolicyCase{"backslash_user_info", QStringLiteral("https://evil.com\\@lirva.app/x"), false},
        PolicyCase{"other_port", QStringLiteral("https://lirva.app:8443/settings"), false},
        PolicyCase{"ip_host", QStringLiteral("https://127.0.0.1/settings"), false},
        // 2,048 bytes of wire form at most: the prefix is 25 bytes, each
        // Cyrillic letter 6 ("%D0%B6").
        PolicyCase{"at_the_bound",
                   QStringLiteral("https://lirva.app/invite/") + QString(2023, QLatin1Char('a')),
                   true},
        PolicyCase{"past_the_bound",
                   QStringLiteral("https://lirva.app/invite/") + QString(2024, QLatin1Char('a')),
                   false},
        PolicyCase{"cyrillic_at_the_bound",
                   QStringLiteral("https://lirva.app/invite/") + linkForwardingCyrillic(337), true},
        PolicyCase{"cyrillic_past_the_bound",
                   QStringLiteral("https://lirva.app/invite/") + linkForwardingCyrillic(338),
                   false},
        PolicyCase{"cyrillic_700",
                   QStringLiteral("https://lirva.app/invite/") + linkForwardingCyrillic(700),
                   false},
        // Escapes of plain letters travel as the letters.
        PolicyCase{"escaped_letters_counted_as_sent",
                   QStringLiteral("https://lirva.app/invite/") +
                       QStringLiteral("%61").repeated(2023),
                   true}),
    [](const ::testing::TestParamInfo<PolicyCase> &info) { return std::string(info.param.name); });

TEST(LinkPolicy, ArgumentsSkipTheProgramAndJunk) {
    QList<LinkRefusal> refusals;
    // The first argument is skipped by position, even though it would pass as a link. "--verbose"
    // is passed over without a refusal, so three refusals remain for the file link, the foreign
    // host and the invite of 4,225 bytes, in argument order.
    const QList<QUrl> links = linkForwardingWebPolicy().linksFromArguments(
        {QStringLiteral("lirvaapp://program"), QStringLiteral("--verbose"),
         QStringLiteral("lirvaapp://open/home"), QStringLiteral("file:///x"),
         QStringLiteral("https://any.host/settings"),
         QStringLiteral("https://lirva.app/invite/") + linkForwardingCyrillic(700)},
        &refusals);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].toString(), QStringLiteral("lirvaapp://open/home"));
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_EQ(refusals[0].reason, QStringLiteral("scheme not allowed"));
    EXPECT_EQ(refusals[1].reason, QStringLiteral("web host not allowed"));
    EXPECT_EQ(refusals[2].reason, QStringLiteral("too long"));
}

TEST(LinkPolicy, ArgumentsPastSixteenLinksAreRefused) {
    QStringList arguments{QStringLiteral("lirva")};
    // Seventeen valid links, one more than the limit. The first sixteen are kept and the extra one
    // is reported, rather than the whole list being refused.
    for (int i = 0; i < 17; ++i) {
        arguments << QStringLiteral("lirvaapp://open/song/us/") + QString::number(i);
    }
    QList<LinkRefusal> refusals;
    EXPECT_EQ(linkForwardingWebPolicy().linksFromArguments(arguments, &refusals).size(), 16);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals[0].reason, QStringLiteral("too many links"));
}

TEST(LinkPolicy, WithoutWebHostsOnlyTheAppSchemePasses) {
    // A default policy has no web hosts, so every https link fails on its host while the app's own
    // scheme still works.
    const LinkPolicy policy;
    QString reason;
    EXPECT_FALSE(policy.accept(QStringLiteral("https://lirva.app/s/AbC"), &reason).has_value());
    EXPECT_EQ(reason, QStringLiteral("web host not allowed"));
    EXPECT_TRUE(policy.accept(QStringLiteral("lirvaapp://open/settings")).has_value());
    EXPECT_EQ(linkForwardingWebPolicy().webHosts(),
              (QStringList{QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")}));
}

// Runs a forwarding server and records what it emits. The scheduler must be declared before the
// server, which takes it in its constructor; that order also destroys the server first. The server
// does not listen until a test calls listen(), so tests can prepare the socket path or leave it
// unused.
class ForwardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // its directory.
        ASSERT_TRUE(dir.isValid());
        // A full path in the temporary directory keeps the socket apart from other tests and from
        // a real running instance.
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
        // The assertions leave only this helper, not the calling test, and they need it to return
        // void. The bytes go out without the client-side checks of forwardToRunningInstance(), so
        // this is how tests give the server input that function would refuse to send. Closing the
        // socket afterwards ends the message.
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        ASSERT_TRUE(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
    }

    QTemporaryDir dir;
    QString name;
    utils::VirtualScheduler scheduler;
    LinkForwardServer server{scheduler, linkForwardingWebPolicy()};
    QStringList received;
    QStringList rejected;
    int activations = 0;
};

TEST_F(ForwardingTest, SecondLaunchHandsItsLinksToTheRunningInstance) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    LinkForwardServer second(scheduler);
    // Listening on a name already in use is how a second launch learns that it is not the first.
    // It then hands its links over instead of serving.
    EXPECT_EQ(second.listen(name), LinkForwardServer::ListenResult::otherInstanceRunning);

    ASSERT_EQ(forwardToRunningInstance({QUrl(QStringLiteral("lirvaapp://open/settings")),
                                        QUrl(QStringLiteral("https://lirva.app/s/AbC"))},
                                       name),
              ForwardResult::delivered);
    // "Delivered" is returned before the server's signals have been seen here, so the test has to
    // pump events before it compares the links.
    ASSERT_TRUE(test::pumpUntil([this]() { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("lirvaapp://open/settings"),
                                     QStringLiteral("https://lirva.app/s/AbC")}));
    EXPECT_TRUE(rejected.isEmpty());
}

TEST_F(ForwardingTest, NoRunningInstanceMeansNothingIsForwarded) {
    // No server listens in this test, so the hand-over must come back with its own result, which a
    // caller can tell apart from a refused link.
    EXPECT_EQ(forwardToRunningInstance({QUrl(QStringLiteral("lirvaapp://open/home"))}, name, 100),
              ForwardResult::noInstance);
}

TEST_F(ForwardingTest, StaleSocketOfACrashedInstanceIsReplaced) {
    // On Unix a local socket is a file at its path, and a crash leaves it behind. A plain file
    // plays that part here: nothing answers on it, so listen() has to take the name over rather
    // than report another instance.
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
}

TEST_F(ForwardingTest, BadLinesAreRejectedAndGoodOnesStillPass) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    // Each line is judged by itself, so three bad lines do not cost the good one. The last line is
    // a bad one on purpose: once the third rejection is in, the good line before it has been
    // handled as well.
    sendRaw(QByteArrayLiteral(
        "file:///etc/passwd\njavascript:alert(1)\nlirvaapp://open/feed\nnot a link\n"));
    ASSERT_TRUE(test::pumpUntil([this]() { return rejected.size() == 3; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("lirvaapp://open/feed")}));
}

TEST_F(ForwardingTest, OversizedOrUndecodableMessagesAreDropped) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    // Over the limit of 32,784 bytes: sixteen links of 2,048 bytes, each with its line break.
    sendRaw(QByteArray(32'784 + 100, 'a'));
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return rejected.contains(QStringLiteral("message too large")); }));
    // The bytes 0xFF and 0xFE never occur in UTF-8. The message is refused as a whole rather than
    // passed on with replacement characters in the link.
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
    // No line break and no close follow, so the message stays unfinished. The socket must stay
    // open until the end of the test, or the server would see a finished message instead of a
    // stalled one.
    socket.write("lirvaapp://open/home");
    ASSERT_TRUE(socket.waitForBytesWritten(1000));
    // The pending entry is the server's time limit, which exists only once the connection has been
    // accepted. Advancing the virtual clock before that would leave the limit uncounted.
    ASSERT_TRUE(test::pumpUntil([this]() { return scheduler.pendingCount() == 1; }));
    // At 1,999 ms nothing may happen yet; the next step reaches 2,000 ms exactly. The callback
    // runs inside advance(), so no pumping is needed before the check.
    scheduler.advance(1'999); // the time limit is two seconds
    EXPECT_TRUE(rejected.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(rejected, (QStringList{QStringLiteral("timed out")}));
    EXPECT_TRUE(received.isEmpty());
}

// A second launch without links still has something to say: the empty hand-over counts as
// delivered and arrives as a request for activation, not as a link or a rejection.
TEST_F(ForwardingTest, EmptyMessageAsksForTheWindow) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    ASSERT_EQ(forwardToRunningInstance({}, name), ForwardResult::delivered);
    ASSERT_TRUE(test::pumpUntil([this]() { return activations == 1; }));
}

TEST_F(ForwardingTest, LinkTooLongToSendFailsTheWholeHandOver) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    // 25 bytes of prefix and 700 letters of 6 bytes make 4,225, over the 2,048 allowed. The first
    // link is fine by itself, yet it must not be sent alone.
    const QUrl longInvite(QStringLiteral("https://lirva.app/invite/") +
                          linkForwardingCyrillic(700));
    EXPECT_EQ(
        forwardToRunningInstance({QUrl(QStringLiteral("lirvaapp://open/feed")), longInvite}, name),
        ForwardResult::linkTooLong);
    // Messages arrive in order: once this one is in, the refused hand-over
    // would have been too.
    ASSERT_EQ(forwardToRunningInstance({QUrl(QStringLiteral("lirvaapp://open/home"))}, name),
              ForwardResult::delivered);
    ASSERT_TRUE(test::pumpUntil([this]() { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("lirvaapp://open/home")});
    // An activation here would mean that the refused hand-over had still reached the server as an
    // empty message.
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(rejected.isEmpty());
}

TEST_F(ForwardingTest, MoreLinksThanOneMessageCarriesAreNotHandedOver) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    QList<QUrl> links;
    for (int i = 0; i < 17; ++i) {
        links << QUrl(QStringLiteral("lirvaapp://open/song/us/") + QString::number(i));
    }
    // Unlike the reading of arguments, which keeps the first sixteen, the hand-over refuses the
    // whole list when there is one link too many. Dropping the last link brings it to the limit,
    // and it goes through.
    EXPECT_EQ(forwardToRunningInstance(links, name), ForwardResult::tooManyLinks);
    links.removeLast();
    ASSERT_EQ(forwardToRunningInstance(links, name), ForwardResult::delivered);
    ASSERT_TRUE(test::pumpUntil([this]() { return received.size() == 16; }));
    EXPECT_EQ(received.first(), QStringLiteral("lirvaapp://open/song/us/0"));
}

TEST_F(ForwardingTest, EveryLinkThePolicyTakesReachesTheRunningInstance) {
    ASSERT_EQ(server.listen(name), LinkForwardServer::ListenResult::listening);
    // Sixteen links, each of the largest wire form the policy takes.
    QStringList arguments{QStringLiteral("lirva")};
    for (int i = 0; i < 16; ++i) {
        // A different letter for each link, "a" to "p", makes all sixteen distinct. Each link is
        // filled to the byte: 25 for the prefix, 10 for these letters, 335 × 6 = 2,010 for the
        // Cyrillic ones and 3 for the tail, 2,048 in all.
        const QString letters = QString(10, QLatin1Char('a' + i));
        arguments << QStringLiteral("https://lirva.app/invite/") + letters +
                         linkForwardingCyrillic(335) + QString(3, QLatin1Char('b'));
    }
    const QList<QUrl> links = linkForwardingWebPolicy().linksFromArguments(arguments);
    ASSERT_EQ(links.size(), 16);
    // Guards the sizes worked out above. With sixteen links of 2,048 bytes and a line break each,
    // the message is exactly 32,784 bytes, the most the server takes, so the policy's limits and
    // the server's have to change together.
    ASSERT_EQ(LinkPolicy::wireForm(links[0]).size(), 2048);
    ASSERT_EQ(forwardToRunningInstance(links, name), ForwardResult::delivered);
    ASSERT_TRUE(test::pumpUntil([this]() { return received.size() == 16; }));
    EXPECT_TRUE(rejected.isEmpty());
}

} // namespace
} // namespace lirva::app::base::single_instance
