#include "app/apple/song/known_songs.h"

#include "app/apple/common/isrc_key.h"
#include "utils/logger_di.h"

#include <algorithm>

namespace lirva::app::apple {

int KnownSongs::setRecents(const std::vector<std::optional<QString>> &isrcs) {
    QSet<QString> keys;
    int skipped = 0;
    for (const std::optional<QString> &isrc : isrcs) {
        if (const std::optional<QString> key = isrcKey(isrc)) {
            keys.insert(*key);
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        utils::LoggerDi::logger(QStringLiteral("KnownSongs"))
            .w(QStringLiteral("known songs: skipped, count=") + QString::number(skipped),
               QStringLiteral("KnownSongs"));
    }
    keys_ = std::move(keys);
    return skipped;
}

bool KnownSongs::add(const Song &song) {
    const std::optional<QString> key = song.isrcKey();
    if (!key) {
        return false;
    }
    keys_.insert(*key);
    return true;
}

QStringList KnownSongs::toList() const {
    QStringList list(keys_.begin(), keys_.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace lirva::app::apple
