/*
 * Loads the artists with a given rating, 1 for liked and -1 for disliked, into the matching list
 * of the page's model. The event first waits for the ratings to sync, then asks the provider for
 * the rated ids and their summaries, so the ids are read after the sync has finished.
 */
#include "app/catalogue/rating_artist_bloc.h"

#include <QtCore/QSet>

namespace lirva::app::catalogue {

// Without a sync function this completes at once and the load goes on with the ratings at hand.
QCoro::Task<void> RatingArtistProvider::syncAsync() {
    if (m_sources.sync) {
        co_await m_sources.sync();
    }
}

// Ids keep the order of their first occurrence: a, b, a is asked for as a, b. With no ids, no
// summaries are requested.
QCoro::Task<std::vector<apple::Artist>> RatingArtistProvider::loadAsync(int rating) {
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : m_sources.ratedIds ? m_sources.ratedIds(rating) : QStringList()) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    }
    if (ids.isEmpty() || !m_sources.summaries) {
        co_return std::vector<apple::Artist>{};
    }
    co_return co_await m_sources.summaries(std::move(ids));
}

QCoro::Task<void> LoadRatingArtistEvent::applyAsync(RatingArtistBloc &bloc,
                                                    bloc::Emitter<RatingArtistState> emitter) {
    // A reload keeps the shown list and shows no loading.
    emitter(bloc.state().copyWithoutError(std::nullopt, !bloc.state().data().has_value()));
    // Any other rating has no list to fill, so loading is switched off again before leaving;
    // otherwise the page would stay in its loading state.
    if (rating != 1 && rating != -1) {
        emitter(bloc.state().copyWithoutError(std::nullopt, false));
        co_return;
    }
    RatingArtistProvider &provider = bloc.provider();
    const qint64 started = provider.nowMs();
    co_await provider.syncAsync();
    // The emitter may have finished during the wait, so it is checked after each one before
    // anything more is loaded or emitted.
    if (emitter.isDone()) {
        co_return;
    }
    const qint64 syncMs = provider.nowMs() - started;
    std::vector<apple::Artist> artists = co_await provider.loadAsync(rating);
    if (emitter.isDone()) {
        co_return;
    }
    bloc.logger().i(QStringLiteral("rating=") + QString::number(rating) +
                        QStringLiteral(" count=") + QString::number(artists.size()) +
                        QStringLiteral(" syncMs=") + QString::number(syncMs) +
                        QStringLiteral(" totalMs=") + QString::number(provider.nowMs() - started),
                    QStringLiteral("LoadRatingArtistEvent"));
    // The model is taken from the state after the waits, not before, so the list of the other
    // rating is carried over as it now stands.
    RatingArtistViewModel model = bloc.state().data().value_or(RatingArtistViewModel{});
    (rating == 1 ? model.likedArtists : model.dislikedArtists) = std::move(artists);
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

} // namespace lirva::app::catalogue
