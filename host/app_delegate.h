#pragma once

#include "host/music/music_channel_handler.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

namespace lirva::host {

class DesktopPlatform;
class MainWindow;
class UpdateChecker;

namespace music {
class PlayerChannelEventHandler;
}
namespace remote {
class MprisLocalPlayer;
class RemoteMediaKeys;
} // namespace remote

namespace update {
class UpdateChannel;
}

namespace audio {
class DesktopAudio;
class VolumeChannels;
} // namespace audio

// The root object of the host. When launching has finished it opens
// "/music", "/player", "/volume", "/volume/events", "/remote-controls" and
// "/update", in that order, then starts the update checker. It owns the "/music"
// dispatcher with the player bookkeeping, and takes in the links of the
// app's own scheme.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr auto kAppScheme = "lirvaapp";

    // Runs on the desktop platform: its player (DesktopPlatform) on the
    // program's scheduler.
    explicit AppDelegate(QObject *parent = nullptr);
    // Runs on the given platform pieces, which outlive the delegate.
    explicit AppDelegate(music::MusicPlatform platform, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The channels go on the window's view controller's messenger; without
    // one no channel opens, and the update checker starts all the same.
    void applicationDidFinishLaunching(MainWindow &window);

    // Closing the last window ends the program.
    [[nodiscard]] static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // Links handed to the program (on the desktop, forwarded by a second
    // instance). Links of the app's scheme, in any letter case, go to the
    // application library's link stream in order; every other link is
    // reported once, as one list in arrival order, and never opened.
    void openUrls(const QList<QUrl> &urls);

    [[nodiscard]] UpdateChecker &updateChecker() const { return *m_updateChecker; }
    [[nodiscard]] music::MusicChannelHandler &musicHandler() const { return *m_music; }
    // The media keys behind "/remote-controls"; none before launching.
    [[nodiscard]] remote::RemoteMediaKeys *remoteMediaKeys() const { return m_remoteMediaKeys; }
    [[nodiscard]] remote::MprisLocalPlayer *localMpris() const { return m_localMpris; }

signals:
    // An app link, as absolute text, for the application library.
    void appLinkReceived(const QString &link);
    // Links this program does not handle.
    void unhandledUrlsReceived(const QList<QUrl> &urls);

private:
    void setupChannels(toolkit::BinaryMessenger &messenger);
    void setupRemoteMediaKeys();

    std::unique_ptr<DesktopPlatform> m_desktop;
    std::unique_ptr<music::MusicChannelHandler> m_music;
    std::unique_ptr<toolkit::MethodChannel> m_musicChannel;
    std::unique_ptr<toolkit::EventChannel> m_playerChannel;
    std::unique_ptr<audio::DesktopAudio> m_audio;
    std::unique_ptr<audio::VolumeChannels> m_volumeChannels;
    std::unique_ptr<toolkit::MethodChannel> m_remoteControlsChannel;
    // Shared with the update checker, whose updater reports to it.
    std::shared_ptr<update::UpdateChannel> m_updateChannel;
    remote::RemoteMediaKeys *m_remoteMediaKeys = nullptr;
    UpdateChecker *m_updateChecker;
    bool m_launched = false;
    // The player on the desktop's media controls while the app runs.
    remote::MprisLocalPlayer *m_localMpris = nullptr;
    platform::MusicPlayer *m_player = nullptr;
};

} // namespace lirva::host
