#pragma once

#include "app/catalogue/artist_state.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

class ArtistBloc;

class ArtistEvent : public bloc::QvBlocEvent<ArtistBloc, ArtistState> {};

// Loads one artist (with its views for a page) and the user's rating of it.
// Outside the user's own storefront the albums of both storefronts are
// merged, each marked with the storefront it alone has.
class LoadArtistEvent final : public ArtistEvent {
public:
    LoadArtistEvent(std::optional<QString> id, std::optional<QString> storeFront, bool useCache,
                    bool withDetails)
        : id(std::move(id))
        , storeFront(std::move(storeFront))
        , useCache(useCache)
        , withDetails(withDetails) {}
    QCoro::Task<void> applyAsync(ArtistBloc &bloc, bloc::Emitter<ArtistState> emitter) override;
    [[nodiscard]] QString toString() const override;

    std::optional<QString> id;
    std::optional<QString> storeFront;
    bool useCache;
    bool withDetails;
};

// The user set the artist's rating to `rating` (1, -1 or 0): it shows at
// once and is stored as it is shown.
class RatingArtistEvent final : public ArtistEvent {
public:
    explicit RatingArtistEvent(int rating) : rating(rating) {}
    QCoro::Task<void> applyAsync(ArtistBloc &bloc, bloc::Emitter<ArtistState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("RatingArtistEvent"); }

    int rating;
};

// The artist's stored rating changed somewhere: a new version redraws every
// view that reads it.
class RefreshArtistEvent final : public ArtistEvent {
public:
    QCoro::Task<void> applyAsync(ArtistBloc &bloc, bloc::Emitter<ArtistState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("RefreshArtistEvent"); }
};

// What a like or dislike tap asks for, from the rating shown: the same
// value again clears it.
[[nodiscard]] int artistLikeTarget(int shownRating);
[[nodiscard]] int artistDislikeTarget(int shownRating);

} // namespace lirva::app::catalogue
