#include "app/apple/song/known_songs.h"

#include "app/apple/common/isrc_key.h"
#include "utils/logger_di.h"

#include <algorithm>

namespace lirva::app::apple {

KnownSongs::Key::Key(QString key)
    : hash(qHash(key, QHashSeed::globalSeed())), text(std::move(key)) {}

bool KnownSongs::contains(const QString &isrcKey) const {
    return !keys_.isEmpty() && keys_.contains(Key(isrcKey));
}

int KnownSongs::setRecents(const std::vector<std::optional<QString>> &isrcs) {
    QSet<Key> keys;
    if (!isrcs.empty()) {
        keys.reserve(static_cast<qsizetype>(isrcs.size()));
    }
    int skipped = 0;
    for (const std::optional<QString> &isrc : isrcs) {
        if (const std::optional<QString> key = isrcKey(isrc)) {
            keys.insert(Key(*key));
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
    keys_.insert(Key(*key));
    return true;
}

QStringList KnownSongs::toList() const {
    QStringList list;
    list.reserve(keys_.size());
    for (const Key &key : keys_) {
        list.push_back(key.text);
    }
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace lirva::app::apple
