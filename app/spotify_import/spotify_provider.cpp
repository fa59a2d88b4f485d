/*
 * Takes user input to loaded playlists and albums: it expands short links, parses the text, and
 * sends the id to the playlist service, the album service or both. An album's remaining tracks are
 * paged in separately and then fetched in full by id. The two free functions at the end build on
 * the provider and hand the results to the conversion code. Coroutine arguments such as strings
 * and lists are taken by value, so they survive suspension; the provider itself must outlive its
 * running tasks.
 */
#include "app/spotify_import/spotify_provider.h"

#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/transport_error.h"
#include "app/spotify_import/short_link_fetch.h"
#include "app/spotify_import/spotify_conversion.h"
#include "utils/logger.h"

#include <QtCore/QSet>

namespace lirva::app::spotify_import {
namespace {

// Reads 404 and 400 as "this id does not name that kind of thing". Other failures, such as a lost
// connection, say nothing about the id and must not be hidden. The client error may be null, hence
// the check.
bool spotifyNotThatKind(const services::network::HttpsException &error) {
    const services::network::TransportError *client = error.underlinedClientError();
    return error.is404() || (client != nullptr && client->statusCode() == 400);
}

} // namespace

// An exception_ptr can only be inspected by rethrowing it, and it must not be null. A status is
// given only when a response arrived; any other error gives none.
std::optional<int> spotifyHttpStatus(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const services::network::HttpsException &https) {
        const services::network::TransportError *client = https.underlinedClientError();
        if (client != nullptr && client->response()) {
            return client->statusCode();
        }
    } catch (...) {
    }
    return std::nullopt;
}

SpotifyProvider::SpotifyProvider(Deps deps) : m_deps(std::move(deps)) {}

// An unset callback counts as not authorized.
bool SpotifyProvider::hasUserAuthorization() const {
    return m_deps.hasUserAuthorization && m_deps.hasUserAuthorization();
}

std::optional<QString> SpotifyProvider::extractPlaylistId(const QString &text) {
    return spotifyPlaylistId(text, true);
}

// Never fails on a std::exception: if the fetch throws or the page names no target, the original
// text is returned. The target is not expanded a second time.
QCoro::Task<QString> SpotifyProvider::expandShortLinkIfNeeded(QString text) {
    if (!spotifyIsShortLink(text, m_deps.shortLinkHosts)) {
        co_return text;
    }
    try {
        QByteArray page;
        // The injected fetcher takes precedence, and the built-in one serves when none is set.
        if (m_deps.fetchPage) {
            page = co_await m_deps.fetchPage(QUrl(text));
        } else {
            page = co_await fetchShortLinkPage(QUrl(text));
        }
        if (std::optional<QString> target = spotifyShortLinkTarget(page)) {
            co_return *target;
        }
    } catch (const std::exception &error) {
        m_deps.logger.w(QStringLiteral("Failed to expand spotify short link: ") + text +
                            QStringLiteral(", error: ") + QString::fromUtf8(error.what()),
                        QStringLiteral("SpotifyProvider"));
    }
    co_return text;
}

// None means blank input only. Text that is not recognised still gives a result, with unknown
// type.
QCoro::Task<std::optional<SpotifyResolvedInput>> SpotifyProvider::resolveInputAsync(QString input) {
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    const QString expanded = co_await expandShortLinkIfNeeded(trimmed);
    co_return spotifyParseInput(expanded);
}

QCoro::Task<std::optional<SpotifyLoadResult>> SpotifyProvider::loadByInputAsync(QString input) {
    const std::optional<SpotifyResolvedInput> resolved = co_await resolveInputAsync(input);
    if (!resolved) {
        co_return std::nullopt;
    }
    co_return co_await loadByResolvedInputAsync(*resolved);
}

// A known type makes one request and lets its errors through. An unknown type asks for both kinds
// and may fill both fields.
QCoro::Task<SpotifyLoadResult>
SpotifyProvider::loadByResolvedInputAsync(SpotifyResolvedInput input) {
    SpotifyLoadResult result;
    switch (input.type) {
    case SpotifyResourceType::playlist:
        result.playlist = co_await fetchPlaylistByIdAsync(input.id);
        break;
    case SpotifyResourceType::album:
        result.album = co_await fetchAlbumByIdAsync(input.id);
        break;
    case SpotifyResourceType::unknown:
        // One after the other, so the answer never depends on which
        // request ends first.
        result.album = co_await fetchAlbumSuppressingUnknownTypeErrors(input.id);
        result.playlist = co_await fetchPlaylistSuppressingUnknownTypeErrors(input.id);
        break;
    }
    std::optional<QString> id;
    // The playlist decides when both were found. If its URI does not parse, the id falls back to
    // the input's and not to the album's.
    if (result.playlist) {
        id = spotifyPlaylistIdFromUri(result.playlist->uri);
    } else if (result.album) {
        id = result.album->id;
    }
    result.id = id.value_or(input.id);
    co_return result;
}

QCoro::Task<std::optional<PlaylistSpotify>> SpotifyProvider::fetchPlaylistByIdAsync(QString id) {
    co_return co_await m_deps.playlists.getPlaylistSpotifyRequest(id);
}

QCoro::Task<std::optional<AlbumSpotify>> SpotifyProvider::fetchAlbumByIdAsync(QString id) {
    co_return co_await m_deps.albums.getAlbumSpotify(id);
}

// Turns "not that kind" into none so that the other kind can still be tried, and rethrows
// everything else.
QCoro::Task<std::optional<PlaylistSpotify>>
SpotifyProvider::fetchPlaylistSuppressingUnknownTypeErrors(QString id) {
    try {
        co_return co_await fetchPlaylistByIdAsync(id);
    } catch (const services::network::HttpsException &error) {
        if (!spotifyNotThatKind(error)) {
            throw;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<AlbumSpotify>>
SpotifyProvider::fetchAlbumSuppressingUnknownTypeErrors(QString id) {
    try {
        co_return co_await fetchAlbumByIdAsync(id);
    } catch (const services::network::HttpsException &error) {
        if (!spotifyNotThatKind(error)) {
            throw;
        }
    }
    co_return std::nullopt;
}

// Collects the album's items over all pages, then requests full tracks for their distinct ids.
// None means that the first page is missing or empty, and albumFromSpotify then falls back to the
// album's own page.
QCoro::Task<std::optional<std::vector<TrackSpotify>>>
SpotifyProvider::fetchTracks(AlbumSpotify album) {
    if (!album.tracks || album.tracks->items.empty()) {
        co_return std::nullopt;
    }
    std::vector<services::network::spotify::Item> items = album.tracks->items;
    // Offsets and totals were bounded when the pages were read, so the sums
    // below cannot overflow. A page that adds no track not seen before, or
    // reaching the total, ends the paging: a server whose every page says
    // there is more is not asked for ever.
    QSet<QString> known;
    for (const services::network::spotify::Item &item : items) {
        if (item.id) {
            known.insert(*item.id);
        }
    }
    // Starts where the first page started, since that page need not begin at zero.
    qint64 offset = album.tracks->offset.value_or(0);
    std::optional<qint64> total = album.tracks->total;
    bool hasNext = !album.tracks->next.is_null();
    qint64 lastCount = static_cast<qint64>(album.tracks->items.size());
    while (hasNext && album.id) {
        // Advances by what the last page really held. With a total of 120 and pages of 50, the
        // requests go out at 50 and 100; the page of 20 then brings the offset to 120, which ends
        // the loop.
        offset += lastCount;
        if ((total && offset >= *total) || offset > services::network::spotify::kMaxPageCount) {
            break;
        }
        std::optional<services::network::spotify::TracksSpotify> page =
            co_await m_deps.albums.getAlbumTracksSpotify(*album.id, offset);
        // A missing page ends the paging but keeps the items gathered so far.
        if (!page) {
            break;
        }
        lastCount = static_cast<qint64>(page->items.size());
        hasNext = !page->next.is_null();
        if (page->total) {
            total = page->total;
        }
        // Items without an id never count as new, so a page made up of them, like an empty page,
        // ends the paging.
        bool addedAny = false;
        for (services::network::spotify::Item &item : page->items) {
            if (item.id && !known.contains(*item.id)) {
                known.insert(*item.id);
                addedAny = true;
            }
            // The move has to come after the id was read. Repeated items are kept here and
            // filtered out below.
            items.push_back(std::move(item));
        }
        if (!addedAny) {
            break;
        }
    }
    // Keeps the first occurrence of each id, and so the album's order.
    QStringList ids;
    QSet<QString> seen;
    for (const services::network::spotify::Item &item : items) {
        if (item.id && !item.id->isEmpty() && !seen.contains(*item.id)) {
            seen.insert(*item.id);
            ids.push_back(*item.id);
        }
    }
    co_return co_await m_deps.tracks.getTracksByListSpotify(ids);
}

// Accepts links, URIs, prefixed ids and bare ids alike. Entries that name no playlist are dropped
// silently, and two spellings of one id are asked for once. If nothing remains, no request is
// made.
QCoro::Task<std::map<QString, PlaylistSpotify>>
SpotifyProvider::fetchPlaylistsMetadataAsync(QStringList linksOrIds, bool forced) {
    QStringList ids;
    QSet<QString> seen;
    for (const QString &link : linksOrIds) {
        const std::optional<QString> id = extractPlaylistId(link);
        if (id && !id->isEmpty() && !seen.contains(*id)) {
            seen.insert(*id);
            ids.push_back(*id);
        }
    }
    if (ids.isEmpty()) {
        co_return std::map<QString, PlaylistSpotify>{};
    }
    co_return co_await m_deps.playlists.getPlaylistsMetadataSpotifyRequest(forced, ids);
}

// The result is keyed by the ids exactly as the caller passed them, while the metadata is keyed by
// the bare id, so each one is extracted again for the lookup. Ids without metadata are absent from
// the result.
QCoro::Task<QHash<QString, apple::Playlist>> importedPlaylistsAsync(SpotifyProvider &provider,
                                                                    QStringList recentIds) {
    QHash<QString, apple::Playlist> found;
    if (recentIds.isEmpty()) {
        co_return found;
    }
    const std::map<QString, PlaylistSpotify> metadata =
        co_await provider.fetchPlaylistsMetadataAsync(recentIds);
    for (const QString &recentId : recentIds) {
        const std::optional<QString> id = SpotifyProvider::extractPlaylistId(recentId);
        if (!id || id->isEmpty()) {
            continue;
        }
        if (const auto it = metadata.find(*id); it != metadata.end()) {
            found.insert(recentId, playlistFromSpotify(*id, it->second));
        }
    }
    co_return found;
}

// None means that the id is not an imported album's or that the service has no such album. Other
// errors reach the caller, including those from loading the tracks.
QCoro::Task<std::optional<apple::Album>> importedAlbumAsync(SpotifyProvider &provider, QString id) {
    // A size of 5 is the bare prefix, which would leave an empty id to ask for.
    if (!id.startsWith(QStringLiteral("sp.a-")) || id.size() == 5) {
        co_return std::nullopt;
    }
    std::optional<AlbumSpotify> album;
    try {
        album = co_await provider.fetchAlbumByIdAsync(id.mid(5));
    } catch (const services::network::HttpsException &error) {
        if (!spotifyNotThatKind(error)) {
            throw;
        }
    }
    if (!album) {
        co_return std::nullopt;
    }
    const std::optional<std::vector<TrackSpotify>> tracks = co_await provider.fetchTracks(*album);
    co_return albumFromSpotify(*album, tracks);
}

} // namespace lirva::app::spotify_import
