#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::app::catalogue {
class AllPlaylistBloc;
class AllPlaylistProvider;
} // namespace lirva::app::catalogue
namespace lirva::app::screens::playlist {
class AllPlaylistRandomSource;
}

namespace lirva::app::core::playlist {

// All playlists: the week-long list cache ("allPlaylist"), its repository
// with the shipped lists and the provider (service-base scope); the page of
// the route "allPlaylist" (screen-base scope); one bloc with its search
// text for the life of the process, also behind the random buttons
// (screen-user scope).
class AllPlaylistDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    explicit AllPlaylistDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AllPlaylistDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<catalogue::AllPlaylistProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<catalogue::AllPlaylistBloc>
    bloc(base::di::ServiceContainer &container);
    // The random buttons' view of the bloc; none before the screen-user
    // scope.
    [[nodiscard]] static screens::playlist::AllPlaylistRandomSource *
    randomSource(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

} // namespace lirva::app::core::playlist
