/*
 * Carries out the events of an artist's bloc: loading, rating and refreshing. A load fetches the
 * artist in the requested storefront, adds to it from the user's own storefront when that is a
 * different one, and publishes it with the stored rating. A rating goes the other way: it is shown
 * first and written afterwards. Both wait on the provider and check the emitter before touching
 * the bloc again.
 */
#include "app/catalogue/artist_events.h"

#include "app/apple/artist/artist_relationships.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/artist_bloc.h"
#include "app/catalogue/artist_provider.h"
#include "utils/logger.h"

#include <QtCore/QSet>

namespace lirva::app::catalogue {
namespace {

const QString kArtistEventsTag = QStringLiteral("ArtistBloc");

// Playlists only the user's storefront lists join the requested artist's,
// in the user storefront's order.
void artistEventsMergePlaylists(apple::Artist &artist, const apple::Artist &userArtist) {
    if (!artist.relationships || !artist.relationships->playlists || !userArtist.relationships ||
        !userArtist.relationships->playlists) {
        return;
    }
    QSet<QString> ids;
    for (const apple::Playlist &playlist : artist.relationships->playlists->data) {
        // Playlists without an id share the empty string, so one from the user's storefront is
        // added only if the requested list has none without an id.
        ids.insert(playlist.id.value_or(QString()));
    }
    std::vector<apple::Playlist> added;
    for (const apple::Playlist &playlist : userArtist.relationships->playlists->data) {
        if (!ids.contains(playlist.id.value_or(QString()))) {
            added.push_back(playlist);
        }
    }
    // Leaves early so that the relationships are copied only when something is added.
    if (added.empty()) {
        return;
    }
    // The artist's own copy: the relationships it came with may be shared
    // with the provider's memory.
    auto relationships = std::make_shared<apple::ArtistRelationships>(*artist.relationships);
    for (apple::Playlist &playlist : added) {
        relationships->playlists->data.push_back(std::move(playlist));
    }
    artist.relationships = relationships;
}

} // namespace

// Liking a liked artist takes the rating back: 1 gives 0, while 0 and -1 both give 1.
int artistLikeTarget(int shownRating) {
    return shownRating == 1 ? 0 : 1;
}

// The mirror of the like: -1 gives 0, while 0 and 1 both give -1.
int artistDislikeTarget(int shownRating) {
    return shownRating == -1 ? 0 : -1;
}

QString LoadArtistEvent::toString() const {
    return QStringLiteral("LoadArtistEvent(id: ") + id.value_or(QStringLiteral("null")) +
           QStringLiteral(", storeFront: ") + storeFront.value_or(QStringLiteral("null")) +
           QStringLiteral(", useCache: ") +
           (useCache ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", withDetails: ") +
           (withDetails ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

QCoro::Task<void> LoadArtistEvent::applyAsync(ArtistBloc &bloc,
                                              bloc::Emitter<ArtistState> emitter) {
    // A copy, because the emit below changes the bloc's state and the artist shown before is still
    // needed after it.
    const ArtistState start = bloc.state();
    emitter(start.copyWithoutError(std::nullopt, true));
    const QString requested = storeFront && !storeFront->isEmpty()
                                  ? *storeFront
                                  : bloc.authStore().selectedStoreFrontId();
    const QString user = bloc.authStore().storeFront();
    ArtistProvider &provider = bloc.provider();
    if (start.data()) {
        // Puts the earlier artist back on screen during the load. Its rating may be read before
        // the ratings are loaded, so it is read again at the end.
        emitter(bloc.state().copy({.data = start.data()->copyWith(provider.getRating(id))}));
    }
    const std::optional<QString> eventId = id;
    const bool cache = useCache;
    std::optional<apple::Artist> artist;
    if (withDetails) {
        artist = co_await provider.getArtistDetailsByIdAsync(eventId, requested, cache);
    } else {
        artist = co_await provider.getArtistByIdAsync(eventId, requested, cache);
    }
    if (emitter.isDone()) {
        co_return;
    }
    // Case does not matter: "US" and "us" are one storefront and need no second request.
    if (artist && requested.compare(user, Qt::CaseInsensitive) != 0) {
        // The user's storefront only adds to the result; when it has no such artist, the requested
        // one is shown as it came.
        const std::optional<apple::Artist> userArtist =
            co_await provider.getArtistByIdAsync(eventId, user, cache);
        if (emitter.isDone()) {
            co_return;
        }
        if (userArtist) {
            // Works on this load's copy: fillAlbum copies the album lists it
            // changes, so the provider's artists keep their names.
            ArtistProvider::fillAlbum(&*artist, &*userArtist, user, requested);
            artistEventsMergePlaylists(*artist, *userArtist);
        }
    }
    // The stored rating, read after the store of this scope is loaded.
    co_await provider.loadRatingsAsync();
    if (emitter.isDone()) {
        co_return;
    }
    // Set only after the last wait and emitter check, so an ended load leaves data_ alone. It is a
    // copy, since the artist is moved into the view model below. A load that found nothing clears
    // data_, and change signals then match no artist.
    bloc.data_ = artist;
    const int rating = provider.getRating(eventId);
    emitter(bloc.state().copyWithoutError(ArtistViewModel{std::move(artist), rating}, false));
}

QCoro::Task<void> RatingArtistEvent::applyAsync(ArtistBloc &bloc,
                                                bloc::Emitter<ArtistState> emitter) {
    const ArtistState &current = bloc.state();
    const ArtistViewModel shown =
        current.data() ? current.data()->copyWith(rating) : ArtistViewModel{std::nullopt, rating};
    // The new rating is shown before the write starts. Without data there is no view model to
    // carry it, so only the error and loading flag are reset.
    if (current.data()) {
        emitter(current.copyWithoutError(shown, false));
    } else {
        emitter(current.copyWithoutError(std::nullopt, false));
    }
    // Copied before the wait, so a load that replaces data_ meanwhile cannot turn this write to
    // another artist.
    const std::optional<QString> artistId = bloc.data_ ? bloc.data_->id : std::nullopt;
    // Stored exactly as shown (never toggled a second time), one write
    // after another, so that what the user sees is what a restart shows.
    ++bloc.writes_;
    try {
        co_await bloc.provider().putRatingAsync(artistId, rating);
    } catch (const std::exception &error) {
        // The shown rating stays until the next load.
        if (!emitter.isDone()) {
            bloc.logger().e(QString::fromUtf8(error.what()), error, kArtistEventsTag);
        }
    }
    // As in the handler above, the bloc is touched after the wait only while the emitter is not
    // done.
    if (!emitter.isDone()) {
        --bloc.writes_;
    }
}

// Asks the provider for nothing: neither the artist nor the rating is read again here.
QCoro::Task<void> RefreshArtistEvent::applyAsync(ArtistBloc &bloc,
                                                 bloc::Emitter<ArtistState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, false));
    co_return;
}

} // namespace lirva::app::catalogue
