/*
 * Turns a saved station into a JSON map and back. Writing copies the fields as they are and leaves
 * out an absent title or url. Reading is the strict side: it converts simple values to text,
 * tidies the id and storefront, and gives up on the whole station if either fails its pattern.
 */
#include "app/playback/saved_station_playback.h"

#include <QtCore/QRegularExpression>

#include <nlohmann/json.hpp>

namespace lirva::app::playback {

namespace {

using Json = nlohmann::ordered_json;

// A value "converted to text" as the stored document may hold it: texts as
// they are, numbers and booleans in their JSON form.
std::optional<QString> savedStationText(const Json &value) {
    // Texts must be caught before dump(), which would put quotes around them.
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number() || value.is_boolean()) {
        return QString::fromStdString(value.dump());
    }
    // Arrays and objects have no text form here, so an id stored as one rejects the station, while
    // a title stored as one is merely dropped.
    return std::nullopt;
}

std::optional<QString> savedStationField(const Json &map, const char *key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) {
        return std::nullopt;
    }
    return savedStationText(*found);
}

} // namespace

Json SavedStationPlayback::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["storefront"] = storefront.toStdString();
    if (title) {
        map["title"] = title->toStdString();
    }
    if (url) {
        map["url"] = url->toStdString();
    }
    return map;
}

std::optional<SavedStationPlayback> SavedStationPlayback::fromMap(const Json &value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    static const QRegularExpression idPattern(QStringLiteral("^(?:ra|st)\\.[A-Za-z0-9-]+$"));
    static const QRegularExpression storefrontPattern(QStringLiteral("^[a-z]{2}$"));
    const auto id = savedStationField(value, "id");
    const auto storefront = savedStationField(value, "storefront");
    if (!id || !storefront) {
        return std::nullopt;
    }
    SavedStationPlayback station;
    // Trimmed and lowered before matching, so " US " is accepted and kept as "us". The id keeps
    // its case, since its pattern admits both.
    station.id = id->trimmed();
    station.storefront = storefront->trimmed().toLower();
    if (!idPattern.match(station.id).hasMatch() ||
        !storefrontPattern.match(station.storefront).hasMatch()) {
        return std::nullopt;
    }
    station.title = savedStationField(value, "title");
    station.url = savedStationField(value, "url");
    return station;
}

} // namespace lirva::app::playback
