#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace lirva::app::apple {

// The recordings the user has already listened to, by ISRC key, for the
// only-new filter. Loading them from the settings and the backend is the
// song provider's; this holds and answers.
class KnownSongs {
public:
    // Replaces the set with the keys of the ISRCs the backend delivered.
    // Entries without an ISRC are skipped (and counted) rather than failing
    // the whole list: one bad row must not switch the filter off. Returns the
    // number skipped.
    int setRecents(const std::vector<std::optional<QString>> &isrcs);
    // Adds a song as played; false (and no change) for one without an ISRC key.
    bool add(const Song &song);

    [[nodiscard]] bool contains(const QString &isrcKey) const;
    // Whether the key of `isrc` (`apple::isrcKey`) is known; false without
    // one. It makes no copy of the ISRC for an ASCII one (every ISRC),
    // as the only-new check asks this for every candidate of a queue.
    [[nodiscard]] bool containsIsrc(const std::optional<QString> &isrc) const;
    [[nodiscard]] qsizetype count() const { return keys_.size(); }
    [[nodiscard]] bool empty() const { return keys_.isEmpty(); }
    // The keys, sorted, as they are saved.
    [[nodiscard]] QStringList toList() const;

    // A key with its hash, compared by the hash first: a look-up compares
    // the text only of a key of the same hash, instead of every key met on
    // the way to it, each of which lay elsewhere in memory (most of a long
    // queue's check, where every candidate is looked up).
    struct Key {
        std::size_t hash = 0;
        QString text;

        Key() = default;
        explicit Key(QString key);
        friend bool operator==(const Key &a, const Key &b) {
            return a.hash == b.hash && a.text == b.text;
        }
        friend std::size_t qHash(const Key &key, std::size_t = 0) { return key.hash; }
    };

private:
    QSet<Key> keys_;
};

} // namespace lirva::app::apple
