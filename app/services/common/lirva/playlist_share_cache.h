#pragma once

#include "app/apple/song/song.h"
#include "utils/json_sync.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <vector>

class QUuid;

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::services::common::lirva {

// The name-based (SHA-1, version 5) UUID of `name` in `nameSpace`, lower
// case with hyphens.
[[nodiscard]] QString nameBasedUuidText(const QUuid &nameSpace, const QByteArray &name);

// The owner key of the account token's claims: "user:" and a non-empty
// "UserId", else "device:" and a non-empty "DeviceId"; otherwise a
// PlaylistShareError.
[[nodiscard]] QString playlistShareOwnerKey(const std::optional<utils::Json> &claims);

// Remembers which shared playlist was created for which list, so that the
// same user sharing the same songs under the same name in the same storefront
// gets the same shared playlist, also after a restart; overlapping shares of
// one list create it once. Lives on the UI loop.
class PlaylistShareCache {
public:
    // "user:<id>" or "device:<id>" of the signed-in account; fails with a
    // PlaylistShareError when there is neither.
    using OwnerKeyProvider = std::function<QCoro::Task<QString>()>;
    // Publishes the list and gives the new shared playlist's id.
    using Create = std::function<QCoro::Task<QString>()>;

    static constexpr const char *kKeyPrefix = "playlistShare.v1.";

    // `storage`: the settings database; without one (null) the memo is kept
    // in memory only.
    PlaylistShareCache(cache::DriftManager *storage, OwnerKeyProvider ownerKey);

    [[nodiscard]] QCoro::Task<QString>
    getOrCreate(Create create, QString name, std::vector<apple::SongPtr> songs, QString storefront);

    // The storage key of a list: the prefix and a name-based (SHA-1) UUID in
    // the URL namespace of the compact JSON array [owner, storefront trimmed
    // and lower-cased, name trimmed, [ISRC keys in order]].
    [[nodiscard]] static QString memoKey(const QString &owner, const QString &storefront,
                                         const QString &name, const std::vector<QString> &isrcKeys);

private:
    [[nodiscard]] QCoro::Task<QString> createFor(QString key, Create create);

    cache::DriftManager *m_storage;
    OwnerKeyProvider m_ownerKey;
    std::map<QString, utils::SharedCompletion<QString>> m_pending;
    // Created but not yet stored: a failed write must not lead to a second
    // shared playlist for the same list.
    std::map<QString, QString> m_created;
};

} // namespace lirva::app::services::common::lirva
