/*
 * Maps a list of songs to the id of the shared playlist made for it, so that sharing it again
 * reuses that id. getOrCreate asks for the owner, derives the key with memoKey, and either joins a
 * running call for that key in m_pending or runs createFor. createFor looks in the storage, then
 * in m_created, and calls create only when neither has an id. Both maps are used without a lock,
 * so all calls must stay on one loop.
 */
#include "app/services/common/lirva/playlist_share_cache.h"

#include "app/services/common/lirva/playlist_share_links.h"
#include "cache/drift_manager.h"
#include "utils/json_sync.h"

#include <QtCore/QUuid>

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {

namespace {

// RFC 4122's URL namespace.
const QUuid kPlaylistShareUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));

} // namespace

QString nameBasedUuidText(const QUuid &nameSpace, const QByteArray &name) {
    return QUuid::createUuidV5(nameSpace, name).toString(QUuid::WithoutBraces);
}

QString playlistShareOwnerKey(const std::optional<utils::Json> &claims) {
    // A missing claim, one that is not a string and an empty string all read as empty, so each
    // falls through to the next choice. The prefixes keep user "42" and device "42" apart.
    const auto claim = [&claims](const char *name) -> QString {
        if (!claims || !claims->is_object()) {
            return {};
        }
        const auto it = claims->find(name);
        return it != claims->end() && it->is_string()
                   ? QString::fromStdString(it->get<std::string>())
                   : QString();
    };
    if (const QString user = claim("UserId"); !user.isEmpty()) {
        return QStringLiteral("user:") + user;
    }
    if (const QString device = claim("DeviceId"); !device.isEmpty()) {
        return QStringLiteral("device:") + device;
    }
    throw PlaylistShareError(kPlaylistShareNoOwner);
}

PlaylistShareCache::PlaylistShareCache(cache::DriftManager *storage, OwnerKeyProvider ownerKey)
    : m_storage(storage), m_ownerKey(std::move(ownerKey)) {}

QString PlaylistShareCache::memoKey(const QString &owner, const QString &storefront,
                                    const QString &name, const std::vector<QString> &isrcKeys) {
    utils::Json isrcs = utils::Json::array();
    for (const QString &key : isrcKeys) {
        isrcs.push_back(key.toStdString());
    }
    // The array keeps the borders between values, so "ab" with "c" never reads like "a" with "bc".
    // Song order counts too. Changing the layout or the dump options changes the keys, and ids
    // stored under the old ones are no longer found.
    const utils::Json parts =
        utils::Json::array({owner.toStdString(), storefront.trimmed().toLower().toStdString(),
                            name.trimmed().toStdString(), isrcs});
    // Compact, non-ASCII kept as UTF-8: only quotes, backslashes and control
    // characters are escaped.
    const std::string text = parts.dump(-1, ' ', false, utils::Json::error_handler_t::replace);
    return QString::fromLatin1(kKeyPrefix) +
           nameBasedUuidText(kPlaylistShareUrlNamespace, QByteArray::fromStdString(text));
}

QCoro::Task<QString> PlaylistShareCache::getOrCreate(Create create, QString name,
                                                     std::vector<apple::SongPtr> songs,
                                                     QString storefront) {
    const QString owner = co_await m_ownerKey();
    std::vector<QString> isrcKeys;
    isrcKeys.reserve(songs.size());
    for (const apple::SongPtr &song : songs) {
        // A null song or one without an ISRC keeps its place as an empty string, so [A, none, B]
        // and [A, B] get different keys.
        isrcKeys.push_back(song ? song->isrcKey().value_or(QString()) : QString());
    }
    const QString key = memoKey(owner, storefront, name, isrcKeys);
    // Nothing is awaited between this lookup and the emplace below, so two callers on the loop
    // cannot both miss and create twice.
    if (const auto running = m_pending.find(key); running != m_pending.end()) {
        // Copied because the call that owns the entry erases it while this one still waits.
        const utils::SharedCompletion<QString> joined = running->second;
        QString id = co_await joined.waitAsync();
        co_return id;
    }
    utils::SharedCompletion<QString> completion;
    m_pending.emplace(key, completion);
    std::exception_ptr failure;
    QString id;
    try {
        id = co_await createFor(key, std::move(create));
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, and before the completion is settled, so a waiter that
    // tries again after a failure starts a new attempt instead of joining the finished one.
    m_pending.erase(key);
    if (failure) {
        completion.fail(failure);
        std::rethrow_exception(failure);
    }
    completion.complete(id);
    co_return id;
}

QCoro::Task<QString> PlaylistShareCache::createFor(QString key, Create create) {
    if (m_storage == nullptr) {
        // Without a database the memo lasts as long as the process.
        if (const auto made = m_created.find(key); made != m_created.end()) {
            QString kept = made->second;
            co_return kept;
        }
        QString id = co_await create();
        m_created[key] = id;
        co_return id;
    }
    const std::optional<QString> stored = co_await m_storage->getStringItemAsync(key);
    // A stored text without the form of a shared id is passed over and overwritten below.
    if (stored && isSharedPlaylistId(*stored)) {
        co_return *stored;
    }
    QString id;
    // If create gave X and the write then threw, X is still here: the next call skips create and
    // only repeats the write.
    if (const auto made = m_created.find(key); made != m_created.end()) {
        id = made->second;
    } else {
        id = co_await create();
        m_created[key] = id;
    }
    co_await m_storage->putStringItemAsync(key, id);
    m_created.erase(key);
    co_return id;
}

} // namespace lirva::app::services::common::lirva
