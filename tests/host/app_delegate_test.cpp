/*
 * Launches an AppDelegate over a simulated player, an in-memory catalog and a virtual clock, then
 * drives it as the application would: method calls and event subscriptions enter at the window's
 * application-side messenger, and answers are read back there. The fixture loads the window before
 * launching the delegate, because the channels depend on the window's view controller. Further
 * tests check how opened URLs are split between two signals, and a launch on a window that was not
 * loaded.
 */
#include "host/app_delegate.h"
#include "host/main_window.h"
#include "host/music/player_channel_event_handler.h"
#include "host/platform/desktop_music_authorization.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/simulated_music_player.h"
#include "host/update_checker.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/player_events.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "toolkit/view_controller.h"
#include "utils/virtual_scheduler.h"

#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace lirva::host {
namespace {

using toolkit::ChannelPrefix;
using toolkit::Value;

// Opens nothing.
class NoOpener final : public platform::UrlOpener {
public:
    // Applies the platform's rule for external links instead of a fixed answer, so code that asks
    // before opening takes its usual branch; openUrl then reports success without doing anything.
    [[nodiscard]] bool canOpenUrl(const QUrl &url) const override {
        return platform::isOpenableExternalUrl(url);
    }
    bool openUrl(const QUrl &) override { return true; }
    [[nodiscard]] std::optional<QString> applicationLocation(const QString &) const override {
        return std::nullopt;
    }
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString) override { co_return false; }
};

// The settings of a user who connected the music service on this computer.
platform::MusicUserSettingsFile launchedDelegateSettings(const QTemporaryDir &folder) {
    // The path lies inside the caller's temporary folder, so the folder has to outlive every use
    // of the returned file object.
    platform::MusicUserSettingsFile file(folder.filePath(QStringLiteral("music-service.json")));
    file.write(platform::MusicUserSettings{std::nullopt, QStringLiteral("us")});
    return file;
}

// The token that user gave, kept for the run.
std::shared_ptr<platform::MusicTokenVault>
launchedDelegateVault(const platform::MusicUserSettingsFile &settings) {
    auto vault = std::make_shared<platform::MusicTokenVault>(settings);
    (void)vault->write(QStringLiteral("user-token"));
    return vault;
}

// A launched delegate on the simulated player and a virtual clock, driven
// from the application library's end of the window's channels.
class LaunchedDelegate : public ::testing::Test {
protected:
    // The delegate is built from references to the members below, so their declaration order
    // decides whether they exist by the time this runs.
    LaunchedDelegate()
        : delegate(music::MusicPlatform{
              player, music::MusicServices{catalog, catalog, authorization}, opener, bundleInfo,
              scheduler, music::SubscriptionOfferSettings{}}) {
        // Creates the view controller that the next statements dereference; without it they would
        // follow a null pointer.
        window.load();
        // Connected before the launch, so a violation during the launch itself already fails the
        // test.
        QObject::connect(&window.viewController()->messenger(),
                         &toolkit::BinaryMessenger::protocolViolation, &window,
                         [](const QString &channel, const QString &what) {
                             ADD_FAILURE() << channel.toStdString() << ": " << what.toStdString();
                         });
        delegate.applicationDidFinishLaunching(window);
        music = std::make_unique<toolkit::MethodChannel>(
            window.viewController()->appMessenger(),
            ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
    }

    // Runs the call's task until its answer is there. Nothing in it moves the virtual clock, so it
    // suits methods that answer without waiting for time to pass; "play" is therefore invoked
    // separately in the test below.
    Value call(const char *method, Value arguments = Value::object()) {
        return test::runTask(
            music->invokeMethodAsync(QString::fromLatin1(method), std::move(arguments)));
    }

    // Declaration order is construction order: the player needs the scheduler, the settings file
    // needs its folder, the authorization needs the file, and the delegate needs nearly all of
    // them. Destruction runs backwards, so the channel and the delegate go before the window and
    // the player they use.
    utils::VirtualScheduler scheduler;
    platform::SimulatedMusicPlayer player{scheduler};
    platform::InMemoryMusicCatalog catalog;
    QTemporaryDir settingsFolder;
    platform::MusicUserSettingsFile settingsFile = launchedDelegateSettings(settingsFolder);
    platform::DesktopMusicAuthorization authorization{
        settingsFile, launchedDelegateVault(settingsFile),
        std::make_shared<platform::MusicApiCredentialStore>()};
    NoOpener opener;
    platform::BundleInfo bundleInfo = platform::BundleInfo::desktopDefaults();
    MainWindow window;
    AppDelegate delegate;
    std::unique_ptr<toolkit::MethodChannel> music;
};

TEST_F(LaunchedDelegate, DrivesThePlayerEndToEndThroughTheChannels) {
    platform::Song song;
    song.id = QStringLiteral("1");
    song.title = QStringLiteral("One");
    song.durationSeconds = 30.0;
    catalog.addSong(song);

    toolkit::EventChannel playerEvents(
        window.viewController()->appMessenger(),
        ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer));
    QStringList events;
    // Subscribed before "play" is sent, so that the event for the playing state is not missed.
    auto *subscription = playerEvents.receiveBroadcastStream(nullptr, &window);
    QObject::connect(subscription, &toolkit::EventSubscription::event, &window,
                     [&events](const Value &event) {
                         events << toolkit::channels::player::PlayerEvent::fromValue(event).state;
                     });

    // "play" is answered once its first song plays: the clock runs meanwhile.
    auto played =
        music->invokeMethodAsync(QStringLiteral("play"), Value{{"ids", {"1"}}, {"play", true}});
    ASSERT_TRUE(test::pumpUntil([this]() {
        scheduler.advance(50);
        return player.state().status == platform::PlaybackStatus::Playing;
    }));
    EXPECT_EQ(test::runTask(std::move(played)), Value::array({"1"}));
    // The state crosses this channel as a number, 1 while playing and 2 after "pause", whereas the
    // event stream names the same states with strings.
    EXPECT_EQ(call("currentPlayerState"), Value(1));
    EXPECT_EQ(call("nowPlayingInfo")["MPMediaItemPropertyTitle"], Value("One"));
    EXPECT_EQ(call("pause"), Value(nullptr));
    EXPECT_EQ(call("currentPlayerState"), Value(2));
    // Events arrive through the event loop, possibly after the answer to "pause", hence the wait.
    // The playing event was sent earlier, so once the paused one is here it needs no wait of its
    // own.
    ASSERT_TRUE(test::pumpUntil(
        [&events]() { return events.contains(QStringLiteral("MPMusicPlaybackStatePaused")); }));
    EXPECT_TRUE(events.contains(QStringLiteral("MPMusicPlaybackStatePlaying")));
}

// The four URLs split two and two: the scheme is matched without regard to case, and a URL with no
// scheme counts as unhandled. Each link emits its own signal, while the others travel together in
// one list that keeps their order.
TEST_F(LaunchedDelegate, AppLinksGoToTheLinkStreamAndOthersAreReportedOnce) {
    QSignalSpy links(&delegate, &AppDelegate::appLinkReceived);
    QSignalSpy others(&delegate, &AppDelegate::unhandledUrlsReceived);
    delegate.openUrls({QUrl(QStringLiteral("lirvaapp://share/abc")),
                       QUrl(QStringLiteral("https://example.com/x")),
                       QUrl(QStringLiteral("LIRVAAPP://album/1")),
                       QUrl(QStringLiteral("no-scheme"))});
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("lirvaapp://share/abc"));
    // Compared without case, because QUrl turns the scheme into lower case when it parses the
    // text.
    EXPECT_TRUE(links.at(1).at(0).toString().startsWith(QStringLiteral("lirvaapp://album/1"),
                                                        Qt::CaseInsensitive));
    ASSERT_EQ(others.size(), 1);
    const auto unhandled = others.at(0).at(0).value<QList<QUrl>>();
    EXPECT_EQ(unhandled, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/x")),
                                      QUrl(QStringLiteral("no-scheme"))}));

    delegate.openUrls({QUrl(QStringLiteral("lirvaapp://only"))});
    EXPECT_EQ(others.size(), 1) << "nothing unhandled, nothing reported";
}

// With no view controller there is no messenger to open channels on, and the launch has to get
// past that point to reach the updater.
TEST(AppDelegateLaunch, WithoutAViewControllerNoChannelOpensButTheUpdaterStarts) {
    MainWindow window; // not loaded: no view controller
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching(window);
    EXPECT_TRUE(delegate.updateChecker().isStarted());
    EXPECT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

} // namespace
} // namespace lirva::host
