/*
 * Turns a song whose fields are untyped variants into a JSON object and its text. Each field goes
 * through one conversion that picks the JSON kind from the type the variant holds at run time.
 */
#include "app/catalogue/native_song.h"

#include <nlohmann/json.hpp>

namespace lirva::app::catalogue {
namespace {

// The value as the player sent it: texts, numbers and truth values keep
// their kind; anything else is written as its text.
NativeSong::Json nativeSongValue(const QVariant &value) {
    // Tested before the type, since a typed variant without a value would otherwise come out as 0,
    // false or empty text.
    if (!value.isValid() || value.isNull()) {
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

} // namespace

NativeSong NativeSong::withId(const QString &id) {
    NativeSong song;
    song.id = id;
    return song;
}

NativeSong::Json NativeSong::toMap() const {
    // The ordered JSON type keeps insertion order, so the order of these lines is the order of the
    // keys. For withId("a1") the id is "a1" and the other nine values are null.
    Json map = Json::object();
    map["id"] = nativeSongValue(id);
    map["mediaType"] = nativeSongValue(mediaType);
    map["title"] = nativeSongValue(title);
    map["artist"] = nativeSongValue(artist);
    map["rating"] = nativeSongValue(rating);
    map["albumTitle"] = nativeSongValue(albumTitle);
    map["isCloudItem"] = nativeSongValue(isCloudItem);
    map["releaseDate"] = nativeSongValue(releaseDate);
    map["playCount"] = nativeSongValue(playCount);
    map["lyrics"] = nativeSongValue(lyrics);
    return map;
}

QString NativeSong::toJson() const {
    return QString::fromStdString(toMap().dump());
}

} // namespace lirva::app::catalogue
