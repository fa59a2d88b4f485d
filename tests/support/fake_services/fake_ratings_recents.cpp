/*
 * Keeps song ratings and lists of recent plays inside the catalogue, newest first, and answers the
 * requests that read or add to them. Reads go through get() with an empty fallback, while
 * additions take forChange() and create a missing list. Both kinds of addition share fakeRrRecord,
 * which leaves one row for the key it records. Stored ratings can also seed a table by song id,
 * matched through the isrc.
 */
#include "tests/support/fake_services/fake_ratings_recents.h"

#include <algorithm>
#include <cctype>

namespace lirva::test {
namespace {

using RrJson = nlohmann::ordered_json;

// Recents kept per list; older plays fall off.
constexpr std::size_t kFakeRecentLimit = 100;

FakeHttpReply fakeRrJson(const RrJson &body) {
    return FakeHttpReply::json(QByteArray::fromStdString(body.dump()));
}

// The list `key` of the catalogue as read: none is an empty one.
const RrJson &fakeRrRead(const RrJson &catalog, const char *key) {
    static const RrJson kNone = RrJson::array();
    const auto found = catalog.find(key);
    return found != catalog.end() && found->is_array() ? *found : kNone;
}

// The list `key` of the catalogue to change, made when missing.
RrJson &fakeRrList(RrJson &catalog, const char *key) {
    RrJson &list = catalog[key];
    if (!list.is_array()) {
        list = RrJson::array();
    }
    return list;
}

std::string fakeRrUpper(std::string text) {
    for (char &c : text) {
        // toupper() is undefined for negative values other than EOF, so a char that may be signed
        // is made unsigned first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Puts `row` first, dropping an earlier row with the same `key` value.
void fakeRrRecord(RrJson &list, const RrJson &row, const char *key) {
    const RrJson id = row.value(key, RrJson());
    // Dropping the old row before inserting moves a repeat to the front: recording B into [A, B]
    // gives [B, A].
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&id, key](const RrJson &old) { return old.value(key, RrJson()) == id; }),
        list.end());
    list.insert(list.begin(), row);
    // Ratings are stored through here too, so the limit also holds for them: with 100 rows a new
    // key makes 101 and the last one goes.
    if (list.size() > kFakeRecentLimit) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kFakeRecentLimit), list.end());
    }
}

} // namespace

void fakeSeedSongRatings(const RrJson &catalog, QHash<QString, int> &ratings) {
    const RrJson rated = catalog.value("_ratedSongs", RrJson::array());
    const RrJson songs = catalog.value("songs", RrJson::array());
    for (const RrJson &row : rated) {
        const std::string isrc = fakeRrUpper(row.value("isrc", std::string()));
        for (const RrJson &song : songs) {
            const RrJson attributes = song.value("attributes", RrJson::object());
            // Several songs may share one isrc, and each gets the rating; an empty isrc is kept
            // from matching songs that have none.
            if (!isrc.empty() && fakeRrUpper(attributes.value("isrc", std::string())) == isrc &&
                song.value("id", RrJson()).is_string()) {
                ratings.insert(QString::fromStdString(song["id"].get<std::string>()),
                               row.value("rating", 0));
            }
        }
    }
}

std::optional<FakeHttpReply> fakeRatingsRecents(const FakeHttpRequest &request, const QString &rest,
                                                FakeCopyOnWrite<RrJson> &catalog) {
    // Parsed for reads too: a missing or broken body gives a discarded value instead of an
    // exception, and only the additions test it.
    const RrJson body = RrJson::parse(request.body.toStdString(), nullptr, false);
    if (rest == QStringLiteral("songs/liked/all") || rest == QStringLiteral("songs/disliked/all")) {
        const int wanted = rest.startsWith(QStringLiteral("songs/liked")) ? 1 : -1;
        RrJson rows = RrJson::array();
        for (const RrJson &row : fakeRrRead(catalog.get(), "_ratedSongs")) {
            if (row.value("rating", 0) == wanted) {
                rows.push_back(row);
            }
        }
        return fakeRrJson(rows);
    }
    if (rest == QStringLiteral("songs/rating/add")) {
        // An object without "data" counts as an empty list and succeeds; a body that is no object
        // becomes null and gives the 400.
        const RrJson rows = body.is_object() ? body.value("data", RrJson::array()) : RrJson();
        if (!rows.is_array()) {
            return FakeHttpReply::json(R"({"error": "bad request"})", 400);
        }
        RrJson &list = fakeRrList(catalog.forChange(), "_ratedSongs");
        for (const RrJson &row : rows) {
            if (!row.is_object() || !row.value("isrc", RrJson()).is_string()) {
                continue;
            }
            RrJson rated{{"isrc", fakeRrUpper(row["isrc"].get<std::string>())},
                         {"rating", row.value("rating", 0)}};
            fakeRrRecord(list, rated, "isrc");
            // A rating of 0 withdraws the song: fakeRrRecord has dropped the older row and put
            // this one first, so erasing the first row leaves neither.
            if (rated["rating"] == 0) {
                list.erase(list.begin());
            }
        }
        return fakeRrJson(RrJson{{"ok", true}});
    }
    struct Kind {
        const char *add;
        const char *all;
        const char *store;
        // Can differ in case from rowKey: "AlbumId" in the body is stored as "albumId".
        const char *bodyKey;
        const char *rowKey;
    };
    static const Kind kinds[] = {
        {"songs/recent/add", "songs/recent/all", "_recentSongs", "isrc", "isrc"},
        {"albums/recent/add", "albums/recent/all", "_recentAlbums", "AlbumId", "albumId"},
        {"playlists/recent/add", "playlists/recent/all", "_recentPlaylists", "PlaylistId",
         "playlistId"}};
    for (const Kind &kind : kinds) {
        if (rest == QLatin1String(kind.all)) {
            return fakeRrJson(fakeRrRead(catalog.get(), kind.store));
        }
        if (rest == QLatin1String(kind.add)) {
            if (!body.is_object() || !body.value(kind.bodyKey, RrJson()).is_string()) {
                return FakeHttpReply::json(R"({"error": "bad request"})", 400);
            }
            // The value is stored as sent, so, unlike in ratings, an isrc in other letter case
            // makes a row of its own.
            RrJson row{{kind.rowKey, body[kind.bodyKey]},
                       {"storeFront", body.value("storeFront", std::string("us"))}};
            // The storefront takes no part in the match: the same album from another storefront
            // replaces the earlier row.
            fakeRrRecord(fakeRrList(catalog.forChange(), kind.store), row, kind.rowKey);
            return fakeRrJson(RrJson::object());
        }
    }
    return std::nullopt;
}

} // namespace lirva::test
