// When the Linux desktop counts as a return to the foreground: the window's
// inactivity on the virtual clock, the network's reachability, and logind's
// PrepareForSleep on a private bus that the test starts.
#include "app/base/foreground/linux_foreground_returns.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <gtest/gtest.h>

#include <vector>

namespace lirva::app::base::foreground {
namespace {

using Reachability = QNetworkInformation::Reachability;

// A private bus for one test: `dbus-daemon --session`, owned by the test and
// stopped with it. It stands in for the system bus.
class PrivateBus {
public:
    // Starts the daemon and takes the bus address from the first line it prints. On a failure the
    // address stays empty and nothing is thrown, so a test must check address() before it
    // connects.
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return;
        }
        // --nofork keeps the daemon as the direct child of this QProcess, so terminate() reaches
        // it. --print-address makes it write its address to standard output.
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        // Bounds against a broken daemon only; nothing depends on the time.
        if (!process_.waitForStarted(10'000)) {
            return;
        }
        // Output can arrive in pieces, so this goes on until a whole line is there.
        // waitForReadyRead() returns false on a timeout or when the process ends, which also ends
        // the loop.
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {
        }
        // Cuts off the line break. If no line came, this leaves the address empty.
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Qt keeps named connections in a process-wide table, so they are removed here, before the
        // daemon goes away.
        for (const QString &name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        process_.terminate();
        // Waits for the exit, so that the daemon does not outlive the test.
        process_.waitForFinished(10'000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    [[nodiscard]] const QString &address() const { return address_; }
    // Each call needs its own name: Qt hands back the existing connection when a name is used
    // again. The name is noted so that the destructor can close the connection.
    QDBusConnection connect(const QString &name) {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess process_;
    QString address_;
    QStringList names_;
};

// Holds the object under test together with a virtual clock and a recording logger, and collects
// the reason of each return in `seen`. A test calls make() first, because `returns` is null until
// then.
class ForegroundReturnsTest : public ::testing::Test {
protected:
    // Without a bus: only the window and the network count.
    void make(QDBusConnection bus = QDBusConnection(QStringLiteral("no-bus"))) {
        // The object gets the clock and the logger of the fixture, so the length of a spell is
        // controlled by clock.advance() and log lines can be counted.
        returns = std::make_unique<LinuxForegroundReturns>(clock, logger, std::move(bus));
        // With `returns` as the context object as well, the connection ends together with the
        // sender.
        QObject::connect(returns.get(), &ForegroundReturns::returned, returns.get(),
                         [this](ForegroundReturnReason reason) { seen.push_back(reason); });
    }

    // The clock and the logger are declared before `returns`, so they are destroyed after the
    // object that was given them.
    utils::VirtualScheduler clock;
    lirva::test::RecordingLogger logger{QStringLiteral("ForegroundReturns")};
    std::unique_ptr<LinuxForegroundReturns> returns;
    std::vector<ForegroundReturnReason> seen;
};

// --- the window ---

struct WindowStep {
    // Counted from the previous step, not from the start of the test.
    qint64 afterMs;
    Qt::ApplicationState state;
};

// A row of the table: the steps to play, and how many returns they must produce in total.
struct WindowCase {
    const char *name;
    std::vector<WindowStep> steps;
    int returns;
};

class WindowInactivityTest
    : public ForegroundReturnsTest
    , public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowInactivityTest, OnlyALongSpellOfInactivityIsAReturn) {
    const WindowCase &param = GetParam();
    make();
    for (const WindowStep &step : param.steps) {
        // The clock moves first, so the state is reported at the end of the step's wait.
        clock.advance(step.afterMs);
        returns->applicationStateChanged(step.state);
    }
    EXPECT_EQ(int(seen.size()), param.returns);
    for (const ForegroundReturnReason reason : seen) {
        // Checks every entry, so a return for another reason cannot make up the expected count.
        EXPECT_EQ(reason, ForegroundReturnReason::longInactivity);
    }
}

// The limit is 60,000 ms and is inclusive: 59,999 gives no return, 60,000 gives one. A spell
// starts with the first state that is not active, so hidden for 30,000 and then inactive for
// 30,000 makes 60,000. Activation ends it, so two spells of 40,000 give nothing although they add
// up to 80,000. In the last row the 60,000 and the 90,000 spell count once each, and the repeated
// activation between them adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowInactivityTest,
    ::testing::Values(WindowCase{"Inactive59999Ms",
                                 {{0, Qt::ApplicationInactive}, {59'999, Qt::ApplicationActive}},
                                 0},
                      WindowCase{"Inactive60000Ms",
                                 {{0, Qt::ApplicationInactive}, {60'000, Qt::ApplicationActive}},
                                 1},
                      WindowCase{"HiddenThenInactiveCountsFromTheFirst",
                                 {{0, Qt::ApplicationHidden},
                                  {30'000, Qt::ApplicationInactive},
                                  {30'000, Qt::ApplicationActive}},
                                 1},
                      WindowCase{"ShortSpellsDoNotAddUp",
                                 {{0, Qt::ApplicationInactive},
                                  {40'000, Qt::ApplicationActive},
                                  {0, Qt::ApplicationInactive},
                                  {40'000, Qt::ApplicationActive}},
                                 0},
                      WindowCase{"ActivationWithoutASpell",
                                 {{0, Qt::ApplicationActive}, {120'000, Qt::ApplicationActive}},
                                 0},
                      WindowCase{"EachLongSpellOnce",
                                 {{0, Qt::ApplicationInactive},
                                  {60'000, Qt::ApplicationActive},
                                  {1'000, Qt::ApplicationActive},
                                  {0, Qt::ApplicationSuspended},
                                  {90'000, Qt::ApplicationActive}},
                                 2}),
    [](const ::testing::TestParamInfo<WindowCase> &info) { return info.param.name; });

// The length in the log line is the time on the virtual clock between the two states, here exactly
// 75,000 ms.
TEST_F(ForegroundReturnsTest, ALongSpellIsLoggedWithItsLength) {
    make();
    returns->applicationStateChanged(Qt::ApplicationInactive);
    clock.advance(75'000);
    returns->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(logger.count(QStringLiteral("Foreground return: reason=longInactivity, "
                                          "inactiveMs=75000")),
              1);
}

// --- the network ---

struct NetworkCase {
    const char *name;
    // Reported one after the other without moving the clock, because the rule depends on the order
    // of the reports and not on time.
    std::vector<Reachability> reports;
    int returns;
};

class NetworkReturnTest
    : public ForegroundReturnsTest
    , public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(NetworkReturnTest, OnlyDownToOnlineIsAReturn) {
    const NetworkCase &param = GetParam();
    make();
    for (const Reachability reachability : param.reports) {
        returns->reachabilityChanged(reachability);
    }
    EXPECT_EQ(int(seen.size()), param.returns);
    for (const ForegroundReturnReason reason : seen) {
        EXPECT_EQ(reason, ForegroundReturnReason::networkBack);
    }
}

// Disconnected, Local and Site all count as down, while Unknown does not, and a first report of
// Online has no outage before it. In TwoOutages the first Online gives nothing, Disconnected to
// Online gives one, and Local to Online gives the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkReturnTest,
    ::testing::Values(
        NetworkCase{"DisconnectedToOnline", {Reachability::Disconnected, Reachability::Online}, 1},
        NetworkCase{"LocalToOnline", {Reachability::Local, Reachability::Online}, 1},
        NetworkCase{"SiteToOnline", {Reachability::Site, Reachability::Online}, 1},
        NetworkCase{"OnlineAgain", {Reachability::Online, Reachability::Online}, 0},
        NetworkCase{"UnknownToOnline", {Reachability::Unknown, Reachability::Online}, 0},
        NetworkCase{"FirstReportOnline", {Reachability::Online}, 0},
        NetworkCase{"GoingDown", {Reachability::Online, Reachability::Disconnected}, 0},
        NetworkCase{"TwoOutages",
                    {Reachability::Online, Reachability::Disconnected, Reachability::Online,
                     Reachability::Local, Reachability::Online},
                    2}),
    [](const ::testing::TestParamInfo<NetworkCase> &info) { return info.param.name; });

// --- sleep ---

TEST_F(ForegroundReturnsTest, WithoutLogindOnlyTheOtherRulesCount) {
    make();
    // The default connection name was not opened by the test, so there is no bus to follow, and
    // the object must say so once in the log.
    EXPECT_FALSE(returns->followsSleep());
    EXPECT_EQ(logger.count(QStringLiteral("no logind on the system bus")), 1);
}

TEST_F(ForegroundReturnsTest, AResumeFromSleepIsAReturn) {
    // Declared before the connections of this test and so destroyed after them.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is missing: run scripts/bootstrap";
    QDBusConnection logind = bus.connect(QStringLiteral("logind-side"));
    ASSERT_TRUE(logind.isConnected());
    // The name is claimed before the object is made, since followsSleep() is expected to be true
    // straight after make().
    ASSERT_TRUE(
        logind.registerService(QString::fromLatin1(LinuxForegroundReturns::kLogindService)));
    // A second connection under its own name, so the signal has to travel through the daemon and
    // is not handed over inside one connection.
    make(bus.connect(QStringLiteral("app-side")));
    ASSERT_TRUE(returns->followsSleep());

    const auto prepareForSleep = [&logind](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(LinuxForegroundReturns::kLogindPath),
            QString::fromLatin1(LinuxForegroundReturns::kLogindInterface),
            QStringLiteral("PrepareForSleep"));
        // logind sends true just before the machine sleeps and false after it has woken up.
        signal << starting;
        // Tells whether the message was sent, not whether it has been received.
        return logind.send(signal);
    };
    // Going to sleep is not a return; waking up is. Both come from one
    // sender, in this order.
    ASSERT_TRUE(prepareForSleep(true));
    ASSERT_TRUE(prepareForSleep(false));
    // The signal arrives through the event loop, so the test has to pump it until the return shows
    // up.
    ASSERT_TRUE(lirva::test::pumpUntil([this]() { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0], ForegroundReturnReason::resumedFromSleep);
    EXPECT_EQ(logger.count(QStringLiteral("Foreground return: reason=resumedFromSleep")), 1);

    // Each wake-up counts.
    ASSERT_TRUE(prepareForSleep(true));
    ASSERT_TRUE(prepareForSleep(false));
    // Waits for the total of two, since the entry of the first wake-up is still in the list.
    ASSERT_TRUE(lirva::test::pumpUntil([this]() { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], ForegroundReturnReason::resumedFromSleep);
    // The object holds a connection to the private bus, and the fixture would destroy it only
    // after the local bus has gone. Letting go of it here keeps the order right.
    returns.reset();
}

// These names are what the log lines show after "reason=", so a renamed one would break the checks
// on the log above.
TEST(ForegroundReturnReasonTest, NamesForLogLines) {
    EXPECT_EQ(foregroundReturnReasonName(ForegroundReturnReason::resumedFromSleep),
              QStringLiteral("resumedFromSleep"));
    EXPECT_EQ(foregroundReturnReasonName(ForegroundReturnReason::networkBack),
              QStringLiteral("networkBack"));
    EXPECT_EQ(foregroundReturnReasonName(ForegroundReturnReason::longInactivity),
              QStringLiteral("longInactivity"));
}

} // namespace
} // namespace lirva::app::base::foreground
