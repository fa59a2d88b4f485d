/*
 * Loads the recently played albums and playlists for two separate blocs. In each, a load event
 * emits a loading state, awaits the provider's getRecent and emits the result unless the emitter
 * is done by then. Albums need one look-up by id, while playlist ids are sorted by prefix into
 * catalogue, imported and backend-kept ones and put together again in the backend's order. A
 * network or catalogue error passes through the handlers uncaught; a failed look-up of imported
 * playlists is only logged.
 */
#include "app/catalogue/resource_recent_blocs.h"

#include "utils/logger.h"

#include <QtCore/QSet>

#include <exception>
#include <optional>

namespace lirva::app::catalogue {
namespace {

// These ids are not looked up: getRecent builds their playlists itself from the id.
bool recentIsBackendKept(const QString &id) {
    return id.startsWith(QStringLiteral("lv.a-")) || id.startsWith(QStringLiteral("ai.m-"));
}

bool recentIsImported(const QString &id) {
    return id.startsWith(QStringLiteral("sp.p-")) || id.startsWith(QStringLiteral("sp.a-"));
}

const QString kAllMix = QStringLiteral("id.all");

// The imported playlists, or none when their look-up fails in any way: the
// list then shows without them.
QCoro::Task<QHash<QString, apple::Playlist>>
importedOrNone(std::function<QCoro::Task<QHash<QString, apple::Playlist>>(QStringList ids)> lookUp,
               QStringList ids, utils::Logger *logger) {
    // The function and the ids are by-value parameters, so the coroutine's frame owns them while
    // the caller goes on. The logger is only pointed to and must outlive the look-up.
    try {
        co_return co_await lookUp(std::move(ids));
    } catch (const std::exception &error) {
        logger->w(QString::fromUtf8(error.what()), QStringLiteral("PlaylistRecentProvider"));
    } catch (...) {
        logger->w(QStringLiteral("Imported playlists not looked up: unknown failure"),
                  QStringLiteral("PlaylistRecentProvider"));
    }
    co_return QHash<QString, apple::Playlist>{};
}

} // namespace

QCoro::Task<std::optional<std::vector<apple::Album>>> AlbumRecentProvider::getRecent() {
    const std::optional<QStringList> rows = co_await m_sources.recentIds();
    // An empty list of rows is treated like an absent one, so albumsById is not called without
    // ids.
    if (!rows || rows->isEmpty()) {
        co_return std::nullopt;
    }
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : *rows) {
        // A repeated album keeps its first, most prominent place: 10, 12, 10 becomes 10, 12.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    }
    co_return co_await m_sources.albumsById(std::move(ids));
}

QCoro::Task<std::optional<std::vector<apple::Playlist>>>
PlaylistRecentProvider::getRecent(utils::Logger &logger) {
    const std::optional<QStringList> rows = co_await m_sources.recentIds();
    if (!rows) {
        co_return std::nullopt;
    }
    QStringList catalog;
    QStringList imported;
    for (const QString &id : *rows) {
        if (recentIsImported(id)) {
            imported.push_back(id);
        } else if (!recentIsBackendKept(id) && id != kAllMix) {
            catalog.push_back(id);
        }
    }
    // Both look-ups start before either is awaited, so they run together.
    std::optional<QCoro::Task<std::vector<apple::Playlist>>> catalogCall;
    if (!catalog.isEmpty() && m_sources.catalogPlaylists) {
        catalogCall.emplace(m_sources.catalogPlaylists(std::move(catalog)));
    }
    std::optional<QCoro::Task<QHash<QString, apple::Playlist>>> importedCall;
    if (!imported.isEmpty() && m_sources.importedPlaylists) {
        importedCall.emplace(
            importedOrNone(m_sources.importedPlaylists, std::move(imported), &logger));
    }
    QHash<QString, apple::Playlist> index;
    std::exception_ptr catalogFailure;
    if (catalogCall) {
        try {
            for (apple::Playlist &playlist : co_await std::move(*catalogCall)) {
                // A playlist without an id could not be matched to a row below.
                if (playlist.id) {
                    index.insert(*playlist.id, std::move(playlist));
                }
            }
        } catch (...) {
            // Rethrown once the imported look-up, already under way, ends.
            catalogFailure = std::current_exception();
        }
    }
    if (importedCall) {
        const QHash<QString, apple::Playlist> found = co_await std::move(*importedCall);
        // Imported playlists are keyed by their full recent id, the same text the rows hold, so
        // one index serves both kinds.
        for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
            index.insert(it.key(), it.value());
        }
    }
    // Failed catalogue playlists fail the whole load, even when imported ones were found.
    if (catalogFailure) {
        std::rethrow_exception(catalogFailure);
    }
    // The hash has no order, so the rows are walked again to restore the backend's. An id that
    // neither look-up found is dropped, and a repeated row gives a repeated playlist.
    std::vector<apple::Playlist> playlists;
    for (const QString &id : *rows) {
        if (id.isEmpty() || id == kAllMix) {
            continue;
        }
        if (recentIsBackendKept(id)) {
            apple::Playlist kept;
            kept.id = id;
            kept.type = QStringLiteral("playlists");
            // The attributes are optional and must be created before the name is written. The name
            // ends in the id's last four characters: "lv.a-12345678" gives the product name, a
            // space and "5678".
            kept.attributes.emplace();
            kept.attributes->name = m_sources.productName + QLatin1Char(' ') + id.right(4);
            playlists.push_back(std::move(kept));
            continue;
        }
        if (const auto it = index.constFind(id); it != index.constEnd()) {
            playlists.push_back(*it);
        }
    }
    co_return playlists;
}

QCoro::Task<void> LoadAlbumRecentEvent::applyAsync(AlbumRecentBloc &bloc,
                                                   bloc::Emitter<AlbumRecentState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    std::optional<std::vector<apple::Album>> albums = co_await bloc.provider().getRecent();
    if (emitter.isDone()) {
        co_return;
    }
    // Absent albums are passed on as absent, unlike the playlists below, which become an empty
    // list.
    emitter(bloc.state().copyWithoutError(AlbumRecentViewModel{std::move(albums)}, false));
}

QCoro::Task<void> LoadPlaylistRecentEvent::applyAsync(PlaylistRecentBloc &bloc,
                                                      bloc::Emitter<PlaylistRecentState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    std::optional<std::vector<apple::Playlist>> playlists =
        co_await bloc.provider().getRecent(bloc.logger());
    // The emitter can finish during the wait, and the result is then discarded.
    if (emitter.isDone()) {
        co_return;
    }
    // None listed shows as an empty list.
    PlaylistRecentList list{playlists.value_or(std::vector<apple::Playlist>{})};
    emitter(bloc.state().copyWithoutError(std::move(list), false));
}

} // namespace lirva::app::catalogue
