#include "app/apple/song/song_playability.h"

#include "app/apple/song/known_songs.h"
#include "app/apple/song/song.h"

namespace lirva::app::apple {

namespace {

// "Only new" keeps out what the user already heard: a known recording, or a
// liked song (liking one means having heard it). A list of liked songs only,
// and the song playing now, pass.
bool songPlayOnlyNewAllows(const Song &song, const SongPlayRules &rules) {
    if (rules.allLoved || rules.currentPlay || !rules.filters->onlyNew()) {
        return true;
    }
    const bool known = rules.known != nullptr && song.attributes &&
                       rules.known->containsIsrc(song.attributes->isrc);
    return !known && song.rating() != 1;
}

// The listening filters in the order the user meets them: the song's and
// its artist's ratings, language and explicit content, only new, genres,
// release year.
bool songPlayFiltersAllow(const Song &song, const SongPlayRules &rules) {
    const ListeningFilters &filters = *rules.filters;
    if (!song.attributes || song.rating() == -1) {
        return false;
    }
    const QString *artist = song.artistIdText();
    if (artist != nullptr && filters.artistRating(*artist) == -1) {
        return false;
    }
    return filters.languageAllows(song) && songPlayOnlyNewAllows(song, rules) &&
           filters.genresAllow(song) && filters.yearAllows(song);
}

} // namespace

SongPlayability Song::playability(const SongPlayRules &rules) const {
    SongPlayability result;
    if (loadedIsrc == LoadedState::unavailable) {
        result.add(SongPlayBlock::unavailable);
    }
    if (!canUseSongId()) {
        result.add(SongPlayBlock::elsewhere);
    }
    if (!attributes || !attributes->durationInMillis || !attributes->playParams) {
        result.add(SongPlayBlock::incomplete);
    }
    if (rules.filters != nullptr && !songPlayFiltersAllow(*this, rules)) {
        result.add(SongPlayBlock::filtered);
    }
    return result;
}

bool Song::isPlayable(const SongPlayRules &rules) const {
    return playability(rules).playable();
}

bool Song::isPlayable() const {
    return isPlayable(SongPlayRules{});
}

} // namespace lirva::app::apple
