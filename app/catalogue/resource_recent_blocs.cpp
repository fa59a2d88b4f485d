#include "app/catalogue/resource_recent_blocs.h"

#include "utils/logger.h"

#include <QtCore/QSet>

namespace lirva::app::catalogue {
namespace {

bool recentIsBackendKept(const QString &id) {
    return id.startsWith(QStringLiteral("lv.a-")) || id.startsWith(QStringLiteral("ai.m-"));
}

bool recentIsImported(const QString &id) {
    return id.startsWith(QStringLiteral("sp.p-")) || id.startsWith(QStringLiteral("sp.a-"));
}

const QString kAllMix = QStringLiteral("id.all");

} // namespace

QCoro::Task<std::optional<std::vector<apple::Album>>> AlbumRecentProvider::getRecent() {
    const std::optional<QStringList> rows = co_await m_sources.recentIds();
    if (!rows || rows->isEmpty()) {
        co_return std::nullopt;
    }
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : *rows) {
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
    QHash<QString, apple::Playlist> index;
    if (!catalog.isEmpty() && m_sources.catalogPlaylists) {
        for (apple::Playlist &playlist : co_await m_sources.catalogPlaylists(catalog)) {
            if (playlist.id) {
                index.insert(*playlist.id, std::move(playlist));
            }
        }
    }
    if (!imported.isEmpty() && m_sources.importedPlaylists) {
        try {
            const QHash<QString, apple::Playlist> found =
                co_await m_sources.importedPlaylists(imported);
            for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
                index.insert(it.key(), it.value());
            }
        } catch (const std::exception &error) {
            logger.w(QString::fromUtf8(error.what()), QStringLiteral("PlaylistRecentProvider"));
        }
    }
    std::vector<apple::Playlist> playlists;
    for (const QString &id : *rows) {
        if (id.isEmpty() || id == kAllMix) {
            continue;
        }
        if (recentIsBackendKept(id)) {
            apple::Playlist kept;
            kept.id = id;
            kept.type = QStringLiteral("playlists");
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
    emitter(bloc.state().copyWithoutError(AlbumRecentViewModel{std::move(albums)}, false));
}

QCoro::Task<void> LoadPlaylistRecentEvent::applyAsync(PlaylistRecentBloc &bloc,
                                                      bloc::Emitter<PlaylistRecentState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    std::optional<std::vector<apple::Playlist>> playlists =
        co_await bloc.provider().getRecent(bloc.logger());
    if (emitter.isDone()) {
        co_return;
    }
    // None listed shows as an empty list.
    PlaylistRecentList list{playlists.value_or(std::vector<apple::Playlist>{})};
    emitter(bloc.state().copyWithoutError(std::move(list), false));
}

} // namespace lirva::app::catalogue
