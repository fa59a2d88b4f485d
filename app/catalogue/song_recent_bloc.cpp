/*
 * Loads the recent songs and feeds them to the bloc's state while the list is still growing. A
 * load event hands the provider a callback that emits each list it receives. The provider turns
 * rows into distinct keys, asks the cache, then requests what is missing chunk by chunk, gathering
 * results in one map from which each published list is rebuilt. Ratings are refreshed last, in a
 * detached task. A play signal from the store only emits the current state again.
 */
#include "app/catalogue/song_recent_bloc.h"

#include "app/apple/common/isrc_key.h"
#include "app/catalogue/song_store.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace lirva::app::catalogue {
namespace {

const QString kSongRecentTag = QStringLiteral("SongRecentProvider");

// The ISRC list mapped through the found songs, unfound ones skipped.
std::vector<apple::SongPtr> songRecentOrdered(const QStringList &keys,
                                              const QHash<QString, apple::SongPtr> &found) {
    std::vector<apple::SongPtr> ordered;
    // The keys are distinct, so at most one entry per found song is added and this capacity is
    // enough.
    ordered.reserve(static_cast<std::size_t>(found.size()));
    for (const QString &key : keys) {
        if (const auto it = found.constFind(key); it != found.constEnd()) {
            ordered.push_back(*it);
        }
    }
    return ordered;
}

// Songs are filed under their own key, so the order of an answer and gaps in it do not matter. A
// later song with the same key replaces the earlier one.
void songRecentFile(QHash<QString, apple::SongPtr> &found,
                    const std::vector<apple::SongPtr> &songs) {
    for (const apple::SongPtr &song : songs) {
        if (!song) {
            continue;
        }
        if (const std::optional<QString> key = song->isrcKey(); key && !key->isEmpty()) {
            found.insert(*key, song);
        }
    }
}

// Runs detached, so the function and the songs are taken by value and live in the coroutine's
// frame. The logger is only pointed to and must outlive the task. Errors end here as a warning
// because no caller awaits them.
QCoro::Task<void>
songRecentRefresh(std::function<QCoro::Task<void>(std::vector<apple::SongPtr>)> refresh,
                  std::vector<apple::SongPtr> songs, utils::Logger *logger) {
    try {
        co_await refresh(std::move(songs));
    } catch (const std::exception &error) {
        logger->w(QStringLiteral("Unable to load recent song ratings: ") +
                      QString::fromUtf8(error.what()),
                  kSongRecentTag);
    }
}

} // namespace

std::vector<apple::SongPtr> SongRecentViewModel::getCopySongs() const {
    return apple::Song::copiesOf(songs);
}

QCoro::Task<void>
SongRecentProvider::getRecent(std::function<void(std::vector<apple::SongPtr>)> onList,
                              utils::Logger &logger) {
    const QStringList rows = co_await m_sources.recentIsrcs();
    QStringList keys;
    QSet<QString> seen;
    // Duplicates are judged by the derived key, not the raw row, and the first occurrence sets the
    // position. Rows that give no key are dropped.
    for (const QString &row : rows) {
        const std::optional<QString> key = apple::isrcKey(row);
        if (key && !key->isEmpty() && !seen.contains(*key)) {
            seen.insert(*key);
            keys.push_back(*key);
        }
    }
    if (keys.isEmpty()) {
        onList({});
        co_return;
    }
    QHash<QString, apple::SongPtr> found;
    songRecentFile(found, co_await m_sources.songsByIsrc(keys, true));
    if (!found.isEmpty()) {
        // Later songs fill gaps rather than join the end: for keys A, B, C with A and C cached,
        // this hands over A, C, and once B arrives the next list is A, B, C.
        onList(songRecentOrdered(keys, found));
    }
    QStringList missing;
    for (const QString &key : keys) {
        if (!found.contains(key)) {
            missing.push_back(key);
        }
    }
    // With 40 missing keys the requests hold 17, 17 and 6, as mid() cuts the last one short.
    for (qsizetype from = 0; from < missing.size(); from += kChunk) {
        const QStringList chunk = missing.mid(from, kChunk);
        try {
            songRecentFile(found, co_await m_sources.songsByIsrc(chunk, false));
        } catch (const std::exception &error) {
            // With nothing to show, the failure goes to the caller. Otherwise the songs found so
            // far stay listed, the remaining chunks are skipped and the ratings are still
            // refreshed.
            if (found.isEmpty()) {
                throw;
            }
            logger.w(QStringLiteral("Unable to finish loading recent songs: ") +
                         QString::fromUtf8(error.what()),
                     kSongRecentTag);
            break;
        }
        if (!found.isEmpty()) {
            onList(songRecentOrdered(keys, found));
        }
    }
    if (found.isEmpty()) {
        onList({});
        co_return;
    }
    if (m_sources.refreshRatings) {
        utils::spawn(
            songRecentRefresh(m_sources.refreshRatings, songRecentOrdered(keys, found), &logger));
    }
}

QCoro::Task<void> LoadSongRecentEvent::applyAsync(SongRecentBloc &bloc,
                                                  bloc::Emitter<SongRecentState> emitter) {
    // A reload leaves the previous list on screen.
    emitter(bloc.state().copyWithoutError(std::nullopt, !bloc.state().data().has_value()));
    // The state is read afresh for each list, since it may have changed while the provider was
    // waiting; without one the list is dropped.
    const auto onList = [emitter](std::vector<apple::SongPtr> songs) {
        if (const std::optional<SongRecentState> now = emitter.state()) {
            emitter(now->copyWithoutError(SongRecentViewModel{std::move(songs)}, false));
        }
    };
    co_await bloc.provider().getRecent(onList, bloc.logger());
}

QCoro::Task<void> SyncPlaySongRecentEvent::applyAsync(SongRecentBloc &bloc,
                                                      bloc::Emitter<SongRecentState> emitter) {
    if (bloc.state().data()) {
        emitter(bloc.state().copyWithoutError());
    }
    co_return;
}

SongRecentBloc::SongRecentBloc(SongRecentProvider &provider, SongStore *store)
    : QvBloc(SongRecentState(0, true, std::nullopt, nullptr), QStringLiteral("flowSongRecent"))
    , m_provider(provider) {
    // Without a store the bloc still loads songs but gets no play events.
    if (store != nullptr) {
        keepSubscription(QObject::connect(
            store, &SongStore::play, &m_context, [this](const std::optional<QString> &id) {
                if (id) {
                    add(std::make_shared<SyncPlaySongRecentEvent>(*id));
                }
            }));
    }
}

} // namespace lirva::app::catalogue
