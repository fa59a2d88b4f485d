/*
 * Carries out the two load events of the import bloc: one resolves a single input to a playlist or
 * album, the other fills a list of links with playlist metadata. Each first emits a loading state
 * and then its results, the list chunk by chunk. Models start from seed(), so an event carries
 * over the fields it does not set itself. After a wait the emitter is checked before anything more
 * is emitted.
 */
#include "app/spotify_import/spotify_bloc.h"

#include "app/services/network/https/https_exception.h"
#include "utils/clock.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace lirva::app::spotify_import {
namespace {

// An empty status matches none of the codes and gives the plain message, while 500 gives "Playlist
// request failed (500)".
QString spotifyItemErrorMessage(const std::optional<int> &status) {
    if (status == 401 || status == 403) {
        return QStringLiteral("Access denied for this playlist");
    }
    if (status == 404 || status == 400) {
        return QStringLiteral("Playlist not found");
    }
    QString message = QStringLiteral("Playlist request failed");
    if (status) {
        message += QStringLiteral(" (") + QString::number(*status) + QLatin1Char(')');
    }
    return message;
}

// One loaded playlist is enough to hide the errors of the other rows. Otherwise the first
// non-empty error stands for the whole list, and a later chunk that brings a playlist clears it
// again.
std::optional<QString> spotifyGlobalError(const std::vector<SpotifyHardcodedPlaylistItem> &rows) {
    for (const SpotifyHardcodedPlaylistItem &row : rows) {
        if (row.playlist) {
            return std::nullopt;
        }
    }
    for (const SpotifyHardcodedPlaylistItem &row : rows) {
        if (row.error && !row.error->isEmpty()) {
            return row.error;
        }
    }
    return std::nullopt;
}

bool spotifyAnyLoading(const std::vector<SpotifyHardcodedPlaylistItem> &rows) {
    return std::any_of(rows.begin(), rows.end(), [](const auto &row) { return row.isLoading; });
}

} // namespace

QString SpotifyHardcodedPlaylistItem::toString() const {
    return QStringLiteral("SpotifyHardcodedPlaylistItem(url: ") + url + QStringLiteral(", id: ") +
           id.value_or(QStringLiteral("null")) + QStringLiteral(", ...)");
}

// Albums are compared by id and name only, as "id|name" with missing parts left empty and "-" for
// no album. A change elsewhere in the album does not make two models differ.
bool SpotifyViewModel::operator==(const SpotifyViewModel &other) const {
    const auto albumKey = [](const std::optional<AlbumSpotify> &album) {
        return album ? album->id.value_or(QString()) + QLatin1Char('|') +
                           album->name.value_or(QString())
                     : QStringLiteral("-");
    };
    return playlist == other.playlist && albumKey(album) == albumKey(other.album) &&
           id == other.id && notFound == other.notFound && isAuthorized == other.isAuthorized &&
           authError == other.authError && hardcodedPlaylists == other.hardcodedPlaylists &&
           hardcodedLoading == other.hardcodedLoading && hardcodedError == other.hardcodedError &&
           loadingSinceMs == other.loadingSinceMs;
}

QString SpotifyViewModel::toString() const {
    return QStringLiteral("SpotifyViewModel(id: ") + id.value_or(QStringLiteral("null")) +
           QStringLiteral(", ...)");
}

SpotifyBloc::SpotifyBloc(SpotifyProvider &provider, const utils::Clock &clock)
    : QvBloc(SpotifyState(), QStringLiteral("flowSpotify")), m_provider(provider), m_clock(clock) {}

SpotifyBloc::~SpotifyBloc() {
    close();
}

// The last model wins, with its own authorization flag. The argument is used only when no model
// exists yet, so callers that need the present value set it afterwards.
SpotifyViewModel SpotifyBloc::seed(bool authorized) const {
    if (state().data()) {
        return *state().data();
    }
    SpotifyViewModel model;
    model.isAuthorized = authorized;
    return model;
}

// Emits a loading state and then one final state. An HTTP failure outside the four handled codes
// is thrown on and gets no final state here.
QCoro::Task<void> LoadSpotifyEvent::applyAsync(SpotifyBloc &bloc,
                                               bloc::Emitter<SpotifyState> emitter) {
    const std::optional<QString> trimmed =
        text ? std::optional<QString>(text->trimmed()) : std::nullopt;
    SpotifyProvider &provider = bloc.provider();
    const bool authorized = provider.hasUserAuthorization();
    const SpotifyViewModel seed = bloc.seed(authorized);
    // Builds a final model on the seed taken before the load. Authorization is asked again, so a
    // change made during the load shows, and the loading start time is cleared.
    const auto result = [&](std::optional<PlaylistSpotify> playlist,
                            std::optional<AlbumSpotify> album, std::optional<QString> id,
                            bool notFound) {
        SpotifyViewModel model = seed;
        model.isAuthorized = provider.hasUserAuthorization();
        model.playlist = std::move(playlist);
        model.album = std::move(album);
        model.id = std::move(id);
        model.notFound = notFound;
        model.authError.reset();
        model.loadingSinceMs.reset();
        return model;
    };
    SpotifyViewModel loading = seed;
    loading.isAuthorized = authorized;
    loading.playlist.reset();
    loading.album.reset();
    loading.authError.reset();
    loading.id = trimmed;
    loading.notFound = false;
    // A monotonic time, so the measured waiting does not jump when the system clock is set.
    loading.loadingSinceMs = bloc.clock().monotonicMs();
    emitter(bloc.state().copyWithoutError(std::move(loading), true));
    // Missing or blank input ends with an empty model and no id, and is not reported as not found.
    if (!trimmed || trimmed->isEmpty()) {
        emitter(bloc.state().copyWithoutError(result({}, {}, {}, false), false));
        co_return;
    }
    std::optional<SpotifyLoadResult> loaded;
    std::optional<int> status;
    bool failed = false;
    try {
        loaded = co_await provider.loadByInputAsync(*trimmed);
    } catch (const services::network::HttpsException &) {
        status = spotifyHttpStatus(std::current_exception());
        // An empty status differs from each of these codes, so a failure without a status is
        // thrown on too.
        if (status != 401 && status != 403 && status != 404 && status != 400) {
            throw;
        }
        failed = true;
    }
    if (emitter.isDone()) {
        co_return;
    }
    if (failed && (status == 401 || status == 403)) {
        SpotifyViewModel denied = result({}, {}, trimmed, false);
        // Overrides the provider's answer that result() has just filled in, as the request itself
        // was refused.
        denied.isAuthorized = false;
        denied.authError =
            QStringLiteral("Spotify playlist or album is not available for API access.");
        emitter(bloc.state().copyWithoutError(std::move(denied), false));
        co_return;
    }
    // Only 400 and 404 are left here, and the trimmed input stays as the id.
    if (failed) {
        emitter(bloc.state().copyWithoutError(result({}, {}, trimmed, true), false));
        co_return;
    }
    // No result at all is treated like blank input, whereas a result with neither playlist nor
    // album counts as not found.
    if (!loaded) {
        emitter(bloc.state().copyWithoutError(result({}, {}, {}, false), false));
        co_return;
    }
    const bool notFound = !loaded->playlist && !loaded->album;
    emitter(bloc.state().copyWithoutError(
        result(loaded->playlist, loaded->album, loaded->id, notFound), false));
}

// Loads the metadata of the requested links and keeps the rows of other links already shown. Rows
// are built first and emitted as loading, then completed in chunks, so finished rows appear while
// others still wait.
QCoro::Task<void>
LoadSpotifyHardcodedPlaylistsEvent::applyAsync(SpotifyBloc &bloc,
                                               bloc::Emitter<SpotifyState> emitter) {
    SpotifyProvider &provider = bloc.provider();
    // Seeds from the bloc's present state on each call, so fields that another event changed
    // between two chunks are not overwritten with old values.
    const auto withRows = [&bloc, &provider](std::vector<SpotifyHardcodedPlaylistItem> rows,
                                             std::optional<QString> error) {
        SpotifyViewModel model = bloc.seed(provider.hasUserAuthorization());
        model.isAuthorized = provider.hasUserAuthorization();
        model.hardcodedLoading = spotifyAnyLoading(rows);
        model.hardcodedPlaylists = std::move(rows);
        model.hardcodedError = std::move(error);
        return model;
    };
    // The list keeps the order of first appearance and the set finds duplicates: " a", "a" and "b"
    // become a, b.
    QStringList requested;
    QSet<QString> requestedSet;
    for (const QString &link : links) {
        const QString trimmed = link.trimmed();
        if (!trimmed.isEmpty() && !requestedSet.contains(trimmed)) {
            requestedSet.insert(trimmed);
            requested.push_back(trimmed);
        }
    }
    if (requested.isEmpty()) {
        emitter(bloc.state().copyWithoutError(withRows({}, std::nullopt)));
        co_return;
    }
    const std::vector<SpotifyHardcodedPlaylistItem> current =
        bloc.seed(provider.hasUserAuthorization()).hardcodedPlaylists;
    QHash<QString, SpotifyHardcodedPlaylistItem> existing;
    for (const SpotifyHardcodedPlaylistItem &row : current) {
        existing.insert(row.url, row);
    }
    QStringList order = requested;
    // Rows a, b, c with a request for b, d contain links not requested, so the order stays a, b, c
    // and d is appended. A request for c, b, a, d leaves no other rows, and its own order is used.
    const bool keepOthers =
        !current.empty() && std::any_of(current.begin(), current.end(), [&](const auto &row) {
            return !requestedSet.contains(row.url);
        });
    if (keepOthers) {
        order.clear();
        for (const SpotifyHardcodedPlaylistItem &row : current) {
            order.push_back(row.url);
        }
        for (const QString &link : requested) {
            if (!existing.contains(link)) {
                order.push_back(link);
            }
        }
    }
    std::vector<SpotifyHardcodedPlaylistItem> rows;
    rows.reserve(static_cast<std::size_t>(order.size()));
    for (const QString &url : order) {
        const auto found = existing.constFind(url);
        const bool has = found != existing.constEnd();
        if (!requestedSet.contains(url) && has) {
            rows.push_back(*found);
            continue;
        }
        // A settled row, with a playlist or an error, is reused unless the load is forced. A row
        // still marked as loading is requested again, as an earlier load may have ended without
        // finishing it.
        if (!forced && has && !found->isLoading &&
            (found->playlist || (found->error && !found->error->isEmpty()))) {
            rows.push_back(*found);
            continue;
        }
        SpotifyHardcodedPlaylistItem row;
        row.url = url;
        row.id = has && found->id ? found->id : SpotifyProvider::extractPlaylistId(url);
        row.isLoading = true;
        rows.push_back(std::move(row));
    }
    emitter(bloc.state().copyWithoutError(withRows(rows, std::nullopt)));
    if (!spotifyAnyLoading(rows)) {
        co_return;
    }
    // Chunks are cut by row position, not by links to load, so a request can hold fewer links than
    // kMetadataChunk, and a chunk with nothing to load sends none.
    for (std::size_t start = 0; start < rows.size(); start += SpotifyBloc::kMetadataChunk) {
        const std::size_t end = std::min(rows.size(), start + SpotifyBloc::kMetadataChunk);
        std::vector<std::size_t> taken;
        QStringList urls;
        for (std::size_t i = start; i < end; ++i) {
            if (requestedSet.contains(rows[i].url) && rows[i].isLoading) {
                taken.push_back(i);
                urls.push_back(rows[i].url);
            }
        }
        if (taken.empty()) {
            continue;
        }
        try {
            const std::map<QString, PlaylistSpotify> found =
                co_await provider.fetchPlaylistsMetadataAsync(urls, forced);
            for (std::size_t index : taken) {
                SpotifyHardcodedPlaylistItem &row = rows[index];
                const std::optional<QString> id =
                    row.id ? row.id : SpotifyProvider::extractPlaylistId(row.url);
                // A link without a playlist id cannot be looked up and is treated as not found.
                const auto hit = id ? found.find(*id) : found.end();
                row.isLoading = false;
                if (hit != found.end()) {
                    // The id from the returned uri is preferred, with the id used for the lookup
                    // as the fallback.
                    row.id =
                        spotifyPlaylistIdFromUri(hit->second.uri).value_or(id.value_or(QString()));
                    row.playlist = hit->second;
                    row.error.reset();
                } else {
                    row.id = id;
                    row.error = QStringLiteral("Playlist metadata unavailable");
                }
            }
        } catch (const services::network::HttpsException &) {
            // A failed request marks only the rows of its own chunk, and the loop goes on with the
            // next one.
            const QString message =
                spotifyItemErrorMessage(spotifyHttpStatus(std::current_exception()));
            for (std::size_t index : taken) {
                rows[index].isLoading = false;
                rows[index].error = message;
            }
        } catch (const std::exception &) {
            for (std::size_t index : taken) {
                rows[index].isLoading = false;
                rows[index].error = QStringLiteral("Failed to load playlist metadata");
            }
        }
        if (emitter.isDone()) {
            co_return;
        }
        // The rows are copied into the state, so the local list can still be changed for the next
        // chunk.
        emitter(bloc.state().copyWithoutError(withRows(rows, spotifyGlobalError(rows))));
    }
}

} // namespace lirva::app::spotify_import
