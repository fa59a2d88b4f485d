/*
 * Converts the host's loosely typed report of the playing item into a NowPlayingItem, and writes
 * such an item back out as a map, JSON or one readable line. Reading goes through two steps: a
 * field is looked up under the app's own key, then for some fields under the player's property
 * name, and whatever is found is normalised to text. Counts, the media type and the cloud flag are
 * then parsed from that text, so a number and its text form are treated alike. Unusable values
 * become missing or a default instead of failing the whole item.
 */
#include "app/services/common/now_playing_item.h"

#include "toolkit/value.h"

#include "app/apple/common/isrc_key.h"

namespace lirva::app::services::common {

namespace {

using toolkit::Value;

// A value as text, the way the player's answer is read: texts as they are,
// numbers and flags in their text form; null and containers count as missing.
std::optional<QString> nowPlayingText(const Value &value) {
    if (value.is_string()) {
        return toolkit::toQString(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Must come before the float case and split by sign: an unsigned value above the qint64
    // maximum would not survive a signed read.
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                          : QString::number(value.get<qint64>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (number == static_cast<double>(static_cast<qint64>(number))) {
            // A whole float keeps its decimal, so 3.0 becomes "3.0" and not "3". Such a text does
            // not parse as an integer, so a count sent as a float ends up as none.
            return QString::number(static_cast<qint64>(number)) + QStringLiteral(".0");
        }
        // 17 significant digits are enough to restore the same double from the text.
        return QString::number(number, 'g', 17);
    }
    return std::nullopt;
}

// The app's own key wins whenever it holds anything but null. A container or an empty text there
// still counts as the answer, and the player's key is not tried; only a missing or null entry
// falls through to it.
std::optional<QString> nowPlayingField(const Value &map, const char *key,
                                       const char *playerKey = nullptr) {
    const auto own = map.find(key);
    if (own != map.end() && !own->is_null()) {
        return nowPlayingText(*own);
    }
    if (playerKey != nullptr) {
        const auto fallback = map.find(playerKey);
        if (fallback != map.end()) {
            return nowPlayingText(*fallback);
        }
    }
    return std::nullopt;
}

// "0" when missing; none when not an integer.
std::optional<qint64> nowPlayingCount(const std::optional<QString> &text) {
    bool ok = false;
    // A missing count is 0, but a present text that fails to parse, the empty one included, is
    // none. Callers can therefore tell "not reported" from "not readable" only by the latter being
    // unset.
    const qint64 value = text.value_or(QStringLiteral("0")).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

Value textOrNull(const std::optional<QString> &text) {
    return text ? Value(toolkit::toStdString(*text)) : Value(nullptr);
}

template <typename T>
Value numberOrNull(const std::optional<T> &value) {
    return value ? Value(*value) : Value(nullptr);
}

QString orNull(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("null"));
}

} // namespace

// The order of the fields does not matter, as each is read from the map on its own; one bad field
// leaves the others intact.
std::optional<NowPlayingItem> NowPlayingItem::fromMap(const Value &map) {
    if (!map.is_object() || map.empty()) {
        return std::nullopt;
    }
    NowPlayingItem item;
    item.id = nowPlayingField(map, "id", "MPMediaItemPropertyPlaybackStoreID");
    // An empty id is stored as missing, so code that tests whether the id is set need not test for
    // emptiness too.
    if (item.id && item.id->isEmpty()) {
        item.id.reset();
    }
    const auto mediaType = nowPlayingField(map, "mediaType", "MPMediaItemPropertyMediaType");
    // The texts are compared exactly, not as bit flags: 2049 is listed beside 2048 because no mask
    // is applied, and any other value, or a missing one, gives none. An item read here thus always
    // has a media type set.
    if (mediaType == QStringLiteral("1")) {
        item.mediaType = MediaType::audio;
    } else if (mediaType == QStringLiteral("2048") || mediaType == QStringLiteral("2049")) {
        item.mediaType = MediaType::video;
    } else {
        item.mediaType = MediaType::none;
    }
    item.title = nowPlayingField(map, "title", "MPMediaItemPropertyTitle");
    item.artist = nowPlayingField(map, "artist", "MPMediaItemPropertyArtist");
    item.rating = nowPlayingCount(nowPlayingField(map, "rating", "MPMediaItemPropertyRating"));
    item.artwork = nowPlayingField(map, "artwork");
    item.albumTitle = nowPlayingField(map, "albumTitle", "MPMediaItemPropertyAlbumTitle");
    // Text compared without regard to case, so a real true and "TRUE" both count. A number 1
    // becomes "1" and gives false, as does a missing field, so the flag is always set after
    // reading.
    item.isCloudItem = nowPlayingField(map, "isCloudItem", "MPMediaItemPropertyIsCloudItem")
                           .value_or(QString())
                           .toLower() == QStringLiteral("true");
    item.releaseDate = nowPlayingField(map, "releaseDate", "MPMediaItemPropertyReleaseDate");
    item.albumArtistPersistentID = nowPlayingField(map, "albumArtistPersistentID");
    item.artistPersistentID = nowPlayingField(map, "artistPersistentID");
    item.playCount =
        nowPlayingCount(nowPlayingField(map, "playCount", "MPMediaItemPropertyPlayCount"));
    item.lyrics = nowPlayingField(map, "lyrics");
    item.isrc = apple::isrcKey(nowPlayingField(map, "isrc"));
    item.playbackEntryId = nowPlayingField(map, "playbackEntryId");
    // Unlike isCloudItem, only a real boolean is taken; a text "true" leaves the flag unset, which
    // keeps "not reported" apart from false.
    if (const auto preview = map.find("isPreview"); preview != map.end() && preview->is_boolean()) {
        item.isPreview = preview->get<bool>();
    }
    return item;
}

// Missing fields are written as null, so the keys are present whatever the item holds. isPreview
// is the exception and is left out when unset.
Value NowPlayingItem::toMap() const {
    Value map = Value::object();
    map["id"] = textOrNull(id);
    // Writes the enum's name from common::toString, not the number that fromMap matched.
    map["mediaType"] =
        mediaType ? Value(toolkit::toStdString(common::toString(*mediaType))) : Value(nullptr);
    map["title"] = textOrNull(title);
    map["artist"] = textOrNull(artist);
    map["rating"] = numberOrNull(rating);
    map["artwork"] = textOrNull(artwork);
    map["albumTitle"] = textOrNull(albumTitle);
    map["isCloudItem"] = numberOrNull(isCloudItem);
    map["releaseDate"] = textOrNull(releaseDate);
    map["albumArtistPersistentID"] = textOrNull(albumArtistPersistentID);
    map["artistPersistentID"] = textOrNull(artistPersistentID);
    map["playCount"] = numberOrNull(playCount);
    map["lyrics"] = textOrNull(lyrics);
    map["isrc"] = textOrNull(isrc);
    map["playbackEntryId"] = textOrNull(playbackEntryId);
    if (isPreview) {
        map["isPreview"] = *isPreview;
    }
    return map;
}

QString NowPlayingItem::toJson() const {
    return toolkit::toQString(toMap().dump());
}

// Prints a selection of the fields, and a missing one appears as null, just as a field holding the
// text "null" would.
QString NowPlayingItem::toString() const {
    const auto number = [](const std::optional<qint64> &value) {
        return value ? QString::number(*value) : QStringLiteral("null");
    };
    const QString cloud = isCloudItem
                              ? (*isCloudItem ? QStringLiteral("true") : QStringLiteral("false"))
                              : QStringLiteral("null");
    return QStringLiteral("NowPlayingItem(id: ") + orNull(id) + QStringLiteral(",title: ") +
           orNull(title) + QStringLiteral(", artist: ") + orNull(artist) +
           QStringLiteral(", rating: ") + number(rating) + QStringLiteral(",  isCloudItem: ") +
           cloud + QStringLiteral(",  playCount: ") + number(playCount) +
           QStringLiteral(", lyrics: ") + orNull(lyrics) + QStringLiteral(")");
}

} // namespace lirva::app::services::common
