/*
 * Orders, compares and searches library playlists held in memory. Sorting and the pairwise
 * comparison both rest on the parsed date, and filtering rests on one lower-cased text built for
 * each playlist. The functions share no state; the sort alone changes its argument, while the
 * filter returns copies.
 */
#include "app/library/library_order.h"

#include <algorithm>

namespace lirva::app::library {

std::optional<QDateTime> libraryAddedDate(const LibraryPlaylist &playlist) {
    if (!playlist.attributes || !playlist.attributes->dateAdded) {
        return std::nullopt;
    }
    const QString &text = *playlist.attributes->dateAdded;
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A text refused in the first format gets a second try; only a valid date goes on, converted
    // to UTC.
    if (!date.isValid()) {
        date = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toUTC();
}

bool libraryNewerThan(const LibraryPlaylist &a, const LibraryPlaylist &b) {
    const std::optional<QDateTime> left = libraryAddedDate(a);
    const std::optional<QDateTime> right = libraryAddedDate(b);
    // Covers two undated playlists as well: neither is newer, which a strict ordering needs.
    if (!left) {
        return false;
    }
    if (!right) {
        return true;
    }
    return *left > *right;
}

void librarySortNewestFirst(std::vector<LibraryPlaylist> &playlists) {
    // The dates are parsed once, not at every comparison.
    std::vector<std::pair<std::optional<QDateTime>, std::size_t>> keys;
    keys.reserve(playlists.size());
    for (std::size_t i = 0; i < playlists.size(); ++i) {
        keys.emplace_back(libraryAddedDate(playlists[i]), i);
    }
    // Must stay the same rule as libraryNewerThan. With dates none, 1 May and 3 May, the indexes
    // come out as 2, 1, 0.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        if (!a.first) {
            return false;
        }
        if (!b.first) {
            return true;
        }
        return *a.first > *b.first;
    });
    std::vector<LibraryPlaylist> sorted;
    sorted.reserve(playlists.size());
    for (const auto &key : keys) {
        // Each index occurs once in the keys, so no playlist is moved from twice.
        sorted.push_back(std::move(playlists[key.second]));
    }
    playlists = std::move(sorted);
}

// Attributes are not compared, so a renamed playlist still counts as the same one.
bool librarySamePlaylist(const LibraryPlaylist &a, const LibraryPlaylist &b) {
    return a.id == b.id && a.href == b.href && a.type == b.type;
}

QString librarySearchText(const LibraryPlaylist &playlist) {
    QString name;
    QString standard;
    QString shortNote;
    if (playlist.attributes) {
        name = playlist.attributes->name.value_or(QString());
        if (playlist.attributes->description) {
            standard = playlist.attributes->description->standard.value_or(QString());
            shortNote = playlist.attributes->description->shortNote.value_or(QString());
        }
    }
    // The curator name, always empty for library playlists, sits between
    // the name and the notes.
    return (name + QStringLiteral("  ") + standard + QLatin1Char(' ') + shortNote).toLower();
}

std::vector<LibraryPlaylist> libraryFilter(const std::vector<LibraryPlaylist> &playlists,
                                           const QString &query) {
    // The query is lower-cased like the search text, so " TRIP " becomes "trip" and finds "Road
    // Trip".
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) {
        return playlists;
    }
    std::vector<LibraryPlaylist> kept;
    for (const LibraryPlaylist &playlist : playlists) {
        if (librarySearchText(playlist).contains(wanted)) {
            kept.push_back(playlist);
        }
    }
    return kept;
}

} // namespace lirva::app::library
