/*
 * Turns a few plain facts into a song by writing them as a JSON resource and reading that with
 * Song::fromMap, so the tests get their songs through the app's own parser. Facts left unset are
 * left out of the JSON.
 */
#pragma once

// Songs for the listening filter tests: a catalogue song of the user's own
// storefront with the given genres, release date, title and artist.
#include "app/apple/common/resource_json.h"
#include "app/apple/song/song.h"

#include <QtCore/QStringList>

#include <optional>

namespace lirva::app::playback::listening_filter::test_songs {

// The tests name these members in designated initialisers, which have to follow this order.
struct SongFacts {
    QString id = QStringLiteral("1");
    QStringList genres{};
    std::optional<QString> released{};
    QString name = QStringLiteral("Song");
    QString artistId = QStringLiteral("art-1");
    bool isExplicit = false;
    std::optional<int> rating{};
};

// The ISRC is derived from the id: "known" gives USKNOWN. Tests that need a known or distinct ISRC
// rely on this.
inline apple::SongPtr filterSong(const SongFacts &facts) {
    apple::Json attributes = {{"name", facts.name.toStdString()},
                              {"artistName", "Artist"},
                              {"isrc", ("US" + facts.id.toUpper()).toStdString()},
                              {"durationInMillis", 180000},
                              {"playParams", {{"id", facts.id.toStdString()}, {"kind", "song"}}}};
    if (!facts.genres.isEmpty()) {
        apple::Json names = apple::Json::array();
        for (const QString &genre : facts.genres) {
            names.push_back(genre.toStdString());
        }
        attributes["genreNames"] = names;
    }
    if (facts.released) {
        attributes["releaseDate"] = facts.released->toStdString();
    }
    if (facts.isExplicit) {
        attributes["contentRating"] = "explicit";
    }
    if (facts.rating) {
        attributes["rating"] = *facts.rating;
    }
    // The album is the same for every song; an empty artistId leaves out the artist relationship
    // altogether.
    apple::Json relationships = {{"albums", {{"data", {{{"id", "al-1"}, {"type", "albums"}}}}}}};
    if (!facts.artistId.isEmpty()) {
        relationships["artists"] = {
            {"data", {{{"id", facts.artistId.toStdString()}, {"type", "artists"}}}}};
    }
    apple::Json map = {{"id", facts.id.toStdString()},
                       {"type", "songs"},
                       {"attributes", attributes},
                       {"relationships", relationships}};
    apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("us");
    context.userStoreFront = QStringLiteral("us");
    auto song = apple::Song::fromMap(map, context);
    // Set by hand, after parsing, to mark the ISRC as already loaded.
    song->loadedIsrc = apple::LoadedState::loaded;
    return song;
}

} // namespace lirva::app::playback::listening_filter::test_songs
