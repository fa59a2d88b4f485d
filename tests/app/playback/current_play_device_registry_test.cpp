/*
 * Exercises the registry that maps device ids to blocs: the primary bloc stands for this computer,
 * and a factory makes a mirror for each other device. Tests feed it device lists or activate ids,
 * then check which bloc is active, what the factory created and how often the change signal fired.
 * Closing a dropped bloc needs the scheduler to run, so settle() comes before the isClosed checks.
 */
#include "api/models/owner_playback_device_dto.h"
#include "app/playback/current_play_device_registry.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

using api::models::OwnerPlaybackDeviceDto;

// The id is passed on exactly as given, so a test can hand over padded or empty ids.
OwnerPlaybackDeviceDto registryDevice(const char *id, bool current = false) {
    OwnerPlaybackDeviceDto device;
    device.deviceId = QString::fromLatin1(id);
    device.isCurrentDevice = current;
    return device;
}

// A registry over a primary bloc; device blocs come from the same factory
// the app registers (no native binding, the device id in the logger name).
class CurrentPlayDeviceRegistryTest : public ::testing::Test {
protected:
    CurrentPlayDeviceRegistryTest() {
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        primary = std::make_shared<CurrentPlayBloc>(deps, true);
        registry =
            std::make_unique<CurrentPlayDeviceRegistry>(primary, [this, deps](const QString &id) {
                created << id;
                return std::make_shared<CurrentPlayBloc>(deps, false, id);
            });
        QObject::connect(registry.get(), &CurrentPlayDeviceRegistry::changed, registry.get(),
                         [this]() { ++notifications; });
    }

    void settle() { scheduler.runPending(); }

    utils::VirtualScheduler scheduler;
    std::shared_ptr<CurrentPlayBloc> primary;
    std::unique_ptr<CurrentPlayDeviceRegistry> registry;
    QStringList created;
    int notifications = 0;
};

TEST_F(CurrentPlayDeviceRegistryTest, BeforeAnyDeviceThePrimaryBlocIsActive) {
    EXPECT_EQ(registry->activeBloc(), primary);
    EXPECT_TRUE(registry->owns(primary.get()));
    // An id of blanks counts as no device: it yields the primary bloc and sends no change signal.
    EXPECT_EQ(registry->activate(QStringLiteral("  ")), primary);
    EXPECT_EQ(registry->activatePrimary(), primary);
    EXPECT_EQ(notifications, 0);
}

TEST_F(CurrentPlayDeviceRegistryTest, SyncSelectsThisComputerAndMakesMirrorsForOthers) {
    // " me " is trimmed and the empty id dropped, which leaves two devices. Only "tv" goes to the
    // factory, and the whole list causes a single notification.
    registry->syncDevices({registryDevice(" me ", true), registryDevice("tv"), registryDevice("")});
    EXPECT_EQ(registry->primaryDeviceId(), QStringLiteral("me"));
    EXPECT_EQ(registry->selectedDeviceId(), QStringLiteral("me"));
    EXPECT_EQ(registry->deviceCount(), 2);
    EXPECT_EQ(created, QStringList{QStringLiteral("tv")});
    EXPECT_EQ(registry->activeBloc(), primary);
    EXPECT_EQ(notifications, 1);

    // The padded id finds the mirror made by the sync, so created still has one entry further
    // down.
    const auto tv = registry->activate(QStringLiteral(" tv "));
    EXPECT_NE(tv, primary);
    EXPECT_FALSE(tv->bindNativeState());
    EXPECT_EQ(tv->deviceId(), QStringLiteral("tv"));
    EXPECT_EQ(tv->logger().name(), QStringLiteral("flowCurrentPlay:tv"));
    EXPECT_EQ(registry->activeBloc(), tv);
    EXPECT_TRUE(registry->owns(tv.get()));
    EXPECT_EQ(notifications, 2);
    // The same selection again changes nothing.
    registry->activate(QStringLiteral("tv"));
    EXPECT_EQ(notifications, 2);

    // The same list again: nothing new.
    registry->syncDevices({registryDevice("me", true), registryDevice("tv")});
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(created.size(), 1);

    // The removed device was the selected one, so the selection falls back to "me". The local tv
    // pointer keeps the bloc alive for the checks after the registry has let go of it.
    registry->removeDevice(QStringLiteral("tv"));
    settle();
    EXPECT_TRUE(tv->isClosed());
    EXPECT_FALSE(registry->owns(tv.get()));
    EXPECT_EQ(registry->selectedDeviceId(), QStringLiteral("me"));
    EXPECT_EQ(registry->activeBloc(), primary);
    EXPECT_EQ(notifications, 3);
    // Removing an unknown device says nothing.
    registry->removeDevice(QStringLiteral("tv"));
    EXPECT_EQ(notifications, 3);
}

TEST_F(CurrentPlayDeviceRegistryTest, ABlocMadeBeforeItsIdWasKnownAsThisComputerIsClosed) {
    // No list has named this computer yet, so "me" gets a mirror. Once the sync marks it as
    // current, that mirror is closed and the id leads to the primary bloc.
    const auto early = registry->blocFor(QStringLiteral("me"));
    EXPECT_NE(early, primary);
    registry->syncDevices({registryDevice("me", true)});
    settle();
    EXPECT_TRUE(early->isClosed());
    EXPECT_FALSE(primary->isClosed());
    EXPECT_EQ(registry->blocFor(QStringLiteral("me")), primary);
    EXPECT_EQ(registry->activeBloc(), primary);
}

TEST_F(CurrentPlayDeviceRegistryTest, RemovingThisComputerNeverClosesThePrimaryBloc) {
    registry->syncDevices({registryDevice("me", true), registryDevice("tv")});
    // Both ids are cleared, yet the primary bloc stays open and active, since it does not depend
    // on having an id.
    registry->removeDevice(QStringLiteral("me"));
    settle();
    EXPECT_FALSE(primary->isClosed());
    EXPECT_FALSE(registry->primaryDeviceId().has_value());
    EXPECT_FALSE(registry->selectedDeviceId().has_value());
    EXPECT_EQ(registry->activeBloc(), primary);
    // A new id for this computer replaces the old one and keeps the selection.
    registry->activate(QStringLiteral("me2"), true);
    registry->syncDevices({registryDevice("me3", true)});
    EXPECT_EQ(registry->primaryDeviceId(), QStringLiteral("me3"));
    EXPECT_EQ(registry->selectedDeviceId(), QStringLiteral("me3"));
    EXPECT_EQ(registry->activeBloc(), primary);
}

} // namespace
} // namespace lirva::app::playback::harness
