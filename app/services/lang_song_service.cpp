/*
 * Decides whether a song may play under the explicit and Cyrillic filters. Both switches are read
 * from the settings once, at construction, and then kept in members; the setters update member and
 * settings together. canPlay adds the artist's rating to the song's facts and leaves the decision
 * to allows, which uses only its arguments.
 */
#include "app/services/lang_song_service.h"

#include "app/apple/song/song_checks.h"
#include "app/services/artist_ratings.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_store.h"
#include "utils/spawn.h"

namespace lirva::app::services {

namespace {

const char *boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

LangSongService::LangSongService(ArtistRatings &artists, reporting::AnalyticService &analytics,
                                 settings::SettingsStore &settings)
    : artists_(artists)
    , analytics_(analytics)
    , settings_(settings)
    , skipCyrillic_(settings.skipRu())
    , skipExplicit_(settings.skipExplicit()) {}

bool LangSongService::containsCyrillic(const QString &text) {
    return apple::containsCyrillic(text);
}

bool LangSongService::canPlay(const SongFilterFacts &song) const {
    // The rating matters only to the Cyrillic filter, so the lookup is skipped while that is off.
    const int artistRating =
        skipCyrillic_ ? artists_.ratingOf(song.artistId.value_or(QString())) : 0;
    return allows(song, skipExplicit_, skipCyrillic_, artistRating);
}

bool LangSongService::allows(const SongFilterFacts &song, bool skipExplicit, bool skipCyrillic,
                             int artistRating) {
    // Checked before the ratings, so a rating of 1 does not rescue an explicit song: with both
    // filters on it is still refused.
    if (skipExplicit && song.isExplicit) {
        return false;
    }
    if (!skipCyrillic) {
        return true;
    }
    if (song.personalRating == 1 || artistRating == 1) {
        return true;
    }
    if (!song.hasAttributes) {
        return true;
    }
    // A ready answer wins over scanning the name; a song with neither is let through.
    if (song.nameHasCyrillic) {
        return !*song.nameHasCyrillic;
    }
    if (!song.name) {
        return true;
    }
    // The scan takes capitals and small letters alike, and lowering a title
    // changes no letter in or out of Cyrillic, so the title is scanned as it
    // is rather than copied lowered for every candidate.
    return !containsCyrillic(*song.name);
}

void LangSongService::skipCyrillic(bool value) {
    skipCyrillic_ = value;
    settings_.setSkipRu(value);
    // The event is not awaited, and the member is already set, so the next canPlay uses the new
    // value at once.
    utils::spawn(analytics_.logEventAsync(QStringLiteral("skip_ru"), {{"value", boolText(value)}}));
}

void LangSongService::skipExplicit(bool value) {
    skipExplicit_ = value;
    settings_.setSkipExplicit(value);
    utils::spawn(
        analytics_.logEventAsync(QStringLiteral("skip_explicit"), {{"value", boolText(value)}}));
}

} // namespace lirva::app::services
