/*
 * Stands in for the player behind song cards: a page sets the current song and supplies the filter
 * as a function, and the cards read both through the host interface. Requests to rate, dislike or
 * open something end in empty overrides, so a tap changes nothing here.
 */
#pragma once

#include "app/apple/song/song.h"
#include "app/components/song/card/song_card_host.h"

#include <functional>

namespace lirva::app::components::gallery_pages {

// The song host of the gallery's song pages: `current` plays, nothing
// else happens, and `playable` decides which songs the listening filters
// let through.
class GallerySongHost final : public song::SongCardHost {
public:
    GallerySongHost(std::function<bool(const apple::Song &)> playable, QObject *parent)
        : SongCardHost(parent), playable_(std::move(playable)) {}

    [[nodiscard]] bool hasCurrentPlay() const override { return current != nullptr; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return current; }
    // Reports play even while no song is set; hasCurrentPlay() tells the two cases apart.
    [[nodiscard]] services::common::PlayerStateType playerState() const override {
        return services::common::PlayerStateType::play;
    }
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &song) const override {
        // Needs a filled function: calling an empty std::function throws.
        return playable_(song);
    }

    // Set by the page, and null until then, which means nothing is playing.
    apple::SongPtr current;

private:
    std::function<bool(const apple::Song &)> playable_;
};

} // namespace lirva::app::components::gallery_pages
