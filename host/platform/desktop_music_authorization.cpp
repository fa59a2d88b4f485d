#include "host/platform/desktop_music_authorization.h"

#include "host/platform/player_error.h"

namespace lirva::host::platform {

QCoro::Task<AuthorizationStatus> DesktopMusicAuthorization::requestAsync() {
    co_return AuthorizationStatus::Authorized;
}

QCoro::Task<bool> DesktopMusicAuthorization::canPlayCatalogContentAsync() {
    co_return true;
}

QCoro::Task<QString> DesktopMusicAuthorization::userTokenAsync(QString developerToken) {
    static_cast<void>(developerToken);
    throw PlayerError(QString::fromLatin1(error_domain::kMusicService), 1,
                      QStringLiteral("The music service issues no user token on this platform."));
    co_return QString();
}

} // namespace lirva::host::platform
