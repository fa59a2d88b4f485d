/*
 * Parses the raw playlist map into typed fields, with absent values left empty or set to a
 * default. The parse stands alone and keeps nothing but two compiled-once or constant patterns for
 * cleaning descriptions.
 */
#include "app/spotify_import/spotify_playlist_details.h"

#include "app/apple/common/resource_json.h"

#include <QtCore/QRegularExpression>

namespace lirva::app::spotify_import {

namespace rj = apple::resource_json;

// Gives none when the map is no object, but throws on a bad image entry, so callers need to handle
// both, as playlistFromSpotify does.
std::optional<PlaylistSpotifyDetails> PlaylistSpotifyDetails::fromMap(const Json &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    PlaylistSpotifyDetails details;
    if (const Json *list = rj::lenientList(map, "images")) {
        for (const Json &element : *list) {
            rj::requireObjectElement(element, "PlaylistSpotify", "images");
            details.images.push_back(Image::fromMap(element));
        }
    }
    details.collaborative = rj::boolean(map, "collaborative").value_or(false);
    details.descriptionValue = rj::text(map, "description");
    if (details.descriptionValue) {
        // Only the tags go and the link text stays: "<a href=spotify:playlist:x>Calm</a> mix"
        // becomes "Calm mix". The untouched text remains in descriptionValue.
        static const QRegularExpression anchor(QStringLiteral("<a href=spotify:playlist:[^>]+>"));
        QString text = *details.descriptionValue;
        text.remove(anchor);
        text.remove(QStringLiteral("</a>"));
        details.description = text;
    }
    if (const Json *followers = rj::lenientObject(map, "followers")) {
        details.followers = rj::integer(*followers, "total");
    }
    details.name = rj::text(map, "name");
    if (const Json *owner = rj::lenientObject(map, "owner")) {
        details.owner = SpotifyOwner{rj::text(*owner, "displayName"), rj::text(*owner, "id"),
                                     rj::text(*owner, "uri")};
    }
    details.isPublic = rj::boolean(map, "public").value_or(false);
    if (const Json *tracks = rj::lenientObject(map, "tracks")) {
        // Without a readable page the total stays unset, which keeps an unknown count apart from
        // zero.
        if (std::optional<services::network::spotify::TracksSpotify> page =
                services::network::spotify::TracksSpotify::fromMap(*tracks)) {
            details.tracksTotal = page->total;
            details.items = std::move(page->items);
        }
    }
    details.uri = rj::text(map, "uri").value_or(QString());
    return details;
}

} // namespace lirva::app::spotify_import
