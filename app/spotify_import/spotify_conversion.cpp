/*
 * Turns imported playlists and albums into the catalogue's own playlist and album types, so that
 * the usual pages can show them. A source track with an ISRC becomes a placeholder song under that
 * ISRC, in source order; one without is skipped. The playlist side takes its header fields from
 * the parsed details but reads the tracks straight from the raw map, while the album side works on
 * typed models throughout. Neither function keeps state between calls.
 */
#include "app/spotify_import/spotify_conversion.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/common/resource_json.h"
#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "app/spotify_import/spotify_playlist_details.h"

namespace lirva::app::spotify_import {

namespace rj = apple::resource_json;

// The map is read twice, independently: the header fields may fail to parse while the tracks still
// come through. Tracks are not deduplicated, so one that is listed twice gives two songs.
apple::Playlist playlistFromSpotify(const QString &id,
                                    const services::network::PlaylistSpotify &source) {
    apple::Playlist playlist;
    playlist.id = QStringLiteral("sp.p-") + id;
    playlist.type = QStringLiteral("spotifyPlaylist");
    playlist.attributes.emplace();
    // Stays empty when the map is no object or the parse throws, so every use below has to check
    // it first.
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
        // Entries are skipped one at a time, so a null track or a missing ISRC costs only its own
        // row.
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
            // All fields must be set before the push, because the list holds its songs as const
            // resources. The placeholder has to come with its attributes in place, as they are
            // written without a check.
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

namespace {

// Gives nothing when the ISRC is missing or only whitespace. The trimming serves that test alone;
// the ISRC itself is passed on as it came.
std::optional<apple::SongPtr>
spotifyConversionSong(const services::network::spotify::TrackSpotify &track) {
    const std::optional<QString> isrc =
        track.externalIds ? track.externalIds->isrc : std::optional<QString>();
    if (!isrc || isrc->trimmed().isEmpty()) {
        return std::nullopt;
    }
    apple::SongPtr song = apple::Song::placeholder(*isrc);
    song->attributes->name = track.name;
    if (track.album && track.album->name) {
        song->attributes->albumName = track.album->name;
    }
    return song;
}

} // namespace

apple::Album albumFromSpotify(
    const services::network::spotify::AlbumSpotify &source,
    const std::optional<std::vector<services::network::spotify::TrackSpotify>> &tracks) {
    apple::Album album;
    // Without a source id only the prefix "sp.a-" remains, which importedAlbumAsync turns away.
    album.id = QStringLiteral("sp.a-") + source.id.value_or(QString());
    album.type = QStringLiteral("spotifyAlbum");
    album.attributes.emplace();
    album.attributes->name = source.name;
    // Set even when there is no image, then with its default URL; a playlist without an image has
    // no artwork at all.
    apple::Artwork artwork;
    if (!source.images.empty() && !source.images.front().url.isEmpty()) {
        artwork.url = source.images.front().url;
    }
    album.attributes->artwork = artwork;
    // Given tracks win even as an empty list, so source.tracks is read only when none were given.
    // With neither, the relationship's data stays unset, which differs from an empty list.
    std::optional<std::vector<apple::SongPtr>> songs;
    if (tracks) {
        songs.emplace();
        for (const services::network::spotify::TrackSpotify &track : *tracks) {
            if (std::optional<apple::SongPtr> song = spotifyConversionSong(track)) {
                (*song)->attributes->albumName = source.name;
                songs->push_back(std::move(*song));
            }
        }
    } else if (source.tracks) {
        songs.emplace();
        for (const services::network::spotify::Item &item : source.tracks->items) {
            if (!item.track) {
                continue;
            }
            if (std::optional<apple::SongPtr> song = spotifyConversionSong(*item.track)) {
                (*song)->attributes->albumName = source.name;
                songs->push_back(std::move(*song));
            }
        }
    }
    auto relationships = std::make_shared<apple::AlbumRelationships>();
    relationships->tracks.emplace();
    relationships->tracks->data = std::move(songs);
    album.relationships = std::move(relationships);
    return album;
}

} // namespace lirva::app::spotify_import
