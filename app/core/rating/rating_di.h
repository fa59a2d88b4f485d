#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

class QWidget;

namespace lirva::app::catalogue {
class LikedPlaylistBloc;
class RatingArtistBloc;
class RatingSongBloc;
} // namespace lirva::app::catalogue

namespace lirva::app::core::rating {

// The rated songs: the provider over the backend's rated ISRCs and the song
// provider (service-base scope), the page of the route "rating"
// (screen-base scope), and the two song blocs, "love" (rating 1) and
// "disliked" (rating -1), made on first use and kept for the user scope.
class RatingSongDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("RatingSongDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    // The liked (1) or disliked (-1) songs' bloc.
    [[nodiscard]] static std::shared_ptr<catalogue::RatingSongBloc>
    bloc(base::di::ServiceContainer &container, int rating);
    [[nodiscard]] static std::shared_ptr<catalogue::RatingSongBloc>
    blocLove(base::di::ServiceContainer &container) {
        return bloc(container, 1);
    }
    // The app bar's copy of the liked songs: the library's copy flow over
    // `anchor` with copies of what the liked list holds. Nothing happens
    // before the user's scope exists.
    static void copyLoved(base::di::ServiceContainer &container, QWidget *anchor);
};

// The rated artists: the provider over the artist provider's ratings
// (service-base scope) and their one bloc (screen-user scope).
class RatingArtistDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("RatingArtistDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
    [[nodiscard]] static std::shared_ptr<catalogue::RatingArtistBloc>
    bloc(base::di::ServiceContainer &container);
};

// The favourite playlists: the provider over the backend facade
// (service-base scope) and their one bloc (screen-user scope).
class LikedPlaylistDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("LikedPlaylistDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
    [[nodiscard]] static std::shared_ptr<catalogue::LikedPlaylistBloc>
    bloc(base::di::ServiceContainer &container);
};

// The page of the route "rating".
void registerRatingPage(base::di::ServiceContainer &container);

} // namespace lirva::app::core::rating
