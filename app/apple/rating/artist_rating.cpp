/*
 * Converts artist ratings and rating changes between JSON and structs, and reads an older cache
 * document. The readers share two lenient field helpers that turn an absent or unusable field into
 * nullopt, so the reader picks the default for it. Strict checks sit on top and throw
 * ArtistRatingFormatError: a change is checked after its defaults are filled in, and a legacy list
 * may hold nothing but objects.
 */
#include "app/apple/rating/artist_rating.h"

#include <nlohmann/json.hpp>

namespace lirva::app::apple {
namespace {

using Json = nlohmann::ordered_json;

// The text form of a value: a text as is, a number in decimal, anything else
// as its JSON text; none for null or absent.
std::optional<QString> artistRatingText(const Json &map, const char *key) {
    if (!map.is_object() || !map.contains(key) || map.at(key).is_null()) {
        return std::nullopt;
    }
    const Json &value = map.at(key);
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

// Integers pass as they are, floats are cut toward zero (4.9 gives 4), and a string counts if the
// whole of it parses as a decimal integer: "12" gives 12, "1.0" gives none. Null, booleans, arrays
// and objects give none too.
std::optional<qint64> artistRatingInt(const Json &map, const char *key) {
    if (!map.is_object() || !map.contains(key)) {
        return std::nullopt;
    }
    const Json &value = map.at(key);
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        return static_cast<qint64>(value.get<double>());
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

// Anything but an array gives an empty list, while one entry that is no object throws and so drops
// the entries read before it.
std::vector<ArtistRating> artistRatingList(const Json &list, const QString &fallback) {
    std::vector<ArtistRating> ratings;
    if (!list.is_array()) {
        return ratings;
    }
    for (const Json &entry : list) {
        if (!entry.is_object()) {
            throw ArtistRatingFormatError("Invalid legacy artist rating");
        }
        ratings.push_back(ArtistRating::fromJson(entry, fallback));
    }
    return ratings;
}

} // namespace

ArtistRating ArtistRating::fromJson(const Json &map, const QString &fallbackStoreFront) {
    ArtistRating rating;
    rating.id = artistRatingText(map, "id").value_or(QStringLiteral("null"));
    rating.rating = artistRatingInt(map, "rating");
    rating.storeFront = artistRatingText(map, "storeFront").value_or(fallbackStoreFront);
    return rating;
}

Json ArtistRating::toState(const QString &fallbackStoreFront) const {
    Json state = Json::object();
    state["id"] = id.toStdString();
    // An unset rating stays in the document as a null member, and artistRatingInt reads that back
    // as unset.
    state["rating"] = rating ? Json(*rating) : Json(nullptr);
    state["storeFront"] = storeFront.value_or(fallbackStoreFront).toStdString();
    return state;
}

ArtistRatingChange ArtistRatingChange::fromJson(const Json &map) {
    ArtistRatingChange change;
    change.operationId = artistRatingText(map, "operationId").value_or(QString());
    change.artistId = artistRatingText(map, "artistId").value_or(QString());
    change.action = artistRatingText(map, "action").value_or(QString());
    change.rating = static_cast<int>(artistRatingInt(map, "rating").value_or(0));
    change.storeFront = artistRatingText(map, "storeFront").value_or(QString());
    // Also catches absent fields, as their defaults (an empty action, a rating of 0) fail here. A
    // rating stored as the text "1" has been converted by now and passes. The ids and the
    // storefront are not checked and may be empty.
    if ((change.action != QStringLiteral("add") && change.action != QStringLiteral("remove")) ||
        (change.rating != 1 && change.rating != -1)) {
        throw ArtistRatingFormatError("Invalid cached artist rating change");
    }
    return change;
}

Json ArtistRatingChange::toJson() const {
    return {{"operationId", operationId.toStdString()},
            {"artistId", artistId.toStdString()},
            {"action", action.toStdString()},
            {"rating", rating},
            {"storeFront", storeFront.toStdString()}};
}

LegacyArtistRatingCache LegacyArtistRatingCache::fromJson(const Json &map,
                                                          const QString &fallbackStoreFront) {
    LegacyArtistRatingCache cache;
    // `contains` is false for a document that is no object, so such a document leaves `list` unset
    // instead of throwing.
    if (map.contains("data") && !map.at("data").is_null()) {
        if (!map.at("data").is_array()) {
            throw ArtistRatingFormatError("Invalid legacy artist rating cache");
        }
        cache.list = artistRatingList(map.at("data"), fallbackStoreFront);
    }
    // Read second on purpose of precedence: when both members are present this list replaces the
    // one from "data", without merging. A malformed "data" has thrown by then, even if "results"
    // is fine.
    if (map.contains("results") && !map.at("results").is_null()) {
        cache.list = artistRatingList(map.at("results"), fallbackStoreFront);
    }
    return cache;
}

} // namespace lirva::app::apple
