// The program's own player on the desktop's media controls: another client
// on a private session bus plays, pauses and skips the simulated player and
// reads what it publishes; a shared session's capture borrows the name. The
// outer test starts `dbus-run-session` around this same program; the inner
// tests run only there.
#include "host/platform/simulated_music_player.h"
#include "host/remote/mpris_local_player.h"
#include "host/remote/mpris_media_key_monitor.h"
#include "tests/host/remote/mpris_signal_recorder.h"

#include "tests/support/child_test_environment.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

#include <gtest/gtest.h>

#include <limits>

namespace lirva::host::remote {
namespace {

// Runs its own executable a second time under dbus-run-session, with an environment variable
// marking the child: the launching test skips in the child, and the fixture's tests skip outside
// it. Inside, a rig joins a simulated player, the bus object in front of it and a client on a
// second connection, all on one thread, so a method call is answered only while the event loop
// turns. The tests queue songs, register the object, then call methods and read properties back,
// or collect signals in a recorder connected before the action that should cause them.
constexpr auto kLocalChildVariable = "LIRVA_MPRIS_LOCAL_SESSION";
constexpr auto kName = "org.mpris.MediaPlayer2.lirva";
constexpr auto kPath = "/org/mpris/MediaPlayer2";
constexpr auto kPlayer = "org.mpris.MediaPlayer2.Player";

// The parent half: it passes only if the child process finishes, exits with 0 and reports the
// expected number of passed tests. On a failure the child's whole output becomes the message.
TEST(MprisLocalSession, TheLocalPlayerAnswersOnAPrivateBus) {
    // Without this guard a child started with no filter would open a session inside the session,
    // and so on.
    if (qEnvironmentVariableIsSet(kLocalChildVariable)) {
        GTEST_SKIP() << "this is the session itself";
    }
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    ASSERT_FALSE(runSession.isEmpty()) << "dbus-run-session is missing: run scripts/bootstrap";
    QProcessEnvironment environment = ::lirva::test::childTestEnvironment();
    environment.insert(QString::fromLatin1(kLocalChildVariable), QStringLiteral("1"));
    // The desktop's bus must not leak into the child; dbus-run-session sets the address of the bus
    // it starts itself.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess session;
    session.setProcessEnvironment(environment);
    // Merged, so that one read returns the test results and any error text in the order they were
    // written.
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(runSession, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("--gtest_filter=MprisLocalInside.*")});
    ASSERT_TRUE(session.waitForStarted(30'000));
    // A generous bound against a hung bus; nothing depends on the time.
    const bool finished = session.waitForFinished(240'000);
    const QByteArray output = session.readAll();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(session.exitCode(), 0) << output.constData();
    // Exit code 0 alone is not enough, because GoogleTest also returns it when tests are skipped
    // or the filter matches none. The number is that of the fixture's tests, so adding or removing
    // one means changing it here.
    EXPECT_TRUE(output.contains("[  PASSED  ] 4 tests")) << output.constData();
}

class MprisLocalInside : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so an ordinary run of this program never
    // claims the player's name on the developer's own desktop.
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kLocalChildVariable)) {
            GTEST_SKIP() << "runs inside the private session bus only";
        }
    }
};

// A desktop's media controls: calls and property reads from another connection.
struct LocalMprisClient {
    // A connection of its own name is separate from sessionBus(), which the player's object uses,
    // so calls really travel through the bus daemon as another program's would.
    LocalMprisClient()
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                            QStringLiteral("mpris-local-client"))) {}
    // Qt keeps named connections in a global table. Dropping the name lets the next rig open a
    // fresh connection instead of getting this one back.
    ~LocalMprisClient() {
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-local-client"));
    }

    // Calls a method of the player interface and waits for its reply. An error reply fails the
    // test, so calls with nothing to do, such as Pause while paused, must still be answered
    // normally. Needs clock to be set.
    void player(const char *method, const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kName), QString::fromLatin1(kPath), QString::fromLatin1(kPlayer),
            QString::fromLatin1(method));
        message.setArguments(arguments);
        // Answered by this same thread: wait by turning the loop.
        QDBusPendingCall pending = bus.asyncCall(message);
        EXPECT_TRUE(test::pumpUntil([&pending]() { return pending.isFinished(); }, *clock));
        EXPECT_FALSE(pending.isError()) << method << pending.error().message().toStdString();
    }
    // Asks the bus anew on each use, so the result is the state at that moment. An error reply
    // gives an invalid QVariant, not a failure by itself; status() then returns an empty string.
    QVariant property(const char *name) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kName), QString::fromLatin1(kPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({QString::fromLatin1(kPlayer), QString::fromLatin1(name)});
        // Get wraps its result in a D-Bus variant, hence the second unwrapping below.
        QDBusPendingReply<QDBusVariant> pending = bus.asyncCall(message);
        EXPECT_TRUE(test::pumpUntil([&pending]() { return pending.isFinished(); }, *clock));
        return pending.isError() ? QVariant() : pending.value().variant();
    }
    QString status() { return property("PlaybackStatus").toString(); }
    // A map inside a variant arrives still marshalled as a QDBusArgument, so it has to be cast
    // before its keys can be read.
    QVariantMap metadata() {
        return qdbus_cast<QVariantMap>(property("Metadata").value<QDBusArgument>());
    }

    QDBusConnection bus;
    // Not owned. LocalRig sets it after construction, and every call dereferences it, so a client
    // cannot be used alone.
    utils::VirtualScheduler *clock = nullptr;
};

// The songs differ on purpose: the first has an album and a cover, the second neither, which lets
// a skip show that old metadata does not linger. Lengths are in seconds and are published in
// microseconds.
QList<platform::Song> localQueue() {
    return {
        platform::Song{QStringLiteral("s1"), QStringLiteral("Morning Tide"), QStringLiteral("Ayla"),
                       QStringLiteral("Coastline"), std::nullopt, 215.2, true,
                       QStringLiteral("https://art.example/coastline/512x512bb.jpg")},
        platform::Song{QStringLiteral("s2"), QStringLiteral("Paper Moon"), QStringLiteral("Bren"),
                       std::nullopt, std::nullopt, 180.0},
        platform::Song{QStringLiteral("s3"), QStringLiteral("Last Light"), QStringLiteral("Cato"),
                       QStringLiteral("Dusk"), std::nullopt, 240.0},
    };
}

// The member order matters: the player refers to the clock and the local object to the player, so
// each is built after what it uses and destroyed before it.
struct LocalRig {
    utils::VirtualScheduler clock;
    platform::SimulatedMusicPlayer player{clock};
    MprisLocalPlayer local{[]() { return QDBusConnection::sessionBus(); }, player};
    LocalMprisClient client;

    LocalRig() { client.clock = &clock; }
    // Asks the bus daemon whether anyone owns the name, not who does; isRegistered() on the local
    // object tells the two apart.
    [[nodiscard]] bool nameTaken() const {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(kName));
    }
};

TEST_F(MprisLocalInside, PlayPauseAndSkipsDriveThePlayerAndTheSongIsPublished) {
    LocalRig rig;
    ASSERT_TRUE(rig.local.start());
    ASSERT_TRUE(rig.nameTaken());
    // Nothing queued yet.
    EXPECT_EQ(rig.client.status(), QStringLiteral("Stopped"));
    // With an empty queue, Play is answered without an error and leaves the player stopped.
    rig.client.player("Play");
    EXPECT_EQ(rig.client.status(), QStringLiteral("Stopped"));

    // The app plays a queue.
    rig.player.setQueue(localQueue());
    test::runTask(rig.player.playAsync());
    EXPECT_EQ(rig.client.status(), QStringLiteral("Playing"));
    QVariantMap metadata = rig.client.metadata();
    EXPECT_EQ(metadata.value("xesam:title").toString(), QStringLiteral("Morning Tide"));
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{"Ayla"});
    EXPECT_EQ(metadata.value("xesam:album").toString(), QStringLiteral("Coastline"));
    // 215.2 s times 1,000,000 is 215,200,000 microseconds.
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 215'200'000);
    EXPECT_EQ(metadata.value("mpris:artUrl").toString(),
              QStringLiteral("https://art.example/coastline/512x512bb.jpg"));

    rig.client.player("PlayPause");
    // Read with no further wait: the pause must already hold when the call is answered. Play and
    // the skips below are polled, since their effect may come after the reply.
    EXPECT_EQ(rig.client.status(), QStringLiteral("Paused"));
    rig.client.player("Pause"); // already paused: nothing to do
    EXPECT_EQ(rig.client.status(), QStringLiteral("Paused"));
    rig.client.player("Play");
    ASSERT_TRUE(test::pumpUntil([&rig]() { return rig.client.status() == "Playing"; }, rig.clock));

    rig.client.player("Next");
    ASSERT_TRUE(test::pumpUntil(
        [&rig]() { return rig.client.metadata().value("xesam:title") == "Paper Moon"; },
        rig.clock));
    metadata = rig.client.metadata();
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{"Bren"});
    // A missing album means no key at all, not an empty string.
    EXPECT_FALSE(metadata.contains("xesam:album"));
    // The cover follows the song: this one has none.
    EXPECT_FALSE(metadata.contains("mpris:artUrl"));
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 180'000'000);
    rig.client.player("Previous");
    ASSERT_TRUE(test::pumpUntil(
        [&rig]() { return rig.client.metadata().value("xesam:title") == "Morning Tide"; },
        rig.clock));
    // The log shows that each call reached the player as exactly one skip, in this order.
    EXPECT_EQ(rig.player.callLog().filter(QStringLiteral("skipTo")),
              (QStringList{"skipToNextEntry", "skipToPreviousEntry"}));
}

TEST_F(MprisLocalInside, ChangesOfStatusAndSongAreAnnounced) {
    LocalRig rig;
    rig.player.setQueue(localQueue());
    // Playing before the object is registered, so the song and status set up here are not among
    // the changes recorded later.
    test::runTask(rig.player.playAsync());
    ASSERT_TRUE(rig.local.start());
    MprisSignalRecorder recorder;
    // The empty service name accepts the signal from any sender; path, interface and signal name
    // do the filtering. The slot's parameter types must match the signal's signature, or connect
    // returns false.
    ASSERT_TRUE(rig.client.bus.connect(QString(), QString::fromLatin1(kPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"), &recorder,
                                       SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    rig.client.player("Next");
    ASSERT_TRUE(test::pumpUntil([&recorder]() { return !recorder.changes.empty(); }, rig.clock));
    // The first change after Next must itself carry the new song; an unrelated one sent before it
    // would fail the checks below.
    const auto &change = recorder.changes.front();
    EXPECT_EQ(change.interface, QString::fromLatin1(kPlayer));
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(change.changed.value("Metadata").value<QDBusArgument>());
    EXPECT_EQ(metadata.value("xesam:title").toString(), QStringLiteral("Paper Moon"));
    rig.client.player("Pause");
    ASSERT_TRUE(test::pumpUntil(
        [&recorder]() {
            // Looks at the newest change only. One without PlaybackStatus gives an invalid
            // QVariant, which is unequal to the text, so the wait goes on.
            return !recorder.changes.empty() &&
                   recorder.changes.back().changed.value("PlaybackStatus") == "Paused";
        },
        rig.clock));
}

TEST_F(MprisLocalInside, ASharedSessionsCaptureBorrowsTheNameAndGivesItBack) {
    LocalRig rig;
    rig.player.setQueue(localQueue());
    test::runTask(rig.player.playAsync());
    ASSERT_TRUE(rig.local.start());
    std::vector<quint16> captured;
    auto capture =
        std::make_unique<MprisMediaKeyMonitor>([]() { return QDBusConnection::sessionBus(); });
    // Takes over the capture but only borrows the local player, so it has to be destroyed before
    // the rig; being declared later ensures that.
    SharedNameMediaKeyMonitor shared(std::move(capture), &rig.local);
    ASSERT_TRUE(
        shared.start([&captured](const MediaKeyEvent &event) -> std::optional<MediaKeyEvent> {
            // Counts key-down events alone, so a press that also reports its release is still
            // recorded once.
            if (event.keyState() == MediaKeyEvent::kKeyDown) {
                captured.push_back(event.keyCode());
            }
            return std::nullopt;
        }));
    EXPECT_FALSE(rig.local.isRegistered());
    // The local player has let go, yet the name is still owned: the capture holds it now.
    EXPECT_TRUE(rig.nameTaken());
    // The session's keys go to the capture, not to the local player.
    rig.client.player("Next");
    EXPECT_EQ(captured, (std::vector<quint16>{media_key::kNext}));
    EXPECT_EQ(rig.player.callLog().filter(QStringLiteral("skipTo")), QStringList{});

    shared.stop();
    // Checked without turning the loop, so stop() must have registered the local player again
    // before it returns.
    EXPECT_TRUE(rig.local.isRegistered());
    rig.client.player("Next");
    ASSERT_TRUE(test::pumpUntil(
        [&rig]() { return rig.client.metadata().value("xesam:title") == "Paper Moon"; },
        rig.clock));
}

// One seek request and its outcome. For Seek the track flag is unused, and the last field tells
// whether a Seeked signal must follow.
struct LocalSeekCase {
    const char *name;
    const char *method;
    // Seek: the offset; SetPosition: the position (microseconds).
    qlonglong value;
    // SetPosition: whether it names the playing song.
    bool currentTrack;
    const char *expectedTitle;
    qlonglong expectedPositionUs;
    bool seeked;
};

// Seek is relative and clamps at the start: 30 s minus 50 s gives 0. Past the end, 30 s plus 200 s
// is 230 s, over 215.2 s, so the next song begins at 0 with no Seeked signal. The largest offset
// plus 30 s would overflow 64 bits, and must still count as past the end. SetPosition is absolute
// and accepts 0 up to the length inclusive: 215,200,000 is taken, while 215,200,001, -1 or another
// track's id leaves the position at 30 s.
TEST_F(MprisLocalInside, SeeksMoveThePlayerWithinTheSongAndPastItsEndToTheNext) {
    // The first song is 215.2 s long; each case starts paused at 30 s.
    const LocalSeekCase cases[] = {
        {"forward", "Seek", 10'000'000, true, "Morning Tide", 40'000'000, true},
        {"backPastTheStart", "Seek", -50'000'000, true, "Morning Tide", 0, true},
        {"pastTheEnd", "Seek", 200'000'000, true, "Paper Moon", 0, false},
        {"hugeOffset", "Seek", std::numeric_limits<qlonglong>::max(), true, "Paper Moon", 0, false},
        {"hugeNegativeOffset", "Seek", std::numeric_limits<qlonglong>::min(), true, "Morning Tide",
         0, true},
        {"setPosition", "SetPosition", 100'000'000, true, "Morning Tide", 100'000'000, true},
        {"theLastMoment", "SetPosition", 215'200'000, true, "Morning Tide", 215'200'000, true},
        {"staleSong", "SetPosition", 100'000'000, false, "Morning Tide", 30'000'000, false},
        {"negativePosition", "SetPosition", -1, true, "Morning Tide", 30'000'000, false},
        {"pastTheLength", "SetPosition", 215'200'001, true, "Morning Tide", 30'000'000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalRig rig;
        rig.player.setQueue(localQueue());
        test::runTask(rig.player.playAsync());
        // Paused, so that the position cannot advance while the loop turns and can be compared
        // exactly.
        rig.player.pause();
        rig.player.setPlaybackTime(30.0);
        ASSERT_TRUE(rig.local.start());
        MprisSignalRecorder recorder;
        ASSERT_TRUE(rig.client.bus.connect(QString(), QString::fromLatin1(kPath),
                                           QString::fromLatin1(kPlayer), QStringLiteral("Seeked"),
                                           &recorder, SLOT(seeked(qlonglong))));
        EXPECT_TRUE(rig.client.property("CanSeek").toBool());
        if (QLatin1String(c.method) == QLatin1String("Seek")) {
            // fromValue keeps the 64-bit integer type, which becomes the D-Bus signature of the
            // call.
            rig.client.player(c.method, {QVariant::fromValue(c.value)});
        } else {
            // The id is read from the published metadata, as a real client would do; the other
            // path names no song in the queue.
            const QString track =
                c.currentTrack
                    ? qdbus_cast<QDBusObjectPath>(rig.client.metadata().value("mpris:trackid"))
                          .path()
                    : QStringLiteral("/org/lirva/track/gone");
            rig.client.player(c.method, {QVariant::fromValue(QDBusObjectPath(track)),
                                         QVariant::fromValue(c.value)});
        }
        // For cases that stay on the first song this holds at once; it is a real wait only when
        // the seek moves on to the next.
        ASSERT_TRUE(test::pumpUntil(
            [&rig, &c]() { return rig.client.metadata().value("xesam:title") == c.expectedTitle; },
            rig.clock));
        EXPECT_EQ(rig.client.property("Position").toLongLong(), c.expectedPositionUs);
        if (c.seeked) {
            ASSERT_TRUE(
                test::pumpUntil([&recorder]() { return !recorder.seeks.empty(); }, rig.clock));
            // Comparing the whole list also catches a signal sent twice.
            EXPECT_EQ(recorder.seeks, std::vector<qlonglong>{c.expectedPositionUs});
        } else {
            // A round trip on the bus lets a stray signal arrive first.
            EXPECT_FALSE(rig.client.status().isEmpty());
            EXPECT_EQ(recorder.seeks, std::vector<qlonglong>{});
        }
        // The next case registers the same name on the same shared connection, so this one gives
        // it up first.
        rig.local.stop();
    }
}

} // namespace
} // namespace lirva::host::remote
