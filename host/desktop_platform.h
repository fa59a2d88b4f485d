#pragma once

#include "host/music/music_channel_handler.h"
#include "host/platform/bundle_info.h"
#include "host/platform/desktop_music_service.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/music_player.h"
#include "host/platform/url_opener.h"

#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host {

// Whether the desktop has a default application for links of `scheme`
// (`x-scheme-handler/<scheme>` in the XDG MIME associations, whose desktop
// entry is installed). Reads the standard XDG folders of the environment.
[[nodiscard]] bool desktopHasSchemeHandler(const QString &scheme);

// The desktop's link opener, answering "can it be opened" truthfully for
// every scheme; opening stays limited to web and mail links.
class DesktopLinkOpener final : public platform::UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &url) const override;
    bool openUrl(const QUrl &url) override { return m_opener.openUrl(url); }
    [[nodiscard]] std::optional<QString>
    applicationLocation(const QString &bundleIdentifier) const override {
        return m_opener.applicationLocation(bundleIdentifier);
    }
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString location) override {
        return m_opener.openApplicationAsync(std::move(location));
    }

private:
    platform::DesktopUrlOpener m_opener;
};

// The platform pieces the host runs with on the desktop: the music player on
// the program's scheduler (the one that plays the songs' preview clips
// through the sound server, whose module is loaded when something is first
// played; the silent simulated one when LIRVA_PLAYER is "simulated"), the
// music service's web catalogue with the desktop authorisation, the offline
// library, the link opener, and the program's information properties.
class DesktopPlatform {
public:
    explicit DesktopPlatform(utils::Scheduler &scheduler);
    ~DesktopPlatform();

    [[nodiscard]] music::MusicPlatform musicPlatform();

    [[nodiscard]] platform::MusicPlayer &player() { return *m_player; }
    [[nodiscard]] platform::InMemoryMusicCatalog &catalog() { return m_catalog; }
    [[nodiscard]] platform::BundleInfo &bundleInfo() { return m_bundleInfo; }
    [[nodiscard]] platform::MusicTokenVault &tokenVault() { return *m_musicService.tokenVault(); }

private:
    utils::Scheduler &m_scheduler;
    std::unique_ptr<platform::MusicPlayer> m_player;
    platform::InMemoryMusicCatalog m_catalog;
    platform::DesktopMusicService m_musicService;
    DesktopLinkOpener m_urlOpener;
    platform::BundleInfo m_bundleInfo;
};

} // namespace lirva::host
