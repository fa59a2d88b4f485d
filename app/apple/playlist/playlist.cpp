/*
 * Reads playlists, their lists and their relationships, and writes them in three forms: the full
 * map, the sync form for the product backend and a small body for the change check.
 * Playlist::fromMap takes the resource fields first, then the attributes, then the relationships,
 * passing the ReadContext down to the curator and the tracks. Playlist::fromDtoMap builds a stub
 * from the resource fields alone. PlaylistResponse reads its entries through PlaylistRelationship,
 * so both lists follow the same element rules.
 */
#include "app/apple/playlist/playlist.h"

#include "app/apple/common/resource_fields.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/song/song_attributes.h"
#include "utils/logger_di.h"

namespace lirva::app::apple {

namespace rj = resource_json;

PlaylistAttributes PlaylistAttributes::fromMap(const Json &map) {
    PlaylistAttributes attributes;
    attributes.url = rj::text(map, "url");
    attributes.name = rj::text(map, "name");
    attributes.curatorName = rj::text(map, "curatorName");
    attributes.lastModifiedDate = rj::text(map, "lastModifiedDate");
    attributes.playlistType = rj::text(map, "playlistType");
    attributes.artwork = rj::readObject<Artwork>(map, "artwork", "PlaylistAttributes");
    attributes.playParams = rj::readObject<PlayParameters>(map, "playParams", "PlaylistAttributes");
    attributes.description =
        rj::readObject<EditorialNotes>(map, "description", "PlaylistAttributes");
    return attributes;
}

Json PlaylistAttributes::toMap() const {
    Json map = Json::object();
    rj::put(map, "url", url);
    rj::putModel(map, "artwork", artwork);
    rj::putModel(map, "playParams", playParams);
    rj::putModel(map, "description", description);
    rj::put(map, "name", name);
    rj::put(map, "curatorName", curatorName);
    rj::put(map, "lastModifiedDate", lastModifiedDate);
    rj::put(map, "playlistType", playlistType);
    return map;
}

// Both separators are written even around missing parts: the name "Mix" and the note "Calm"
// without a curator give "Mix", two spaces and "Calm".
QString PlaylistAttributes::searchText() const {
    const QString note = description ? description->shortNote.value_or(QString()) : QString();
    return name.value_or(QString()) + QLatin1Char(' ') + curatorName.value_or(QString()) +
           QLatin1Char(' ') + note;
}

std::optional<QDateTime> PlaylistAttributes::lastModifiedDateTime() const {
    if (!lastModifiedDate) {
        return std::nullopt;
    }
    return parseIsoDateTime(*lastModifiedDate);
}

std::optional<QString> PlaylistAttributes::lastModifiedDateLocal() const {
    // Two cases fall through to the stored field: a missing date stays none, and a text that
    // yields no date is returned unchanged.
    if (const std::optional<QDateTime> date = lastModifiedDateTime()) {
        return formatYearMonthDay(*date);
    }
    return lastModifiedDate;
}

Playlist Playlist::fromMap(const Json &map, const ReadContext &context) {
    Playlist playlist;
    playlist.readResource(map);
    // Must follow readResource, which would otherwise set the id again and undo the fallback. The
    // id of a playlist read this way is therefore never empty, unlike in fromDtoMap, which tests
    // for a missing id.
    playlist.id = rj::text(map, "id").value_or(QStringLiteral("null"));
    // Attributes of the wrong kind are only logged, so the playlist still loads with its id and
    // relationships.
    if (const Json *attributes = rj::lenientObject(map, "attributes")) {
        playlist.attributes = PlaylistAttributes::fromMap(*attributes);
    }
    // Held through a shared pointer to const, so copies of a playlist share one set of
    // relationships instead of copying its tracks.
    playlist.relationships =
        rj::readShared<PlaylistRelationships>(map, "relationships", "Playlist", context);
    return playlist;
}

std::optional<Playlist> Playlist::fromDtoMap(const Json &map) {
    Playlist playlist;
    playlist.readResource(map);
    // The id is left as read, without the text fallback of fromMap, so a missing one can be seen
    // here and rejected.
    if (!playlist.id) {
        utils::LoggerDi::logger(QStringLiteral("Playlist"))
            .i(QStringLiteral("fromDtoJson error: id == null"), QStringLiteral("Playlist"));
        return std::nullopt;
    }
    return playlist;
}

Json Playlist::toMap() const {
    return resourceMap(attributes, relationships);
}

Json Playlist::toSync() const {
    Json map = Json::object();
    writeResource(map);
    rj::putModel(map, "attributes", attributes);
    if (relationships) {
        // Relationships use their own sync form, in which curators shrink to ids; the attributes
        // above are written in full.
        map["relationships"] = relationships->toSync();
    }
    return map;
}

Json Playlist::toCheck(const QString &storeFront) const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::putText(map, "storeFront", storeFront);
    // Without attributes the body holds no date key, only the id and the storefront.
    if (attributes) {
        rj::put(map, "lastModifiedDate", attributes->lastModifiedDate);
    }
    return map;
}

// The order of the tests decides the result. Library items and the two id prefixes are ruled out
// first, so the id "sp.p-7" gives none even if the play parameters hold a globalId. After that a
// globalId wins over the plain id: with the id "a1" and the globalId "b2" the result is "b2", and
// without a globalId it is "a1".
std::optional<QString> Playlist::globalId() const {
    const PlayParameters *params =
        attributes && attributes->playParams ? &*attributes->playParams : nullptr;
    // An empty isLibrary does not equal true, so a missing flag counts as not being a library
    // item.
    if (params != nullptr && params->isLibrary == true) {
        return std::nullopt;
    }
    if (id &&
        (id->startsWith(QStringLiteral("sp.p-")) || id->startsWith(QStringLiteral("sp.a-")))) {
        return std::nullopt;
    }
    if (params != nullptr && params->globalId) {
        return params->globalId;
    }
    return id;
}

PlaylistRelationship PlaylistRelationship::fromMap(const Json &map, const ReadContext &context) {
    PlaylistRelationship relationship;
    // Since data is a plain vector, an absent list and an empty one look the same afterwards.
    if (const Json *data = rj::strictList(map, "data", "PlaylistRelationship")) {
        relationship.data =
            rj::readEach(*data, "PlaylistRelationship", "data", [&context](const Json &element) {
                return Playlist::fromMap(element, context);
            });
    }
    relationship.readLinks(map);
    // Set after the links are read, so a fresh relationship starts with this flag false whatever
    // came before.
    relationship.lastPageLoaded = false;
    return relationship;
}

Json PlaylistRelationship::toMap() const {
    Json map = Json::object();
    rj::put(map, "href", href);
    // The "data" key is written even for an empty list, while "href" is left out when absent.
    map["data"] = rj::mapList(data);
    return map;
}

std::optional<PlaylistResponse> PlaylistResponse::fromMap(const Json &map,
                                                          const ReadContext &context) {
    // Only the data of the temporary relationship is kept; the links it read are dropped with it.
    return rj::readListResponse<PlaylistResponse>(map, [&context](const Json &listed) {
        return PlaylistRelationship::fromMap(listed, context).data;
    });
}

Json PlaylistResponse::toMap() const {
    return rj::dataMap(data);
}

PlaylistRelationships PlaylistRelationships::fromMap(const Json &map, const ReadContext &context) {
    PlaylistRelationships relationships;
    relationships.curator =
        rj::readObject<CuratorRelationship>(map, "curator", "PlaylistRelationships", context);
    relationships.tracks =
        rj::readObject<TrackRelationship>(map, "tracks", "PlaylistRelationships", context);
    return relationships;
}

Json PlaylistRelationships::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "curator", curator);
    rj::putModel(map, "tracks", tracks);
    return map;
}

// Each part present is written by its own toSync and an absent one leaves no key. A curator
// relationship without data still appears, as {"curator": {}}.
Json PlaylistRelationships::toSync() const {
    Json map = Json::object();
    if (curator) {
        map["curator"] = curator->toSync();
    }
    if (tracks) {
        map["tracks"] = tracks->toSync();
    }
    return map;
}

} // namespace lirva::app::apple
