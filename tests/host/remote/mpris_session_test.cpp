// MPRIS calls from another client on a private session bus reach the
// "command" stream. The outer test starts `dbus-run-session` around this
// same program; the inner test runs only there.
#include "host/remote/mpris_media_key_monitor.h"
#include "host/remote/remote_media_keys.h"
#include "tests/host/remote/mpris_signal_recorder.h"

#include "tests/support/child_test_environment.h"
#include "tests/support/run_task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusVariant>

#include <gtest/gtest.h>

namespace lirva::host::remote {
namespace {

using toolkit::MethodCall;
using toolkit::Value;

// Tells the two runs of the same program apart. The outer test sets it for the child, where it
// turns the outer test off and the MprisInside tests on. The checks only ask whether it is set, so
// the value "1" is never read.
constexpr auto kMprisChildVariable = "LIRVA_MPRIS_SESSION";

TEST(MprisSession, PlayerCallsReachTheCommandStream) {
    // The filter given to the child already leaves this test out. The check also holds for a run
    // started by hand with the variable set, which would otherwise open a session inside the
    // session.
    if (qEnvironmentVariableIsSet(kMprisChildVariable)) {
        GTEST_SKIP() << "this is the session itself";
    }
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    ASSERT_FALSE(runSession.isEmpty()) << "dbus-run-session is missing: run scripts/bootstrap";
    QProcessEnvironment environment = ::lirva::test::childTestEnvironment();
    environment.insert(QString::fromLatin1(kMprisChildVariable), QStringLiteral("1"));
    // An inherited address would name the user's own bus. dbus-run-session sets the address of the
    // new bus for the program it starts.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(runSession, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("--gtest_filter=MprisInside.*")});
    ASSERT_TRUE(session.waitForStarted(30'000));
    // A generous bound against a hung bus; nothing depends on the time.
    const bool finished = session.waitForFinished(240'000);
    // Read before the assertions, so that a child that hangs still shows what it printed up to
    // then. Standard error is merged in, so both streams are in this text.
    const QByteArray output = session.readAll();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(session.exitCode(), 0) << output.constData();
    // Exit code 0 is not enough: a run in which the tests are skipped, or the filter matches none,
    // also ends with 0. Skipped tests are not counted as passed. The number has to follow the
    // count of MprisInside tests, so adding one means changing it here.
    EXPECT_TRUE(output.contains("[  PASSED  ] 3 tests")) << output.constData();
}

class MprisInside : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so an ordinary run of the program does not
    // put a player on the user's desktop bus.
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kMprisChildVariable)) {
            GTEST_SKIP() << "runs inside the private session bus only";
        }
    }
};

// Has its own named connection, apart from the QDBusConnection::sessionBus() that the monitor
// uses, so its calls cross the bus as those of another program would.
struct MprisClient {
    MprisClient()
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                            QStringLiteral("mpris-test-client"))) {}
    // Qt keeps connections by name, and connectToBus with a known name returns the old one.
    // Dropping the name gives the next client in this process a fresh connection.
    ~MprisClient() { QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-client")); }

    void call(const char *interface, const char *method, const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(MprisMediaKeyMonitor::kServiceName),
            QString::fromLatin1(MprisMediaKeyMonitor::kObjectPath), QString::fromLatin1(interface),
            QString::fromLatin1(method));
        message.setArguments(arguments);
        // Sent without waiting, because a blocking call would hold the thread whose event loop the
        // tests pump. The reply is dropped, so a refused call shows only as a command that does
        // not arrive.
        bus.asyncCall(message);
    }
    void player(const char *method) { call("org.mpris.MediaPlayer2.Player", method); }
    void setVolume(double volume) {
        // Properties.Set takes the interface, the property name and a variant. Without the
        // QDBusVariant wrapper the number would travel as a plain double and the call would not
        // fit that signature.
        call("org.freedesktop.DBus.Properties", "Set",
             {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Volume"),
              QVariant::fromValue(QDBusVariant(volume))});
    }

    QDBusConnection bus;
};

TEST_F(MprisInside, PlayerCallsBecomeCommands) {
    // Both lists are declared before the keys object, whose callbacks hold references to them, so
    // they are destroyed after it.
    std::vector<Value> commands;
    QStringList statuses;
    auto monitor =
        std::make_unique<MprisMediaKeyMonitor>([]() { return QDBusConnection::sessionBus(); });
    // Taken before the move, which hands over ownership but leaves the object where it is.
    MprisMediaKeyMonitor *mpris = monitor.get();
    RemoteMediaKeysDeps deps;
    deps.send = [&commands](const Value &command) { commands.push_back(command); };
    deps.monitor = std::move(monitor);
    deps.isActive = []() { return true; };
    deps.hasAccess = []() { return true; };
    deps.requestAccess = []() {};
    deps.openURL = [](const QString &) { return false; };
    deps.onStatus = [&statuses](const QString &status) { statuses << status; };
    RemoteMediaKeys keys(std::move(deps));
    // Set only now because the two need each other: the keys object is built from the monitor, and
    // the monitor reads its state from the keys object.
    mpris->setStateSource([&keys]() { return keys.state(); });

    ASSERT_EQ(keys.handleCall(
                  MethodCall{QStringLiteral("update"),
                             Value{{"enabled", true}, {"binding", "remote"}, {"playing", true}}}),
              toolkit::MethodResult(Value("monitoring")));
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(MprisMediaKeyMonitor::kServiceName)));

    MprisClient client;
    // Each call waits for the command before it: a busy machine's bus may
    // hand calls made in one go to the program in another order (seen under
    // load), and the order is what this test reads.
    client.player("PlayPause");
    ASSERT_TRUE(test::pumpUntil([&commands]() { return commands.size() == 1; }));
    client.player("Next");
    ASSERT_TRUE(test::pumpUntil([&commands]() { return commands.size() == 2; }));
    client.player("Previous");
    ASSERT_TRUE(test::pumpUntil([&commands]() { return commands.size() == 3; }));
    // No wait is needed between these two. Play adds no command, and the state stays "playing"
    // because only an update call changes it here. The fourth command is therefore the one from
    // Pause, in whichever order they arrive.
    client.player("Play"); // already playing: nothing to do
    client.player("Pause");
    ASSERT_TRUE(test::pumpUntil([&commands]() { return commands.size() == 4; }));
    // An absolute volume comes out as a single step: 0.9 gives volumeUp and the following 0.2
    // gives volumeDown. The level itself is not part of the command.
    client.setVolume(0.9);
    ASSERT_TRUE(test::pumpUntil([&commands]() { return commands.size() == 5; }));
    client.setVolume(0.2);
    ASSERT_TRUE(test::pumpUntil([&commands]() { return commands.size() == 6; })) << commands.size();
    const auto command = [](const char *action) {
        return Value{{"binding", "remote"}, {"action", action}, {"fine", false}};
    };
    // Pause has no action of its own and arrives as togglePlayPause, like PlayPause. The binding
    // is the one given in the update call.
    EXPECT_EQ(commands, (std::vector<Value>{command("togglePlayPause"), command("next"),
                                            command("previous"), command("togglePlayPause"),
                                            command("volumeUp"), command("volumeDown")}));

    // Capture off: the player leaves the bus.
    static_cast<void>(
        keys.handleCall(MethodCall{QStringLiteral("update"), Value{{"enabled", false}}}));
    // Asked of the bus at once, with no pumping before it, so the name must be released by the
    // time handleCall returns.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(MprisMediaKeyMonitor::kServiceName)));
    EXPECT_EQ(statuses, (QStringList{"monitoring", "inactive"}));
}

// A metadata value as it arrives: a nested a{sv}.
QVariantMap mprisMetadataOf(const QVariant &value) {
    // Qt leaves a map nested in a variant undecoded, as a QDBusArgument, and it has to be cast
    // before its keys can be read.
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
}

TEST_F(MprisInside, StatusAndMetadataChangesAreAnnounced) {
    auto monitor =
        std::make_unique<MprisMediaKeyMonitor>([]() { return QDBusConnection::sessionBus(); });
    MprisMediaKeyMonitor *mpris = monitor.get();
    RemoteMediaKeysDeps deps;
    deps.send = [](const Value &) {};
    deps.monitor = std::move(monitor);
    deps.isActive = []() { return true; };
    deps.hasAccess = []() { return true; };
    deps.requestAccess = []() {};
    deps.openURL = [](const QString &) { return false; };
    deps.onStatus = [](const QString &) {};
    RemoteMediaKeys keys(std::move(deps));
    mpris->setStateSource([&keys]() { return keys.state(); });
    const auto update = [&keys](bool playing, const char *title) {
        return keys.handleCall(MethodCall{QStringLiteral("update"), Value{{"enabled", true},
                                                                          {"binding", "remote"},
                                                                          {"playing", playing},
                                                                          {"title", title},
                                                                          {"artist", "Ayla"}}});
    };
    // Sets the starting point before the recorder listens. The changes below are counted from
    // "playing" and the title "First".
    ASSERT_EQ(update(true, "First"), toolkit::MethodResult(Value("monitoring")));

    MprisClient client;
    MprisSignalRecorder recorder;
    // The empty service name accepts any sender, and the object path narrows the match. The slot
    // is named by a string that is checked only at run time, so the result is asserted.
    ASSERT_TRUE(client.bus.connect(
        QString(), QString::fromLatin1(MprisMediaKeyMonitor::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
        &recorder, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));

    static_cast<void>(update(false, "First"));  // status only
    static_cast<void>(update(false, "Second")); // metadata only
    static_cast<void>(update(false, "Second")); // nothing changed: no signal
    static_cast<void>(update(true, "Third"));   // both
    ASSERT_TRUE(test::pumpUntil([&recorder]() { return recorder.changes.size() >= 3; }))
        << recorder.changes.size();

    const auto &changes = recorder.changes;
    // The wait accepts three or more, so an extra signal fails here or in the key checks below. If
    // the repeated "Second" were announced, for example, it would take the place of the third
    // change.
    ASSERT_EQ(changes.size(), 3u);
    for (const auto &change : changes) {
        EXPECT_EQ(change.interface, QStringLiteral("org.mpris.MediaPlayer2.Player"));
        // New values travel in the signal itself and are not merely marked as outdated for the
        // client to fetch.
        EXPECT_TRUE(change.invalidated.isEmpty());
    }
    EXPECT_EQ(changes[0].changed.keys(), QStringList{"PlaybackStatus"});
    EXPECT_EQ(changes[0].changed.value("PlaybackStatus").toString(), QStringLiteral("Paused"));
    EXPECT_EQ(changes[1].changed.keys(), QStringList{"Metadata"});
    const QVariantMap second = mprisMetadataOf(changes[1].changed.value("Metadata"));
    EXPECT_EQ(second.value("xesam:title").toString(), QStringLiteral("Second"));
    EXPECT_EQ(second.value("xesam:artist").toStringList(), QStringList{"Ayla"});
    // QVariantMap sorts its keys, so this order holds however the signal was put together.
    EXPECT_EQ(changes[2].changed.keys(), (QStringList{"Metadata", "PlaybackStatus"}));
    EXPECT_EQ(changes[2].changed.value("PlaybackStatus").toString(), QStringLiteral("Playing"));
    EXPECT_EQ(mprisMetadataOf(changes[2].changed.value("Metadata")).value("xesam:title").toString(),
              QStringLiteral("Third"));
}

TEST_F(MprisInside, NoSessionBusIsUnavailable) {
    // connectToBus does not throw for an address that cannot be reached. It returns a connection
    // that is not connected, and the monitor has to notice that when it starts.
    auto monitor = std::make_unique<MprisMediaKeyMonitor>([]() {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                             QStringLiteral("mpris-test-nobus"));
    });
    RemoteMediaKeysDeps deps;
    deps.send = [](const Value &) {};
    deps.monitor = std::move(monitor);
    deps.isActive = []() { return true; };
    deps.hasAccess = []() { return true; };
    deps.requestAccess = []() {};
    deps.openURL = [](const QString &) { return false; };
    deps.onStatus = [](const QString &) {};
    RemoteMediaKeys keys(std::move(deps));
    // Capture is enabled, a binding is given, the program is active and access is granted, so only
    // the failed start can decide the answer.
    EXPECT_EQ(keys.handleCall(
                  MethodCall{QStringLiteral("update"), Value{{"enabled", true}, {"binding", "b"}}}),
              toolkit::MethodResult(Value("unavailable")));
}

} // namespace
} // namespace lirva::host::remote
