#pragma once

#include "app/services/network/https/apis/library_models.h"

#include <QtCore/QDateTime>

#include <optional>
#include <vector>

namespace lirva::app::library {

using services::network::LibraryPlaylist;
using services::network::LibraryPlaylistAttributes;

// The date a playlist was added, read from its ISO 8601 "dateAdded"; none
// when it is missing or does not parse.
[[nodiscard]] std::optional<QDateTime> libraryAddedDate(const LibraryPlaylist &playlist);

// Newest first as a strict weak ordering: every dated playlist before every
// undated one, dated ones by date with the newest first, undated ones
// equivalent to each other.
[[nodiscard]] bool libraryNewerThan(const LibraryPlaylist &a, const LibraryPlaylist &b);

// Sorts newest first, keeping the given order among equivalent playlists
// (the undated ones, and those added at the same moment).
void librarySortNewestFirst(std::vector<LibraryPlaylist> &playlists);

// Id, href and type, as every resource compares.
[[nodiscard]] bool librarySamePlaylist(const LibraryPlaylist &a, const LibraryPlaylist &b);

// Lower-cased: the name, the curator name (always empty here), the
// description's standard and short notes, joined with single blanks.
[[nodiscard]] QString librarySearchText(const LibraryPlaylist &playlist);

// The playlists whose search text contains the trimmed, lower-cased query;
// all of them for a blank query.
[[nodiscard]] std::vector<LibraryPlaylist>
libraryFilter(const std::vector<LibraryPlaylist> &playlists, const QString &query);

} // namespace lirva::app::library
