/*
 * Holds the play queue as a value: songs, current index, name, source id and resources. Songs
 * enter through the constructor, which filters them and builds the lookup indexes, and copyWith
 * and recordStationSong make changed copies through it. toMap and toDtoMap write JSON, the second
 * in a shorter form that fromDtoMap reads back. As filtering can shift positions, fromDtoMap finds
 * the saved place again afterwards.
 */
#include "app/playback/current_play_model.h"

#include "app/apple/album/album.h"
#include "app/apple/common/isrc_key.h"
#include "app/apple/common/resource_json.h"
#include "app/apple/playlist/playlist.h"
#include "toolkit/value.h"
#include "utils/dynamic_casts.h"

#include <limits>

namespace lirva::app::playback {

namespace {

using apple::Json;

// Unavailable songs are dropped, and loaded ones stay only with attributes, a duration and play
// parameters. A song in another load state stays, since nothing has ruled it out yet.
bool modelKeepsLoadState(const apple::Song &song) {
    if (song.loadedIsrc == apple::LoadedState::unavailable) {
        return false;
    }
    if (song.loadedIsrc == apple::LoadedState::loaded) {
        return song.attributes && song.attributes->durationInMillis && song.attributes->playParams;
    }
    return true;
}

// The two resource types that fromDtoMap can rebuild; others are left out when writing.
bool modelResourceStored(const apple::Resource &resource) {
    return resource.type == QStringLiteral("playlists") ||
           resource.type == QStringLiteral("albums");
}

// A missing value writes no key, which keeps it distinct from an empty string.
void modelPut(Json &map, const char *key, const std::optional<QString> &value) {
    if (value) {
        map[key] = toolkit::toStdString(*value);
    }
}

// A string comes back without quotes and any other value as its JSON text, so a numeric 42 reads
// as "42".
std::optional<QString> modelText(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return toolkit::toQString(value.get<std::string>());
    }
    return toolkit::toQString(value.dump());
}

// Two nulls are equal. Otherwise identity means id, type and href, whatever else the objects
// carry.
bool modelSameResource(const std::shared_ptr<const apple::Resource> &a,
                       const std::shared_ptr<const apple::Resource> &b) {
    if (a == b) {
        return true;
    }
    return a && b && a->id == b->id && a->type == b->type && a->href == b->href;
}

} // namespace

namespace {

// The saved current index, when it names an entry of the saved list.
std::optional<qint64> modelSavedIndex(const apple::Json &map) {
    const auto current = utils::DynamicCasts::asInt(utils::DynamicCasts::field(map, "current"));
    const Json &list = utils::DynamicCasts::field(map, "songs");
    // Checked against the raw list, before any entry is dropped: with three entries, 0 to 2 are
    // valid.
    if (!current || !list.is_array() || *current < 0 ||
        *current >= static_cast<qint64>(list.size())) {
        return std::nullopt;
    }
    return *current;
}

} // namespace

std::optional<QString> currentPlayIsrcKey(const std::optional<QString> &isrc) {
    return apple::isrcKey(isrc);
}

CurrentPlayModel::CurrentPlayModel(std::optional<QString> name)
    : CurrentPlayModel(std::move(name), Args{}) {}

CurrentPlayModel CurrentPlayModel::copyWith() const {
    return copyWith(Changes{});
}

// Filters the songs and indexes what is left. `current` is stored as given and counts in the kept
// list, so a caller whose songs may be dropped has to adjust it, as fromDtoMap does.
CurrentPlayModel::CurrentPlayModel(std::optional<QString> name, Args args)
    : current_(args.current)
    , name_(std::move(name))
    , sourceId_(std::move(args.sourceId))
    , resources_(std::move(args.resources))
    , preserveDuplicateTracks_(args.preserveDuplicateTracks) {
    // No list and an empty list stay different: songs_ remains unset here, and the writers then
    // omit the key.
    if (!args.songs) {
        return;
    }
    std::vector<apple::SongPtr> kept;
    kept.reserve(args.songs->size());
    int counter = 0;
    for (const auto &song : *args.songs) {
        if (!song || !modelKeepsLoadState(*song)) {
            continue;
        }
        const auto key = song->isrcKey();
        // The first song with a key wins. Songs without a key cannot be recognised as duplicates
        // and are kept.
        if (key && !preserveDuplicateTracks_ && songsByIsrc_.contains(*key)) {
            continue;
        }
        if (key) {
            // The counter is the position in the kept list: A, A, B without preserved duplicates
            // keeps A at 0 and B at 1.
            songsByIsrc_.insert(*key, song);
            indexByIsrc_.insert(*key, counter);
        }
        if (const auto catalogId = song->catalogueKey()) {
            indexByCatalogId_.insert(*catalogId, counter);
        }
        kept.push_back(song);
        ++counter;
    }
    songs_ = std::move(kept);
}

apple::SongPtr CurrentPlayModel::currentSong() const {
    // The constructor does not check the index against the list, so it is checked here, and an
    // unusable one gives null.
    if (!songs_ || !current_ || *current_ < 0 || *current_ >= static_cast<int>(songs_->size())) {
        return nullptr;
    }
    return (*songs_)[static_cast<std::size_t>(*current_)];
}

// An unset change keeps the old value, so a copy cannot clear the songs or the index. The result
// passes through the constructor, which filters again and rebuilds the indexes.
CurrentPlayModel CurrentPlayModel::copyWith(Changes changes) const {
    auto songs = changes.songs ? std::move(changes.songs) : songs_;
    std::optional<int> current = changes.current ? changes.current : current_;
    // A queue with songs but no position starts at its first song.
    if (!current && songs && !songs->empty()) {
        current = 0;
    }
    return CurrentPlayModel(
        name_, Args{current, std::move(songs), sourceId_, resources_,
                    changes.preserveDuplicateTracks.value_or(preserveDuplicateTracks_)});
}

std::vector<apple::SongPtr> CurrentPlayModel::copySongs() const {
    return songs_.value_or(std::vector<apple::SongPtr>{});
}

// Puts the song in the placeholder's slot, found by pointer, or at the end when there is no
// placeholder or it is no longer listed. Either way it becomes the current song.
CurrentPlayModel
CurrentPlayModel::recordStationSong(const apple::SongPtr &song,
                                    const apple::SongPtr &replacePlaceholder) const {
    auto songs = copySongs();
    int index = -1;
    if (replacePlaceholder) {
        const auto found = std::find(songs.begin(), songs.end(), replacePlaceholder);
        if (found != songs.end()) {
            *found = song;
            index = static_cast<int>(found - songs.begin());
        }
    }
    if (index < 0) {
        songs.push_back(song);
        index = static_cast<int>(songs.size()) - 1;
    }
    // Duplicates must be preserved here because a station may repeat a song. With three songs and
    // a repeat appended, the index is 3; if the repeat were filtered out, only 0 to 2 would exist
    // and currentSong() would be null.
    return copyWith({index, std::move(songs), true});
}

Json CurrentPlayModel::toMap() const {
    Json map = Json::object();
    if (songs_) {
        Json list = Json::array();
        for (const auto &song : *songs_) {
            // Needs no null check, as the constructor drops null songs. Resources are not filtered
            // there and are tested below.
            list.push_back(song->toMap());
        }
        map["songs"] = std::move(list);
    }
    if (resources_) {
        Json list = Json::array();
        for (const auto &resource : *resources_) {
            if (resource && modelResourceStored(*resource)) {
                list.push_back(resource->toMap());
            }
        }
        map["resources"] = std::move(list);
    }
    if (current_) {
        map["current"] = *current_;
    }
    modelPut(map, "name", name_);
    modelPut(map, "sourceId", sourceId_);
    if (preserveDuplicateTracks_) {
        map["preserveDuplicateTracks"] = true;
    }
    return map;
}

// Differs from toMap in three ways: songs use their save form, resources shrink to id, type and
// href, and preserveDuplicateTracks is not written, so the reader has to be told it.
Json CurrentPlayModel::toDtoMap() const {
    Json map = Json::object();
    if (songs_) {
        Json list = Json::array();
        for (const auto &song : *songs_) {
            list.push_back(song->toSaveMap());
        }
        map["songs"] = std::move(list);
    }
    if (resources_) {
        Json list = Json::array();
        for (const auto &resource : *resources_) {
            if (!resource || !modelResourceStored(*resource)) {
                continue;
            }
            Json stub = Json::object();
            modelPut(stub, "id", resource->id);
            modelPut(stub, "type", resource->type);
            modelPut(stub, "href", resource->href);
            list.push_back(std::move(stub));
        }
        map["resources"] = std::move(list);
    }
    if (current_) {
        map["current"] = *current_;
    }
    modelPut(map, "name", name_);
    modelPut(map, "sourceId", sourceId_);
    return map;
}

// Reads leniently: a bad song or resource is skipped and the rest is kept. The work runs in three
// steps, parsing the entries, filtering them through the constructor, then locating the saved
// position in what remains.
CurrentPlayModel CurrentPlayModel::fromDtoMap(const Json &map,
                                              const std::optional<QString> &storefront,
                                              bool preserveDuplicateTracks) {
    const Json &songsValue = utils::DynamicCasts::field(map, "songs");
    std::optional<std::vector<apple::SongPtr>> songs;
    // The saved current song (or, when its entry is damaged, the first song
    // after it): the restored queue resumes there even when songs before it
    // are dropped.
    const auto savedIndex = modelSavedIndex(map);
    apple::SongPtr savedCurrent;
    // Counts skipped entries too, because the saved index refers to the list as it was written.
    qint64 rawIndex = -1;
    if (map.is_object() && map.contains("songs")) {
        // A key whose value is not an array gives an empty queue, not a missing one.
        songs.emplace();
        if (songsValue.is_array()) {
            const apple::ReadContext context{storefront, std::nullopt, nullptr};
            for (const Json &entry : songsValue) {
                ++rawIndex;
                const Json *songMap = utils::DynamicCasts::asMap(entry);
                if (songMap == nullptr) {
                    continue;
                }
                try {
                    auto song = apple::Song::fromMap(*songMap, context);
                    if (!song) {
                        continue;
                    }
                    // The stored form carries no load state: a saved song was
                    // playable, so it counts as loaded and must still be.
                    if (!songMap->contains("loadedIsrc")) {
                        song->loadedIsrc = apple::LoadedState::loaded;
                    }
                    // Takes the first readable song at or after the saved index; later songs leave
                    // it alone.
                    if (!savedCurrent && savedIndex && rawIndex >= *savedIndex) {
                        savedCurrent = song;
                    }
                    songs->push_back(std::move(song));
                } catch (const std::exception &) {
                    // A damaged entry costs that song only.
                    continue;
                }
            }
        }
    }
    std::optional<ResourceList> resources;
    if (map.is_object() && map.contains("resources")) {
        resources.emplace();
        const Json &list = map["resources"];
        if (list.is_array()) {
            for (const Json &entry : list) {
                if (!entry.is_object()) {
                    continue;
                }
                const auto type = modelText(utils::DynamicCasts::field(entry, "type"));
                try {
                    // An entry with a missing or unknown type matches neither branch and is passed
                    // over.
                    if (type == QStringLiteral("albums")) {
                        resources->push_back(
                            std::make_shared<apple::Album>(apple::Album::fromDtoMap(entry)));
                    } else if (type == QStringLiteral("playlists")) {
                        if (auto playlist = apple::Playlist::fromDtoMap(entry)) {
                            resources->push_back(
                                std::make_shared<apple::Playlist>(std::move(*playlist)));
                        }
                    }
                } catch (const std::exception &) {
                    continue;
                }
            }
        }
    }
    const auto current = utils::DynamicCasts::asInt(utils::DynamicCasts::field(map, "current"));
    std::optional<int> index;
    // The range test comes before the narrowing cast, so a huge number gives no index instead of a
    // wrapped one.
    if (current && *current >= std::numeric_limits<int>::min() &&
        *current <= std::numeric_limits<int>::max()) {
        index = static_cast<int>(*current);
    }
    // Copied before the move below. It records the order before filtering and keeps the dropped
    // songs alive while their pointers serve as hash keys.
    std::vector<apple::SongPtr> parsed = songs.value_or(std::vector<apple::SongPtr>{});
    CurrentPlayModel model(modelText(utils::DynamicCasts::field(map, "name")),
                           Args{index, std::move(songs),
                                modelText(utils::DynamicCasts::field(map, "sourceId")),
                                std::move(resources), preserveDuplicateTracks});
    // Without a valid saved index there is no place to find, and the model keeps the index as it
    // was read.
    if (!savedIndex || !model.songs_ || model.songs_->empty()) {
        return model;
    }
    // Songs the filter dropped move the saved song forward: find it (or the
    // first kept song that followed it) among the kept ones.
    QHash<const apple::Song *, std::size_t> parsedPosition;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        parsedPosition.insert(parsed[i].get(), i);
    }
    // No readable song at or after the saved one: resume on the last kept.
    const std::size_t anchor =
        savedCurrent ? parsedPosition.value(savedCurrent.get()) : parsed.size();
    // Stands when no kept song reaches the anchor; parsed.size() lies beyond every position and
    // leads here.
    int kept = static_cast<int>(model.songs_->size()) - 1;
    for (std::size_t i = 0; i < model.songs_->size(); ++i) {
        // The constructor keeps the order, so the first hit is the nearest song that follows.
        if (parsedPosition.value((*model.songs_)[i].get()) >= anchor) {
            kept = static_cast<int>(i);
            break;
        }
    }
    model.current_ = kept;
    return model;
}

QString CurrentPlayModel::toString() const {
    return QStringLiteral("CurrentModel = ") +
           (songs_ ? QString::number(songs_->size()) : QStringLiteral("null")) +
           QStringLiteral(", ") + sourceId_.value_or(QStringLiteral("null")) + QStringLiteral(" ") +
           (current_ ? QString::number(*current_) : QStringLiteral("null"));
}

// The lookup indexes are left out, as they derive from the songs. Resources must agree in order as
// well, and a missing list differs from an empty one.
bool CurrentPlayModel::operator==(const CurrentPlayModel &other) const {
    if (current_ != other.current_ || name_ != other.name_ || sourceId_ != other.sourceId_ ||
        preserveDuplicateTracks_ != other.preserveDuplicateTracks_ ||
        !apple::sameValues(songs_, other.songs_)) {
        return false;
    }
    if (resources_.has_value() != other.resources_.has_value()) {
        return false;
    }
    if (resources_) {
        if (resources_->size() != other.resources_->size()) {
            return false;
        }
        for (std::size_t i = 0; i < resources_->size(); ++i) {
            if (!modelSameResource((*resources_)[i], (*other.resources_)[i])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace lirva::app::playback
