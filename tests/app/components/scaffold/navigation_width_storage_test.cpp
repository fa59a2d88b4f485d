/*
 * Runs the side bar over a settings database in a temporary folder and checks that its width
 * outlives the scaffold. A drag or key press on the resize handle changes the scaffold's width,
 * which reaches the settings store through the preferences; a second bed on the same folder then
 * reads it back.
 */
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/navigation_resize_handle.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/services/settings/settings_test_bed.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

using services::settings::test::SettingsTestBed;

// The side bar over the app's real settings database in `folder`.
struct NavigationWidthStorageBed {
    // The settings are loaded before the scaffold is built, so that it starts with the stored
    // width.
    explicit NavigationWidthStorageBed(const QString &folder) : settings(folder) {
        settings.load();
        preferences = std::make_unique<SettingsNavigationPreferences>(settings.store);
        scaffold = std::make_unique<AdaptiveScaffold>(
            ui::UiContext{theme, settings.scheduler}, *preferences, MenuEnvironment{},
            AppBarEnvironment{}, new QWidget, AdaptiveScaffold::Options{});
        scaffold->resize(1280, 720);
        scaffold->show();
    }

    // Members are destroyed in reverse order, so the scaffold goes before the preferences,
    // settings and theme it was given.
    ui::theme::CustomTheme theme;
    SettingsTestBed settings;
    std::unique_ptr<SettingsNavigationPreferences> preferences;
    std::unique_ptr<AdaptiveScaffold> scaffold;
};

TEST(NavigationWidthStorageTest, TheWidthOfADragSurvivesARestartAsNavigationWidth) {
    QTemporaryDir dir;
    {
        // The scope ends the first bed before another opens the same folder, which stands for the
        // restart.
        NavigationWidthStorageBed first(dir.path());
        EXPECT_EQ(first.scaffold->expandedWidth(), 240);
        NavigationResizeHandle *handle = first.scaffold->resizeHandle();
        // The drag is measured in global coordinates, since the handle can move with the bar's
        // edge: 240 + 60 = 300.
        const QPointF global = handle->mapToGlobal(QPointF(5, 300));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 300));
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global + QPointF(60, 0)),
                         global + QPointF(60, 0), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {},
                            handle->mapFromGlobal(global.toPoint() + QPoint(60, 0)));
        EXPECT_EQ(first.settings.store.navigationWidth(), 300.0);
        // Settled before the raw value is read; the store itself already holds the new width.
        first.settings.settle();
        EXPECT_EQ(first.settings.raw(QStringLiteral("navigationWidth")), QStringLiteral("300.0"));
    }
    NavigationWidthStorageBed restarted(dir.path());
    EXPECT_EQ(restarted.scaffold->expandedWidth(), 300);
    EXPECT_EQ(restarted.scaffold->navigationWidth(), 300);
}

TEST(NavigationWidthStorageTest, AStoredWidthOutsideTheBoundsIsClampedOnStart) {
    QTemporaryDir dir;
    {
        SettingsTestBed settings(dir.path());
        settings.load();
        settings.store.setNavigationWidth(900);
    }
    NavigationWidthStorageBed bed(dir.path());
    EXPECT_EQ(bed.scaffold->expandedWidth(), 360);
    // A keyboard step stores the clamped width.
    QTest::keyClick(bed.scaffold->resizeHandle(), Qt::Key_Left);
    // One step left takes off 16, counted from the clamped width: 360 - 16 = 344.
    EXPECT_EQ(bed.settings.store.navigationWidth(), 344.0);
}

} // namespace
} // namespace lirva::app::components::scaffold
