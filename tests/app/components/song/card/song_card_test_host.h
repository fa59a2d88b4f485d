/*
 * Stands in for playback, analytics and artist ratings. Requests are added as short texts to one
 * list, in the order they come, and tap feedback is counted, while questions are answered from
 * public fields that a test may set directly. The current song and its player state change
 * together through one setter, which then tells the listeners.
 */
#pragma once

#include "app/components/song/card/song_card_host.h"

#include <QtCore/QStringList>

namespace lirva::app::components::song {

// Records what a card asks of playback, analytics and the artist ratings.
class SongCardTestHost final : public SongCardHost {
public:
    [[nodiscard]] bool hasCurrentPlay() const override { return current != nullptr; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return current; }
    [[nodiscard]] services::common::PlayerStateType playerState() const override { return state; }
    void setCurrentSongRating(int rating) override {
        calls << QStringLiteral("currentRating=%1").arg(rating);
    }
    // The song itself is not recorded: a test learns that the call came, but not for which song.
    void dislikeCurrentSong(const apple::SongPtr &) override {
        calls << QStringLiteral("dislikeCurrent");
    }
    void openNowPlaying() override { calls << QStringLiteral("openNowPlaying"); }
    void logSongTap(const std::optional<QString> &key) override {
        calls << QStringLiteral("songTap ") + key.value_or(QStringLiteral("none"));
    }
    void showRatingHint(const apple::SongPtr &, int rating) override {
        calls << QStringLiteral("hint=%1").arg(rating);
    }
    void setArtistRating(const apple::SongPtr &, int rating) override {
        calls << QStringLiteral("artist=%1").arg(rating);
    }
    // Gives the same answer for every song. Changing the flag sends no signal, so a test must emit
    // one itself before rows ask again.
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return filtersAccept; }
    void tapFeedback() override { ++feedback; }

    void setCurrent(apple::SongPtr song, services::common::PlayerStateType playerState) {
        // Both fields are written before the signal, as a directly connected listener reads them
        // while it is being emitted.
        current = std::move(song);
        state = playerState;
        Q_EMIT currentPlayChanged();
    }

    apple::SongPtr current;
    services::common::PlayerStateType state = services::common::PlayerStateType::none;
    bool filtersAccept = true;
    int feedback = 0;
    QStringList calls;
};

} // namespace lirva::app::components::song
