#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/services/network/https/apis/library_models.h"

#include <QtCore/QDateTime>

#include <optional>

namespace lirva::app::library {

// A library playlist as a catalogue playlist: the same id, type and href;
// name, artwork, play parameters, description and playlist type copied;
// the modification date is `now` (UTC, "yyyy-MM-dd HH:mm:ss.zzz" and "Z");
// the tracks and curator relationships kept, the catalogue one dropped.
// None without attributes.
[[nodiscard]] std::optional<apple::Playlist>
playlistFromLibrary(const services::network::LibraryPlaylist &library, const QDateTime &now,
                    const std::optional<QString> &storeFront = std::nullopt);

} // namespace lirva::app::library
