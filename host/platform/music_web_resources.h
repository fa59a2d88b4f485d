#pragma once

#include "host/platform/music_item.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace lirva::host::platform {

// Reading the music-service web API's answers. Everything here is outside
// input: a body that is not what it should be fails with PlayerError
// (music_web_error::kMalformedBody), never with anything else.

// A catalogue station id: "ra." and then letters, digits, ".", "_" or "-".
[[nodiscard]] bool isCatalogStationId(const QString &id);
// A catalogue song id: decimal digits.
[[nodiscard]] bool isCatalogSongId(const QString &id);

// The first station of a station answer {"data": [station, …]}; none when
// "data" is empty. A body without a "data" list, or with an element that is
// no station resource, fails as a whole.
[[nodiscard]] std::optional<Station> decodeStationResponse(const QByteArray &body);

// The songs of a songs answer {"data": [song, …]}. A body without a "data"
// list fails; an element that is no song resource is left out, like an id
// the catalogue does not know. Preview clips and the cover are kept only at
// web addresses (http or https).
[[nodiscard]] QList<Song> decodeSongsResponse(const QByteArray &body);

} // namespace lirva::host::platform
