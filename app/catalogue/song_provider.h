#pragma once

#include "app/catalogue/song_known_songs.h"
#include "app/catalogue/song_library.h"
#include "app/catalogue/song_lookup.h"
#include "app/catalogue/song_ratings.h"
#include "app/services/cache_base/rating_sender.h"

namespace lirva::app::catalogue {

// The app-wide owner of songs, in three parts with a role each: the lookups
// and their caches (`lookup`), the personal ratings (`ratings`) and the
// library (`library`). The parts call one another (every lookup fills in the
// ratings; a rating looks its recording up; a like adds to the library), so
// they are made and wired together here, once. Callers reach the lookups and
// the ratings through their part; the known songs and the library keep the
// few operations below.
class SongProvider final : public services::cache_base::RatingSender {
public:
    static constexpr int kIsrcBatchSize = SongLookup::kIsrcBatchSize;
    static constexpr int kIdBatchSize = SongLookup::kIdBatchSize;
    static constexpr int kRatingReadBatchSize = SongRatings::kRatingReadBatchSize;

    using RatingDeps = SongRatings::Deps;

    SongProvider(SongStore &store, SongRepository &repository,
                 const auth::AuthStoreReader &authStore,
                 services::network::CatalogAppleHttpsService &catalog, RatingDeps ratings,
                 utils::Logger &logger);
    ~SongProvider() override;
    SongProvider(const SongProvider &) = delete;
    SongProvider &operator=(const SongProvider &) = delete;

    [[nodiscard]] SongLookup &lookup() { return m_lookup; }
    [[nodiscard]] SongRatings &ratings() { return m_ratings; }
    [[nodiscard]] SongLibrary &library() { return m_library; }
    [[nodiscard]] SongKnownSongs &known() { return m_known; }

    // The rating queue sends through the provider; the ratings part does it.
    [[nodiscard]] QCoro::Task<bool> sendRatingForLirva(QStringList isrcs, int value) override;

    // ---- Known songs and the only-new filter (SongKnownSongs) ----
    // Where the known songs load from; start-up sets it once.
    void setKnownSongsDeps(KnownSongsDeps deps) { m_known.setDeps(std::move(deps)); }
    [[nodiscard]] bool onlyNew() { return m_known.onlyNew(); }
    void setOnlyNew(bool value) { m_known.setOnlyNew(value); }
    [[nodiscard]] int recents() { return m_known.recents(); }
    QCoro::Task<void> loadRecentsAsync() { return m_known.loadRecentsAsync(); }
    void setRecents(const std::vector<std::optional<QString>> &isrcs) { m_known.setRecents(isrcs); }
    bool addRecentSongs(const apple::Song &song) { return m_known.addRecentSongs(song); }

    // ---- Library (SongLibrary) ----
    [[nodiscard]] const std::optional<QHash<QString, NativeSong>> &librarySong();
    QCoro::Task<void> loadLibrary();
    QCoro::Task<void> addSongToLibrary(QString id);

private:
    SongLookup m_lookup;
    SongLibrary m_library;
    SongRatings m_ratings;
    SongKnownSongs m_known;
};

} // namespace lirva::app::catalogue
