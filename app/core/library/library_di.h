#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::app::library {
class CopyToLibraryBloc;
class CopyToLibraryProvider;
class LibraryBloc;
class LibraryProvider;
class LibraryStore;
struct CopyToLibraryModel;
} // namespace lirva::app::library

namespace lirva::app::components::play_buttons {
class LibraryPlaylistAccess;
}

namespace lirva::app::core::library {

// The user's library: in the service-base scope the "libraryPlaylist"
// cache (nothing expires), its repository, the provider and the store; the
// page of the route "library" (screen-base scope); one bloc for the life of
// the process (screen-user scope).
class LibraryDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    explicit LibraryDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("LibraryDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<app::library::LibraryProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<app::library::LibraryStore>
    store(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<app::library::LibraryBloc>
    bloc(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

// Copy to library: the provider (service-base scope, after the library);
// a new bloc per opening of the picker through `bloc`.
class CopyToLibraryDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("CopyToLibraryDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    // Blocs are made per picker through `bloc`.
    void registerScreenUserScope(base::di::ServiceContainer &, base::di::Environment) override {}

    [[nodiscard]] static std::shared_ptr<app::library::CopyToLibraryBloc>
    bloc(base::di::ServiceContainer &container, app::library::CopyToLibraryModel model);
    // What the add-to-library button needs of the library (the store's list
    // and adding a catalogue playlist).
    [[nodiscard]] static std::shared_ptr<components::play_buttons::LibraryPlaylistAccess>
    playlistAccess(base::di::ServiceContainer &container);
};

// The import of the streaming service's links: the provider (service-base
// scope) and the page of the route "spotify" with a new bloc per visit.
class SpotifyDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SpotifyDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    // Blocs are made per page, with the page.
    void registerScreenUserScope(base::di::ServiceContainer &, base::di::Environment) override {}
};

// The partner import of the streaming service: its provider (service-base
// scope) and a new bloc on every request (screen-user scope). It has no
// route and no page, and nothing asks for the bloc yet.
class PartnerSpotifyDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("PartnerSpotifyDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &) override {}
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
};

// The top charts: the provider (service-base scope) and the page of the
// route "topPlaylist" with a new bloc per visit.
class TopPlaylistDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("TopPlaylistDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    // Blocs are made per page, with the page.
    void registerScreenUserScope(base::di::ServiceContainer &, base::di::Environment) override {}
};

} // namespace lirva::app::core::library
