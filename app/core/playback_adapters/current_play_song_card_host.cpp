/*
 * Answers the song rows' questions by reading the bloc's state at each call and turns their
 * requests into events on that same bloc, so no playback state is stored here. States reported by
 * the bloc are relayed as `currentPlayChanged`, after which a row asks the getters again. What
 * lies outside current play goes to the hooks.
 */
#include "app/core/playback_adapters/current_play_song_card_host.h"

#include "app/playback/current_play_bloc.h"
#include "app/services/common/play_control_service.h"

namespace lirva::app::core::playback_adapters {

using components::song::SongCardHost;

CurrentPlaySongCardHost::CurrentPlaySongCardHost(playback::CurrentPlayBloc &bloc,
                                                 services::common::PlayControlService &playControl,
                                                 SongCardHostHooks hooks, QObject *parent)
    : SongCardHost(parent), bloc_(bloc), playControl_(playControl), hooks_(std::move(hooks)) {
    // The new state is not passed on: the signal carries no data, and a receiver reads it through
    // the getters.
    bloc_.listen(this, [this](const playback::CurrentPlayState &) { Q_EMIT currentPlayChanged(); });
}

// This can be true while `currentSong` is null, because the data may be there without a play
// model.
bool CurrentPlaySongCardHost::hasCurrentPlay() const {
    return bloc_.state().data().has_value();
}

apple::SongPtr CurrentPlaySongCardHost::currentSong() const {
    const auto &data = bloc_.state().data();
    if (!data || !data->currentPlayModel) {
        return nullptr;
    }
    return data->currentPlayModel->currentSong();
}

services::common::PlayerStateType CurrentPlaySongCardHost::playerState() const {
    const auto &data = bloc_.state().data();
    // Missing data and data without a player state both read as `none`, so a caller can't tell
    // them apart.
    return data ? data->playerStateType.value_or(services::common::PlayerStateType::none)
                : services::common::PlayerStateType::none;
}

void CurrentPlaySongCardHost::setCurrentSongRating(int rating) {
    // Only 1 and -1 have a meaning of their own; any other value, 0 or 5 alike, clears the rating.
    const utils::RatingType type = rating == 1    ? utils::RatingType::like
                                   : rating == -1 ? utils::RatingType::dislike
                                                  : utils::RatingType::unrated;
    bloc_.add(std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(type));
}

void CurrentPlaySongCardHost::dislikeCurrentSong(const apple::SongPtr &song) {
    auto event = std::make_shared<playback::DislikeSongCurrentPlayEvent>();
    event->song = song;
    event->id = song->id.value_or(QString());
    // `song` must not be null. A song with the id "a1" and no catalogue key sends "a1" in both
    // fields; without an id too, both are empty strings.
    event->catalogId = song->catalogueKey().value_or(event->id);
    event->isrcKey = song->isrcKey();
    bloc_.add(std::move(event));
}

void CurrentPlaySongCardHost::openNowPlaying() {
    playControl_.open();
}

void CurrentPlaySongCardHost::logSongTap(const std::optional<QString> &isrcKey) {
    if (hooks_.logSongTap) {
        hooks_.logSongTap(isrcKey);
    }
}

void CurrentPlaySongCardHost::showRatingHint(const apple::SongPtr &song, int rating) {
    if (hooks_.showRatingHint) {
        hooks_.showRatingHint(song, rating);
    }
}

void CurrentPlaySongCardHost::setArtistRating(const apple::SongPtr &song, int rating) {
    if (hooks_.setArtistRating) {
        hooks_.setArtistRating(song, rating);
    }
}

bool CurrentPlaySongCardHost::isPlayable(const apple::Song &song) const {
    // A set hook replaces the song's own answer rather than being combined with it.
    return hooks_.isPlayable ? hooks_.isPlayable(song) : song.isPlayable();
}

void CurrentPlaySongCardHost::tapFeedback() {
    if (hooks_.tapFeedback) {
        hooks_.tapFeedback();
    }
}

} // namespace lirva::app::core::playback_adapters
