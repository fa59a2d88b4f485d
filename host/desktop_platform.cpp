#include "host/desktop_platform.h"

#include <QtCore/QSettings>

namespace lirva::host {

DesktopPlatform::DesktopPlatform(utils::Scheduler &scheduler)
    : m_scheduler(scheduler)
    , m_player(std::make_unique<platform::SimulatedMusicPlayer>(scheduler))
    , m_bundleInfo(platform::BundleInfo::desktopDefaults()) {}

DesktopPlatform::~DesktopPlatform() = default;

music::MusicPlatform DesktopPlatform::musicPlatform() {
    // The offer's host and campaign token are settings, not built in.
    const QSettings settings;
    music::SubscriptionOfferSettings offer{
        settings.value(QStringLiteral("music/subscriptionOfferHost")).toString(),
        settings.value(QStringLiteral("music/subscriptionAffiliateToken")).toString(),
    };
    return music::MusicPlatform{
        *m_player,   music::MusicServices{m_catalog, m_catalog, m_authorization},
        m_urlOpener, m_bundleInfo,
        m_scheduler, std::move(offer),
    };
}

} // namespace lirva::host
