#pragma once

#include "app/core/di/di_delegate.h"

namespace lirva::app::core::recent {

// The recent songs: the provider over the backend's recent rows and the
// song provider (service-base scope), the page of the route "recent"
// (screen-base scope) and the bloc, made on first use (screen-user scope).
class SongRecentDi final
    : public di::ServiceBaseDIDelegate
    , public di::ScreenBaseDIDelegate
    , public di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SongRecentDi"); }
    [[nodiscard]] QString toString() const { return QStringLiteral("SongRecent"); }
    void registerServiceBaseScope(di::ServiceContainer &container,
                                  di::Environment environment) override;
    void registerScreenBaseScope(di::ServiceContainer &container) override;
    void registerScreenUserScope(di::ServiceContainer &container,
                                 di::Environment environment) override;
};

// The recent albums: provider over the album provider, bloc.
class AlbumRecentDi final
    : public di::ServiceBaseDIDelegate
    , public di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AlbumRecentDi"); }
    void registerServiceBaseScope(di::ServiceContainer &container,
                                  di::Environment environment) override;
    void registerScreenUserScope(di::ServiceContainer &container,
                                 di::Environment environment) override;
};

// The recent playlists: provider over the playlist provider, bloc.
class PlaylistRecentDi final
    : public di::ServiceBaseDIDelegate
    , public di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("PlaylistRecentDi");
    }
    void registerServiceBaseScope(di::ServiceContainer &container,
                                  di::Environment environment) override;
    void registerScreenUserScope(di::ServiceContainer &container,
                                 di::Environment environment) override;
};

void registerRecentPage(di::ServiceContainer &container);

} // namespace lirva::app::core::recent
