#pragma once

#include "host/platform/music_item.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::host::platform {

// The music service's catalogue. Requests fail with PlayerError.
class MusicCatalog {
public:
    virtual ~MusicCatalog() = default;

    // The songs the catalogue knows among `ids`, in any order; unknown ids
    // are left out.
    [[nodiscard]] virtual QCoro::Task<QList<Song>> songsAsync(QStringList ids) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<Station>> stationAsync(QString id,
                                                                           QString storefront) = 0;
};

// The user's own music library. Requests fail with PlayerError.
class MusicLibrary {
public:
    virtual ~MusicLibrary() = default;

    [[nodiscard]] virtual QCoro::Task<QList<Song>> songsAsync(int limit) = 0;
};

enum class AuthorizationStatus {
    NotDetermined,
    Denied,
    Restricted,
    Authorized,
    Other
};

// The user's permission to use the music service, the subscription, and
// the user token the service issues for the app's developer token.
class MusicAuthorization {
public:
    virtual ~MusicAuthorization() = default;

    [[nodiscard]] virtual AuthorizationStatus status() const = 0;
    // May ask the user; answers the resulting status.
    [[nodiscard]] virtual QCoro::Task<AuthorizationStatus> requestAsync() = 0;
    // Whether the subscription lets the user play catalogue content.
    [[nodiscard]] virtual QCoro::Task<bool> canPlayCatalogContentAsync() = 0;
    // Fails with PlayerError when the service issues no token.
    [[nodiscard]] virtual QCoro::Task<QString> userTokenAsync(QString developerToken) = 0;
};

} // namespace lirva::host::platform
