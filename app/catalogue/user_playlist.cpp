/*
 * Converts shared playlists between JSON and structs of optional values, in both directions.
 * Reading sends each value through one field lookup and then a lenient converter to text or
 * integer, so a missing key, a null and a value of an unusable kind all end as an empty optional.
 * Writing skips empty optionals, which keeps absence intact over a round trip. The outer playlist
 * hands its nested list data to that struct's own pair of methods.
 */
#include "app/catalogue/user_playlist.h"

#include "utils/color_extensions.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace lirva::app::catalogue {
namespace {

// The result refers into `map` or to one shared null, so it must not be used after `map` is gone.
// Callers can convert it straight away without testing whether the key was there.
const apple::Json &userPlaylistField(const apple::Json &map, const char *key) {
    static const apple::Json kNull;
    if (!map.is_object()) {
        return kNull;
    }
    const auto found = map.find(key);
    return found == map.end() ? kNull : *found;
}

// Any scalar as text: numbers and booleans as written, strings as they are.
std::optional<QString> userPlaylistText(const apple::Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number_integer()) {
        return QString::number(value.get<qint64>());
    }
    if (value.is_number_float()) {
        return QString::number(value.get<double>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Null, arrays and objects have no text form.
    return std::nullopt;
}

// Takes a whole number from three forms: 1, 1.9 and the text "1" all give 1, while the text "1.9"
// and a boolean give none.
std::optional<qint64> userPlaylistInt(const apple::Json &value) {
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // Only a number a 64-bit integer can hold; others have no meaning
        // as a kind or an access mode.
        const double number = std::trunc(value.get<double>());
        // The bounds lie just inside the qint64 range (about 9.22e18 either way), because casting
        // a double outside that range is undefined behaviour.
        if (std::isfinite(number) && number >= -9.2e18 && number <= 9.2e18) {
            return static_cast<qint64>(number);
        }
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

void userPlaylistPut(apple::Json &map, const char *key, const std::optional<QString> &value) {
    if (value) {
        map[key] = value->toStdString();
    }
}

} // namespace

UserPlaylistData UserPlaylistData::fromMap(const apple::Json &map) {
    UserPlaylistData data;
    data.name = userPlaylistText(userPlaylistField(map, "name"));
    data.description = userPlaylistText(userPlaylistField(map, "description"));
    data.link = userPlaylistText(userPlaylistField(map, "link"));
    data.accessMode = userPlaylistInt(userPlaylistField(map, "accessMode"));
    // A missing or non-array value leaves the list absent, while an empty array gives a list that
    // is present and empty; toJson keeps the two apart.
    if (const apple::Json &isrcs = userPlaylistField(map, "songIsrcs"); isrcs.is_array()) {
        QStringList list;
        for (const apple::Json &isrc : isrcs) {
            // An entry without a text form is skipped and the rest close up: ["A", null, 7]
            // becomes "A", "7".
            if (std::optional<QString> text = userPlaylistText(isrc)) {
                list.push_back(*text);
            }
        }
        data.songIsrcs = list;
    }
    data.updated = userPlaylistText(userPlaylistField(map, "updated"));
    data.imageUrl = userPlaylistText(userPlaylistField(map, "imageUrl"));
    if (std::optional<QString> colour = userPlaylistText(userPlaylistField(map, "bgColor"))) {
        data.bgColor = utils::MapOptStringToColor::toColor(*colour);
    }
    return data;
}

// Writes the values as held, not as received: an access mode read from the text "2" goes out as
// the number 2, and a name read from the number 7 as the text "7".
apple::Json UserPlaylistData::toJson() const {
    apple::Json map = apple::Json::object();
    userPlaylistPut(map, "name", name);
    userPlaylistPut(map, "description", description);
    userPlaylistPut(map, "link", link);
    if (accessMode) {
        map["accessMode"] = *accessMode;
    }
    if (songIsrcs) {
        apple::Json list = apple::Json::array();
        for (const QString &isrc : *songIsrcs) {
            list.push_back(isrc.toStdString());
        }
        map["songIsrcs"] = std::move(list);
    }
    userPlaylistPut(map, "updated", updated);
    userPlaylistPut(map, "imageUrl", imageUrl);
    if (bgColor) {
        // The colour code comes without its "#", so the sign is added here.
        map["bgColor"] =
            (QStringLiteral("#") + utils::ColorExtensions::colorCode(*bgColor)).toStdString();
    }
    return map;
}

UserPlaylist UserPlaylist::fromMap(const apple::Json &map) {
    UserPlaylist playlist;
    playlist.deviceId = userPlaylistText(userPlaylistField(map, "deviceId"));
    playlist.userId = userPlaylistText(userPlaylistField(map, "userId"));
    playlist.appleId = userPlaylistText(userPlaylistField(map, "appleId"));
    playlist.storeFrontId = userPlaylistText(userPlaylistField(map, "storeFrontId"));
    playlist.shareId = userPlaylistText(userPlaylistField(map, "shareId"));
    playlist.userPlaylistType = userPlaylistInt(userPlaylistField(map, "userPlaylistType"));
    // An empty object still gives list data, with each of its fields absent; anything but an
    // object gives no list data at all.
    if (const apple::Json &data = userPlaylistField(map, "userPlaylistData"); data.is_object()) {
        playlist.userPlaylistData = UserPlaylistData::fromMap(data);
    }
    playlist.created = userPlaylistText(userPlaylistField(map, "created"));
    return playlist;
}

apple::Json UserPlaylist::toJson() const {
    apple::Json map = apple::Json::object();
    userPlaylistPut(map, "deviceId", deviceId);
    userPlaylistPut(map, "userId", userId);
    userPlaylistPut(map, "appleId", appleId);
    userPlaylistPut(map, "storeFrontId", storeFrontId);
    userPlaylistPut(map, "shareId", shareId);
    if (userPlaylistType) {
        map["userPlaylistType"] = *userPlaylistType;
    }
    if (userPlaylistData) {
        map["userPlaylistData"] = userPlaylistData->toJson();
    }
    userPlaylistPut(map, "created", created);
    return map;
}

} // namespace lirva::app::catalogue
