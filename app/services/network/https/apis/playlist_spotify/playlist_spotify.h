#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::network {

// A public playlist of the second streaming service as the product backend
// hands it out. The playlist screens read its fields from `map`; the import
// only needs its "uri" and its JSON text.
struct PlaylistSpotify {
    utils::Json map = utils::Json::object();
    // Empty when the backend sent none (a queued import).
    QString uri;
    QString name;

    // None for anything but an object.
    [[nodiscard]] static std::optional<PlaylistSpotify> fromMap(const utils::Json &map);
    [[nodiscard]] QString toJson() const;
    // A playlist the backend has fetched; a queued one comes without "uri".
    [[nodiscard]] bool hasPayload() const { return !uri.isEmpty(); }

    friend bool operator==(const PlaylistSpotify &a, const PlaylistSpotify &b) {
        return a.map == b.map;
    }
};

// The bare playlist id of an id, a "spotify:playlist:" name or a link to the
// service's public playlist page; none for empty text. Anything else is taken
// as an id as it is.
[[nodiscard]] std::optional<QString> normalizeSpotifyPlaylistId(const QString &idOrLink);

} // namespace lirva::app::services::network
