#pragma once

#include "app/base/di/di_delegate.h"

namespace lirva::app::core::recent {

// The recent songs: the provider over the backend's recent rows and the
// song provider (service-base scope), the page of the route "recent"
// (screen-base scope) and the bloc, made on first use (screen-user scope).
class SongRecentDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SongRecentDi"); }
    [[nodiscard]] QString toString() const { return QStringLiteral("SongRecent"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
};

// The recent albums: provider over the album provider, bloc.
class AlbumRecentDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AlbumRecentDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
};

// The recent playlists: provider over the playlist provider, bloc.
class PlaylistRecentDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("PlaylistRecentDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
};

void registerRecentPage(base::di::ServiceContainer &container);

} // namespace lirva::app::core::recent
