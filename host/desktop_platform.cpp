#include "host/desktop_platform.h"

#include <QtCore/QSettings>

namespace lirva::host {

DesktopPlatform::DesktopPlatform(utils::Scheduler &scheduler)
    : m_scheduler(scheduler)
    , m_player(std::make_unique<platform::SimulatedMusicPlayer>(scheduler))
    , m_musicService(scheduler)
    , m_bundleInfo(platform::BundleInfo::desktopDefaults()) {}

DesktopPlatform::~DesktopPlatform() = default;

music::MusicPlatform DesktopPlatform::musicPlatform() {
    // The offer's host and campaign token are settings, not built in.
    const QSettings settings;
    music::SubscriptionOfferSettings offer{
        settings.value(QStringLiteral("music/subscriptionOfferHost")).toString(),
        settings.value(QStringLiteral("music/subscriptionAffiliateToken")).toString(),
        settings.value(QStringLiteral("music/webPlayerUrl")).toString(),
    };
    return music::MusicPlatform{
        *m_player,
        music::MusicServices{m_musicService.catalog(), m_catalog, m_musicService.authorization()},
        m_urlOpener,
        m_bundleInfo,
        m_scheduler,
        std::move(offer),
    };
}

} // namespace lirva::host
