#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QSet>
#include <QtCore/QString>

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

    [[nodiscard]] bool contains(const QString &isrcKey) const { return keys_.contains(isrcKey); }
    [[nodiscard]] qsizetype count() const { return keys_.size(); }
    [[nodiscard]] bool empty() const { return keys_.isEmpty(); }
    // The keys, sorted, as they are saved.
    [[nodiscard]] QStringList toList() const;

private:
    QSet<QString> keys_;
};

} // namespace lirva::app::apple
