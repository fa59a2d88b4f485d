/*
 * Keeps a set of ISRC keys and answers whether a song is in it, mostly by comparing hashes. The
 * first key of a hash lives in `byHash_`, and later keys with the same hash go to `sharedHash_`,
 * so the two never hold the same key. The stored hashes are made with `seed_`, and a hash from
 * elsewhere is usable only if it was made with the same seed. setRecents starts the set anew and
 * add extends it.
 */
#include "app/apple/song/known_songs.h"

#include "app/apple/common/isrc_key.h"
#include "utils/logger_di.h"

#include <algorithm>

namespace lirva::app::apple {

namespace {

// Whether `isrc`'s key (`isrcKey`: trimmed, upper-cased) is `key`, without a
// copy of the ISRC for an ASCII one.
bool knownSongsIsrcIsKey(const QString &isrc, const QString &key) {
    const QStringView trimmed = QStringView(isrc).trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    bool ascii = true;
    for (qsizetype i = 0; ascii && i < trimmed.size(); ++i) {
        ascii = trimmed[i].unicode() < 0x80;
    }
    // Upper-casing can change the length of text beyond ASCII ("ß" becomes "SS"), so the
    // comparison of sizes and single characters below holds for ASCII alone.
    if (!ascii) {
        const std::optional<QString> own = isrcKey(isrc);
        return own && *own == key;
    }
    if (trimmed.size() != key.size()) {
        return false;
    }
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        // Folds a to z while comparing, so " usabc " matches the key "USABC". The key itself is
        // not folded and must already be upper-case.
        if ((c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c) != key[i].unicode()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Three cases: a new hash stores the key, the same key again changes nothing, and a different key
// under a taken hash goes to the set aside. Overwriting the entry instead would forget the earlier
// key.
void KnownSongs::insert(const QString &key) {
    const std::size_t hash = qHash(key, seed_);
    const auto it = byHash_.constFind(hash);
    if (it == byHash_.cend()) {
        byHash_.insert(hash, key);
    } else if (*it != key) {
        sharedHash_.insert(key);
    }
}

bool KnownSongs::containsKey(const QString &key, std::size_t hash) const {
    const auto it = byHash_.constFind(hash);
    if (it != byHash_.cend() && *it == key) {
        return true;
    }
    return !sharedHash_.isEmpty() && sharedHash_.contains(key);
}

// The argument must already be in key form, trimmed and upper-cased; raw ISRCs go through
// containsIsrc.
bool KnownSongs::contains(const QString &isrcKey) const {
    return !empty() && containsKey(isrcKey, qHash(isrcKey, seed_));
}

bool KnownSongs::containsIsrc(const std::optional<QString> &isrc) const {
    if (!isrc || empty()) {
        return false;
    }
    const std::optional<QString> key = isrcKey(isrc);
    return key && containsKey(*key, qHash(*key, seed_));
}

bool KnownSongs::containsSong(const Song &song) const {
    if (empty()) {
        return false;
    }
    const SongChecks &checks = song.checks();
    // The flag also guards the code below, which dereferences the attributes and the ISRC without
    // testing them.
    if (!checks.hasIsrcKey) {
        return false;
    }
    // Hashes made with different seeds cannot be compared, so the key is built and hashed afresh.
    if (checks.seed != seed_) {
        return containsIsrc(song.attributes->isrc);
    }
    // A key whose hash is not there is not known: one that shares another
    // key's hash is kept aside under that hash.
    const auto it = byHash_.constFind(checks.isrcKeyHash);
    if (it == byHash_.cend()) {
        return false;
    }
    if (knownSongsIsrcIsKey(*song.attributes->isrc, *it)) {
        return true;
    }
    // The hash is taken by another key, so this one can still be among those set aside.
    return !sharedHash_.isEmpty() && containsIsrc(song.attributes->isrc);
}

int KnownSongs::setRecents(const std::vector<std::optional<QString>> &isrcs) {
    byHash_.clear();
    sharedHash_.clear();
    // Taken while the set is empty and before the first insert, because entries hashed with an
    // older seed could no longer be found.
    seed_ = QHashSeed::globalSeed();
    if (!isrcs.empty()) {
        byHash_.reserve(static_cast<qsizetype>(isrcs.size()));
    }
    int skipped = 0;
    for (const std::optional<QString> &isrc : isrcs) {
        if (const std::optional<QString> key = isrcKey(isrc)) {
            insert(*key);
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        utils::LoggerDi::logger(QStringLiteral("KnownSongs"))
            .w(QStringLiteral("known songs: skipped, count=") + QString::number(skipped),
               QStringLiteral("KnownSongs"));
    }
    return skipped;
}

bool KnownSongs::add(const Song &song) {
    const std::optional<QString> key = song.isrcKey();
    if (!key) {
        return false;
    }
    insert(*key);
    return true;
}

// The order of a hash container varies with its seed, so sorting is what makes equal sets give
// equal lists.
QStringList KnownSongs::toList() const {
    QStringList list;
    list.reserve(count());
    for (const QString &key : byHash_) {
        list.push_back(key);
    }
    for (const QString &key : sharedHash_) {
        list.push_back(key);
    }
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace lirva::app::apple
