/*
 * Runs a Node.js script as a second client against the fake realtime server and follows it through
 * the lines it prints. A small decision function, tested on its own, first settles whether the run
 * goes ahead, is skipped or fails for want of an installation. The child's output is gathered into
 * a list while the event loop is pumped, which also keeps the server answering, so the test must
 * wait through pumpUntil and not block.
 */
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/run_task.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace lirva::test {
namespace {

// What the cross-check does when Node.js or the client is missing: a
// developer without them is told and goes on; in CI, where scripts/bootstrap
// installs them, their absence is a fault to see, not a test to pass.
enum class RealtimeJsPeerMissing {
    run,
    skip,
    fail,
};

// `ci`: the CI variable's value (empty when unset).
RealtimeJsPeerMissing realtimeJsPeerDecision(bool installed, const QString &ci) {
    if (installed) {
        return RealtimeJsPeerMissing::run;
    }
    const bool inCi = !ci.isEmpty() &&
                      ci.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
                      ci != QLatin1String("0");
    return inCi ? RealtimeJsPeerMissing::fail : RealtimeJsPeerMissing::skip;
}

TEST(RealtimeJsPeerDecisionTest, AMissingClientFailsInCiAndIsSkippedElsewhere) {
    struct Case {
        bool installed;
        const char *ci;
        RealtimeJsPeerMissing expected;
    };
    const Case cases[] = {
        {true, "", RealtimeJsPeerMissing::run},    {true, "true", RealtimeJsPeerMissing::run},
        {false, "", RealtimeJsPeerMissing::skip},  {false, "true", RealtimeJsPeerMissing::fail},
        {false, "1", RealtimeJsPeerMissing::fail}, {false, "false", RealtimeJsPeerMissing::skip},
        {false, "0", RealtimeJsPeerMissing::skip},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(realtimeJsPeerDecision(c.installed, QString::fromLatin1(c.ci)), c.expected)
            << c.installed << " CI=" << c.ci;
    }
}

// The protocol's official JavaScript client against our test server:
// connect, subscribe, a publication, and a reconnect that recovers what was
// published while the connection was down. Our C++ client is tested against
// the same server, so both answer to the same peer.
TEST(RealtimeJsPeerTest, TheProtocolsOwnClientConnectsSubscribesAndRecovers) {
    const QString jsDir = qEnvironmentVariable("LIRVA_REALTIME_JS");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // The directory must be tested for emptiness first: with an unset variable the path would
    // start at the file system's root.
    const bool installed =
        !jsDir.isEmpty() && !node.isEmpty() &&
        QFileInfo::exists(jsDir + QStringLiteral("/node_modules/centrifuge/package.json"));
    // The skip and fail cases need no break, because both macros return from the test.
    switch (realtimeJsPeerDecision(installed, qEnvironmentVariable("CI"))) {
    case RealtimeJsPeerMissing::run:
        break;
    case RealtimeJsPeerMissing::skip:
        GTEST_SKIP() << "Node.js or the realtime JavaScript client is not installed "
                        "(scripts/bootstrap installs it into build/realtime-js)";
    case RealtimeJsPeerMissing::fail:
        FAIL() << "CI is set, and Node.js or the realtime JavaScript client is missing (looked "
                  "for node on the path and for "
               << jsDir.toStdString()
               << "/node_modules/centrifuge): scripts/bootstrap installs them";
    }
    const QString script =
        qEnvironmentVariable("LIRVA_SOURCE_ROOT") +
        QStringLiteral("/tests/app/services/network/realtime/realtime_js_peer.cjs");

    FakeRealtimeServer server;
    server.setAcceptedToken(QStringLiteral("js-token"));
    server.setChannelToken(QStringLiteral("cross"), QStringLiteral("js-sub-token"));
    // Read before the peer connects, since the expected subscribed lines below contain it.
    const QString epoch = server.epoch(QStringLiteral("cross"));

    QProcess peer;
    // Starts from the system environment so that node keeps its usual settings, and adds the
    // module path through which the script finds the client.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), jsDir + QStringLiteral("/node_modules"));
    peer.setProcessEnvironment(environment);
    QStringList lines;
    // Output that has not yet been ended by a newline.
    QByteArray pending;
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, &peer, [&peer, &lines, &pending]() {
        pending += peer.readAllStandardOutput();
        qsizetype end = 0;
        // A read may end in the middle of a line or hold several. After "conn" and then
        // "ected\nsub", the list gains "connected" and "sub" waits for its rest. Converting whole
        // lines also keeps a multi-byte character from being cut in two.
        while ((end = pending.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
        }
    });
    peer.start(node, {script, server.url().toString(), QStringLiteral("cross")});
    ASSERT_TRUE(peer.waitForStarted());
    // Finds a line wherever it stands in the output, so it proves that the line came but not in
    // which order. On failure it shows what was printed and the child's error output, where a
    // script error would appear.
    const auto waitForLine = [&lines, &peer](const QString &line) {
        const bool seen = pumpUntil([&lines, &line]() { return lines.contains(line); });
        if (!seen) {
            ADD_FAILURE() << "never printed: " << line.toStdString() << "\nprinted:\n"
                          << lines.join(QLatin1Char('\n')).toStdString() << "\nstderr:\n"
                          << peer.readAllStandardError().toStdString();
        }
        return seen;
    };

    ASSERT_TRUE(waitForLine(QStringLiteral("connected")));
    // A first subscription to a channel with no publications: nothing to recover, and offset 0.
    ASSERT_TRUE(waitForLine(
        QStringLiteral("subscribed recovered=false wasRecovering=false offset=0 epoch=%1")
            .arg(epoch)));
    ASSERT_EQ(server.received().connects.size(), 1);
    EXPECT_EQ(server.received().connects[0].token(), "js-token");
    EXPECT_EQ(server.received().subscribes[0].token(), "js-sub-token");

    server.publish(QStringLiteral("cross"), "one");
    // The number after the data is the offset, and the first publication in the channel gets 1.
    ASSERT_TRUE(waitForLine(QStringLiteral("publication one 1")));

    // Published while the peer is away: it must come back through recovery.
    bool publishedWhileAway = false;
    // Publishing from the close signal places "two" after the connection has ended and before the
    // peer is back. The flag keeps it to one publication, as the signal comes again when the peer
    // quits.
    QObject::connect(&server, &FakeRealtimeServer::clientClosed, &server,
                     [&server, &publishedWhileAway]() {
                         if (!publishedWhileAway) {
                             publishedWhileAway = true;
                             server.publish(QStringLiteral("cross"), "two");
                         }
                     });
    server.dropAll();
    // The peer had seen offset 1 and "two" took 2, so the recovered position is 2 in the same
    // epoch.
    ASSERT_TRUE(
        waitForLine(QStringLiteral("subscribed recovered=true wasRecovering=true offset=2 epoch=%1")
                        .arg(epoch)));
    ASSERT_TRUE(waitForLine(QStringLiteral("publication two 2")));
    // Recovery must start after the last offset seen; a second "one" would mean it replayed too
    // much.
    EXPECT_EQ(lines.count(QStringLiteral("publication one 1")), 1);
    // What the peer asked for when it came back: recovery from offset 1, the last it received, in
    // the epoch it was given at first.
    const auto &resubscribe = server.received().subscribes.last();
    EXPECT_TRUE(resubscribe.recover());
    EXPECT_EQ(resubscribe.offset(), 1u);
    EXPECT_EQ(QString::fromStdString(resubscribe.epoch()), epoch);

    // Asks the script to end and closes its input, then waits for the process to exit by itself. A
    // QProcess destroyed while its process still runs would kill it.
    peer.write("quit\n");
    peer.closeWriteChannel();
    EXPECT_TRUE(pumpUntil([&peer]() { return peer.state() == QProcess::NotRunning; }));
}

} // namespace
} // namespace lirva::test
