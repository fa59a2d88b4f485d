/*
 * Turns a list into a web link. resolvePlaylistShareUrl first tries publicPlaylistShareUrl, which
 * needs nothing but the id; only without such a link does it complete the songs through refresh,
 * have create publish them and check the returned id. The origin goes into the link as given,
 * while storefront and id are percent-encoded.
 */
#include "app/services/common/lirva/playlist_share_links.h"

#include "app/apple/song/song_attributes.h"
#include "utils/x_string.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace lirva::app::services::common::lirva {

namespace {

QString playlistShareSegment(const QString &value) {
    // A "/" in the value becomes "%2F", so it cannot open another path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool playlistShareHasName(const apple::Song &song) {
    return song.attributes && song.attributes->name && !song.attributes->name->trimmed().isEmpty();
}

} // namespace

bool isSharedPlaylistId(const QString &id) {
    // The anchors cover the whole text, and "\z", unlike "$", refuses a trailing newline. "lv.a-x"
    // matches; "lv.a-" and "lv.a-a/b" do not.
    static const QRegularExpression form(QStringLiteral("\\Alv\\.a-[A-Za-z0-9._~-]{1,200}\\z"));
    return form.match(id).hasMatch();
}

QString sharedPlaylistUrl(const QString &origin, const QString &storefront, const QString &id) {
    return origin + QStringLiteral("/playlist/") + playlistShareSegment(storefront) +
           QLatin1Char('/') + playlistShareSegment(id);
}

std::optional<QString> publicPlaylistShareUrl(const QString &origin,
                                              const std::optional<QString> &playlistId,
                                              const QString &storefront, bool composite) {
    // The composite flag wins over the id: even an id beginning with "pl." gets no public link
    // then.
    if (composite || !playlistId) {
        return std::nullopt;
    }
    const QString &id = *playlistId;
    for (const char *prefix : {"pl.", "sp.p-", "lv.a-", "ai.m-"}) {
        if (id.startsWith(QLatin1String(prefix))) {
            return sharedPlaylistUrl(origin, storefront, id);
        }
    }
    if (utils::XNAppleString::isAlbum(id)) {
        return origin + QStringLiteral("/album/") + playlistShareSegment(storefront) +
               QLatin1Char('/') + playlistShareSegment(id);
    }
    return std::nullopt;
}

QCoro::Task<QString> resolvePlaylistShareUrl(PlaylistShareRequest request,
                                             PlaylistShareCreate create,
                                             PlaylistShareRefresh refresh) {
    if (const auto link = publicPlaylistShareUrl(request.origin, request.playlistId,
                                                 request.storefront, request.composite)) {
        co_return *link;
    }
    PlaylistShareSongs songs = request.songs;
    if (songs.empty()) {
        throw PlaylistShareError(kPlaylistShareEmpty);
    }
    for (apple::SongPtr &song : songs) {
        // Complete songs cost no refresh; the others are refreshed one after another and replaced
        // in place, so the order stays. A null song cannot be refreshed and ends in the throw
        // below.
        if (song && song->isrcKey() && playlistShareHasName(*song)) {
            continue;
        }
        if (song) {
            apple::SongPtr refreshed = co_await refresh(song);
            song = std::move(refreshed);
        }
        // One song without an ISRC stops the whole share before create runs, so a shortened list
        // is never published.
        if (!song || !song->isrcKey()) {
            throw PlaylistShareError(kPlaylistShareTracksMissing);
        }
    }
    const QString id = co_await create(request.name, request.storefront, std::move(songs));
    if (!isSharedPlaylistId(id)) {
        // Never hand out a link that leads nowhere.
        throw PlaylistShareError(kPlaylistShareNotCreated);
    }
    co_return sharedPlaylistUrl(request.origin, request.storefront, id);
}

} // namespace lirva::app::services::common::lirva
