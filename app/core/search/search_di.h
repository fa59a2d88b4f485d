#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::app::catalogue {
class SearchBloc;
class SearchProvider;
class AppleMusicLinkProvider;
} // namespace lirva::app::catalogue

namespace lirva::app::core::search {

// Catalogue search app-wide: the search provider (service-base scope), the
// page of the route "search" (screen-base scope), and the search bloc with
// its four kind blocs (screen-user scope): single ones that keep the last
// query and its results for the life of the process.
class SearchDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SearchDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<catalogue::SearchProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<catalogue::SearchBloc>
    bloc(base::di::ServiceContainer &container);
};

// The music-link opener: its provider, made on first use, with the link
// history in the settings database (service-base scope), and the page of
// the route "apple-music" (screen-base scope).
class AppleMusicLinkDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("AppleMusicLinkDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;

    [[nodiscard]] static std::shared_ptr<catalogue::AppleMusicLinkProvider>
    provider(base::di::ServiceContainer &container);
};

// The pages of the routes "search" and "apple-music".
void registerSearchPage(base::di::ServiceContainer &container);
void registerMusicLinkPage(base::di::ServiceContainer &container);

// The host of the music service's public web links (accepted by the link
// opener, shown in its hint).
[[nodiscard]] QString musicWebHost(const base::di::ServiceContainer &container);

} // namespace lirva::app::core::search
