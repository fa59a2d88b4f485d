#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::app::catalogue {
class PlaylistDetailBloc;
class PlaylistDetailProvider;
class PlaylistDetailRepository;
} // namespace lirva::app::catalogue

namespace lirva::app::core::playlist {

// Playlists app-wide: in the service-base scope the six-day playlist cache
// ("playlistDetail"), its repository and the playlist provider; in the
// screen-base scope the pages of the routes "playlist" and the playlist
// owner's; blocs are made per page through `bloc`.
class PlaylistDetailDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // The product's name: the curator of shared playlists, the share text.
    static constexpr const char *kProductName = "Lirva";

    explicit PlaylistDetailDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("PlaylistDetailDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<catalogue::PlaylistDetailProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<catalogue::PlaylistDetailRepository>
    repository(base::di::ServiceContainer &container);
    // A new bloc, owned and closed by its page.
    [[nodiscard]] static std::shared_ptr<catalogue::PlaylistDetailBloc>
    bloc(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

} // namespace lirva::app::core::playlist
