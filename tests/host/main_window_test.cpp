#include "host/app_delegate.h"
#include "host/identity/memory_keychain.h"
#include "host/main_window.h"
#include "host/update_checker.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "toolkit/view_controller.h"

#include "tests/support/held_keys.h"
#include "tests/support/run_task.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

namespace lirva::host {
namespace {

using toolkit::ChannelPrefix;

TEST(MainWindow, KeepsItsFrameWhenTheContentIsInstalled) {
    MainWindow window;
    window.setGeometry(100, 120, 900, 700);
    const QRect before = window.geometry();
    window.load();
    EXPECT_EQ(window.geometry(), before);
    EXPECT_EQ(window.centralWidget(), window.viewController());
}

TEST(MainWindow, RegistersEveryPluginOnceInTableOrder) {
    MainWindow window;
    window.load();
    window.load(); // loading twice must not register twice
    const QStringList expected{
        QStringLiteral("app_icon_badge"),
        QStringLiteral("app_links"),
        QStringLiteral("app_settings"),
        QStringLiteral("device_info"),
        QStringLiteral("analytics"),
        QStringLiteral("vendor_core"),
        QStringLiteral("crash_reports"),
        QStringLiteral("cloud_messaging"),
        QStringLiteral("in_app_review"),
        QStringLiteral("package_info"),
        QStringLiteral("error_reporting"),
        QStringLiteral("share_sheet"),
        QStringLiteral("sign_in_with_provider"),
        QStringLiteral("sqlite_database"),
        QStringLiteral("url_launcher"),
    };
    EXPECT_EQ(window.viewController()->registeredKeys(), expected);
}

TEST(MainWindow, IdentityChannelAnswersBeforeTheOtherChannelsOpen) {
    MainWindow window;
    window.setIdentityKeychain(std::make_shared<identity::MemoryKeychain>());
    window.load();
    auto &appEnd = window.viewController()->appMessenger();
    EXPECT_FALSE(window.viewController()->messenger().hasHandler(
        ChannelPrefix::channelName(toolkit::channel_suffix::kMusic)));
    toolkit::MethodChannel identity(appEnd,
                                    ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    const toolkit::Value created = test::runTask(
        identity.invokeMethodAsync("initialize", toolkit::Value::object({{"deviceId", "dev-1"}})));
    EXPECT_EQ(created, toolkit::Value::object({{"deviceId", "dev-1"}, {"token", nullptr}}));
}

// With a screen reader on, the bridge holds each key back until its registry
// has seen it, while the menu bar already sees it as the display gives it.
// The registry answered the Alt press of an Alt+Left only after the Left:
// the late Alt press and the Alt release that followed read to the menu bar
// as Alt pressed on its own, and it took the keyboard from the page.
TEST(MainWindow, TheApplicationMenuTakesNoKeyboardOnAnAltTheScreenReaderHeldBack) {
    MainWindow window;
    auto *control = new QWidget;
    control->setFocusPolicy(Qt::StrongFocus);
    window.setCentralWidget(control);
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
    lirva::test::HeldKeys bridge;
    QWindow *display = window.windowHandle();
    QTest::simulateEvent(display, true, Qt::Key_Alt, Qt::NoModifier, QString(), false);
    QTest::simulateEvent(display, true, Qt::Key_Left, Qt::AltModifier, QString(), false);
    bridge.letGo(1);
    QTest::simulateEvent(display, false, Qt::Key_Alt, Qt::AltModifier, QString(), false);
    QTest::simulateEvent(display, false, Qt::Key_Left, Qt::NoModifier, QString(), false);
    bridge.letGo();
    EXPECT_EQ(QApplication::focusWidget(), control)
        << (QApplication::focusWidget() != nullptr
                ? QApplication::focusWidget()->metaObject()->className()
                : "nothing");
    // The menu still opens by its mnemonic.
    QTest::keyClick(control, Qt::Key_L, Qt::AltModifier);
    ASSERT_FALSE(window.menuBar()->actions().isEmpty());
    EXPECT_TRUE(window.menuBar()->actions().front()->menu()->isVisible());
}

TEST(AppDelegate, OpensTheSevenChannelsInOrderThenStartsTheUpdater) {
    MainWindow window;
    QStringList opened;
    bool updaterStartedAfterChannels = false;
    AppDelegate delegate;
    // The view controller exists only after load; watch its messenger then.
    window.load();
    auto &hostEnd = window.viewController()->messenger();
    opened << ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity); // opened by load()
    QObject::connect(&hostEnd, &toolkit::BinaryMessenger::handlerChanged, &hostEnd,
                     [&](const QString &channel, bool installed) {
                         if (installed) {
                             opened << channel;
                         }
                     });
    QObject::connect(&delegate.updateChecker(), &UpdateChecker::started, &delegate,
                     [&] { updaterStartedAfterChannels = opened.size() == 7; });
    delegate.applicationDidFinishLaunching(window);
    delegate.applicationDidFinishLaunching(window); // once only

    const QStringList expected{
        ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity),
        ChannelPrefix::channelName(toolkit::channel_suffix::kMusic),
        ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer),
        ChannelPrefix::channelName(toolkit::channel_suffix::kVolume),
        ChannelPrefix::channelName(toolkit::channel_suffix::kVolumeEvents),
        ChannelPrefix::channelName(toolkit::channel_suffix::kRemoteControls),
        ChannelPrefix::channelName(toolkit::channel_suffix::kUpdate),
    };
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(updaterStartedAfterChannels);
}

TEST(AppDelegate, MusicCallsWithoutAnArgumentMapAnswerNull) {
    MainWindow window;
    window.load();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching(window);
    toolkit::MethodChannel music(window.viewController()->appMessenger(),
                                 ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
    // The app always sends a map; without one, and for names the host does
    // not know, the answer is null rather than "not implemented".
    EXPECT_EQ(test::runTask(music.invokeMethodAsync("play")), toolkit::Value(nullptr));
    EXPECT_EQ(test::runTask(music.invokeMethodAsync("noSuchMethod", toolkit::Value::object())),
              toolkit::Value(nullptr));
}

} // namespace
} // namespace lirva::host
