#pragma once

#include "app/apple/song/song.h"
#include "app/playback/current_play_model.h"

namespace lirva::app::playback {

// How a list is played.
struct SongPlayOptions {
    // Shuffled, whatever the "shuffle" setting says.
    bool shuffle = false;
    // The list is the current queue itself (a row of the now-playing
    // queue): its order stays as current play keeps it.
    bool fromCurrentQueue = false;
    // The now-playing page opens once the list is handed over.
    bool openNowPlaying = false;
};

// The one road from a list of songs to playback. Every page and builder
// that plays songs (album, playlist, artist, now playing, recents, ratings,
// search, links) hands its list as a model and the song the user chose.
class SongPlayPort {
public:
    virtual ~SongPlayPort() = default;

    // Plays `model`'s songs from `tapped`; without one, from the model's
    // current song, else its first. A list without songs plays nothing.
    virtual void playSongs(CurrentPlayModel model, apple::SongPtr tapped,
                           SongPlayOptions options = {}) = 0;
};

} // namespace lirva::app::playback
