/*
 * Turns a list of songs into shared queue items and relates that list to the authoritative queue.
 * `sourceWindow` cuts a long list down and sets aside songs without a catalog id, which
 * `buildCanonical` would refuse with an exception. `buildCanonical` gives each song a track
 * instance id, keeping the authoritative ones where songs match, and `rotationOffset` and
 * `resolveObservedIndex` find positions in such queues. The metadata functions prepare a song's
 * JSON, first without a rating and then with one user's.
 */
#include "app/share_link/playable_queue_builder.h"

#include "app/playback/current_play_model.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace lirva::app::share_link {

namespace {

// The name is required and the artist is not: " Hello " without an artist gives "hello|", which
// equals only the key of another song that has no artist either.
std::optional<QString> metadataKey(const std::optional<QString> &name,
                                   const std::optional<QString> &artist) {
    const std::optional<QString> normalName = normalizedSongText(name);
    if (!normalName) {
        return std::nullopt;
    }
    return *normalName + QLatin1Char('|') + normalizedSongText(artist).value_or(QString());
}

std::optional<QString> songName(const apple::Song &song) {
    return song.attributes ? song.attributes->name : std::nullopt;
}

std::optional<QString> songArtist(const apple::Song &song) {
    return song.attributes ? song.attributes->artistName : std::nullopt;
}

std::optional<QString> songIsrcKey(const apple::Song &song) {
    return song.attributes ? playback::currentPlayIsrcKey(song.attributes->isrc) : std::nullopt;
}

// Tries the catalog id, then the ISRC, then name and artist, and one agreement is enough.
// Different catalog ids do not rule a match out: two releases with the same ISRC still count as
// the same song.
bool sameSongIdentity(const SharedQueueItem &item, const apple::Song &song) {
    const std::optional<QString> itemCatalogId = normalizedSongText(item.catalogId);
    // Two absent values compare equal as optionals, so the item's value must be present before it
    // is compared; the two tests below need the same guard.
    if (itemCatalogId &&
        itemCatalogId == normalizedSongText(PlayableQueueBuilder::catalogIdOf(song))) {
        return true;
    }
    const std::optional<QString> itemIsrc = normalizedSongText(item.isrc);
    if (itemIsrc && itemIsrc == normalizedSongText(songIsrcKey(song))) {
        return true;
    }
    const std::optional<QString> itemKey = metadataKey(item.name, item.artistName);
    return itemKey && itemKey == metadataKey(songName(song), songArtist(song));
}

// The instance id has to be passed in, because all other fields come from the song. A missing
// catalog id would become an empty string; `buildCanonical` rules that out before it calls this.
SharedQueueItem queueItemFromSong(const apple::Song &song, const QString &trackInstanceId) {
    SharedQueueItem item;
    item.trackInstanceId = trackInstanceId;
    item.catalogId = PlayableQueueBuilder::catalogIdOf(song).value_or(QString());
    item.isrc = songIsrcKey(song);
    item.name = songName(song);
    item.artistName = songArtist(song);
    item.durationMs = song.attributes ? song.attributes->durationInMillis : std::nullopt;
    item.metadata = sharedPlaybackSongMetadata(song);
    return item;
}

// The smallest rotation that lines the authoritative queue up with the songs
// by identity; with a current song and its expected track instance, only
// rotations that keep that song on that instance count.
std::optional<int> songRotationOffset(const std::vector<SharedQueueItem> &authoritative,
                                      const std::vector<apple::SongPtr> &songs,
                                      std::optional<int> currentIndex,
                                      const std::optional<QString> &currentTrackInstanceId) {
    const std::size_t n = authoritative.size();
    if (n == 0 || n != songs.size()) {
        return std::nullopt;
    }
    for (std::size_t r = 0; r < n; ++r) {
        if (currentIndex && currentTrackInstanceId) {
            // Song j is compared with item (r + j) % n, so this is where the current song would
            // land. With 4 items, current index 1 and r = 3 that is item 0, which must carry the
            // expected instance id.
            const std::size_t anchored = (std::size_t(*currentIndex) + r) % n;
            if (authoritative[anchored].trackInstanceId != *currentTrackInstanceId) {
                continue;
            }
        }
        bool all = true;
        for (std::size_t j = 0; j < n && all; ++j) {
            // The song pointer is used without a null test, so the caller must have checked it, as
            // `buildCanonical` does. The loop ends at the first song that does not fit.
            all = sameSongIdentity(authoritative[(r + j) % n], *songs[j]);
        }
        if (all) {
            return static_cast<int>(r);
        }
    }
    return std::nullopt;
}

// Items of the authoritative queue by one key, in queue order; a look-up
// takes the first whose id is still free and drops those passed over.
class ReuseIndex {
public:
    // Indexes must be added in rising order, since `take` hands them out from the front. Items
    // without a key are left out.
    void add(const std::optional<QString> &key, int index) {
        if (key) {
            lists_[*key].push_back(index);
        }
    }
    std::optional<int> take(const std::optional<QString> &key,
                            const std::vector<SharedQueueItem> &items, QSet<QString> &used) {
        if (!key) {
            return std::nullopt;
        }
        const auto found = lists_.find(*key);
        if (found == lists_.end()) {
            return std::nullopt;
        }
        std::deque<int> &list = found.value();
        while (!list.empty()) {
            const int index = list.front();
            list.pop_front();
            const QString &id = items[std::size_t(index)].trackInstanceId;
            // The same item can stand in several indexes, and `used` is what they share: an item
            // taken by one key is skipped when it comes up under another. Dropping skipped entries
            // loses nothing, because `take` only ever adds ids to `used`.
            if (!used.contains(id)) {
                used.insert(id);
                return index;
            }
        }
        return std::nullopt;
    }

private:
    QHash<QString, std::deque<int>> lists_;
};

// One index of the matches: the only one, else the current index when it is
// among several.
template <typename Test>
std::optional<int> uniqueOrCurrent(const std::vector<SharedQueueItem> &queue, int currentIndex,
                                   Test test) {
    std::vector<int> matches;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (test(queue[i])) {
            matches.push_back(static_cast<int>(i));
        }
    }
    if (matches.size() == 1) {
        return matches.front();
    }
    // With matches at 2 and 5, a current index of 5 gives 5, while a current index of 0 gives
    // none, since nothing tells the two apart.
    if (std::find(matches.begin(), matches.end(), currentIndex) != matches.end()) {
        return currentIndex;
    }
    return std::nullopt;
}

QString randomUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// Blank text becomes none, so that two blank fields are not taken for equal text: " Hello " gives
// "hello" and "  " gives none. Callers test for none before they compare.
std::optional<QString> normalizedSongText(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString value = text->trimmed().toLower();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

// An empty `newUuid` is replaced by the random source, so `newUuid_` can be called without a test.
PlayableQueueBuilder::PlayableQueueBuilder(UuidSource newUuid)
    : newUuid_(newUuid ? std::move(newUuid) : UuidSource(&randomUuid)) {}

std::optional<QString> PlayableQueueBuilder::catalogIdOf(const apple::Song &song) {
    std::optional<QString> candidate;
    if (song.attributes && song.attributes->playParams && song.attributes->playParams->catalogId) {
        candidate = song.attributes->playParams->catalogId;
    } else {
        candidate = song.id;
    }
    QString trimmed = candidate.value_or(QString()).trimmed();
    // Catches a catalog id in the play parameters that is present but blank; the song's own id
    // then stands in for it.
    if (trimmed.isEmpty()) {
        trimmed = song.id.value_or(QString()).trimmed();
    }
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// The window's start moves in whole steps, so nearby positions in a long list share one window.
// The songs are then split by whether they have a catalog id.
SharedQueueSourceWindow PlayableQueueBuilder::sourceWindow(const std::vector<apple::SongPtr> &songs,
                                                           int currentIndex) const {
    SharedQueueSourceWindow window;
    const int length = static_cast<int>(songs.size());
    if (length == 0) {
        return window;
    }
    // An index outside the list is moved to its nearest end: 7 in a list of 3 songs becomes 2.
    const int current = std::clamp(currentIndex, 0, length - 1);
    int start = 0;
    if (length > kWindowSize && current > kWindowStep) {
        // Leaves at least one step of songs before the current one. With the current song two and
        // a half steps in, the division gives 1 and the window starts one step in.
        start = ((current - kWindowStep) / kWindowStep) * kWindowStep;
        // Near the end of the list the start is pulled back, so that the window stays full. The
        // upper bound is above zero because the list is longer than a window here, and std::clamp
        // needs its bounds in order.
        start = std::clamp(start, 0, length - kWindowSize);
    }
    const int end = std::min(start + kWindowSize, length);
    window.windowStart = start;
    for (int i = start; i < end; ++i) {
        const apple::SongPtr &song = songs[std::size_t(i)];
        if (song && catalogIdOf(*song)) {
            if (i == current) {
                // The index counts kept songs only: if the window starts at 0, song 1 has no id
                // and song 2 is current, this gives 1. When the current song itself has no id,
                // `currentIndex` is not set here.
                window.currentIndex = static_cast<int>(window.songs.size());
            }
            window.songs.push_back(song);
        } else {
            // A null pointer lands here too, so readers of `unresolvedSongs` must expect one.
            window.unresolvedSongs.push_back(song);
        }
    }
    return window;
}

std::vector<SharedQueueItem>
PlayableQueueBuilder::buildCanonical(const std::vector<apple::SongPtr> &songs,
                                     std::optional<int> currentIndex,
                                     const std::optional<QString> &currentTrackInstanceId,
                                     const std::vector<SharedQueueItem> &authoritative) const {
    // All songs are checked before any item is built or any id is drawn. The code below relies on
    // this when it dereferences songs and their catalog ids.
    for (const apple::SongPtr &song : songs) {
        if (!song || !catalogIdOf(*song)) {
            throw std::invalid_argument("A shared queue item needs a catalog id.");
        }
    }
    std::vector<SharedQueueItem> result;
    result.reserve(songs.size());
    // When the queues differ only by a rotation, ids carry over by position: for items [a, b, c]
    // and songs [c, a, b] the rotation is 2, and the first song takes the id of item 2. Position
    // also tells two instances of the same song apart, which the keys below cannot do.
    if (const std::optional<int> rotation =
            songRotationOffset(authoritative, songs, currentIndex, currentTrackInstanceId)) {
        const std::size_t n = authoritative.size();
        for (std::size_t j = 0; j < songs.size(); ++j) {
            result.push_back(queueItemFromSong(
                *songs[j], authoritative[(std::size_t(*rotation) + j) % n].trackInstanceId));
        }
        return result;
    }

    // Used when no rotation fits, for instance after a song was added or removed. The three
    // indexes go from the strictest key to the loosest.
    ReuseIndex exact;
    ReuseIndex byIsrc;
    ReuseIndex byMetadata;
    for (std::size_t i = 0; i < authoritative.size(); ++i) {
        const SharedQueueItem &item = authoritative[i];
        const int index = static_cast<int>(i);
        // This key takes the item's catalog id and ISRC as they are written, whereas the two
        // looser keys ignore case and outer blanks.
        exact.add(item.catalogId + QLatin1Char('|') + item.isrc.value_or(QString()), index);
        byIsrc.add(normalizedSongText(item.isrc), index);
        byMetadata.add(metadataKey(item.name, item.artistName), index);
    }
    // Shared by all three look-ups, so that one authoritative id is not reused twice. With one x
    // in the queue and x twice among the songs, the first keeps the id and the second gets a new
    // one.
    QSet<QString> used;
    for (const apple::SongPtr &song : songs) {
        const std::optional<QString> isrcKey = songIsrcKey(*song);
        std::optional<int> reused =
            exact.take(*catalogIdOf(*song) + QLatin1Char('|') + isrcKey.value_or(QString()),
                       authoritative, used);
        if (!reused) {
            reused = byIsrc.take(normalizedSongText(isrcKey), authoritative, used);
        }
        if (!reused) {
            reused = byMetadata.take(metadataKey(songName(*song), songArtist(*song)), authoritative,
                                     used);
        }
        const QString id =
            reused ? authoritative[std::size_t(*reused)].trackInstanceId : newUuid_();
        // Only the instance id is reused; the other fields come from the song, even where the
        // authoritative item differs.
        result.push_back(queueItemFromSong(*song, id));
    }
    return result;
}

// The result r means that canonical item j stands at (r + j) % n in the authoritative queue: [a,
// b, c] against [b, c, a] gives 1. If several rotations fit, the smallest is returned.
std::optional<int> PlayableQueueBuilder::rotationOffset(
    const std::optional<std::vector<SharedQueueItem>> &authoritative,
    const std::vector<SharedQueueItem> &canonical) {
    if (!authoritative || authoritative->size() != canonical.size()) {
        return std::nullopt;
    }
    const std::size_t n = canonical.size();
    if (n == 0) {
        // Two empty queues agree with no shift, which is not the same answer as none.
        return 0;
    }
    for (std::size_t r = 0; r < n; ++r) {
        bool all = true;
        for (std::size_t j = 0; j < n && all; ++j) {
            const SharedQueueItem &a = (*authoritative)[(r + j) % n];
            // Instance id and catalog id must both be exactly equal; no looser song matching takes
            // place here.
            all = a.trackInstanceId == canonical[j].trackInstanceId &&
                  a.catalogId == canonical[j].catalogId;
        }
        if (all) {
            return static_cast<int>(r);
        }
    }
    return std::nullopt;
}

// Tries catalog id, ISRC and title in turn. A key that matches nothing, or several items without
// the current one among them, passes the decision on to the next.
std::optional<int> PlayableQueueBuilder::resolveObservedIndex(
    int currentIndex, const std::optional<QString> &catalogId, const std::optional<QString> &isrc,
    const std::optional<QString> &title, const std::optional<QString> &artist,
    const std::vector<SharedQueueItem> &queue) {
    if (queue.empty() || currentIndex < 0 || currentIndex >= static_cast<int>(queue.size())) {
        return std::nullopt;
    }
    if (const std::optional<QString> id = normalizedSongText(catalogId)) {
        const std::optional<int> found =
            uniqueOrCurrent(queue, currentIndex, [&id](const SharedQueueItem &item) {
                return normalizedSongText(item.catalogId) == id;
            });
        if (found) {
            return found;
        }
    }
    if (const std::optional<QString> key = normalizedSongText(isrc)) {
        const std::optional<int> found =
            uniqueOrCurrent(queue, currentIndex, [&key](const SharedQueueItem &item) {
                return normalizedSongText(item.isrc) == key;
            });
        if (found) {
            return found;
        }
    }
    const std::optional<QString> name = normalizedSongText(title);
    // An artist alone does not identify a song, so the search ends without a title.
    if (!name) {
        return std::nullopt;
    }
    const std::optional<QString> by = normalizedSongText(artist);
    // An absent artist is left out of the test, so a title can match items by different artists;
    // `uniqueOrCurrent` then settles it or gives none.
    return uniqueOrCurrent(queue, currentIndex, [&name, &by](const SharedQueueItem &item) {
        return normalizedSongText(item.name) == name &&
               (!by || normalizedSongText(item.artistName) == by);
    });
}

Json sharedPlaybackSongMetadata(const apple::Song &song) {
    Json map = song.toSaveMap();
    map.erase("href");
    map.erase("type");
    Json attributes = Json::object();
    if (const auto found = map.find("attributes"); found != map.end() && found->is_object()) {
        attributes = *found;
    }
    // The rating belongs to one user, so it is kept out of the shared form;
    // `sharedPlaybackSongMetadataForUser` puts in the rating it is given.
    attributes.erase("rating");
    if (const auto artwork = attributes.find("artwork");
        artwork != attributes.end() && artwork->is_object()) {
        Json kept = Json::object();
        // Only these keys survive, and null values are dropped. Artwork that is not an object is
        // left as it was.
        for (const char *key : {"url", "bgColor", "textColor1", "textColor2"}) {
            if (const auto value = artwork->find(key);
                value != artwork->end() && !value->is_null()) {
                kept[key] = *value;
            }
        }
        attributes["artwork"] = std::move(kept);
    }
    if (const auto previews = attributes.find("previews"); previews != attributes.end()) {
        // A copy, because the erase below invalidates the iterator and the value it points to.
        const Json removed = *previews;
        attributes.erase(previews);
        // At most one preview remains, reduced to its url. If the first entry has no url, later
        // entries are not tried and the key stays absent.
        if (removed.is_array() && !removed.empty() && removed.front().is_object()) {
            const Json &first = removed.front();
            if (const auto url = first.find("url"); url != first.end() && !url->is_null()) {
                attributes["previews"] = Json::array({Json{{"url", *url}}});
            }
        }
    }
    // Written back even when the song had no attributes, so the result holds an object under this
    // key.
    map["attributes"] = std::move(attributes);
    const std::optional<QString> artistId = song.artistId();
    if (artistId && !artistId->isEmpty()) {
        // Replaces whatever relationships the map holds with a single artist reference. Without an
        // artist id they stay as they are.
        map["relationships"] =
            Json{{"artists", Json{{"data", Json::array({Json{{"id", artistId->toStdString()},
                                                             {"type", "artists"}}})}}}};
    }
    return map;
}

Json sharedPlaybackSongMetadataForUser(const Json &metadata, std::optional<qint64> rating) {
    // Works on a copy, so the shared metadata stays free of this user's rating. Anything but an
    // object counts as empty: null metadata with a rating of 1 gives only attributes with that
    // rating.
    Json copy = metadata.is_object() ? metadata : Json::object();
    Json attributes = Json::object();
    if (const auto found = copy.find("attributes"); found != copy.end() && found->is_object()) {
        attributes = *found;
    }
    // Removed first, so that an absent `rating` clears an old one instead of leaving it in place.
    attributes.erase("rating");
    if (rating) {
        attributes["rating"] = *rating;
    }
    copy["attributes"] = std::move(attributes);
    return copy;
}

} // namespace lirva::app::share_link
