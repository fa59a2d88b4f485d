/*
 * Builds the lookup, library, ratings and known-songs parts over one shared store, then passes
 * rating sends and library calls straight on to the part that does the work.
 */
#include "app/catalogue/song_provider.h"

namespace lirva::app::catalogue {

// The ratings part takes references to m_lookup and m_library, so both have to exist before it.
// Members are initialised in the order the header declares them, whatever this list says, so that
// order must stay.
SongProvider::SongProvider(SongStore &store, SongRepository &repository,
                           const auth::AuthStoreReader &authStore,
                           services::network::CatalogAppleHttpsService &catalog, RatingDeps ratings,
                           utils::Logger &logger)
    : m_lookup(store, repository, authStore, catalog, logger)
    , m_library(store, logger)
    , m_ratings(store, repository, authStore, m_lookup, m_library, std::move(ratings), logger)
    , m_known(store) {
    // The ratings look songs up; every lookup fills the ratings in.
    m_lookup.attachRatings(m_ratings);
}

SongProvider::~SongProvider() = default;

// ---- Ratings ------------------------------------------------------------------------

QCoro::Task<bool> SongProvider::sendRatingForLirva(QStringList isrcs, int value) {
    return m_ratings.sendRatingForLirva(std::move(isrcs), value);
}

// ---- Library ------------------------------------------------------------------------

const std::optional<QHash<QString, NativeSong>> &SongProvider::librarySong() {
    return m_library.librarySong();
}

QCoro::Task<void> SongProvider::loadLibrary() {
    return m_library.loadLibrary();
}

QCoro::Task<void> SongProvider::addSongToLibrary(QString id) {
    return m_library.addSongToLibrary(std::move(id));
}

} // namespace lirva::app::catalogue
