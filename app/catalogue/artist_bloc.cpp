/*
 * Sets up the bloc of one artist and turns the store's change signal into refresh events. The id
 * in the signal is compared with data_, which each completed load replaces, so matching follows
 * the artist loaded last.
 */
#include "app/catalogue/artist_bloc.h"

#include "app/catalogue/artist_store.h"

namespace lirva::app::catalogue {

ArtistBloc::ArtistBloc(ArtistStore &store, ArtistProvider &provider,
                       const auth::AuthStoreReader &authStore, std::optional<apple::Artist> artist)
    : QvBloc(initialStateFor(artist), QStringLiteral("flowArtist"))
    , provider_(provider)
    , authStore_(authStore)
    , data_(std::move(artist)) {
    // context_ is the receiver, so Qt ends the connection when that member is destroyed and the
    // lambda cannot run afterwards.
    keepSubscription(QObject::connect(&store, &ArtistStore::changes, &context_,
                                      [this](const QString &id) { updateRatingArtist(id); }));
}

ArtistBloc::~ArtistBloc() = default;

ArtistState ArtistBloc::initialStateFor(const std::optional<apple::Artist> &artist) {
    if (!artist) {
        return ArtistState(0, true, std::nullopt, {});
    }
    return ArtistState(0, false, ArtistViewModel{artist, 0}, {});
}

void ArtistBloc::updateRatingArtist(const QString &artistId) {
    if (data_ && data_->id && !artistId.isEmpty() && *data_->id == artistId) {
        add(std::make_shared<RefreshArtistEvent>());
    }
}

} // namespace lirva::app::catalogue
