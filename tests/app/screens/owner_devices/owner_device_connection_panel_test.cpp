// This computer's connection panel: its texts by step and outcome, the
// retry, and the details dialog with its report and copy button.
#include "app/components/kit_button.h"
#include "app/screens/owner_devices/owner_device_connection_panel.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_text_button.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::app::screens::owner_devices {
// Named, not anonymous: the test files of this folder build as one unit.
namespace connection_panel_test {

using app::share_link::OwnerPlaybackConnectionAttempt;
using Phase = app::share_link::OwnerPlaybackConnectionPhase;
using Result = app::share_link::OwnerPlaybackConnectionResult;

// Builds an immutable attempt that starts at one fixed UTC instant, so a report made from it does
// not depend on when the test runs. The phase goes in through start and the outcome is written
// over it afterwards, which lets a case pair any phase with any result. The timedOut flag touches
// only the error type, so a timed-out case must also pass Result::failed.
std::shared_ptr<const OwnerPlaybackConnectionAttempt> attemptOf(Phase phase, Result result,
                                                                bool timedOut = false) {
    OwnerPlaybackConnectionAttempt attempt = OwnerPlaybackConnectionAttempt::start(
        phase, QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC));
    attempt.result = result;
    if (timedOut) {
        // This string is what separates the two failure texts in the table below: with it the
        // panel speaks of a server that did not respond in time, without it a failed attempt gets
        // the general text.
        attempt.errorType = QStringLiteral("TimeoutException");
    }
    return std::make_shared<const OwnerPlaybackConnectionAttempt>(attempt);
}

// Clicks the middle of the control. A null control fails the test here, but ASSERT_NE returns only
// from this helper, so the calling test carries on after it. Such an assertion also needs the
// helper to return void.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// One row of the message table. The attempt may be null, meaning that none was recorded, and
// connecting is given separately because the text depends on both. The shared pointer keeps the
// attempt alive while googletest copies the row around.
struct MessageCase {
    const char *label;
    bool connecting;
    std::shared_ptr<const OwnerPlaybackConnectionAttempt> attempt;
    QString english;
    QString russian;
};

class ConnectionPanelMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The message is worked out by a static function from a locale, a flag and a borrowed attempt
// pointer, so both languages are checked with no window and no fixture.
TEST_P(ConnectionPanelMessageTest, SaysWhatTheAttemptDoes) {
    const MessageCase &c = GetParam();
    EXPECT_EQ(OwnerDeviceConnectionPanel::messageText(QLocale(QStringLiteral("en_US")),
                                                      c.connecting, c.attempt.get()),
              c.english);
    EXPECT_EQ(OwnerDeviceConnectionPanel::messageText(QLocale(QStringLiteral("ru_RU")),
                                                      c.connecting, c.attempt.get()),
              c.russian);
}

// While connecting, the phase picks the text, and a missing attempt reads like refreshingDevices.
// Once connecting is false, a timeout gets its own text, while another failure and no attempt at
// all share one. For example, registering with Result::failed and the timeout flag gives the text
// about the server, not the one about registering the device.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConnectionPanelMessageTest,
    ::testing::Values(
        MessageCase{"Registering", true, attemptOf(Phase::registering, Result::inProgress),
                    QStringLiteral("Registering the device with your account."),
                    QStringLiteral("Регистрируем устройство в вашем аккаунте.")},
        MessageCase{"CheckingDevices", true,
                    attemptOf(Phase::refreshingDevices, Result::inProgress),
                    QStringLiteral("Checking device availability."),
                    QStringLiteral("Проверяем доступность устройства.")},
        MessageCase{"Connecting", true, attemptOf(Phase::connecting, Result::inProgress),
                    QStringLiteral("Establishing a connection for playback control."),
                    QStringLiteral("Устанавливаем соединение для управления музыкой.")},
        MessageCase{"Recovering", true, attemptOf(Phase::recovering, Result::inProgress),
                    QStringLiteral("Restoring the playback control connection."),
                    QStringLiteral("Восстанавливаем соединение для управления музыкой.")},
        MessageCase{"LoadingWithoutAnAttempt", true, nullptr,
                    QStringLiteral("Checking device availability."),
                    QStringLiteral("Проверяем доступность устройства.")},
        MessageCase{"TimedOut", false, attemptOf(Phase::registering, Result::failed, true),
                    QStringLiteral("The server didn’t respond in time. Try connecting again."),
                    QStringLiteral("Сервер не ответил вовремя. Попробуйте подключиться ещё раз.")},
        MessageCase{"OtherFailure", false, attemptOf(Phase::connecting, Result::failed),
                    QStringLiteral("Playback control from other devices is unavailable. Try "
                                   "connecting again."),
                    QStringLiteral("Управление музыкой с других устройств недоступно. Повторите "
                                   "подключение.")},
        MessageCase{"NoAttempt", false, nullptr,
                    QStringLiteral("Playback control from other devices is unavailable. Try "
                                   "connecting again."),
                    QStringLiteral("Управление музыкой с других устройств недоступно. Повторите "
                                   "подключение.")}),
    [](const ::testing::TestParamInfo<MessageCase> &info) {
        // The label becomes the end of the test's name, as in
        // Steps/ConnectionPanelMessageTest.SaysWhatTheAttemptDoes/TimedOut. Googletest accepts
        // only letters, digits and underscores there and wants each name once, so new labels must
        // keep to that.
        return std::string(info.param.label);
    });

// Puts a real panel in a shown window and drives its time by a virtual scheduler, so the tests
// never wait for a real clock. Retry requests end up in a counter.
class OwnerDeviceConnectionPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        window.resize(700, 600);
        column = new QVBoxLayout(&window);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // An open details dialog is a window of its own, so it is looked for among the top-level
    // widgets. Tests that leave it open rely on this. Deleting it also takes it off its parent's
    // list of children, so the window's destructor does not delete it a second time.
    void TearDown() override {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<OwnerDeviceConnectionDetailsDialog *>(top) != nullptr) {
                delete top;
            }
        }
    }

    OwnerDeviceConnectionPanel *
    make(bool connecting, std::shared_ptr<const OwnerPlaybackConnectionAttempt> attempt) {
        // The window is the panel's parent and frees it, so tests must not delete the returned
        // pointer. The retry callback only counts, which means a press never changes the panel's
        // state by itself.
        auto *panel = new OwnerDeviceConnectionPanel(
            ui, connecting, [this] { ++retries; }, std::move(attempt), &window);
        // Set by hand so that the report's distribution line reads "deb package" however the test
        // program itself was built.
        panel->setDistribution(base::device::AppDistribution::debianPackage);
        column->addWidget(panel);
        settle();
        return panel;
    }

    // Runs five rounds of 100, so virtual time moves on by 500 in all. Deferred deletions are sent
    // explicitly because processEvents does not deliver them when no event loop is running.
    // Several rounds are needed since work done in one round may post more for the next.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            scheduler.advance(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The order of these fields matters. The context is built from the theme and the scheduler,
    // and the window comes after all three, so it is destroyed first and its panels go while the
    // objects they were built with still exist.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    // Owned by the window, which was passed as its parent.
    QVBoxLayout *column = nullptr;
    int retries = 0;
};

TEST_F(OwnerDeviceConnectionPanelTest, WhileConnectingItShowsProgressAndWaits) {
    OwnerDeviceConnectionPanel *panel =
        make(true, attemptOf(Phase::refreshingDevices, Result::inProgress));
    EXPECT_EQ(panel->objectName(), QStringLiteral("owner_device_connection_status"));
    // Gathers the text of each label in the panel, so the checks below do not depend on which
    // label carries the title and which the message.
    const QStringList texts = [panel] {
        QStringList all;
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            all << label->text();
        }
        return all;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Connecting this device…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Checking device availability.")));
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("owner_device_connection_progress")),
              nullptr);
    // The retry button stays in place with its usual label while a connection is being made, but
    // it has no action. The click then shows from outside that nothing runs: the counter stays at
    // 0.
    auto *retry =
        panel->findChild<share_link::ShareSoftButton *>(QStringLiteral("owner_device_retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->label(), QStringLiteral("Retry connection"));
    EXPECT_FALSE(retry->hasAction());
    press(retry);
    EXPECT_EQ(retries, 0);
}

TEST_F(OwnerDeviceConnectionPanelTest, UnconnectedItOffersARetry) {
    OwnerDeviceConnectionPanel *panel = make(false, nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("owner_device_connection_progress")),
              nullptr);
    // Becomes true as soon as one label carries the title and stays true, whatever the labels
    // after it say.
    bool titled = false;
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        titled = titled || label->text() == QStringLiteral("This device isn’t connected");
    }
    EXPECT_TRUE(titled);
    press(panel->findChild<QWidget *>(QStringLiteral("owner_device_retry")));
    EXPECT_EQ(retries, 1);
}

TEST_F(OwnerDeviceConnectionPanelTest, DetailsShowTheReportAndCopyItOnce) {
    // Kept in a local as well as handed to the panel. Both share the same object, so the expected
    // report below is made from the very attempt that the dialog shows.
    const auto attempt = attemptOf(Phase::connecting, Result::failed, true);
    OwnerDeviceConnectionPanel *panel = make(false, attempt);
    // Puts a known other text on the clipboard, so that finding the report there later can only
    // come from the copy button.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    press(panel->findChild<QWidget *>(QStringLiteral("owner_device_connection_details")));
    settle();
    auto *dialog = panel->findChild<OwnerDeviceConnectionDetailsDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connection details"));
    // Three heading lines and a blank one come before the attempt's own report. The platform line
    // is a fixed "Linux", so this expectation holds only on that platform.
    const QString expected = QStringLiteral("Lirva playback connection\n"
                                            "Platform: Linux\n"
                                            "Distribution: deb package\n"
                                            "\n") +
                             attempt->diagnosticReport();
    auto *report = dialog->findChild<QLabel *>(QStringLiteral("owner_device_diagnostic_report"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text(), expected);
    EXPECT_TRUE(report->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    auto *copy = dialog->findChild<share_link::ShareTextButton *>(
        QStringLiteral("owner_device_copy_diagnostics"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->label(), QStringLiteral("Copy"));
    EXPECT_FALSE(dialog->isCopied());
    press(copy);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(copy->label(), QStringLiteral("Copied"));
    // A second copy copies again and stays copied.
    QApplication::clipboard()->setText(QStringLiteral("changed"));
    // The clipboard was overwritten just before this press. Without that, the text left by the
    // first copy would satisfy the next check even if the second press did nothing.
    press(copy);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(copy->label(), QStringLiteral("Copied"));
    EXPECT_TRUE(dialog->isCopied());

    // Closing has to destroy the dialog, not just hide it, since findChild also returns hidden
    // widgets. The settle call gives a deferred deletion the chance to happen before the check.
    press(dialog->findChild<QWidget *>(QStringLiteral("owner_device_details_close")));
    settle();
    EXPECT_EQ(panel->findChild<OwnerDeviceConnectionDetailsDialog *>(), nullptr);
}

TEST_F(OwnerDeviceConnectionPanelTest, WithoutAnAttemptTheReportSaysSoInFiveLines) {
    OwnerDeviceConnectionPanel *panel = make(false, nullptr);
    // Opens the dialog by a direct call instead of a click, and gets the pointer back without a
    // search.
    OwnerDeviceConnectionDetailsDialog *dialog = panel->showDetails();
    settle();
    // Split keeps empty parts, so the blank line appears as the empty fourth entry. A newline at
    // the end of the report would add a sixth entry and fail the test.
    EXPECT_EQ(
        dialog->report().split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("Lirva playback connection"), QStringLiteral("Platform: Linux"),
                     QStringLiteral("Distribution: deb package"), QString(),
                     QStringLiteral("No connection attempt recorded in this app session.")}));
}

TEST_F(OwnerDeviceConnectionPanelTest, RussianTexts) {
    // Set before the panel is made, because a child widget takes over its parent's locale when it
    // is created. The dialog is a separate window, yet it must come out in the same language as
    // the panel.
    window.setLocale(QLocale(QStringLiteral("ru_RU")));
    OwnerDeviceConnectionPanel *panel = make(false, nullptr);
    EXPECT_EQ(panel->findChild<share_link::ShareSoftButton *>(QStringLiteral("owner_device_retry"))
                  ->label(),
              QStringLiteral("Повторить подключение"));
    EXPECT_EQ(panel
                  ->findChild<share_link::ShareCardTextButton *>(
                      QStringLiteral("owner_device_connection_details"))
                  ->label(),
              QStringLiteral("Подробности"));
    OwnerDeviceConnectionDetailsDialog *dialog = panel->showDetails();
    settle();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Подробности подключения"));
    EXPECT_EQ(dialog
                  ->findChild<share_link::ShareTextButton *>(
                      QStringLiteral("owner_device_copy_diagnostics"))
                  ->label(),
              QStringLiteral("Копировать"));
    EXPECT_EQ(
        dialog->findChild<components::KitButton *>(QStringLiteral("owner_device_details_close"))
            ->label(),
        QStringLiteral("Закрыть"));
}

} // namespace connection_panel_test
} // namespace lirva::app::screens::owner_devices
