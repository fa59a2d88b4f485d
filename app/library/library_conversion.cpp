/*
 * Copies a library playlist field by field into a catalogue playlist and parses a filtered copy of
 * its relationships JSON, reading no clock or settings because the caller supplies the time and
 * the storefront.
 */
#include "app/library/library_conversion.h"

#include "app/apple/common/resource_json.h"
#include "app/apple/playlist/playlist_relationships.h"

namespace lirva::app::library {

std::optional<apple::Playlist>
playlistFromLibrary(const services::network::LibraryPlaylist &library, const QDateTime &now,
                    const std::optional<QString> &storeFront) {
    if (!library.attributes) {
        return std::nullopt;
    }
    apple::Playlist playlist;
    playlist.id = library.id;
    playlist.type = library.type;
    playlist.href = library.href;
    apple::PlaylistAttributes attributes;
    attributes.name = library.attributes->name;
    attributes.artwork = library.attributes->artwork;
    attributes.playParams = library.attributes->playParams;
    attributes.description = library.attributes->description;
    attributes.playlistType = library.attributes->playlistType;
    // The format writes no zone mark, so the Z is appended by hand and is true only because of
    // toUTC: 14:05:06.007 at +02:00 becomes 12:05:06.007Z.
    attributes.lastModifiedDate =
        now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
    playlist.attributes = std::move(attributes);
    if (library.relationships && library.relationships->is_object()) {
        services::network::Json kept = services::network::Json::object();
        for (const char *key : {"curator", "tracks"}) {
            // The const operator[] must not be used with an absent key, so contains comes first. A
            // null entry, such as the curator that LibraryProvider::fetchAsync writes, is left out
            // too.
            if (library.relationships->contains(key) && (*library.relationships)[key].is_object()) {
                kept[key] = (*library.relationships)[key];
            }
        }
        apple::ReadContext context;
        context.currentStoreFront = storeFront;
        playlist.relationships = std::make_shared<const apple::PlaylistRelationships>(
            apple::PlaylistRelationships::fromMap(kept, context));
    }
    return playlist;
}

} // namespace lirva::app::library
