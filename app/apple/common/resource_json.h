#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lirva::app::apple {

using Json = utils::Json;

// A resource whose JSON has the wrong shape where a shape is required (a
// nested object that is not an object, a strict list that is not a list, a
// list element that must be an object). The text names the model and the key,
// never the value. A missing required value raises utils::RequiredException.
class ResourceReadError : public std::runtime_error {
public:
    ResourceReadError(std::string_view model, std::string_view key, std::string_view problem);
};

// Takes the genre names of every song read (the genre filter learns new names
// from them). It may be called from any thread that parses.
class GenreNameSink {
public:
    virtual ~GenreNameSink() = default;
    virtual void add(const QStringList &names) = 0;

    // The app's genre filter, which every read feeds unless its context
    // says otherwise; none until the filter is up. The filter installs
    // itself once it has loaded and takes itself out when it goes.
    [[nodiscard]] static GenreNameSink *app();
    static void setApp(GenreNameSink *sink);
};

// What a parser hands down to every song it reads.
struct ReadContext {
    // The storefront the data was requested in.
    std::optional<QString> currentStoreFront;
    // The user's own storefront at the time of the parse; a song map that
    // carries none takes this one.
    std::optional<QString> userStoreFront;
    // Where the songs' genre names go: the app's genre filter unless a
    // reader says otherwise (copies of songs already known say none).
    GenreNameSink *genres = GenreNameSink::app();
};

// Reading and writing rules shared by every resource of the music service.
namespace resource_json {

// The member `key` of `map` (null when absent or when `map` is no object).
[[nodiscard]] const Json &at(const Json &map, std::string_view key);

// The value's text form: a text as is, a number in decimal, a boolean as
// "true"/"false", a list or object as JSON text; nothing for null.
[[nodiscard]] std::optional<QString> textOf(const Json &value);
[[nodiscard]] std::optional<QString> text(const Json &map, std::string_view key);
[[nodiscard]] std::optional<qint64> integer(const Json &map, std::string_view key);
[[nodiscard]] std::optional<bool> boolean(const Json &map, std::string_view key);
[[nodiscard]] std::optional<QColor> color(const Json &map, std::string_view key);
// Genre names and the like: nothing but the text entries; empty when absent
// or not a list.
[[nodiscard]] QStringList textList(const Json &map, std::string_view key);

// A nested object: nullptr when absent or null; any other value than an
// object is logged as a cast failure and fails the parse.
[[nodiscard]] const Json *object(const Json &map, std::string_view key, std::string_view model);
// As `object`, but a value of another kind is only logged and read as none.
[[nodiscard]] const Json *lenientObject(const Json &map, std::string_view key);
// A list that must be one: nullptr when absent or null; any other value fails.
[[nodiscard]] const Json *strictList(const Json &map, std::string_view key, std::string_view model);
// A list read leniently: nullptr when absent; another value is logged and
// read as none.
[[nodiscard]] const Json *lenientList(const Json &map, std::string_view key);
// True for an object element; anything else is logged as a cast failure.
[[nodiscard]] bool isObjectElement(const Json &element);
// Logs a list element that is no object, then fails the parse.
void requireObjectElement(const Json &element, std::string_view model, std::string_view key);

// The "error" entries of a response: logged, never kept.
void dropErrors(const Json &map);
// "results" of a response is cast to an object a decoded value never is:
// logged and ignored.
void ignoreResults(const Json &map);

// Writing: an absent value writes nothing.
void put(Json &map, std::string_view key, const std::optional<QString> &value);
void put(Json &map, std::string_view key, const std::optional<qint64> &value);
void put(Json &map, std::string_view key, const std::optional<bool> &value);
void put(Json &map, std::string_view key, const std::optional<QColor> &value);
void putText(Json &map, std::string_view key, const QString &value);
void putList(Json &map, std::string_view key, const QStringList &values);
// A written nested value; null writes nothing.
void putJson(Json &map, std::string_view key, Json value);

[[nodiscard]] Json textJson(const std::optional<QString> &value);

} // namespace resource_json

} // namespace lirva::app::apple
