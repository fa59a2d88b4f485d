/*
 * Finds the song and artist stores in the service container and turns their Qt signals into calls
 * on a current-play bloc. currentPlayStores yields plain pointers, null for a store that is not
 * registered, and currentPlayConnectStores tests them before it connects. Every connection uses
 * the bloc's store context as receiver and is handed to the bloc to keep. The bindNativeState call
 * splits the work: the song rating hook is made before it, the others after it succeeds.
 */
#include "app/playback/current_play_store_hooks.h"

#include "app/base/di/service_container.h"
#include "app/catalogue/artist_store.h"
#include "app/catalogue/song_store.h"
#include "app/playback/current_play_bloc.h"

namespace lirva::app::playback {

namespace {

// An update without a song id goes on with an empty id, while the ISRC is passed through as it
// came.
UpdateRatingSong storeHooksRating(const catalogue::UpdateRatingSong &update) {
    UpdateRatingSong rating;
    rating.id = update.songId.value_or(QString());
    rating.isrc = update.isrc;
    rating.rating = utils::RatingTypes::fromNumber(update.rating);
    return rating;
}

} // namespace

CurrentPlayStores currentPlayStores(base::di::ServiceContainer &container) {
    CurrentPlayStores stores;
    if (container.isRegistered<catalogue::SongStore>()) {
        stores.songs = container.get<catalogue::SongStore>().get();
    }
    if (container.isRegistered<catalogue::ArtistStore>()) {
        stores.artists = container.get<catalogue::ArtistStore>().get();
    }
    return stores;
}

void currentPlayConnectStores(CurrentPlayBloc &bloc, const CurrentPlayStores &stores) {
    CurrentPlayBloc *target = &bloc;
    QObject *context = bloc.storeContext();
    if (stores.songs != nullptr) {
        // The lambda holds a plain pointer to the bloc. Qt drops the connection when the context
        // object dies, so that context must not outlive the bloc.
        bloc.keepStoreSubscription(
            QObject::connect(stores.songs, &catalogue::SongStore::songRating, context,
                             [target](const catalogue::UpdateRatingSong &update) {
                                 target->updateRating(storeHooksRating(update));
                             }));
    }
    if (!bloc.bindNativeState()) {
        return;
    }
    if (stores.songs != nullptr) {
        bloc.keepStoreSubscription(QObject::connect(
            stores.songs, &catalogue::SongStore::artistRating, context,
            [target](const catalogue::UpdateRatingSong &) { target->updateArtistRating(); }));
        bloc.keepStoreSubscription(
            QObject::connect(stores.songs, &catalogue::SongStore::loaded, context,
                             [target](const catalogue::IsrcSong &result) {
                                 target->onLoaded(IsrcSong{result.isrc, result.song});
                             }));
    }
    if (stores.artists != nullptr) {
        bloc.keepStoreSubscription(QObject::connect(
            stores.artists, &catalogue::ArtistStore::changes, context,
            [target](const QString &artistId) { target->updatePersonalArtistRating(artistId); }));
    }
}

} // namespace lirva::app::playback
