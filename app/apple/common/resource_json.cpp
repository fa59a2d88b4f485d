/*
 * Holds the basic steps by which the models read JSON values and write them back. Readers fetch
 * through `at` and treat null as absent; they differ in how they take a value of the wrong kind.
 * `object`, `strictList` and `requireObjectElement` throw `ResourceReadError`, which ends the
 * parse, while the lenient readers and `textList` carry on without the value. On the writing side,
 * `put` and `putJson` leave out absent values, whereas `putText` and `putList` write their key
 * every time. The process-wide genre name sink is also kept here.
 */
#include "app/apple/common/resource_json.h"

#include "utils/color_extensions.h"
#include "utils/dynamic_casts.h"

#include <atomic>

namespace lirva::app::apple {

namespace {

// Builds texts such as "RelationshipResponse.data: an element is not an object". The offending
// value is not part of it; `object` and `strictList` log that before they throw.
std::string resourceReadErrorText(std::string_view model, std::string_view key,
                                  std::string_view problem) {
    std::string text(model);
    text += '.';
    text += key;
    text += ": ";
    text += problem;
    return text;
}

void logWrongKind(std::string_view method, std::string_view type, const Json &value) {
    utils::cast_detail::logCastError(QStringLiteral("Cast as exception"),
                                     utils::cast_detail::asTErrorText(method, type, value));
}

std::string keyString(std::string_view key) {
    return std::string(key);
}

// Being local to the function, the pointer is initialised on first use, so it is ready even for
// callers that run during static initialisation. It is null until `setApp` is called and does not
// own the sink, which must therefore outlive its registration.
std::atomic<GenreNameSink *> &appGenreNameSink() {
    static std::atomic<GenreNameSink *> sink{nullptr};
    return sink;
}

} // namespace

GenreNameSink *GenreNameSink::app() {
    // The acquire here pairs with the release in `setApp`: a thread that sees the new pointer also
    // sees everything written to the sink before it was registered.
    return appGenreNameSink().load(std::memory_order_acquire);
}

void GenreNameSink::setApp(GenreNameSink *sink) {
    appGenreNameSink().store(sink, std::memory_order_release);
}

ResourceReadError::ResourceReadError(std::string_view model, std::string_view key,
                                     std::string_view problem)
    : std::runtime_error(resourceReadErrorText(model, key, problem)) {}

namespace resource_json {

const Json &at(const Json &map, std::string_view key) {
    return utils::DynamicCasts::field(map, key);
}

// Accepts a value of any kind, so an id sent as the number 42 reads the same as the string "42".
// Only null and discarded values give none; an empty string stays a present, empty text.
std::optional<QString> textOf(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return std::nullopt;
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // Kept apart from the signed case because values above the `qint64` maximum would come out
    // negative: 18446744073709551615 would read as "-1".
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    // Fractions, arrays and objects end up here and become their encoded JSON text.
    default:
        return QString::fromStdString(utils::JsonSync::encode(value));
    }
}

std::optional<QString> text(const Json &map, std::string_view key) {
    return textOf(at(map, key));
}

std::optional<qint64> integer(const Json &map, std::string_view key) {
    return utils::DynamicCasts::asInt(at(map, key));
}

std::optional<bool> boolean(const Json &map, std::string_view key) {
    return utils::DynamicCasts::asBool(at(map, key));
}

std::optional<QColor> color(const Json &map, std::string_view key) {
    const Json &found = at(map, key);
    // A string is parsed straight from its UTF-8 bytes, without a `QString` in between. Other
    // kinds take the `textOf` route, so the number 112233 is parsed as the text "112233".
    if (found.is_string()) {
        return utils::MapOptStringToColor::toColorUtf8(found.get_ref<const std::string &>());
    }
    const std::optional<QString> value = textOf(found);
    if (!value) {
        return std::nullopt;
    }
    return utils::MapOptStringToColor::toColor(*value);
}

// Never fails the parse: ["Pop", null, 7] gives just "Pop", with the null skipped silently and the
// 7 logged. An absent list and an empty one both give an empty result.
QStringList textList(const Json &map, std::string_view key) {
    QStringList out;
    const Json &value = at(map, key);
    if (value.is_null()) {
        return out;
    }
    if (!value.is_array()) {
        logWrongKind("asList", "List<String>", value);
        return out;
    }
    for (const Json &entry : value) {
        if (entry.is_string()) {
            out.push_back(QString::fromStdString(entry.get_ref<const std::string &>()));
        } else if (!entry.is_null()) {
            logWrongKind("asList", "String", entry);
        }
    }
    return out;
}

// The returned pointer refers into `map`, so it must not be used after the map is changed or
// destroyed. Null means absent, never a wrong kind, which throws.
const Json *object(const Json &map, std::string_view key, std::string_view model) {
    const Json &value = at(map, key);
    if (value.is_null()) {
        return nullptr;
    }
    if (!value.is_object()) {
        logWrongKind("asMap", "Map<String, dynamic>", value);
        throw ResourceReadError(model, key, "not an object");
    }
    return &value;
}

const Json *lenientObject(const Json &map, std::string_view key) {
    return utils::DynamicCasts::asMap(at(map, key));
}

const Json *strictList(const Json &map, std::string_view key, std::string_view model) {
    const Json &value = at(map, key);
    if (value.is_null()) {
        return nullptr;
    }
    if (!value.is_array()) {
        logWrongKind("asList", "List", value);
        throw ResourceReadError(model, key, "not a list");
    }
    return &value;
}

// Unlike `strictList`, a wrong kind gives the same null as an absent key, so the caller cannot
// tell the two apart.
const Json *lenientList(const Json &map, std::string_view key) {
    const Json &value = at(map, key);
    if (value.is_null()) {
        return nullptr;
    }
    if (!value.is_array()) {
        logWrongKind("asList", "List", value);
        return nullptr;
    }
    return &value;
}

bool isObjectElement(const Json &element) {
    return utils::DynamicCasts::asMap(element) != nullptr;
}

void requireObjectElement(const Json &element, std::string_view model, std::string_view key) {
    if (!isObjectElement(element)) {
        throw ResourceReadError(model, key, "an element is not an object");
    }
}

// Any value other than null is logged, whatever its kind, and nothing is thrown, so the rest of
// the response can still be read.
void dropErrors(const Json &map) {
    const Json &errors = at(map, "error");
    if (!errors.is_null()) {
        logWrongKind("asList", "List<Error>", errors);
    }
}

void ignoreResults(const Json &map) {
    const Json &results = at(map, "results");
    if (!results.is_null()) {
        logWrongKind("as", "ResponseResults", results);
    }
}

// `map` should already be an object: indexing by key throws on an array or a string, and a null
// map would stay null if every value were absent. A key already in the map is overwritten.
void put(Json &map, std::string_view key, const std::optional<QString> &value) {
    if (value) {
        map[keyString(key)] = value->toStdString();
    }
}

void put(Json &map, std::string_view key, const std::optional<qint64> &value) {
    if (value) {
        map[keyString(key)] = *value;
    }
}

void put(Json &map, std::string_view key, const std::optional<bool> &value) {
    if (value) {
        map[keyString(key)] = *value;
    }
}

void put(Json &map, std::string_view key, const std::optional<QColor> &value) {
    if (value) {
        map[keyString(key)] = utils::ColorExtensions::colorCode(*value).toStdString();
    }
}

void putText(Json &map, std::string_view key, const QString &value) {
    map[keyString(key)] = value.toStdString();
}

// An empty list is written as [], so the key is there even without values.
void putList(Json &map, std::string_view key, const QStringList &values) {
    Json list = Json::array();
    for (const QString &value : values) {
        list.push_back(value.toStdString());
    }
    map[keyString(key)] = std::move(list);
}

void putJson(Json &map, std::string_view key, Json value) {
    if (!value.is_null()) {
        map[keyString(key)] = std::move(value);
    }
}

// None becomes JSON null, which `putJson` then leaves out of the map.
Json textJson(const std::optional<QString> &value) {
    return value ? Json(value->toStdString()) : Json();
}

} // namespace resource_json

} // namespace lirva::app::apple
