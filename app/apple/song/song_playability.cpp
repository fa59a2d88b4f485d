#include "app/apple/song/song_playability.h"

#include "app/apple/song/known_songs.h"
#include "app/apple/song/song.h"

namespace lirva::app::apple {

namespace {

// "Only new" keeps out what the user already heard: a known recording, or a
// liked song (liking one means having heard it). A list of liked songs only,
// and the song playing now, pass.
bool songPlayOnlyNewAllows(const Song &song, const SongChecks &checks, const SongPlayRules &rules) {
    if (rules.allLoved || rules.currentPlay || !rules.filters->onlyNew()) {
        return true;
    }
    const bool known =
        rules.known != nullptr && checks.hasAttributes && rules.known->containsSong(song);
    return !known && !(checks.hasRating && checks.rating == 1);
}

// The listening filters in the order the user meets them: the song's and
// its artist's ratings, language and explicit content, only new, genres,
// release year.
bool songPlayFiltersAllow(const Song &song, const SongChecks &checks, const SongPlayRules &rules) {
    const ListeningFilters &filters = *rules.filters;
    if (!checks.hasAttributes || (checks.hasRating && checks.rating == -1)) {
        return false;
    }
    const QString *artist = song.artistIdText();
    if (artist != nullptr && filters.artistRating(*artist) == -1) {
        return false;
    }
    return filters.languageAllows(song) && songPlayOnlyNewAllows(song, checks, rules) &&
           filters.genresAllow(song) && filters.yearAllows(song);
}

} // namespace

SongPlayability Song::playability(const SongPlayRules &rules) const {
    SongPlayability result;
    const SongChecks &facts = checks();
    if (loadedIsrc == LoadedState::unavailable) {
        result.add(SongPlayBlock::unavailable);
    }
    if (!canUseSongId()) {
        result.add(SongPlayBlock::elsewhere);
    }
    if (!facts.hasAttributes || !facts.hasDuration || !facts.hasPlayParams) {
        result.add(SongPlayBlock::incomplete);
    }
    if (rules.filters != nullptr && !songPlayFiltersAllow(*this, facts, rules)) {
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
