#include "app/spotify_import/spotify_conversion.h"

#include "app/apple/common/resource_json.h"
#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "app/spotify_import/spotify_playlist_details.h"

namespace lirva::app::spotify_import {

namespace rj = apple::resource_json;

apple::Playlist playlistFromSpotify(const QString &id,
                                    const services::network::PlaylistSpotify &source) {
    apple::Playlist playlist;
    playlist.id = QStringLiteral("sp.p-") + id;
    playlist.type = QStringLiteral("spotifyPlaylist");
    playlist.attributes.emplace();
    std::optional<PlaylistSpotifyDetails> details;
    try {
        details = PlaylistSpotifyDetails::fromMap(source.map);
    } catch (const std::exception &) {
        // A damaged answer shows the playlist without its details.
    }
    playlist.attributes->name = details && details->name ? details->name : source.name;
    if (details) {
        if (details->owner) {
            playlist.attributes->curatorName = details->owner->displayName;
        }
        if (details->description && !details->description->isEmpty()) {
            apple::EditorialNotes notes;
            notes.standard = details->description;
            playlist.attributes->description = notes;
        }
        if (!details->images.empty() && !details->images.front().url.isEmpty()) {
            apple::Artwork artwork;
            artwork.url = details->images.front().url;
            playlist.attributes->artwork = artwork;
        }
    }
    std::vector<std::shared_ptr<const apple::Resource>> songs;
    const utils::Json *tracks = rj::lenientObject(source.map, "tracks");
    const utils::Json *items = tracks != nullptr ? rj::lenientList(*tracks, "items") : nullptr;
    if (items != nullptr) {
        for (const utils::Json &item : *items) {
            const utils::Json *track =
                item.is_object() ? rj::lenientObject(item, "track") : nullptr;
            if (track == nullptr) {
                continue;
            }
            const utils::Json *ids = rj::lenientObject(*track, "external_ids");
            const std::optional<QString> isrc =
                ids != nullptr ? rj::text(*ids, "isrc") : std::nullopt;
            if (!isrc || isrc->isEmpty()) {
                continue;
            }
            apple::SongPtr song = apple::Song::placeholder(*isrc);
            song->attributes->name = rj::text(*track, "name");
            song->attributes->durationInMillis = rj::integer(*track, "duration_ms");
            if (const utils::Json *artists = rj::lenientList(*track, "artists");
                artists != nullptr && !artists->empty() && artists->front().is_object()) {
                song->attributes->artistName = rj::text(artists->front(), "name");
            }
            if (const utils::Json *album = rj::lenientObject(*track, "album")) {
                song->attributes->albumName = rj::text(*album, "name");
            }
            songs.push_back(std::move(song));
        }
    }
    playlist.resources = std::move(songs);
    return playlist;
}

} // namespace lirva::app::spotify_import
