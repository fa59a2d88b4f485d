#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QHash>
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
    // one.
    [[nodiscard]] bool containsIsrc(const std::optional<QString> &isrc) const;
    // Whether the key of the song's ISRC is known, looked up by the hash its
    // checks' facts hold (`Song::checks`): the only-new check asks this for
    // every candidate of a queue, and reads the song's ISRC only when a key
    // of the same hash is there.
    [[nodiscard]] bool containsSong(const Song &song) const;
    [[nodiscard]] qsizetype count() const { return byHash_.size() + sharedHash_.size(); }
    [[nodiscard]] bool empty() const { return byHash_.isEmpty() && sharedHash_.isEmpty(); }
    // The keys, sorted, as they are saved.
    [[nodiscard]] QStringList toList() const;

private:
    void insert(const QString &key);
    [[nodiscard]] bool containsKey(const QString &key, std::size_t hash) const;

    // The keys by their hash (Qt's, with `seed_`): a look-up compares the
    // text only of the one key of the same hash, instead of every key met on
    // the way to it, each of which lay elsewhere in memory.
    QHash<std::size_t, QString> byHash_;
    // Keys whose hash another key had first.
    QSet<QString> sharedHash_;
    std::size_t seed_ = QHashSeed::globalSeed();
};

} // namespace lirva::app::apple
