/*
 * Plays the user's library of the music service: its playlists, their tracks and its folders,
 * together with the playlist charts, the import fixture and short share links. Playlists are
 * copied from the catalogue on first use and changed only in that copy, while songs and charts are
 * read from the catalogue on each request. Stored records carry keys starting with an underscore
 * that steer these fakes, so records pass through fakeLibraryWithoutMarkers() on their way into an
 * answer. One counter numbers whatever is made, which keeps new ids distinct.
 */
#include "tests/support/fake_services/fake_library.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

// Drops keys that start with an underscore, going down through nested objects. Arrays are copied
// as they stand, without a look at their elements.
Json fakeLibraryWithoutMarkers(const Json &item) {
    if (!item.is_object()) {
        return item;
    }
    Json copy = Json::object();
    for (const auto &[key, value] : item.items()) {
        if (key.empty() || key[0] != '_') {
            copy[key] = fakeLibraryWithoutMarkers(value);
        }
    }
    return copy;
}

// Returns the first match, or null. The pointer leads into the list, so appending to the list can
// invalidate it.
Json *fakeLibraryFind(Json &list, const QString &id) {
    for (Json &item : list) {
        if (item.value("id", std::string()) == id.toStdString()) {
            return &item;
        }
    }
    return nullptr;
}

// The catalogue's `key` in place, or an empty list: value() would copy it,
// and the songs are many.
const Json &fakeLibraryList(const Json &catalog, const char *key) {
    // Static, so that the returned reference outlives the call when the key is absent.
    static const Json kNone = Json::array();
    const auto found = catalog.find(key);
    return found != catalog.end() ? *found : kNone;
}

// The strings must be valid UTF-8, because dump() throws on anything else.
FakeHttpReply fakeLibraryReply(const Json &value, int status = 200) {
    return FakeHttpReply::json(QByteArray::fromStdString(value.dump()), status);
}

} // namespace

FakeLibrary::FakeLibrary(const FakeCopyOnWrite<Json> &catalog) : m_catalog(catalog) {}

// The first call copies the catalogue's list, and later calls return that same copy. Additions and
// new tracks therefore last between requests without touching the catalogue, and later changes to
// the catalogue's own list are not seen here.
Json &FakeLibrary::playlists() {
    if (!m_playlists) {
        m_playlists = catalog().value("libraryPlaylists", Json::array());
    }
    return *m_playlists;
}

// Resolves the ids in "_tracks" against the catalogue's songs, keeping their order and repeats; an
// id without a song is left out. For "_tracks" of "11", "12", "11" with no song "12", the answer
// has two entries, both with id "i.11" and catalogId "11". The ids must be strings, as get()
// throws otherwise.
Json FakeLibrary::songsOf(const Json &item) const {
    Json data = Json::array();
    for (const Json &id : item.value("_tracks", Json::array())) {
        for (const Json &song : fakeLibraryList(catalog(), "songs")) {
            if (song.value("id", std::string()) == id.get<std::string>()) {
                Json entry = fakeLibraryWithoutMarkers(song);
                // A library song names its catalogue song by its play
                // parameters.
                entry["id"] = "i." + id.get<std::string>();
                entry["type"] = "library-songs";
                entry["attributes"]["playParams"] = {{"id", "i." + id.get<std::string>()},
                                                     {"kind", "song"},
                                                     {"isLibrary", true},
                                                     {"catalogId", id.get<std::string>()}};
                data.push_back(entry);
            }
        }
    }
    return data;
}

// This also removes "_tracks", so a playlist's own answer names no songs. Clients get them from
// the "tracks" path, through songsOf().
Json FakeLibrary::playlistAnswer(const Json &item) const {
    return fakeLibraryWithoutMarkers(item);
}

// Routes by the number of segments: "v1/me/library/playlists" has 4, one playlist 5, its tracks 6.
// The first segment is not checked. nullopt means the path is not the library's and another
// service may answer, while an unknown path below "me/library" is a 404 from here.
std::optional<FakeHttpReply> FakeLibrary::music(const FakeHttpRequest &request,
                                                const QStringList &parts) {
    if (parts.size() == 4 && parts[1] == QStringLiteral("catalog") &&
        parts[3] == QStringLiteral("charts")) {
        return charts(request, parts[2]);
    }
    if (parts.size() < 3 || parts[1] != QStringLiteral("me") ||
        parts[2] != QStringLiteral("library")) {
        return std::nullopt;
    }
    // value() gives an empty string when there are only three segments, where indexing would be
    // out of range.
    const QString area = parts.value(3);
    if (parts.size() == 3 && request.method == "POST") {
        // A catalogue playlist added whole.
        // The brackets of the key come percent-encoded or not, as the client
        // chose.
        QString id =
            request.query.queryItemValue(QStringLiteral("ids[playlists]"), QUrl::FullyDecoded);
        if (id.isEmpty()) {
            id = request.query.queryItemValue(QStringLiteral("ids%5Bplaylists%5D"),
                                              QUrl::FullyDecoded);
        }
        // An id the catalogue lacks adds nothing, yet the answer is the same 202.
        for (const Json &playlist : fakeLibraryList(catalog(), "playlists")) {
            if (playlist.value("id", std::string()) == id.toStdString()) {
                // Only the attributes are taken over, as a copy, so the catalogue entry keeps its
                // own. No "_tracks" is set, so the added playlist lists no songs.
                Json added = {{"id", "p.added" + std::to_string(++m_made)},
                              {"type", "library-playlists"},
                              {"attributes", playlist["attributes"]}};
                // Makes a later POST to this playlist's tracks answer 403.
                added["attributes"]["canEdit"] = false;
                added["attributes"]["playParams"]["globalId"] = id.toStdString();
                added["attributes"]["dateAdded"] =
                    QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
                playlists().push_back(added);
            }
        }
        // The body is empty, so the client has to read the playlists again to learn the new id.
        return FakeHttpReply{202, "application/json", {}};
    }
    if (area == QStringLiteral("playlist-folders") && parts.size() == 4) {
        if (request.method == "POST") {
            // With exceptions turned off, a body that cannot be parsed becomes a discarded value,
            // which is not an object; the folder is then simply named "Folder".
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            const std::string name =
                body.is_object() && body.contains("attributes") && body["attributes"].is_object()
                    ? body["attributes"].value("name", std::string("Folder"))
                    : std::string("Folder");
            Json folder = {{"id", "p.folder" + std::to_string(++m_made)},
                           {"type", "library-playlist-folders"},
                           {"href", "/v1/me/library/playlist-folders/p.folder"},
                           {"attributes", {{"name", name}}}};
            // Folders live in their own list and do not appear among the playlists.
            m_folders.push_back(folder);
            return fakeLibraryReply(Json{{"data", Json::array({folder})}}, 201);
        }
        return fakeLibraryReply(Json{{"data", m_folders}});
    }
    if (area != QStringLiteral("playlists")) {
        return FakeHttpReply::notFound();
    }
    if (parts.size() == 4) {
        if (request.method == "POST") {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            // Covers unparsable JSON too, since the discarded value is not an object.
            if (!body.is_object() || !body.contains("attributes")) {
                return fakeLibraryReply(Json{{"errors", {{{"status", "400"}}}}}, 400);
            }
            Json tracks = Json::array();
            if (body.contains("relationships") && body["relationships"].contains("tracks")) {
                for (const Json &track :
                     body["relationships"]["tracks"].value("data", Json::array())) {
                    // Ids are stored in the order sent, repeats included, and are not checked
                    // here. One without a catalogue song shows up only as a missing entry in
                    // songsOf().
                    tracks.push_back(track.value("id", std::string()));
                }
            }
            // The counter is shared with folders and added playlists: after "p.folder1" the next
            // playlist made is "p.copy2".
            const std::string id = "p.copy" + std::to_string(++m_made);
            // "canEdit" is true here, unlike for a playlist added whole, so tracks can be appended
            // later. The plain description of the request is wrapped under "standard".
            Json made = {{"id", id},
                         {"type", "library-playlists"},
                         {"href", "/v1/me/library/playlists/" + id},
                         {"attributes",
                          {{"name", body["attributes"].value("name", std::string())},
                           {"description",
                            {{"standard", body["attributes"].value("description", std::string())}}},
                           {"canEdit", true},
                           {"isPublic", false},
                           {"dateAdded",
                            QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                           {"playParams", {{"id", id}, {"kind", "playlist"}, {"isLibrary", true}}},
                           {"artwork",
                            {{"url", "{artwork}/lib-" + id + "/{w}x{h}bb.png"},
                             {"width", 600},
                             {"height", 600}}}}},
                         {"_tracks", tracks}};
            playlists().push_back(made);
            // The stored record keeps "_tracks"; the answer goes through playlistAnswer() and does
            // not show it.
            return fakeLibraryReply(Json{{"data", Json::array({playlistAnswer(made)})}}, 201);
        }
        // Pages of 100 by "offset".
        const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
        Json data = Json::array();
        for (int i = offset; i < static_cast<int>(playlists().size()) && i < offset + 100; ++i) {
            data.push_back(playlistAnswer(playlists()[static_cast<std::size_t>(i)]));
        }
        Json page = {{"data", data}, {"meta", {{"total", playlists().size()}}}};
        // "next" is present only if something follows: with 250 playlists, offset 100 points to
        // 200, and offset 200 returns the last 50 without it.
        if (offset + 100 < static_cast<int>(playlists().size())) {
            page["next"] = "/v1/me/library/playlists?offset=" + std::to_string(offset + 100);
        }
        return fakeLibraryReply(page);
    }
    // Stays valid for the rest of the call, because nothing below appends to the playlist list
    // itself.
    Json *playlist = fakeLibraryFind(playlists(), parts[4]);
    if (playlist == nullptr) {
        return fakeLibraryReply(Json{{"errors", {{{"status", "404"}}}}}, 404);
    }
    if (parts.size() == 5) {
        return fakeLibraryReply(Json{{"data", Json::array({playlistAnswer(*playlist)})}});
    }
    if (parts.size() == 6 && parts[5] == QStringLiteral("tracks")) {
        if (request.method == "POST") {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            // The body is checked before the right to edit, so a malformed request gets 400 even
            // on a playlist that is read-only.
            if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) {
                return fakeLibraryReply(Json{{"errors", {{{"status", "400"}}}}}, 400);
            }
            // A playlist without "canEdit" counts as read-only.
            if (!(*playlist)["attributes"].value("canEdit", false)) {
                return fakeLibraryReply(Json{{"errors", {{{"status", "403"}}}}}, 403);
            }
            // Appends without looking for duplicates. A playlist that had no "_tracks" gets the
            // list here, as push_back() turns the new null value into an array.
            for (const Json &track : body["data"]) {
                (*playlist)["_tracks"].push_back(track.value("id", std::string()));
            }
            return FakeHttpReply{204, "application/json", {}};
        }
        // The whole list is returned at once, without pages.
        return fakeLibraryReply(Json{{"data", songsOf(*playlist)}});
    }
    return FakeHttpReply::notFound();
}

// Charts are the same for each storefront: the catalogue's playlists marked "_chart", in catalogue
// order. Playlists made or added in the library are not considered.
FakeHttpReply FakeLibrary::charts(const FakeHttpRequest &request, const QString &storefront) {
    Q_UNUSED(storefront);
    const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
    // A missing or unreadable limit reads as 0 and is raised to 1, so such a request gets one
    // playlist per page.
    const int limit = std::max(1, request.query.queryItemValue(QStringLiteral("limit")).toInt());
    Json all = Json::array();
    for (const Json &playlist : fakeLibraryList(catalog(), "playlists")) {
        if (playlist.value("_chart", false)) {
            all.push_back(fakeLibraryWithoutMarkers(playlist));
        }
    }
    Json data = Json::array();
    for (int i = offset; i < static_cast<int>(all.size()) && i < offset + limit; ++i) {
        data.push_back(all[static_cast<std::size_t>(i)]);
    }
    Json chart = {{"chart", "most-played"}, {"name", "Top Playlists"}, {"data", data}};
    // With 5 charted playlists, offset 2 and limit 2 return the third and fourth and point to
    // offset 4; offset 4 returns the last one and no "next".
    if (offset + limit < static_cast<int>(all.size())) {
        chart["next"] = "/v1/catalog/us/charts?offset=" + std::to_string(offset + limit);
    }
    return fakeLibraryReply(Json{{"results", {{"playlists", Json::array({chart})}}}});
}

// Adds the fixture compiled into the Qt resources to both documents. If the resource is absent or
// is not a JSON object, both stay as they were. Call it once per document, since a second call
// would append the list entries again.
void fakeMergeImportFixture(Json &backend, Json &streaming) {
    QFile file(QStringLiteral(":/fake_services/import.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const Json extra = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!extra.is_object()) {
        return;
    }
    // Works on top-level keys only. Lists present on both sides are joined, so [a, b] and [c]
    // become [a, b, c]; a new key is copied; for anything else the existing value stays, nested
    // objects included.
    const auto merge = [](Json &into, const Json &from) {
        if (!from.is_object()) {
            return;
        }
        for (const auto &[key, value] : from.items()) {
            if (value.is_array() && into.contains(key) && into[key].is_array()) {
                for (const Json &item : value) {
                    into[key].push_back(item);
                }
            } else if (!into.contains(key)) {
                into[key] = value;
            }
        }
    };
    // A missing section becomes an empty object and merges nothing.
    merge(backend, extra.value("backend", Json::object()));
    merge(streaming, extra.value("streaming", Json::object()));
}

// Resolves a share link in two steps: "/s/<code>" redirects to "/s/<code>/page", whose HTML names
// the target in its og:url tag. nullopt means the path is not a short link, while an unknown code
// is a 404 at either step. The text of the third segment is not compared.
std::optional<FakeHttpReply> fakeShortLink(const QStringList &parts, const Json &streaming,
                                           const QString &authority) {
    if (parts.size() < 2 || parts.size() > 3 || parts[0] != QStringLiteral("s")) {
        return std::nullopt;
    }
    // Without "shortLinks" this is an empty object, so each code is unknown.
    const Json links = streaming.value("shortLinks", Json::object());
    const std::string code = parts[1].toStdString();
    if (!links.contains(code)) {
        return FakeHttpReply::notFound();
    }
    if (parts.size() == 2) {
        FakeHttpReply redirect{302, "text/html", {}};
        // `authority` is host and port without a scheme, so the redirect leads back to the host
        // that is passed in.
        redirect.location = "http://" + authority.toUtf8() + "/s/" + parts[1].toUtf8() + "/page";
        return redirect;
    }
    // The lookup on a const object needs an existing key, which the contains() check above
    // ensures. The value must be a string, or get() throws.
    const QByteArray target = QByteArray::fromStdString(links[code].get<std::string>());
    return FakeHttpReply{200, "text/html",
                         "<html><head><meta property=\"og:url\" content=\"" + target +
                             "\"/></head><body></body></html>"};
}

} // namespace lirva::test
