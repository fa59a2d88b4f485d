/*
 * Holds a playlist answer of the backend and reduces the spellings of a playlist reference to one
 * id. Parsing keeps the whole JSON object beside the two texts lifted out of it, so writing it
 * back also carries the fields not read here.
 */
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"

namespace lirva::app::services::network {

namespace {

const QString kPlaylistSpotifyChannelPrefix = QStringLiteral("spotify:playlist:");
// The service's public playlist pages, in the only form a shared link takes.
const QString kPlaylistSpotifyWebAddress = QStringLiteral("https://open.spotify.com/playlist/");
const QString kPlaylistSpotifyWebPath = QStringLiteral("open.spotify.com/playlist/");

// A missing key, a null or a number gives empty text instead of an exception; hasPayload() relies
// on that for a playlist without "uri".
QString playlistSpotifyText(const utils::Json &map, const char *key) {
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

QString playlistSpotifyBeforeQuery(QString text) {
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    if (mark >= 0) {
        text.truncate(mark);
    }
    return text;
}

} // namespace

std::optional<PlaylistSpotify> PlaylistSpotify::fromMap(const utils::Json &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    PlaylistSpotify playlist;
    playlist.map = map;
    playlist.uri = playlistSpotifyText(map, "uri");
    playlist.name = playlistSpotifyText(map, "name");
    return playlist;
}

QString PlaylistSpotify::toJson() const {
    // Invalid UTF-8 in a text is replaced here, where the default handler would throw.
    return QString::fromStdString(map.dump(-1, ' ', false, utils::Json::error_handler_t::replace));
}

std::optional<QString> normalizeSpotifyPlaylistId(const QString &idOrLink) {
    if (idOrLink.isEmpty()) {
        return std::nullopt;
    }
    if (idOrLink.startsWith(kPlaylistSpotifyChannelPrefix)) {
        // "spotify:playlist:abc?x=1" gives "abc". The prefix alone gives empty text rather than
        // none, so callers test for both.
        return playlistSpotifyBeforeQuery(idOrLink.mid(kPlaylistSpotifyChannelPrefix.size()));
    }
    if (idOrLink.contains(kPlaylistSpotifyWebPath)) {
        QString id = idOrLink;
        id.remove(kPlaylistSpotifyWebAddress);
        return playlistSpotifyBeforeQuery(id);
    }
    return idOrLink;
}

} // namespace lirva::app::services::network
