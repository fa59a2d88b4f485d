/*
 * Connects the app's channels to the desktop: music calls, player events, volume, remote controls
 * and updates. When the window has a view controller, launch opens them on its messenger, then
 * starts the update checker. Media keys travel from the key monitor through RemoteMediaKeys to the
 * remote controls channel, and the app's calls on that channel go back to the same object. Several
 * callbacks hold a bare pointer to the music handler, so the destructor cuts those links before
 * the members go.
 */
#include "host/app_delegate.h"

#include "host/audio/volume_channels.h"
#include "host/desktop_platform.h"
#include "host/main_window.h"
#include "host/music/player_channel_event_handler.h"
#include "host/remote/mpris_local_player.h"
#include "host/remote/mpris_media_key_monitor.h"
#include "host/remote/remote_media_keys.h"
#include "host/update/dialog_update_user_driver.h"
#include "host/update/update_channel.h"
#include "host/update_checker.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/remote_control_methods.h"
#include "toolkit/view_controller.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenuBar>

namespace lirva::host {

namespace {

Q_LOGGING_CATEGORY(lcDelegate, "lirva.host.delegate")

using toolkit::ChannelPrefix;
namespace suffix = toolkit::channel_suffix;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_desktop(std::make_unique<DesktopPlatform>(utils::QtScheduler::instance()))
    , m_music(std::make_unique<music::MusicChannelHandler>(m_desktop->musicPlatform()))
    , m_updateChecker(new UpdateChecker(this))
    , m_player(&m_desktop->player()) {}

// m_desktop stays empty here, so launch leaves the token vault alone; m_player keeps a pointer to
// the supplied platform's player.
AppDelegate::AppDelegate(music::MusicPlatform platform, QObject *parent)
    : QObject(parent)
    , m_music(std::make_unique<music::MusicChannelHandler>(platform))
    , m_updateChecker(new UpdateChecker(this))
    , m_player(&platform.player) {}

AppDelegate::~AppDelegate() {
    // The messenger may outlive the delegate: nothing may reach the music
    // handler once it is gone.
    if (m_musicChannel) {
        m_musicChannel->clearMethodCallHandler();
    }
    if (m_playerChannel) {
        m_playerChannel->setStreamHandler(nullptr);
    }
    if (m_remoteControlsChannel) {
        m_remoteControlsChannel->clearMethodCallHandler();
    }
    // The skip callback holds the bare m_music pointer, while m_localMpris, made with this
    // delegate as parent, is deleted after the members, m_music among them.
    if (m_localMpris != nullptr) {
        m_localMpris->setSkipForward({});
    }

    // The volume channels were built on the output volume inside m_audio, so they go first.
    m_volumeChannels.reset();
    m_audio.reset();
}

void AppDelegate::applicationDidFinishLaunching(MainWindow &window) {
    // A second call would open the channels again and start the checker twice.
    if (m_launched) {
        return;
    }
    m_launched = true;
    // The music-service token is kept with the app's other secrets, by
    // the thread that drives the secret store.
    if (m_desktop && window.secretItems() && window.secretsWorker()) {
        m_desktop->tokenVault().attach(window.secretItems(), window.secretsWorker());
    }
    if (window.viewController() != nullptr) {
        setupChannels(window.viewController()->messenger());
        // The app shows updates while it listens; the desktop's dialogs
        // stand in when it does not.
        m_updateChannel = std::make_shared<update::UpdateChannel>(
            window.viewController()->messenger(),
            std::make_shared<update::DialogUpdateUserDriver>(&window));
        // Set before start() below, so the checker has its driver from the beginning.
        m_updateChecker->setUserDriver(m_updateChannel);
    } else {
        qCWarning(lcDelegate) << "the window shows no view controller: the channels stay closed";
    }
    // The cast gives null when the menu widget is no QMenuBar, and start() runs even when no
    // channel was opened.
    m_updateChecker->start(qobject_cast<QMenuBar *>(window.menuWidget()));
    if (m_updateChannel) {
        m_updateChannel->attach(m_updateChecker->controller());
    }
}

void AppDelegate::setupChannels(toolkit::BinaryMessenger &messenger) {
    m_musicChannel = std::make_unique<toolkit::MethodChannel>(
        messenger, ChannelPrefix::channelName(suffix::kMusic));
    m_musicChannel->setMethodCallHandler(
        [music = m_music.get()](const toolkit::MethodCall &call,
                                std::shared_ptr<toolkit::MethodResponder> responder) {
            // The responder is shared and captured by value, so the handler can answer after this
            // call has returned.
            music->handleMusicCall(call, [responder](const toolkit::MethodResult &result) {
                responder->respond(result);
            });
        });

    m_playerChannel = std::make_unique<toolkit::EventChannel>(
        messenger, ChannelPrefix::channelName(suffix::kPlayer));
    m_playerChannel->setStreamHandler(m_music->playerEventHandler());

    // The output volume lives as long as the program; its channels close
    // with the delegate.
    m_audio = std::make_unique<audio::DesktopAudio>(utils::QtScheduler::instance());
    m_volumeChannels = std::make_unique<audio::VolumeChannels>(messenger, m_audio->outputVolume());

    m_remoteControlsChannel = std::make_unique<toolkit::MethodChannel>(
        messenger, ChannelPrefix::channelName(suffix::kRemoteControls));
    // Comes last because it takes the remote controls channel made just above.
    setupRemoteMediaKeys();
}

void AppDelegate::setupRemoteMediaKeys() {
    toolkit::MethodChannel *channel = m_remoteControlsChannel.get();
    // Local playback is on the desktop's media controls from the start; a
    // shared session's capture borrows the same bus name while it runs.
    if (m_player != nullptr && m_localMpris == nullptr) {
        m_localMpris = new remote::MprisLocalPlayer([]() { return QDBusConnection::sessionBus(); },
                                                    *m_player, this);
        // Next from the desktop skips as the app's Next does.
        m_localMpris->setSkipForward([music = m_music.get()]() { music->skipForward(); });
        m_localMpris->start();
    }
    auto capture = std::make_unique<remote::MprisMediaKeyMonitor>(
        []() { return QDBusConnection::sessionBus(); });
    // Taken before the move below empties capture; the state source can be set on it once
    // RemoteMediaKeys exists.
    remote::MprisMediaKeyMonitor *mpris = capture.get();
    auto monitor =
        std::make_unique<remote::SharedNameMediaKeyMonitor>(std::move(capture), m_localMpris);
    remote::RemoteMediaKeysDeps deps;
    const QPointer<AppDelegate> self(this);
    // A command reaches the app after the key event has been handled.
    deps.send = [self, channel](const toolkit::Value &command) {
        // The timer is dropped if the delegate goes first. If it was gone already, the context is
        // null, and the test of self keeps the freed channel from being used.
        QTimer::singleShot(0, self.data(), [self, channel, command]() {
            if (self) {
                channel->invokeMethod(
                    QString::fromLatin1(toolkit::channels::remote_controls::kCommand), command);
            }
        });
    };
    // Status goes out at once, unlike commands.
    deps.onStatus = [channel](const QString &status) {
        channel->invokeMethod(QString::fromLatin1(toolkit::channels::remote_controls::kStatus),
                              toolkit::Value(toolkit::toStdString(status)));
    };
    deps.monitor = std::move(monitor);
    deps.isActive = []() {
        // Under a plain QCoreApplication the cast fails and the answer is false, without asking
        // for a GUI state.
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    // The desktop hands its media keys to any player on the session bus: no
    // permission to ask for.
    deps.hasAccess = []() { return true; };
    deps.requestAccess = []() {};
    deps.openURL = [](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); };
    m_remoteMediaKeys = new remote::RemoteMediaKeys(std::move(deps), this);
    // QPointer turns null when the keys object is deleted, so a later query gets an empty object
    // instead of reading freed memory.
    mpris->setStateSource([keys = QPointer<remote::RemoteMediaKeys>(m_remoteMediaKeys)]() {
        return keys ? keys->state() : toolkit::Value::object();
    });
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The keys object is the connection's context, so deleting it ends the connection and the
        // bare pointer in the lambda is not used afterwards.
        connect(gui, &QGuiApplication::applicationStateChanged, m_remoteMediaKeys,
                [keys = m_remoteMediaKeys](Qt::ApplicationState) { keys->evaluate(); });
    }
    m_remoteControlsChannel->setMethodCallHandler(
        [keys = QPointer<remote::RemoteMediaKeys>(m_remoteMediaKeys)](
            const toolkit::MethodCall &call, std::shared_ptr<toolkit::MethodResponder> responder) {
            // With the keys object gone, the known methods still get a reply: false for opening
            // the settings, null for the two others. An unknown method is reported as not
            // implemented.
            if (!keys) {
                if (call.method == QLatin1String("openAccessibilitySettings")) {
                    responder->success(toolkit::Value(false));
                } else if (call.method == QLatin1String("update") ||
                           call.method == QLatin1String("accessibilityPermission")) {
                    responder->success(toolkit::Value(nullptr));
                } else {
                    responder->notImplemented();
                }
                return;
            }
            responder->respond(keys->handleCall(call));
        });
}

// Sorts the links by scheme. App links are emitted one by one as found, the rest together at the
// end: of three links with one for the app, appLinkReceived fires once and unhandledUrlsReceived
// once with two. An empty list emits nothing.
void AppDelegate::openUrls(const QList<QUrl> &urls) {
    QList<QUrl> unhandled;
    for (const QUrl &url : urls) {
        if (url.scheme().toLower() == QLatin1String(kAppScheme)) {
            // Percent escapes are kept, so a space in the link arrives as %20.
            emit appLinkReceived(url.toString(QUrl::FullyEncoded));
        } else {
            unhandled.append(url);
        }
    }
    if (!unhandled.isEmpty()) {
        qCDebug(lcDelegate) << unhandled.size() << "link(s) not for this program";
        emit unhandledUrlsReceived(unhandled);
    }
}

} // namespace lirva::host
