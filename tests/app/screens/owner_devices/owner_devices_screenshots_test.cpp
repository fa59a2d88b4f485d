// Pictures of the owner devices content in every state, and of the
// connection details, in both themes, narrow and wide, left to right in
// English and right to left in Russian.
#include "app/screens/gallery/owner_devices_samples.h"
#include "app/screens/owner_devices/owner_device_connection_panel.h"
#include "app/screens/owner_devices/owner_devices_content.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::owner_devices {
// Named, not anonymous: the test files of this folder build as one unit.
namespace screenshots_test {

// Builds the tail of a picture's file name from what varies between shots: dark, 599 and right to
// left give "dark_599_rtl". Two shots of one sample differ only in this tail, so a new dimension
// in the loops needs its own part here, or its pictures would share a name.
QString shotSuffix(ui::theme::Brightness brightness, int width, Qt::LayoutDirection direction) {
    return QStringLiteral("%1_%2_%3")
        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                       : QStringLiteral("light"))
        .arg(width)
        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
}

// Advances virtual time by 500 ms in five steps, so timers fire without real waiting. Each step
// also delivers what those timers posted before the next one starts.
void settleShot(utils::VirtualScheduler &scheduler) {
    for (int i = 0; i < 5; ++i) {
        scheduler.advance(100);
        // Deferred deletions are sent by hand because processEvents() alone does not deliver them
        // outside a running event loop; a widget already replaced could otherwise still be in the
        // picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Fills the callbacks with empty bodies: the pictures need the content's controls, but nothing
// presses them.
OwnerDevicesContentActions shotActions() {
    OwnerDevicesContentActions actions;
    actions.onRefresh = [] {};
    actions.onSelect = [](const QString &) {};
    actions.onRevoke = [](const QString &) {};
    actions.onRetryConnection = [] {};
    actions.onModeChanged = [](app::playback::ControllerMode) {};
    actions.onSync = [] {};
    actions.onDisconnect = [] {};
    actions.onSignIn = [] {};
    return actions;
}

TEST(OwnerDevicesScreenshots, EveryStateInBothThemesWidthsAndDirections) {
    // Another typeface would change text widths and line breaks, so the test skips before it saves
    // anything.
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    // The setting is shared by the whole process, so each test here sets it for itself and does
    // not depend on which ran first.
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    const std::vector<gallery::OwnerDevicesSample> samples = gallery::ownerDevicesSamples();
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const gallery::OwnerDevicesSample &sample : samples) {
                    // A new page for each shot: it owns its layout and content through Qt's parent
                    // links and takes them along at the end of the pass, so no state carries over.
                    // The content inherits direction and locale from it.
                    QWidget page;
                    page.setLayoutDirection(direction);
                    page.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                        : QStringLiteral("en_US")));
                    auto *column = new QVBoxLayout(&page);
                    // Default margins would narrow the content, and the width in the file name
                    // would no longer be the content's own.
                    column->setContentsMargins(0, 0, 0, 0);
                    column->addWidget(
                        new OwnerDevicesContent(ui, sample.inputs, shotActions(), &page));
                    page.resize(width, 900);
                    page.show();
                    settleShot(scheduler);
                    ASSERT_FALSE(
                        test::saveScreenshot(page, QStringLiteral("owner_devices/") + sample.name +
                                                       QLatin1Char('_') +
                                                       shotSuffix(brightness, width, direction))
                            .isEmpty());
                    ++saved;
                }
            }
        }
    }
    // Two themes, two widths and two directions make 8 shots of each of the 13 samples, 104 in
    // all. Adding or removing a sample means changing the 13.
    EXPECT_EQ(saved, 8 * 13);
}

TEST(OwnerDevicesScreenshots, ConnectionDetailsInBothThemesAndDirections) {
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    // A fixed start time keeps the attempt's data the same on every run.
    app::share_link::OwnerPlaybackConnectionAttempt attempt =
        app::share_link::OwnerPlaybackConnectionAttempt::start(
            app::share_link::OwnerPlaybackConnectionPhase::registering,
            QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC));
    attempt.result = app::share_link::OwnerPlaybackConnectionResult::failed;
    attempt.errorType = QStringLiteral("TimeoutException");
    attempt.connectionStep = QStringLiteral("register_device");
    // The panel gets a const copy, so the failure fields have to be set before this point.
    const auto shared =
        std::make_shared<const app::share_link::OwnerPlaybackConnectionAttempt>(attempt);
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QWidget window;
            window.setLayoutDirection(direction);
            window.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                  : QStringLiteral("en_US")));
            auto *panel = new OwnerDeviceConnectionPanel(
                ui, false, [] {}, shared, &window);
            panel->setDistribution(base::device::AppDistribution::debianPackage);
            window.resize(600, 400);
            window.show();
            OwnerDeviceConnectionDetailsDialog *dialog = panel->showDetails();
            dialog->adjustSize();
            settleShot(scheduler);
            // The 520 is only a label, as in "details_light_520_ltr"; the dialog's real size comes
            // from adjustSize().
            ASSERT_FALSE(test::saveScreenshot(*dialog, QStringLiteral("owner_devices/details_") +
                                                           shotSuffix(brightness, 520, direction))
                             .isEmpty());
            ++saved;
            dialog->close();
            // Lets whatever closing the dialog posted run while the panel and window still exist.
            settleShot(scheduler);
        }
    }
    EXPECT_EQ(saved, 4);
}

} // namespace screenshots_test
} // namespace lirva::app::screens::owner_devices
