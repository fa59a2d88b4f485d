#include "app/apple/song/known_songs.h"

#include "app/apple/common/isrc_key.h"
#include "utils/logger_di.h"

#include <algorithm>
#include <array>

namespace lirva::app::apple {

KnownSongs::Key::Key(QString key)
    : hash(qHash(key, QHashSeed::globalSeed())), text(std::move(key)) {}

bool KnownSongs::contains(const QString &isrcKey) const {
    return !keys_.isEmpty() && keys_.contains(Key(isrcKey));
}

bool KnownSongs::containsIsrc(const std::optional<QString> &isrc) const {
    if (!isrc || keys_.isEmpty()) {
        return false;
    }
    // `isrcKey` is the ISRC trimmed and upper-cased. For ASCII text that is
    // a trimmed view upper-cased on the stack, looked up through a text that
    // does not own its characters (no allocation, no reference count).
    const QStringView trimmed = QStringView(*isrc).trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    constexpr qsizetype kShortIsrc = 32;
    if (trimmed.size() <= kShortIsrc) {
        std::array<QChar, kShortIsrc> upper{};
        bool ascii = true;
        for (qsizetype i = 0; ascii && i < trimmed.size(); ++i) {
            const char16_t c = trimmed[i].unicode();
            ascii = c < 0x80;
            upper[std::size_t(i)] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
        }
        if (ascii) {
            return keys_.contains(Key(QString::fromRawData(upper.data(), trimmed.size())));
        }
    }
    const std::optional<QString> key = isrcKey(isrc);
    return key && keys_.contains(Key(*key));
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
