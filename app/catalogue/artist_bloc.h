#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/catalogue/artist_events.h"
#include "bloc/qv_bloc.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace lirva::app::catalogue {

class ArtistProvider;
class ArtistStore;

// One artist on screen (the artist page, an artist row) with the user's
// rating of it; every bloc of an artist redraws when that artist's rating
// changes anywhere in the app.
class ArtistBloc final : public bloc::QvBloc<ArtistEvent, ArtistState> {
public:
    // Without an artist the bloc starts loading; with one it starts with
    // that artist, unrated.
    ArtistBloc(ArtistStore &store, ArtistProvider &provider, const auth::AuthStoreReader &authStore,
               std::optional<apple::Artist> artist = std::nullopt);
    ~ArtistBloc() override;

    [[nodiscard]] static ArtistState initialStateFor(const std::optional<apple::Artist> &artist);

    // The artist shown, or none.
    [[nodiscard]] const std::optional<apple::Artist> &data() const { return data_; }
    [[nodiscard]] ArtistProvider &provider() const { return provider_; }
    [[nodiscard]] const auth::AuthStoreReader &authStore() const { return authStore_; }
    // Rating writes of this bloc still on their way.
    [[nodiscard]] int writesInFlight() const { return writes_; }

private:
    friend class LoadArtistEvent;
    friend class RatingArtistEvent;

    void updateRatingArtist(const QString &artistId);

    ArtistProvider &provider_;
    const auth::AuthStoreReader &authStore_;
    std::optional<apple::Artist> data_;
    int writes_ = 0;
    QObject context_;
};

} // namespace lirva::app::catalogue
