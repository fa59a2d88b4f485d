/*
 * Builds, stores, reads back and compares the result of an ISRC lookup. toJson writes the row that
 * fromMap later parses, so a key renamed in one must be renamed in the other.
 */
#include "app/catalogue/isrc_song.h"

#include "app/apple/common/resource_json.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace lirva::app::catalogue {

IsrcSong::IsrcSong(QString isrcKey, apple::SongPtr mainSong, std::optional<QString> storefront,
                   std::optional<std::vector<QString>> ids)
    : song(std::move(mainSong)), isrc(std::move(isrcKey)), storeFront(std::move(storefront)) {
    // A given list is taken as it is, even when empty; only an absent one falls back to the song's
    // id.
    if (ids) {
        songsIds = std::move(*ids);
    } else if (song && song->id) {
        songsIds.push_back(*song->id);
    }
}

IsrcSong::Json IsrcSong::toJson() const {
    if (!song) {
        throw std::logic_error("IsrcSong without a song cannot be stored");
    }
    Json json = Json::object();
    json["song"] = song->toMap();
    json["isrc"] = isrc.toStdString();
    if (storeFront) {
        json["storeFront"] = storeFront->toStdString();
    }
    Json ids = Json::array();
    for (const QString &id : songsIds) {
        ids.push_back(id.toStdString());
    }
    json["songsIds"] = std::move(ids);
    json["fromCache"] = fromCache;
    return json;
}

IsrcSong IsrcSong::fromMap(const Json &map, const QString &storefront) {
    if (!map.is_object()) {
        throw std::invalid_argument("cached ISRC song is not an object");
    }
    // The caller's storefront guides how the song is read; the one stored in the row only ends up
    // in the result's storeFront.
    apple::ReadContext context;
    context.currentStoreFront = storefront;
    context.userStoreFront = storefront;
    IsrcSong result;
    const Json &songMap = apple::resource_json::at(map, "song");
    if (!songMap.is_null() && !songMap.is_object()) {
        throw std::invalid_argument("cached ISRC song has a song that is not an object");
    }
    result.song = apple::Song::fromMap(songMap, context);
    result.isrc = apple::resource_json::text(map, "isrc").value_or(QString());
    result.storeFront = apple::resource_json::text(map, "storeFront");
    for (const QString &id : apple::resource_json::textList(map, "songsIds")) {
        result.songsIds.push_back(id);
    }
    // Set whatever the row says: a result saved with false comes back as true, and so does not
    // equal the one that was saved.
    result.fromCache = true;
    return result;
}

QString IsrcSong::toString() const {
    return QStringLiteral("IsrcSong isrc=") + isrc;
}

bool IsrcSong::operator==(const IsrcSong &other) const {
    // The same pointer, or two null ones, settles it at once; otherwise both must be set before
    // the songs are compared by value.
    const bool sameSong = song == other.song || (song && other.song && *song == *other.song);
    return sameSong && isrc == other.isrc && storeFront == other.storeFront &&
           songsIds == other.songsIds && fromCache == other.fromCache;
}

} // namespace lirva::app::catalogue
