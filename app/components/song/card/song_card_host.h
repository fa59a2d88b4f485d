#pragma once

#include "app/apple/song/song.h"
#include "app/services/common/playback_types.h"

#include <QtCore/QObject>

#include <optional>

namespace lirva::app::components::song {

// What a song row needs beyond its bloc and the song provider: the current
// play of the selected playback device, the now-playing page, analytics, the
// rating hint, the artist ratings and the listening filters. The app
// implements it over the current-play bloc, the play-control service, the
// analytic and toast services and the artist provider.
class SongCardHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The current-play state has data.
    [[nodiscard]] virtual bool hasCurrentPlay() const = 0;
    // The current song of that state's model.
    [[nodiscard]] virtual apple::SongPtr currentSong() const = 0;
    [[nodiscard]] virtual services::common::PlayerStateType playerState() const = 0;
    // The current-play bloc's rating events for its current song.
    virtual void setCurrentSongRating(int rating) = 0;
    virtual void dislikeCurrentSong(const apple::SongPtr &song) = 0;
    // Opens the now-playing page.
    virtual void openNowPlaying() = 0;
    // The "song_tap" analytics event.
    virtual void logSongTap(const std::optional<QString> &isrcKey) = 0;
    // The hint about rating the song's artist after a song rating.
    virtual void showRatingHint(const apple::SongPtr &song, int rating) = 0;
    virtual void setArtistRating(const apple::SongPtr &song, int rating) = 0;
    // `Song::isPlayable` under the user's listening filters (personal and
    // artist ratings, language, explicit, only new, genres, year): false
    // marks the row's song as one playback will skip.
    [[nodiscard]] virtual bool isPlayable(const apple::Song &song) const = 0;
    // Haptic feedback (none on this platform).
    virtual void tapFeedback() {}

signals:
    // The current-play bloc emitted a state.
    void currentPlayChanged();
    // The genre filter emitted.
    void filtersChanged();
};

} // namespace lirva::app::components::song
