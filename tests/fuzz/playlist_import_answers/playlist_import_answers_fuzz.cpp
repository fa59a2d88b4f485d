// One answer about a playlist import, or a pasted playlist id or link. The
// first byte picks what the rest is: a realtime publication (JSON text read
// into an import status), a playlist answer, or a link. A status must read
// or be refused without throwing, a failure is never also a success unless
// the payload says so; a playlist keeps the text it came with; a link gives
// an id without a query when it names a playlist page or channel.
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "app/services/network/https/apis/playlist_spotify/spotify_playlist_status.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>

using lirva::app::services::network::normalizeSpotifyPlaylistId;
using lirva::app::services::network::PlaylistSpotify;
using lirva::app::services::network::spotifyPlaylistStatusFromPublication;
using lirva::utils::Json;

namespace playlist_import_answers_fuzz {

void playlistImportRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void playlistImportStatus(const QByteArray &bytes) {
    const auto status = spotifyPlaylistStatusFromPublication(bytes);
    if (!status) {
        return;
    }
    // A status is either still running, done or over; "success" and a
    // failure word cannot both be its status.
    playlistImportRequire(
        !(status->status.toLower() == QStringLiteral("success") && status->isFailed() &&
          !(status->taskStatus && status->taskStatus->toLower() == QStringLiteral("failed"))));
    playlistImportRequire(!status->hasPayload || status->isCompleted());
}

void playlistImportPlaylist(std::string_view text) {
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(text);
    } catch (const std::exception &) {
        return;
    }
    const auto playlist = PlaylistSpotify::fromMap(value);
    playlistImportRequire(playlist.has_value() == value.is_object());
    if (playlist) {
        playlistImportRequire(
            PlaylistSpotify::fromMap(Json::parse(playlist->toJson().toStdString()))->uri ==
            playlist->uri);
    }
}

void playlistImportLink(const QString &text) {
    const auto id = normalizeSpotifyPlaylistId(text);
    playlistImportRequire(id.has_value() == !text.isEmpty());
    if (!id) {
        return;
    }
    if (text.startsWith(QStringLiteral("spotify:playlist:")) ||
        text.contains(QStringLiteral("open.spotify.com/playlist/"))) {
        playlistImportRequire(!id->contains(QLatin1Char('?')));
    } else {
        playlistImportRequire(*id == text);
    }
}

} // namespace playlist_import_answers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace playlist_import_answers_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    switch (data[0] % 3) {
    case 0:
        playlistImportStatus(lirva::fuzz::toBytes(data + 1, size - 1));
        break;
    case 1:
        playlistImportPlaylist(
            std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
        break;
    default:
        playlistImportLink(lirva::fuzz::toText(data + 1, size - 1));
        break;
    }
    return 0;
}
