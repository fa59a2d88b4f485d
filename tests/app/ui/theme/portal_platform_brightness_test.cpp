// The desktop's dark style through the settings portal, against a small fake
// portal on a private session bus that the test starts.
#include "app/ui/theme/platform_brightness.h"
#include "app/ui/theme/portal_platform_brightness.h"
#include "tests/app/ui/theme/fake_settings_portal.h"
#include "tests/support/run_task.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lirva::app::ui::theme {
namespace {

using lirva::test::runTask;
using test::FakeSettingsPortal;

// A private session bus for one test: `dbus-daemon --session`, owned by the
// test and stopped with it.
class PrivateSessionBus {
public:
    // Every early return leaves the address empty, and the tests assert on that before they
    // connect.
    PrivateSessionBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return;
        }
        // Without --nofork the daemon could detach from this process, and terminate() in the
        // destructor would miss it. The printed address is the one way to learn where the bus
        // listens.
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        // Bounds against a broken daemon only; nothing depends on the time.
        if (!process_.waitForStarted(10'000)) {
            return;
        }
        // Output may arrive in pieces, so this waits for a whole line. It also ends when the
        // daemon exits or stays silent for the full wait, and then the line read below may be
        // empty.
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {
        }
        // The line's newline is not part of the address, so it is cut off.
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        // Does nothing harmful when the daemon was not started: there is no process to end and the
        // wait returns at once.
        process_.terminate();
        process_.waitForFinished(10'000);
    }

    [[nodiscard]] const QString &address() const { return address_; }

    QDBusConnection connect(const QString &name) {
        // Qt keeps connections in a process-wide table by name, so the names are noted here for
        // disconnectAll.
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }
    // Needed between cases: connectToBus with a name still in the table hands back the old
    // connection, which would belong to the previous case's daemon.
    void disconnectAll() {
        for (const QString &name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        names_.clear();
    }

private:
    QProcess process_;
    QString address_;
    QStringList names_;
};

// One row of the table: what the portal says, what the palette says, and which brightness must
// win.
struct PortalCase {
    const char *name;
    // None: no portal on the bus.
    std::optional<uint> scheme;
    Brightness palette;
    Brightness expected;
    bool readOneKnown = true;
};

class PortalBrightnessTable : public ::testing::TestWithParam<PortalCase> {
protected:
    // Runs after the test body's locals are gone and before bus_ is destroyed, so the connections
    // close while the daemon is still running.
    void TearDown() override { bus_.disconnectAll(); }
    PrivateSessionBus bus_;
};

TEST_P(PortalBrightnessTable, ReadsTheDesktopsScheme) {
    const PortalCase &c = GetParam();
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon is missing: run scripts/bootstrap";
    QDBusConnection portalBus = bus_.connect(QStringLiteral("portal-side"));
    ASSERT_TRUE(portalBus.isConnected());
    // The fallback 0 has no effect on the result: without a scheme the object is not registered,
    // so nobody can ask it.
    FakeSettingsPortal portal(c.scheme.value_or(0), c.readOneKnown);
    if (c.scheme) {
        // The object comes before the service name, so a client that sees the name can already
        // call it.
        ASSERT_TRUE(portalBus.registerObject(
            QString::fromLatin1(PortalPlatformBrightness::kPath), &portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(
            portalBus.registerService(QString::fromLatin1(PortalPlatformBrightness::kService)));
    }
    PortalPlatformBrightness brightness(bus_.connect(QStringLiteral("app-side")),
                                        std::make_unique<FixedPlatformBrightness>(c.palette));
    // Before the answer: the palette.
    EXPECT_EQ(brightness.current(), c.palette);
    // The portal's slots run in this thread, so its answer needs the event loop, which the task's
    // run gives it.
    runTask(brightness.settle());
    EXPECT_EQ(brightness.current(), c.expected) << c.name;
}

// Scheme 1 means dark and 2 light, each tried over the opposite palette so the portal's word
// shows. With 0, 7 or no portal the expected value equals the palette. The last row turns ReadOne
// off, so dark can come through Read alone.
INSTANTIATE_TEST_SUITE_P(
    Schemes, PortalBrightnessTable,
    ::testing::Values(
        PortalCase{"prefer_dark_over_a_light_palette", 1u, Brightness::light, Brightness::dark},
        PortalCase{"prefer_light_over_a_dark_palette", 2u, Brightness::dark, Brightness::light},
        PortalCase{"no_preference_keeps_a_dark_palette", 0u, Brightness::dark, Brightness::dark},
        PortalCase{"no_preference_keeps_a_light_palette", 0u, Brightness::light, Brightness::light},
        PortalCase{"unknown_value_is_no_preference", 7u, Brightness::dark, Brightness::dark},
        PortalCase{"portal_missing_keeps_the_palette", std::nullopt, Brightness::dark,
                   Brightness::dark},
        PortalCase{"old_portal_answers_through_read", 1u, Brightness::light, Brightness::dark,
                   false}),
    [](const ::testing::TestParamInfo<PortalCase> &info) { return std::string(info.param.name); });

// Walks one live object through portal and palette changes, counting its signals: three from the
// portal and one from the palette make four.
TEST(PortalBrightness, FollowsChangesWhileRunning) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is missing: run scripts/bootstrap";
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal-live"));
    FakeSettingsPortal portal(2, true);
    ASSERT_TRUE(portalBus.registerObject(
        QString::fromLatin1(PortalPlatformBrightness::kPath), &portal,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(portalBus.registerService(QString::fromLatin1(PortalPlatformBrightness::kService)));
    auto palette = std::make_unique<FixedPlatformBrightness>(Brightness::light);
    // Ownership moves into the brightness object below, so this pointer is good only inside the
    // inner block.
    FixedPlatformBrightness *paletteView = palette.get();
    {
        PortalPlatformBrightness brightness(bus.connect(QStringLiteral("app-live")),
                                            std::move(palette));
        runTask(brightness.settle());
        ASSERT_EQ(brightness.current(), Brightness::light);
        // Attached after the first answer has settled, so the count starts at zero with scheme 2
        // in force.
        QSignalSpy changed(&brightness, &PlatformBrightness::changed);

        // The desktop turns dark: one change, dark.
        portal.set(portalBus, 1);
        // Signals cross the bus and need the event loop; wait() runs it until the next change or
        // the time limit.
        ASSERT_TRUE(changed.wait(10'000));
        EXPECT_EQ(brightness.current(), Brightness::dark);
        EXPECT_EQ(changed.count(), 1);

        // Back to no preference: the palette (light) decides again.
        portal.set(portalBus, 0);
        ASSERT_TRUE(changed.wait(10'000));
        EXPECT_EQ(brightness.current(), Brightness::light);

        // With no preference, a palette change passes through at once.
        paletteView->set(Brightness::dark);
        // No wait here: the palette is an object in this process, and its change has to show by
        // the time set() returns.
        EXPECT_EQ(brightness.current(), Brightness::dark);
        EXPECT_EQ(changed.count(), 3);

        // While the portal says light, the palette is overruled.
        portal.set(portalBus, 2);
        ASSERT_TRUE(changed.wait(10'000));
        EXPECT_EQ(brightness.current(), Brightness::light);
        // The palette was dark already, so it goes to light and back. It ends opposite to the
        // portal's light, so a palette that got through would show in the value or in the count.
        paletteView->set(Brightness::light);
        paletteView->set(Brightness::dark);
        EXPECT_EQ(brightness.current(), Brightness::light);
        EXPECT_EQ(changed.count(), 4);
    }
    // Done after the block, so the brightness object is gone before its connection is closed.
    QDBusConnection::disconnectFromBus(QStringLiteral("app-live"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-live"));
}

// A failed connectToBus still returns an object, just not a connected one. Settling must finish
// all the same, with no scheme known and the palette's dark kept.
TEST(PortalBrightness, WithoutABusThePaletteDecides) {
    PortalPlatformBrightness brightness(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                      QStringLiteral("portal-nobus")),
        std::make_unique<FixedPlatformBrightness>(Brightness::dark));
    runTask(brightness.settle());
    EXPECT_EQ(brightness.current(), Brightness::dark);
    EXPECT_FALSE(brightness.scheme().has_value());
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-nobus"));
}

} // namespace
} // namespace lirva::app::ui::theme
