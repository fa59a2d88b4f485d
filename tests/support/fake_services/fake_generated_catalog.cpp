/*
 * Fills the test catalogue with generated tracks, cuts catalogue entries down to what one
 * storefront may see, finds songs by ISRC and keeps artist ratings. Expansion changes the
 * catalogue in place and runs over the albums before the artists, because top songs are copied
 * from album tracks that must exist by then. The storefront functions only read: one decides
 * whether an entry is visible, the other copies it without its marker and applies the first to
 * list entries at each depth. The rating sync is separate and holds its state in a static map that
 * lasts as long as the process.
 */
#include "tests/support/fake_services/fake_generated_catalog.h"

#include <QtCore/QStringList>
#include <algorithm>

#include <map>
#include <string>

namespace lirva::test {
namespace {

using GenJson = nlohmann::ordered_json;

// The last digit of the index picks the first word and the tens pick the second: 0 gives "Paper
// Lanterns", 10 "Paper Season", 23 "Silver Wind". Titles repeat after 110 tracks. The index must
// not be negative, since the remainder would then fall outside the arrays.
std::string fakeGeneratedTitle(int index) {
    static const char *const first[] = {"Paper",  "Glass",   "Quiet", "Silver", "Northern",
                                        "Velvet", "Harbour", "Open",  "Second", "Midnight"};
    static const char *const second[] = {"Lanterns", "Season",  "Wind",   "Lights",
                                         "Water",    "Hours",   "Rivers", "Signal",
                                         "Morning",  "Letters", "Avenue"};
    return std::string(first[index % 10]) + " " + second[(index / 10) % 11];
}

// Builds one song from its album's data, so artist, release date, genres and artwork agree with
// the album. The album must have "attributes": the lookup is on a const value and cannot create
// the key.
GenJson fakeGeneratedTrack(const GenJson &album, int index, int disc, int number,
                           const std::string &isrc) {
    const std::string albumId = album.value("id", std::string());
    const GenJson &attributes = album["attributes"];
    // Catalogue ids are digits: the album's, then the track's three.
    std::string digits = std::to_string(index + 1);
    // Pads to three digits, so index 0 ends in "001" and index 41 in "042". The min() keeps the
    // unsigned subtraction from wrapping once the number has four digits.
    digits.insert(0, 3 - std::min<std::size_t>(3, digits.size()), '0');
    const std::string id = albumId + digits;
    GenJson artists = GenJson::array();
    if (album.contains("relationships") && album["relationships"].contains("artists")) {
        artists = album["relationships"]["artists"].value("data", GenJson::array());
    }
    // Values depend only on the arguments, so a track is the same in each run. The duration lies
    // between 150000 and 269999 ms: index 1 gives 157919, and index 16 wraps around to 156704.
    GenJson track{
        {"id", id},
        {"type", "songs"},
        {"href", "/v1/catalog/us/songs/" + id},
        {"attributes",
         {{"name", fakeGeneratedTitle(index)},
          {"artistName", attributes.value("artistName", std::string())},
          {"albumName", attributes.value("name", std::string())},
          {"durationInMillis", 150000 + (index * 7919) % 120000},
          {"isrc", isrc},
          {"trackNumber", number},
          {"discNumber", disc},
          {"releaseDate", attributes.value("releaseDate", std::string())},
          {"genreNames", attributes.value("genreNames", GenJson::array())},
          {"hasLyrics", false},
          {"playParams", {{"id", id}, {"kind", "song"}}},
          {"artwork", attributes.value("artwork", GenJson::object())}}},
        {"relationships",
         {{"artists", {{"data", artists}}},
          {"albums",
           {{"data", GenJson::array({{{"id", albumId},
                                      {"type", "albums"},
                                      {"href", "/v1/catalog/us/albums/" + albumId}}})}}}}}};
    // Marks indexes 4, 27, 50 and so on, so a longer album mixes explicit and unmarked tracks. The
    // others have no "contentRating" key at all.
    if (index % 23 == 4) {
        track["attributes"]["contentRating"] = "explicit";
    }
    return track;
}

} // namespace

// Both passes need the album list, so nothing is expanded without one. The directives are erased
// as they are read, which makes a second call leave finished entries alone.
void fakeExpandGeneratedAlbums(GenJson &catalog) {
    if (!catalog.contains("albums") || !catalog["albums"].is_array()) {
        return;
    }
    for (GenJson &album : catalog["albums"]) {
        if (!album.is_object() || !album.contains("_generate")) {
            continue;
        }
        // Has to be a copy: the erase below destroys the original that a reference would point to.
        const GenJson plan = album["_generate"];
        album.erase("_generate");
        const int tracks = plan.value("tracks", 0);
        const int discs = std::max(1, plan.value("discs", 1));
        const int twins = plan.value("isrcTwins", 0);
        const std::string prefix = plan.value("isrcPrefix", std::string("QZGEN26"));
        // Rounds up, so the last disc takes the shortfall: 25 tracks on 2 discs give 13 per disc,
        // index 12 being disc 1 track 13 and index 13 disc 2 track 1. With no tracks this may be
        // 0, but then the loop that divides by it does not run.
        const int perDisc = (tracks + discs - 1) / discs;
        GenJson data = GenJson::array();
        std::string lastIsrc;
        for (int index = 0; index < tracks; ++index) {
            std::string isrc = prefix + std::to_string(10000 + index);
            // With "isrcTwins" 5, indexes 5, 10 and 15 repeat the code of the track before them.
            // Index 0 has no predecessor and keeps its own. A value of 0 turns twins off.
            if (twins > 0 && index > 0 && index % twins == 0) {
                isrc = lastIsrc;
            }
            lastIsrc = isrc;
            GenJson track =
                fakeGeneratedTrack(album, index, index / perDisc + 1, index % perDisc + 1, isrc);
            data.push_back(track);
            // Appending here does not disturb the outer loop, which walks the separate "albums"
            // array. A catalogue without a song list does not get one.
            if (catalog.contains("songs") && catalog["songs"].is_array()) {
                catalog["songs"].push_back(track);
            }
        }
        // The count and the track list are written together from the same plan, replacing what the
        // fixture had there.
        album["attributes"]["trackCount"] = tracks;
        album["relationships"]["tracks"] = GenJson{{"data", data}};
    }
    // Artists whose top songs are the first tracks of a generated album.
    if (!catalog.contains("artists") || !catalog["artists"].is_array()) {
        return;
    }
    for (GenJson &artist : catalog["artists"]) {
        if (!artist.is_object() || !artist.contains("_topSongs")) {
            continue;
        }
        const GenJson plan = artist["_topSongs"];
        artist.erase("_topSongs");
        GenJson songs = GenJson::array();
        for (const GenJson &album : catalog["albums"]) {
            if (album.value("id", std::string()) != plan.value("album", std::string())) {
                continue;
            }
            const GenJson &tracks = album["relationships"]["tracks"]["data"];
            const int count = std::min<int>(plan.value("count", 0), int(tracks.size()));
            for (int index = 0; index < count; ++index) {
                songs.push_back(tracks[std::size_t(index * 3)]);
            }
        }
        // Also written when no album has the planned id; the view then holds an empty list.
        artist["views"]["top-songs"] = GenJson{{"data", songs}};
    }
}

// Returns the same pointer, not a copy, or null when the item is hidden. Null input stays null,
// and an item without the marker is visible everywhere, while an empty marker list hides it
// everywhere. Case is ignored, so "US" matches "us".
const GenJson *fakeCatalogItem(const GenJson *item, const QString &storefront) {
    if (item == nullptr || !item->contains("_storefronts")) {
        return item;
    }
    for (const GenJson &allowed : (*item)["_storefronts"]) {
        if (allowed.is_string() && QString::fromStdString(allowed.get<std::string>())
                                           .compare(storefront, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return nullptr;
}

// Rebuilds the value recursively. Only entries of arrays are tested for the storefront; the item
// passed in, or an object held directly under a key, is copied whatever its marker says. Callers
// therefore ask fakeCatalogItem() about the top item first, as fakeSongsByIsrc() does.
GenJson fakeCatalogAnswer(const GenJson &item, const QString &storefront) {
    if (item.is_object()) {
        GenJson copy = GenJson::object();
        for (const auto &[key, value] : item.items()) {
            if (key != "_storefronts") {
                copy[key] = fakeCatalogAnswer(value, storefront);
            }
        }
        return copy;
    }
    if (item.is_array()) {
        // Entries of another storefront (an artist's albums) are left out.
        GenJson copy = GenJson::array();
        for (const GenJson &entry : item) {
            // Strings and numbers in a list pass too, since they cannot contain the marker.
            if (fakeCatalogItem(&entry, storefront) != nullptr) {
                copy.push_back(fakeCatalogAnswer(entry, storefront));
            }
        }
        return copy;
    }
    return item;
}

} // namespace lirva::test

namespace lirva::test {

// Applies legacy ratings first, then operations, then takes the snapshot, so an operation wins
// over a legacy rating of the same artist in one body. A body that is not an object changes
// nothing and still gets the snapshot.
nlohmann::ordered_json fakeArtistRatingSync(const nlohmann::ordered_json &body) {
    using SyncJson = nlohmann::ordered_json;
    // Ratings by artist id: the value and the storefront.
    static std::map<std::string, std::pair<int, std::string>> held;
    SyncJson acknowledged = SyncJson::array();
    if (body.is_object() && body.contains("legacyRatings") && body["legacyRatings"].is_array()) {
        for (const SyncJson &rating : body["legacyRatings"]) {
            // The null default lets one type check reject both a missing field and one of the
            // wrong type.
            if (rating.is_object() && rating.value("id", SyncJson()).is_string() &&
                rating.value("rating", SyncJson()).is_number_integer()) {
                // emplace() leaves an existing entry alone: an artist held at -1 stays there when
                // a legacy 1 arrives.
                held.emplace(rating["id"].get<std::string>(),
                             std::make_pair(rating["rating"].get<int>(),
                                            rating.value("storeFront", std::string("us"))));
            }
        }
    }
    if (body.is_object() && body.contains("operations") && body["operations"].is_array()) {
        for (const SyncJson &change : body["operations"]) {
            // Skipped operations are not acknowledged either.
            if (!change.is_object() || !change.value("artistId", SyncJson()).is_string()) {
                continue;
            }
            const std::string id = change["artistId"].get<std::string>();
            const int rating = change.value("rating", 0);
            // Only "add" with 1 or -1 stores a rating. Any other action or value, "add" with 0
            // included, removes it, and removing an unknown artist does nothing.
            if (change.value("action", std::string()) == "add" && (rating == 1 || rating == -1)) {
                held[id] = {rating, change.value("storeFront", std::string("us"))};
            } else {
                held.erase(id);
            }
            acknowledged.push_back(change.value("operationId", std::string()));
        }
    }
    SyncJson ratings = SyncJson::array();
    // The map is sorted by id, so the order does not depend on when ratings arrived.
    for (const auto &[id, value] : held) {
        ratings.push_back({{"id", id}, {"rating", value.first}, {"storeFront", value.second}});
    }
    return {{"ratings", ratings}, {"acknowledgedOperationIds", acknowledged}};
}

} // namespace lirva::test

namespace lirva::test {

// Decoding the keys makes "filter%5Bisrc%5D" match as well. The first such key counts, and an
// empty value is still a filter, unlike nullopt.
std::optional<QString> fakeIsrcFilter(const QUrlQuery &query) {
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("filter[isrc]")) {
            return value;
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json fakeSongsByIsrc(const nlohmann::ordered_json &songs, const QString &isrcs,
                                       const QString &storefront) {
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    // Empty parts are dropped because a stray comma would otherwise match songs that have no ISRC.
    // Both sides are compared in upper case.
    const QStringList wanted = isrcs.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (songs.is_array()) {
        for (const nlohmann::ordered_json &song : songs) {
            if (!song.is_object() || !song.contains("attributes")) {
                continue;
            }
            const QString isrc =
                QString::fromStdString(song["attributes"].value("isrc", std::string()));
            // Each match is returned, in catalogue order and not in the order asked, so twins
            // sharing a code both appear.
            if (wanted.contains(isrc.toUpper()) && fakeCatalogItem(&song, storefront) != nullptr) {
                data.push_back(fakeCatalogAnswer(song, storefront));
            }
        }
    }
    return {{"data", data}};
}

} // namespace lirva::test
