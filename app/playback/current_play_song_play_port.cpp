/*
 * Turns a song list and an optional tapped song into one play event on the bloc that is current
 * when the call comes in, and can then schedule the now-playing page. An empty list or an absent
 * bloc ends the call before either step, so the page does not open for a request that was not
 * sent.
 */
#include "app/playback/current_play_song_play_port.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/services/common/playback_types.h"
#include "utils/scheduler.h"

namespace lirva::app::playback {

CurrentPlaySongPlayPort::CurrentPlaySongPlayPort(Deps deps) : deps_(std::move(deps)) {}

CurrentPlaySongPlayPort::~CurrentPlaySongPlayPort() = default;

void CurrentPlaySongPlayPort::playSongs(CurrentPlayModel model, apple::SongPtr tapped,
                                        SongPlayOptions options) {
    if (!model.songs() || model.songs()->empty()) {
        return;
    }
    const std::shared_ptr<CurrentPlayBloc> bloc = deps_.bloc ? deps_.bloc() : nullptr;
    if (!bloc) {
        return;
    }
    auto event = std::make_shared<PlaySongsCurrentPlayEvent>();
    event->song = tapped ? std::move(tapped) : model.currentSong();
    if (!event->song) {
        event->song = model.songs()->front();
    }
    // Moved in last, because the fallbacks above still read the model's current song and first
    // song.
    event->currentPlayModel = std::move(model);
    if (options.shuffle) {
        event->initialShuffleState = services::common::ShuffleState::shuffle;
    }
    if (options.fromCurrentQueue) {
        event->sourceOfEvent = FromPlayState::current;
    }
    bloc->add(std::move(event));
    if (options.openNowPlaying && deps_.openNowPlaying) {
        // On the next turn: opening replaces the page whose tap got here.
        (void)deps_.scheduler.schedule(0, &context_, [open = deps_.openNowPlaying]() { open(); });
    }
}

} // namespace lirva::app::playback
