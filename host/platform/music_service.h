#pragma once

#include "host/platform/music_item.h"
#include "host/platform/player_error.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::host::platform {

// The music service's catalogue. Requests fail with PlayerError.
class MusicCatalog {
public:
    virtual ~MusicCatalog() = default;

    // The songs the catalogue knows among `ids`, in any order; unknown ids
    // are left out.
    [[nodiscard]] virtual QCoro::Task<QList<Song>> songsAsync(QStringList ids) = 0;
    // The station with this catalogue id, or none when the catalogue has
    // none; `storefront` is where a direct lookup searches when the user's
    // own catalogue gives nothing.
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

// Capability bits a cloud-service controller reports.
namespace cloud_capability {
inline constexpr quint64 kMusicCatalogPlayback = 1;
inline constexpr quint64 kAddToCloudMusicLibrary = 256;
} // namespace cloud_capability

// What one controller completion carries: a value, an error, both or
// neither (each case means something to the token flows).
template <typename T>
struct CloudServiceReply {
    std::optional<T> value;
    std::optional<PlayerError> error;
};

// The music service's account side: capabilities of the subscription, the
// user token it issues for a developer token, and the user's storefront.
// Each completion runs at most once, on a thread of the controller's
// choosing, and may never run at all; callers hop to their own thread and
// bound their waits.
class CloudServiceController {
public:
    template <typename T>
    using Completion = std::function<void(CloudServiceReply<T>)>;

    virtual ~CloudServiceController() = default;

    virtual void requestCapabilities(Completion<quint64> completion) = 0;
    virtual void requestUserToken(QString developerToken, Completion<QString> completion) = 0;
    virtual void requestStorefrontCountryCode(Completion<QString> completion) = 0;
};

// The user's permission to use the music service, the subscription, and
// the user token the service issues for the app's developer token.
class MusicAuthorization {
public:
    virtual ~MusicAuthorization() = default;

    [[nodiscard]] virtual AuthorizationStatus status() const = 0;
    // May ask the user; answers the resulting status.
    [[nodiscard]] virtual QCoro::Task<AuthorizationStatus> requestAsync() = 0;
    // The service refused the token it issued: asks the user again even when
    // authorised (where the platform can), then answers the status.
    [[nodiscard]] virtual QCoro::Task<AuthorizationStatus> requestRenewalAsync() {
        return requestAsync();
    }
    // Whether the subscription lets the user play catalogue content.
    [[nodiscard]] virtual QCoro::Task<bool> canPlayCatalogContentAsync() = 0;
    // Fails with PlayerError when the service issues no token.
    [[nodiscard]] virtual QCoro::Task<QString> userTokenAsync(QString developerToken) = 0;
    // A new controller; every token flow makes its own. The default one
    // answers from `canPlayCatalogContentAsync` and `userTokenAsync` on the
    // calling thread's loop and knows no storefront; it must not outlive
    // this object.
    [[nodiscard]] virtual std::shared_ptr<CloudServiceController> createCloudServiceController();
};

} // namespace lirva::host::platform
