/*
 * Answers playlist requests for two services out of one JSON catalogue. The music side cuts a
 * stored playlist into pages; the backend side looks up shared playlists, favourites and author
 * pages, and changes the favourites. Lookups hand out pointers and references into the catalogue,
 * not copies, so they hold only while it stays unchanged. Tracks borrowed from albums are filled
 * in by a separate pass, which has to run before such a playlist can be answered with them.
 */
#include "tests/support/fake_services/fake_playlists.h"

#include "tests/support/fake_services/fake_generated_catalog.h"

#include <algorithm>

namespace lirva::test {
namespace {

using PlJson = nlohmann::ordered_json;

// Serves both as the size of the first page inside a playlist and as the default limit of a tracks
// request, so following "next" links, which carry no limit, gives pages of one size.
constexpr int kFakePlaylistPage = 100;

// Returns the first match, so a later duplicate is not seen. A value under `key` must be a string,
// since value() throws on another type. The result points into `list`.
const PlJson *fakePlaylistFind(const PlJson &list, const QString &id, const char *key = "id") {
    if (!list.is_array()) {
        return nullptr;
    }
    const std::string wanted = id.toStdString();
    for (const PlJson &item : list) {
        if (item.is_object() && item.value(key, std::string()) == wanted) {
            return &item;
        }
    }
    return nullptr;
}

const PlJson &fakePlaylistTracks(const PlJson &playlist) {
    static const PlJson kNone = PlJson::array();
    if (!playlist.contains("relationships") || !playlist["relationships"].contains("tracks")) {
        return kNone;
    }
    // value() makes a temporary copy that serves just the comparison; the reference returned comes
    // from operator[]. Missing and empty data both end in kNone, so the const operator[] is not
    // asked for an absent "data".
    return playlist["relationships"]["tracks"].value("data", kNone) == kNone
               ? kNone
               : playlist["relationships"]["tracks"]["data"];
}

std::string fakePlaylistTracksPath(const QString &storefront, const std::string &id) {
    return "/v1/catalog/" + storefront.toStdString() + "/playlists/" + id + "/tracks";
}

// With 250 tracks, offset 100 and limit 100, end is 200: data holds indexes 100 to 199 and "next"
// asks for offset=200. Offset 300 gives end = 250, so the loop does not run and the page is empty,
// without a "next".
PlJson fakePlaylistPage(const PlJson &tracks, int offset, int limit, const QString &storefront,
                        const std::string &id) {
    const int total = int(tracks.size());
    // As the service does: the count of all tracks beside each page.
    PlJson page{{"href", fakePlaylistTracksPath(storefront, id)},
                {"data", PlJson::array()},
                {"meta", {{"total", total}}}};
    const int end = std::min(total, offset + limit);
    for (int index = std::max(0, offset); index < end; ++index) {
        page["data"].push_back(tracks[std::size_t(index)]);
    }
    if (end < total) {
        page["next"] = fakePlaylistTracksPath(storefront, id) + "?offset=" + std::to_string(end);
    }
    return page;
}

// The playlist as the service answers it: its first page of tracks.
PlJson fakePlaylistAnswer(const PlJson &playlist, const QString &storefront) {
    PlJson answer = fakeCatalogAnswer(playlist, storefront);
    const std::string id = playlist.value("id", std::string());
    const PlJson tracks = fakePlaylistTracks(playlist);
    // The page is cut from the stored playlist; one without tracks keeps what fakeCatalogAnswer
    // gave it.
    if (!tracks.empty()) {
        answer["relationships"]["tracks"] =
            fakePlaylistPage(tracks, 0, kFakePlaylistPage, storefront, id);
    }
    return answer;
}

FakeHttpReply fakePlaylistJson(const PlJson &value, int status = 200) {
    return FakeHttpReply::json(QByteArray::fromStdString(value.dump()), status);
}

std::optional<FakeHttpReply> fakePlaylistAuthor(const FakeHttpRequest &request,
                                                const QStringList &parts, const PlJson &catalog) {
    // playlist/<storefront>/<id>/author/...
    // Found in the catalogue itself: a copy made by value() would be gone
    // before the pointer is read.
    static const PlJson kNone = PlJson::array();
    const PlJson &authors =
        catalog.contains("playlistAuthors") ? catalog["playlistAuthors"] : kNone;
    const PlJson &artists = catalog.contains("artists") ? catalog["artists"] : kNone;
    const PlJson *author = fakePlaylistFind(authors, parts[3], "playlistId");
    if (author == nullptr) {
        return FakeHttpReply::notFound();
    }
    const QString rest = parts.mid(5).join(QLatin1Char('/'));
    const bool likesVisible = author->value("likesVisible", false);
    const bool dislikesVisible = author->value("dislikesVisible", false);
    const PlJson likes = author->value("likes", PlJson::array());
    const PlJson dislikes = author->value("dislikes", PlJson::array());
    if (rest == QStringLiteral("ratings/summary")) {
        return fakePlaylistJson(PlJson{{"likesVisible", likesVisible},
                                       {"likedArtistCount", likes.size()},
                                       {"dislikesVisible", dislikesVisible},
                                       {"dislikedArtistCount", dislikes.size()}});
    }
    const bool wantLikes = rest == QStringLiteral("artists/likes");
    if (!wantLikes && rest != QStringLiteral("artists/dislikes")) {
        return FakeHttpReply::notFound();
    }
    // Tested before paging, so a hidden list gives away neither its ids nor its length here; the
    // summary above still counts it.
    if (!(wantLikes ? likesVisible : dislikesVisible)) {
        return fakePlaylistJson(PlJson{{"error", "hidden"}}, 403);
    }
    const PlJson &ids = wantLikes ? likes : dislikes;
    // A missing or unreadable number becomes 0 in toInt(), so no limit means one item, while 80 is
    // cut to 50. With 120 ids, offset 100 and limit 50, end is 120: 20 items and hasMore false.
    const int offset = std::max(0, request.query.queryItemValue(QStringLiteral("offset")).toInt());
    const int limit =
        std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 50);
    PlJson items = PlJson::array();
    const int end = std::min(int(ids.size()), offset + limit);
    for (int index = offset; index < end; ++index) {
        const std::string id = ids[std::size_t(index)].get<std::string>();
        const PlJson *artist = fakePlaylistFind(artists, QString::fromStdString(id));
        PlJson item{{"id", id}, {"storeFront", parts[2].toStdString()}};
        // An artist absent from the catalogue is still listed, without a name, so that the items
        // stay in step with totalCount and the offsets.
        if (artist != nullptr) {
            item["name"] = (*artist)["attributes"].value("name", std::string());
        }
        items.push_back(item);
    }
    return fakePlaylistJson(PlJson{{"items", items},
                                   {"totalCount", ids.size()},
                                   {"offset", offset},
                                   {"hasMore", end < int(ids.size())}});
}

} // namespace

void fakeExpandPlaylistTracks(PlJson &catalog) {
    if (!catalog.contains("playlists") || !catalog["playlists"].is_array()) {
        return;
    }
    for (PlJson &playlist : catalog["playlists"]) {
        if (!playlist.is_object() || !playlist.contains("_tracksFromAlbum")) {
            continue;
        }
        const QString albumId =
            QString::fromStdString(playlist["_tracksFromAlbum"].get<std::string>());
        // The marker goes before the album is looked up, so a second pass skips this playlist even
        // when there was no such album.
        playlist.erase("_tracksFromAlbum");
        const PlJson *album = fakePlaylistFind(catalog["albums"], albumId);
        if (album == nullptr) {
            continue;
        }
        // The tracks are copied and replace those the playlist had; a later change to the album
        // does not reach them.
        playlist["relationships"]["tracks"] =
            PlJson{{"data", (*album)["relationships"]["tracks"].value("data", PlJson::array())}};
    }
}

std::optional<PlJson> fakePlaylistMusic(const FakeHttpRequest &request, const QStringList &parts,
                                        const PlJson &catalog) {
    // v1/catalog/<storefront>/playlists[/<id>[/tracks]]
    if (parts.size() < 4 || parts[1] != QStringLiteral("catalog") ||
        parts[3] != QStringLiteral("playlists") || parts.size() > 6) {
        return std::nullopt;
    }
    const QString &storefront = parts[2];
    const PlJson &playlists = catalog["playlists"];
    if (parts.size() == 4) {
        PlJson data = PlJson::array();
        // Full decoding turns an encoded comma into a real one before the split, so "a%2Cb" asks
        // for a and b. The answer keeps the order of the ids, repeats one asked for twice and
        // leaves out those not found.
        const QStringList ids =
            request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                .split(QLatin1Char(','));
        for (const QString &id : ids) {
            if (const PlJson *found =
                    fakeCatalogItem(fakePlaylistFind(playlists, id), storefront)) {
                data.push_back(fakePlaylistAnswer(*found, storefront));
            }
        }
        return PlJson{{"data", data}};
    }
    const PlJson *found = fakeCatalogItem(fakePlaylistFind(playlists, parts[4]), storefront);
    if (found == nullptr) {
        return std::nullopt;
    }
    if (parts.size() == 5) {
        return PlJson{{"data", PlJson::array({fakePlaylistAnswer(*found, storefront)})}};
    }
    if (parts[5] != QStringLiteral("tracks")) {
        return std::nullopt;
    }
    const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
    // No limit means 100; 500 is cut to 300, and 0 or text that is no number becomes 1.
    const QString limitText = request.query.queryItemValue(QStringLiteral("limit"));
    const int limit =
        limitText.isEmpty() ? kFakePlaylistPage : std::clamp(limitText.toInt(), 1, 300);
    return fakePlaylistPage(fakePlaylistTracks(*found), offset, limit, storefront,
                            found->value("id", std::string()));
}

std::optional<FakeHttpReply> fakePlaylistBackend(const FakeHttpRequest &request,
                                                 const QStringList &parts,
                                                 FakeCopyOnWrite<PlJson> &shared) {
    if (parts.size() < 3) {
        return std::nullopt;
    }
    const PlJson &catalog = shared.get();
    const QString rest = parts.mid(1).join(QLatin1Char('/'));
    // "create" is not taken as an id, so that path falls through to none at the end.
    if (parts.size() == 4 && parts[1] == QStringLiteral("playlists") &&
        parts[2] == QStringLiteral("link") && parts[3] != QStringLiteral("create")) {
        static const PlJson kNoShared = PlJson::array();
        // A pointer into the catalogue itself, never into a copy of it.
        const PlJson &sharedList =
            catalog.contains("sharedPlaylists") ? catalog["sharedPlaylists"] : kNoShared;
        const PlJson *found = fakePlaylistFind(sharedList, parts[3]);
        if (found == nullptr) {
            return FakeHttpReply::notFound();
        }
        // A copy, so that dropping the id leaves the catalogue's own entry findable.
        PlJson answer = *found;
        answer.erase("id");
        return fakePlaylistJson(answer);
    }
    // Has to come before the next test, which takes this path with another method as an addition.
    if (rest == QStringLiteral("playlists/favorites") && request.method == "GET") {
        return fakePlaylistJson(catalog.value("_favoritePlaylists", PlJson::array()));
    }
    if (rest == QStringLiteral("playlists/favorites") ||
        rest == QStringLiteral("playlists/favorites/remove")) {
        // With exceptions turned off, a broken or empty body parses to a discarded value, which is
        // no object and leads to the 400.
        const PlJson body = PlJson::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("playlistId")) {
            return fakePlaylistJson(PlJson{{"error", "bad request"}}, 400);
        }
        // After forChange() nothing more is read through `catalog`, which was taken before the
        // change. A missing key is created as null and made an array below.
        PlJson &list = shared.forChange()["_favoritePlaylists"];
        if (!list.is_array()) {
            list = PlJson::array();
        }
        // A favourite is the pair of playlist id and storefront, so one id may be kept for several
        // storefronts. A missing storeFront counts as null and matches another missing one.
        const auto same = [&body](const PlJson &row) {
            return row.value("playlistId", PlJson()) == body["playlistId"] &&
                   row.value("storeFront", PlJson()) == body.value("storeFront", PlJson());
        };
        // Removing first keeps the pair unique: adding A to [A, B] gives [B, A]. A removal ends
        // with this step and reports success even when nothing matched.
        list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
        if (rest == QStringLiteral("playlists/favorites")) {
            list.push_back(body);
        }
        return fakePlaylistJson(PlJson{{"ok", true}});
    }
    static const PlJson kNoAll = PlJson::object();
    const PlJson &all = catalog.contains("allPlaylists") ? catalog["allPlaylists"] : kNoAll;
    if (rest == QStringLiteral("playlists/version")) {
        return fakePlaylistJson(all.value("version", 1));
    }
    if (rest == QStringLiteral("playlists/all")) {
        return fakePlaylistJson(all.value("data", PlJson::array()));
    }
    if (rest == QStringLiteral("playlists/check")) {
        // Nothing to upload: the fakes keep every playlist already.
        return fakePlaylistJson(PlJson{{"data", PlJson::array()}});
    }
    // Seven segments leave room for two words after "author", such as "artists/likes", and cover
    // the indexes fakePlaylistAuthor reads unchecked.
    if (parts.size() >= 7 && parts[1] == QStringLiteral("playlist") &&
        parts[4] == QStringLiteral("author")) {
        return fakePlaylistAuthor(request, parts, catalog);
    }
    return std::nullopt;
}

} // namespace lirva::test
