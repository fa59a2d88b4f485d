// This computer's name on Linux, read from a systemd-hostnamed stand-in on a
// private bus that the test starts.
#include "app/base/device/linux_device_information.h"
#include "tests/app/base/device/fake_hostnamed.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>

#include <gtest/gtest.h>

namespace lirva::app::base::device {
namespace {

// A private bus for one test: `dbus-daemon --session`, owned by the test and
// stopped with it. It stands in for the system bus.
class PrivateBus {
public:
    // Leaves the address empty when the daemon is missing, does not start or prints nothing. A
    // constructor can't use the ASSERT macros, so the test has to check address() before it
    // connects.
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return;
        }
        // With --nofork the daemon stays the direct child of this process, so that terminate() in
        // the destructor reaches it; --print-address writes the address to its standard output.
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        // Bounds against a broken daemon only; nothing depends on the time.
        if (!process_.waitForStarted(10'000)) {
            return;
        }
        // One wait may bring only part of the line, so waiting goes on until a whole line is
        // there, or until a wait fails because of the time limit or the daemon's end.
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {
        }
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Qt keeps connections in a list for the whole process, by name, and connectToBus returns an
    // existing one for a known name. Without this loop the next case would get this case's dead
    // "app-side" connection instead of one to its own bus.
    ~PrivateBus() {
        for (const QString &name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        process_.terminate();
        process_.waitForFinished(10'000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    [[nodiscard]] const QString &address() const { return address_; }
    QDBusConnection connect(const QString &name) {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess process_;
    QString address_;
    QStringList names_;
};

// One state of the bus and the name it must lead to. hostName is what the fallback callback
// returns, not a property on the bus.
struct NameCase {
    const char *name;
    // Whether hostnamed is on the bus at all.
    bool service;
    QString pretty;
    QString staticName;
    QString hostName;
    QString expected;
};

class LinuxDeviceInformationTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LinuxDeviceInformationTest, PrettyNameElseStaticNameElseHostName) {
    const NameCase &param = GetParam();
    // Declared first and so destroyed last: the connections are closed only after the objects that
    // use them are gone.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is missing: run scripts/bootstrap";
    FakeHostnamed hostnamed;
    hostnamed.pretty = param.pretty;
    hostnamed.staticName = param.staticName;
    if (param.service) {
        // The handle ends with this block, but the named connection stays open until PrivateBus
        // disconnects it, so the service remains reachable below.
        QDBusConnection side = bus.connect(QStringLiteral("hostnamed-side"));
        // The object is exported before the service name is claimed, so whoever sees the name on
        // the bus also finds its properties.
        ASSERT_TRUE(side.registerObject(QString::fromLatin1(LinuxDeviceInformation::kHostnamePath),
                                        &hostnamed, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(
            side.registerService(QString::fromLatin1(LinuxDeviceInformation::kHostnameService)));
    }
    lirva::test::RecordingLogger logger{QStringLiteral("DeviceInformation")};
    // The reader gets a connection of its own, so its requests cross the bus as they would between
    // two programs.
    LinuxDeviceInformation information(bus.connect(QStringLiteral("app-side")), logger,
                                       [&param]() { return param.hostName; });
    EXPECT_EQ(test::runTask(information.computerNameAsync()), param.expected);
}

// Names are trimmed, and a blank one counts as missing: two spaces as the pretty name and an empty
// static name lead to "kernel-name". The rows with "localhost" show that the host name does not
// win while hostnamed has a name to give. With nothing at all the result is an empty string, not
// an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxDeviceInformationTest,
    ::testing::Values(NameCase{"PrettyName", true, QStringLiteral(" Anna’s laptop "),
                               QStringLiteral("anna-x1"), QStringLiteral("localhost"),
                               QStringLiteral("Anna’s laptop")},
                      NameCase{"NoPrettyNameGivesTheStaticName", true, QString(),
                               QStringLiteral("anna-x1"), QStringLiteral("localhost"),
                               QStringLiteral("anna-x1")},
                      NameCase{"BlankNamesGiveTheHostName", true, QStringLiteral("  "), QString(),
                               QStringLiteral("kernel-name"), QStringLiteral("kernel-name")},
                      NameCase{"NoHostnamedGivesTheHostName", false, QString(), QString(),
                               QStringLiteral("kernel-name"), QStringLiteral("kernel-name")},
                      NameCase{"NothingAtAll", false, QString(), QString(), QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LinuxDeviceInformationTest, WithoutABusTheHostNameIsTheName) {
    lirva::test::RecordingLogger logger{QStringLiteral("DeviceInformation")};
    // No connection was ever opened under this name, so the QDBusConnection is a disconnected one.
    // The fallback must still work, and its result is trimmed like the names from the bus.
    LinuxDeviceInformation information(QDBusConnection(QStringLiteral("no-bus")), logger,
                                       []() { return QStringLiteral(" kernel-name "); });
    EXPECT_EQ(test::runTask(information.computerNameAsync()), QStringLiteral("kernel-name"));
}

} // namespace
} // namespace lirva::app::base::device
