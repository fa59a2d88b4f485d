/*
 * Models one song: reads it from JSON, writes it in several shapes for different receivers,
 * answers questions about it and tells subscribers when it is changed in place. fromMap and toMap
 * are counterparts, and copiesOf runs one after the other to get independent songs. Songs are
 * passed around as shared pointers, so fillFrom and setLoadedIsrc alter the object that its
 * holders share and then notify, while withRating returns a changed copy. Listeners belong to one
 * object and do not travel with copies or assignments.
 */
#include "app/apple/song/song.h"

#include "app/apple/common/isrc_key.h"
#include "app/apple/common/resource_fields.h"
#include "app/apple/song/song_relationships.h"

#include <stdexcept>

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

QString songOrNull(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("null"));
}

// None for an unset or an empty list, and also when the first album has no id; later albums are
// not tried.
std::optional<QString> songFirstId(const std::optional<std::vector<Album>> &albums) {
    if (!albums || albums->empty()) {
        return std::nullopt;
    }
    return albums->front().id;
}

// Where the lines a check reads lie, from the song's start: the same for
// every song. The facts' first line (what the filters read), then the small
// members after the facts, from the load state to the relationships.
struct SongChecksSpan {
    std::size_t facts = 0;
    std::size_t first = 0;
    std::size_t end = 0;
};

// Measures the offsets on a real song once, on the first call, and reuses them; initialising the
// static is thread-safe. It relies on checks() returning a reference into the song itself, and on
// `loadedIsrc` being declared before `relationships`, as the span runs from the one to the end of
// the other.
SongChecksSpan songChecksSpan() {
    static const SongChecksSpan span = [] {
        Song probe;
        const auto *start = reinterpret_cast<const char *>(&probe);
        const auto *facts = reinterpret_cast<const char *>(&probe.checks());
        const auto *first = reinterpret_cast<const char *>(&probe.loadedIsrc);
        const auto *end = reinterpret_cast<const char *>(&probe.relationships + 1);
        return SongChecksSpan{static_cast<std::size_t>(facts - start),
                              static_cast<std::size_t>(first - start),
                              static_cast<std::size_t>(end - start)};
    }();
    return span;
}

} // namespace

// Prefetching is a hint that changes no state, so calling this for a song that is never checked
// costs a little time and nothing else.
void prefetchSongChecks(const Song *song) {
    if (song == nullptr) {
        return;
    }
    constexpr std::size_t kLine = 64;
    const auto *start = reinterpret_cast<const char *>(song);
    const SongChecksSpan span = songChecksSpan();
    __builtin_prefetch(&song->id);
    __builtin_prefetch(start + span.facts);
    for (std::size_t offset = span.first; offset < span.end; offset += kLine) {
        __builtin_prefetch(start + offset);
    }
    // The loop steps from an offset that need not start a cache line, so it can miss the last one.
    // With a song on a line boundary, a span from 250 to 330 prefetches 250 and 314, but byte 329
    // lies in the line that begins at 320.
    __builtin_prefetch(start + span.end - 1);
}

// `listeners_` is left out on purpose of identity: a copy starts without subscribers. The
// relationships pointer is copied, so both songs share that const object. A new data member has to
// be added here, in the assignment and in operator==, or copies lose it silently.
Song::Song(const Song &other)
    : Resource(other)
    , attributes(other.attributes)
    , loadedIsrc(other.loadedIsrc)
    , userStoreFront(other.userStoreFront)
    , currentStoreFront(other.currentStoreFront)
    , relationships(other.relationships) {}

// The target keeps its own listeners, which fillFrom needs to tell them about the new content.
Song &Song::operator=(const Song &other) {
    if (this != &other) {
        Resource::operator=(other);
        attributes = other.attributes;
        relationships = other.relationships;
        userStoreFront = other.userStoreFront;
        currentStoreFront = other.currentStoreFront;
        loadedIsrc = other.loadedIsrc;
    }
    return *this;
}

Song::~Song() = default;

// Null gives a null pointer, while attributes or relationships that are present but no object make
// the read throw. A storefront in the JSON wins over the one in the context.
std::shared_ptr<Song> Song::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return nullptr;
    }
    auto song = std::make_shared<Song>();
    song->readResource(map);
    song->userStoreFront = rj::text(map, "userStoreFront");
    if (rj::at(map, "userStoreFront").is_null()) {
        song->userStoreFront = context.userStoreFront;
    }
    song->currentStoreFront = rj::text(map, "currentStoreFront");
    if (rj::at(map, "currentStoreFront").is_null()) {
        song->currentStoreFront = context.currentStoreFront;
    }
    const Json &loaded = rj::at(map, "loadedIsrc");
    song->loadedIsrc = loaded.is_null() ? LoadedState::unload : LoadedStates::fromJson(loaded);
    if (const Json *attributes = rj::object(map, "attributes", "Song")) {
        song->attributes = SongAttributes::fromMap(*attributes, context.genres);
    }
    if (const Json *relationships = rj::object(map, "relationships", "Song")) {
        song->relationships = std::make_shared<const SongRelationships>(
            SongRelationships::fromMap(*relationships, context));
    }
    // Made where the song is read (off the UI thread for a cached list),
    // not at its first check.
    (void)song->checksWithId();
    return song;
}

// The song has no id or name, so loaded() is false until fillFrom brings in the resolved one. The
// ISRC is stored as given; isrcKey() puts it in key form when asked.
std::shared_ptr<Song> Song::placeholder(const QString &isrc) {
    auto song = std::make_shared<Song>();
    song->attributes.emplace();
    song->attributes->isrc = isrc;
    return song;
}

// Goes through JSON so that the relationships are rebuilt too, where the copy constructor would
// share them. Null entries are skipped, so positions in the result may not match those in the
// input.
std::vector<std::shared_ptr<Song>> Song::copiesOf(const std::vector<std::shared_ptr<Song>> &songs) {
    std::vector<std::shared_ptr<Song>> copies;
    copies.reserve(songs.size());
    for (const std::shared_ptr<Song> &song : songs) {
        if (!song) {
            continue;
        }
        ReadContext context;
        // The context also reaches the readers of the relationships, which is why the song's
        // storefront is put there although toMap writes it as well. No user storefront is given,
        // so a song without one stays without.
        context.currentStoreFront = song->currentStoreFront;
        if (std::shared_ptr<Song> copy = fromMap(song->toMap(), context)) {
            copies.push_back(std::move(copy));
        }
    }
    return copies;
}

std::shared_ptr<Song> Song::fromNowPlaying(const std::optional<QString> &id,
                                           const std::optional<QString> &title,
                                           const std::optional<QString> &artist,
                                           const std::optional<QString> &albumTitle,
                                           const std::optional<QString> &isrc) {
    auto song = std::make_shared<Song>();
    // An empty id is stored as none, since loaded() and canUseSongId() test just whether an id is
    // set.
    song->id = id && !id->isEmpty() ? id : std::nullopt;
    song->attributes.emplace();
    song->attributes->artistName = artist;
    song->attributes->name = title;
    song->attributes->isrc = apple::isrcKey(isrc);
    song->attributes->albumName = albumTitle;
    return song;
}

// Keeps what copiesOf needs to rebuild a song, so a member left out here would vanish from those
// copies.
Json Song::toMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "currentStoreFront", currentStoreFront);
    rj::put(map, "userStoreFront", userStoreFront);
    rj::put(map, "type", type);
    map["loadedIsrc"] = LoadedStates::toIndex(loadedIsrc);
    rj::put(map, "href", href);
    rj::putModel(map, "attributes", attributes);
    rj::putModel(map, "relationships", relationships);
    return map;
}

// Smaller than toMap: the load state and the relationships are left out. A song read back from it
// starts as `unload`, and loaded() is false because it has neither an artist id nor an album id.
Json Song::toSaveMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "currentStoreFront", currentStoreFront);
    rj::put(map, "userStoreFront", userStoreFront);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    if (attributes) {
        map["attributes"] = attributes->toSimpleMap();
    }
    return map;
}

Json Song::toSync() const {
    if (!attributes) {
        throw std::logic_error("Song.toSync: a song without attributes cannot be sent");
    }
    Json map = Json::object();
    // Here the "id" is the ISRC as stored in the attributes, not the song's own id, which is why a
    // song without attributes is refused above.
    rj::put(map, "id", attributes->isrc);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    map["attributes"] = attributes->toMap();
    rj::putModel(map, "relationships", relationships);
    return map;
}

Json Song::toAndroidJson() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "isrc", isrcKey());
    rj::put(map, "href", href);
    if (attributes) {
        map["attributes"] = attributes->toAndroidMap();
    }
    return map;
}

// Judged by the content alone; the `loadedIsrc` state plays no part. One of the artist and album
// ids is enough.
bool Song::loaded() const {
    return isrcKey().has_value() && attributes && attributes->name && id &&
           (artistId() || albumId());
}

bool Song::canUseSongId() const {
    // Two unset storefronts would compare equal, so the first test is needed to rule that case
    // out.
    return currentStoreFront && currentStoreFront == userStoreFront && id;
}

std::optional<QString> Song::artistId() const {
    if (!relationships || !relationships->artists || !relationships->artists->data ||
        relationships->artists->data->empty()) {
        return std::nullopt;
    }
    return relationships->artists->data->front().id;
}

// Gives the same id as artistId() without copying the text. The pointer leads into the
// relationships, so it must not be kept past a change such as fillFrom, which may release them.
const QString *Song::artistIdText() const {
    if (!relationships || !relationships->artists || !relationships->artists->data ||
        relationships->artists->data->empty() || !relationships->artists->data->front().id) {
        return nullptr;
    }
    return &*relationships->artists->data->front().id;
}

std::optional<QString> Song::albumId() const {
    if (!relationships || !relationships->albums) {
        return std::nullopt;
    }
    return songFirstId(relationships->albums->data);
}

bool Song::isExplicit() const {
    // An unset content rating compares unequal to the text, so it counts as not explicit.
    return attributes && attributes->contentRating == QStringLiteral("explicit");
}

std::optional<QString> Song::isrcKey() const {
    return attributes ? apple::isrcKey(attributes->isrc) : std::nullopt;
}

// The catalogue id in the play parameters goes before the song's own id, which is the fallback.
std::optional<QString> Song::catalogueKey() const {
    if (attributes && attributes->playParams && attributes->playParams->catalogId) {
        return attributes->playParams->catalogId;
    }
    return id;
}

std::optional<qint64> Song::rating() const {
    return attributes ? attributes->rating : std::nullopt;
}

QString Song::shareTitle() const {
    const SongAttributes none;
    // Both branches are const objects, so the reference binds without a copy, and a song without
    // attributes reads from the empty `none`. Missing parts show as "null": artist A, name B and
    // album C without a release date give "A - B (C - null) ", with the trailing space.
    const SongAttributes &a = attributes ? *attributes : none;
    return songOrNull(a.artistName) + QStringLiteral(" - ") + songOrNull(a.name) +
           QStringLiteral(" (") + songOrNull(a.albumName) + QStringLiteral(" - ") +
           songOrNull(a.releaseLocal()) + QStringLiteral(") ");
}

QString Song::subject(const QString &siteName) const {
    return shareTitle() + QStringLiteral(" ❤️ ") + siteName + QStringLiteral(" !");
}

// For storefront "us" and key "USABC" the path after the origin is "/song/us/USABC".
QString Song::shareUrl(const QString &origin, const QString &storeFront) const {
    return origin + QStringLiteral("/song/") + storeFront + QLatin1Char('/') +
           songOrNull(isrcKey());
}

QString Song::toString() const {
    return QStringLiteral("Song { id: ") + songOrNull(id) + QStringLiteral(", type: ") +
           songOrNull(type) + QStringLiteral(", attributes: ") +
           songOrNull(attributes ? attributes->name : std::nullopt) + QStringLiteral(" }");
}

bool Song::operator==(const Song &other) const {
    return sameResource(other) && attributes == other.attributes &&
           sameValue(relationships, other.relationships) &&
           userStoreFront == other.userStoreFront && currentStoreFront == other.currentStoreFront &&
           loadedIsrc == other.loadedIsrc;
}

// Changes the object in place, so whoever holds this pointer sees the resolved song. The listeners
// are told last, when all fields are set, and may read any of them.
void Song::fillFrom(const Song &resolved) {
    Song::operator=(resolved);
    notifyChanged();
}

// This song stays as it is and its listeners are not told; the copy has none yet, so subscribers
// must move over themselves.
std::shared_ptr<Song> Song::withRating(qint64 newRating) const {
    auto rated = std::make_shared<Song>(*this);
    if (!rated->attributes) {
        rated->attributes.emplace();
        rated->attributes->isrc = isrcKey();
    }
    rated->attributes = rated->attributes->copyWith(std::nullopt, newRating);
    (void)rated->checksWithId();
    return rated;
}

// Notifies even when the state is the same as before.
void Song::setLoadedIsrc(LoadedState state) {
    loadedIsrc = state;
    notifyChanged();
}

int Song::subscribe(Listener listener) {
    // Ids count up and are not handed out again after an unsubscribe, so a stale id cannot remove
    // someone else's listener. An unknown id is simply ignored by unsubscribe.
    const int listenerId = nextListenerId_++;
    listeners_.emplace_back(listenerId, std::move(listener));
    return listenerId;
}

void Song::unsubscribe(int listenerId) {
    std::erase_if(listeners_,
                  [listenerId](const auto &entry) { return entry.first == listenerId; });
}

void Song::notifyChanged() {
    // A listener may unsubscribe while being told.
    const auto listeners = listeners_;
    // Walks the copy, so changes to `listeners_` cannot invalidate the loop. A listener removed
    // during the round is still called in it if its turn had not come, and one added is first
    // called in the next round.
    for (const auto &[listenerId, listener] : listeners) {
        listener();
    }
}

} // namespace lirva::app::apple
