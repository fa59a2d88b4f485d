#pragma once

#include "app/catalogue/song_events.h"
#include "bloc/qv_bloc.h"

#include <QtCore/QObject>

#include <memory>
#include <vector>

namespace lirva::app::catalogue {

class SongStore;

// The song must be looked up before it can play where it is shown: it is
// not resolved by ISRC, cannot use its id in the user's storefront, is not
// loaded, or its rating is still loading (100).
[[nodiscard]] bool songNeedsLoad(const apple::Song &song);

// The state of one song on screen (a song card, the now-playing page). It
// resolves a placeholder or a song not usable in the user's storefront once
// per song it is given, and keeps the song current as ratings, the playing
// song, ISRC lookups and unavailability are published on the song store.
class SongBloc final : public bloc::QvBloc<SongEvent, SongState> {
public:
    SongBloc(SongState initialState, SongAccess &songProvider, SongStore &songStore,
             apple::SongPtr song);
    ~SongBloc() override;

    // Version 0, not loading; with a song, data holding it.
    [[nodiscard]] static SongState initialStateFor(const apple::SongPtr &song);

    [[nodiscard]] const apple::SongPtr &song() const { return song_; }
    // Another song object raises the version (running loads are then
    // dropped); the same object changes nothing. Call `loadDataSong` after.
    void setSong(apple::SongPtr song);
    [[nodiscard]] int songVersion() const { return version_; }
    [[nodiscard]] bool isLoadRunning() const { return loadingVersion_.has_value(); }

    // Starts a load when the song needs one; returns at once.
    void loadDataSong();
    // Stops listening to the store, then closes.
    QCoro::Task<void> closeAsync();

    [[nodiscard]] SongAccess &songProvider() const { return songProvider_; }

private:
    friend class SyncSongEvent;

    [[nodiscard]] bool isOpen() const { return !isClosing_ && !isClosed(); }
    // The same song re-rated: a new object takes the old one's place under
    // the same version, so a load running for it still lands.
    void replaceWithRated(apple::SongPtr rated) { song_ = std::move(rated); }
    QCoro::Task<void> loadAsync(apple::SongPtr song, int version);
    void updateSongRating(const UpdateRatingSong &update);
    void updateArtistRating(const UpdateRatingSong &update);
    void updatePlay();
    void onLoaded(const IsrcSong &result);
    void onNotAvailable(const QString &isrc);

    SongAccess &songProvider_;
    SongStore &songStore_;
    apple::SongPtr song_;
    int version_ = 0;
    std::optional<int> loadingVersion_;
    bool isClosing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Context of the store subscriptions, in the order they were made.
    QObject context_;
    std::vector<QMetaObject::Connection> subscriptions_;
};

// A rating update concerns `song`: the same trimmed id, or the same ISRC key.
[[nodiscard]] bool songRatingMatchesSong(const UpdateRatingSong &update, const apple::Song &song);
// An artist-rating update concerns `song`: its artist is the song's.
[[nodiscard]] bool songRatingMatchesArtist(const UpdateRatingSong &update, const apple::Song &song);

} // namespace lirva::app::catalogue
