#pragma once

#include "app/apple/artist/artist.h"
#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::app::catalogue {
class AlbumBloc;
class AlbumProvider;
class ArtistBloc;
class ArtistProvider;
class ArtistRepository;
class ArtistStore;
} // namespace lirva::app::catalogue

namespace lirva::app::core::artist {

// Artists app-wide: in the service-base scope the artist store, the one-day
// artist cache ("artist"), the rating cache ("artistRating", no expiry),
// the rating repository (scoped by the backend user when signed in) and the
// artist provider; in the screen-base scope the page of the route
// "artist"; in the screen-user scope the factory of artist blocs (one per
// page or row, closed by its owner).
class ArtistDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // `dataFolder`: where the cache databases live (the application's data
    // folder when empty).
    explicit ArtistDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("ArtistDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<catalogue::ArtistStore>
    store(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<catalogue::ArtistRepository>
    repository(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<catalogue::ArtistProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    artistCacheManager(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    artistRatingCacheManager(base::di::ServiceContainer &container);
    // A new bloc, owned and closed by the caller; with an artist it starts
    // with that artist.
    [[nodiscard]] static std::shared_ptr<catalogue::ArtistBloc>
    bloc(base::di::ServiceContainer &container, std::optional<apple::Artist> artist = std::nullopt);

private:
    QString dataFolder_;
};

// Albums app-wide: the week-long album cache ("album"), its repository and
// the album provider (service-base scope); the page of the route "album"
// (screen-base scope); the factory of album blocs (screen-user scope).
class AlbumDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    explicit AlbumDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AlbumDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<catalogue::AlbumProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<catalogue::AlbumBloc>
    bloc(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

} // namespace lirva::app::core::artist
