#pragma once

// The one codec behind every backend wire model. A model is a plain struct
// that lists its fields once, in declaration order, in `fields()`:
//
//     struct ShareClockResponse {
//         std::optional<qint64> serverReceiveTimeMs;
//         std::optional<qint64> serverSendTimeMs;
//
//         LIRVA_API_MODEL(ShareClockResponse);
//         static constexpr auto fields() {
//             return std::tuple{field("serverReceiveTimeMs",
//             &ShareClockResponse::serverReceiveTimeMs),
//                               field("serverSendTimeMs", &ShareClockResponse::serverSendTimeMs)};
//         }
//     };
//
// and its source file says LIRVA_API_MODEL_DEFINE(ShareClockResponse). Reading,
// writing, equality, hash and text form all follow from that list. The kind of
// a field comes from its C++ type:
//
//   QString / qint64 / double / bool / Timestamp / enum / model  required
//   std::optional<...> of those                                    optional
//   std::optional<std::vector<Model>>                             optional list of models
//   std::vector<Model>                                            list of models, never absent
//   QStringList                                                   list of texts, never absent
//   Json                                                          any JSON value (null = absent)
//
// A JSON field is refused (ModelReadError) when its value nests deeper than
// JSON text from outside may; so is any value decoded by type name.
//
// Kinds are strict: an integer field takes only a JSON integer (3.0 and "3"
// read as absent), a boolean only true/false, a text only a text. The one
// lenient kind is double, which also takes integers and numeric texts; NaN
// and the infinities ("nan", "inf") read as absent.

#include "api/models/enum_codec.h"
#include "api/models/model_diagnostics.h"
#include "api/models/model_read_error.h"
#include "api/models/timestamp.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace lirva::api::models {

namespace field_option {
// Credentials, one-time links and lease ids: written to JSON but never shown
// in the text form, which ends up in logs.
inline constexpr unsigned kSecret = 1U << 0U;
// A date-time the contract defines in UTC ("...Utc"): a text without a zone
// designator is read as UTC rather than as local time.
inline constexpr unsigned kUtc = 1U << 1U;
} // namespace field_option

// The definition of one field of model M: how the text form names it, its
// JSON key, the member that holds it and its options.
template <class M, class T>
struct FieldDef {
    using Model = M;
    using Member = T;

    std::string_view name; // as the text form shows it
    std::string_view key;  // the JSON key
    T M::*member;
    unsigned options = 0;

    [[nodiscard]] constexpr bool has(unsigned option) const { return (options & option) != 0; }
};

// A field whose JSON key is its name.
template <class M, class T>
constexpr FieldDef<M, T> field(std::string_view name, T M::*member, unsigned options = 0) {
    return {name, name, member, options};
}

// A field whose JSON key differs from its name.
template <class M, class T>
constexpr FieldDef<M, T> keyedField(std::string_view name, std::string_view key, T M::*member,
                                    unsigned options = 0) {
    return {name, key, member, options};
}

template <class M>
concept WireModel = requires {
    { M::kTypeName } -> std::convertible_to<std::string_view>;
    M::fields();
};

namespace detail {

template <class T>
struct OptionalOf : std::false_type {};
template <class T>
struct OptionalOf<std::optional<T>> : std::true_type {
    using Inner = T;
};

template <class T>
struct VectorOf : std::false_type {};
template <class T>
struct VectorOf<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class>
inline constexpr bool kUnsupportedKind = false;

struct FieldContext {
    std::string_view model;
    std::string_view field;
    unsigned options = 0;
};

// Throws ModelReadError (NestedTooDeeply) when `entry` nests deeper than JSON
// text from outside may (BoundedJson::kMaxDepth): keeping it would make every
// later copy, write, comparison and hash of the model recurse that deep.
void refuseTooDeep(const Json &entry, const FieldContext &ctx);
// The same for a whole value decoded by type name, naming the member of an
// object that is too deep.
void refuseTooDeepModel(const Json &value, std::string_view model);

[[nodiscard]] std::optional<QString> readText(const Json &entry);
[[nodiscard]] std::optional<qint64> readInteger(const Json &entry);
[[nodiscard]] std::optional<bool> readBoolean(const Json &entry);
[[nodiscard]] std::optional<double> readLenientDouble(const Json &entry, const FieldContext &ctx);
// Throws ModelReadError for an integer count beyond the representable range.
[[nodiscard]] std::optional<Timestamp> readDateTime(const Json &entry, const FieldContext &ctx);
// An element that is not a text is dropped and reported; the rest is kept.
[[nodiscard]] QStringList readTextList(const Json *entry, const FieldContext &ctx);
void reportDropped(std::string_view model, std::string_view field, std::size_t index,
                   const QString &reason);
[[noreturn]] void throwMissingRequired(const FieldContext &ctx);

[[nodiscard]] Json textToJson(const QString &text);
[[nodiscard]] QString jsonText(const Json &value);
[[nodiscard]] QString doubleText(double value);
[[nodiscard]] QString latin1View(std::string_view text);

inline constexpr std::size_t kHashTrue = 1231;
inline constexpr std::size_t kHashFalse = 1237;

template <WireModel M>
std::optional<M> readModel(const Json &value);

// Elements that are not objects, or that fail to read (a required field
// missing, say), are dropped and reported; one bad element never costs the
// whole answer.
template <WireModel M>
std::vector<M> readModelList(const Json &value, std::string_view owner, std::string_view field) {
    std::vector<M> out;
    if (!value.is_array()) {
        return out;
    }
    out.reserve(value.size());
    std::size_t index = 0;
    for (const Json &element : value) {
        if (!element.is_object()) {
            reportDropped(owner, field, index, QStringLiteral("not an object"));
        } else {
            try {
                if (auto model = M::fromJson(element)) {
                    out.push_back(std::move(*model));
                }
            } catch (const ModelReadError &error) {
                reportDropped(owner, field, index, QString::fromStdString(error.what()));
            }
        }
        ++index;
    }
    return out;
}

template <class T>
std::optional<T> readValue(const Json &entry, const FieldContext &ctx) {
    if constexpr (std::is_same_v<T, QString>) {
        return readText(entry);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return readInteger(entry);
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBoolean(entry);
    } else if constexpr (std::is_same_v<T, double>) {
        return readLenientDouble(entry, ctx);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return readDateTime(entry, ctx);
    } else if constexpr (WireEnum<T>) {
        return EnumCodec<T>::decode(entry);
    } else if constexpr (VectorOf<T>::value) {
        return readModelList<typename VectorOf<T>::Element>(entry, ctx.model, ctx.field);
    } else if constexpr (WireModel<T>) {
        return T::fromJson(entry);
    } else {
        static_assert(kUnsupportedKind<T>, "unsupported field kind");
    }
}

template <class M, class T>
void readField(const Json &object, M &model, const FieldDef<M, T> &def) {
    const auto it = object.find(def.key);
    const Json *entry = it == object.end() || it->is_null() ? nullptr : &*it;
    const FieldContext ctx{M::kTypeName, def.name, def.options};
    T &out = model.*(def.member);
    if constexpr (std::is_same_v<T, Json>) {
        if (entry != nullptr) {
            refuseTooDeep(*entry, ctx);
        }
        out = entry != nullptr ? *entry : Json();
    } else if constexpr (std::is_same_v<T, QStringList>) {
        out = readTextList(entry, ctx);
    } else if constexpr (OptionalOf<T>::value) {
        out =
            entry != nullptr ? readValue<typename OptionalOf<T>::Inner>(*entry, ctx) : std::nullopt;
    } else if constexpr (VectorOf<T>::value) {
        // A list that is never absent: missing, null or not a list is empty.
        out = entry != nullptr
                  ? readModelList<typename VectorOf<T>::Element>(*entry, ctx.model, ctx.field)
                  : T{};
    } else {
        std::optional<T> value = entry != nullptr ? readValue<T>(*entry, ctx) : std::nullopt;
        if (!value) {
            throwMissingRequired(ctx);
        }
        out = std::move(*value);
    }
}

template <WireModel M>
std::optional<M> readModel(const Json &value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    M model{};
    std::apply([&value, &model](const auto &...def) { (readField(value, model, def), ...); },
               M::fields());
    return model;
}

template <class T>
Json writeValue(const T &value) {
    if constexpr (std::is_same_v<T, QString>) {
        return textToJson(value);
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, bool> ||
                         std::is_same_v<T, double>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return Json(value.toIsoString());
    } else if constexpr (WireEnum<T>) {
        return enumToJson(value);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        Json array = Json::array();
        for (const QString &text : value) {
            array.push_back(textToJson(text));
        }
        return array;
    } else if constexpr (VectorOf<T>::value) {
        Json array = Json::array();
        array.get_ref<Json::array_t &>().reserve(value.size());
        for (const auto &element : value) {
            array.push_back(element.toJson());
        }
        return array;
    } else if constexpr (WireModel<T>) {
        return value.toJson();
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else {
        static_assert(kUnsupportedKind<T>, "unsupported field kind");
    }
}

template <class M, class T>
void writeField(Json::object_t &object, const M &model, const FieldDef<M, T> &def) {
    const T &value = model.*(def.member);
    // Absent fields are left out, never written as null; keys are unique by
    // construction, so entries are appended without a lookup.
    if constexpr (std::is_same_v<T, Json>) {
        if (!value.is_null()) {
            object.emplace_back(std::string(def.key), value);
        }
    } else if constexpr (OptionalOf<T>::value) {
        if (value.has_value()) {
            object.emplace_back(std::string(def.key), writeValue(*value));
        }
    } else {
        object.emplace_back(std::string(def.key), writeValue(value));
    }
}

template <WireModel M>
Json writeModel(const M &model) {
    Json json = Json::object();
    auto &object = json.get_ref<Json::object_t &>();
    std::apply([&object, &model](const auto &...def) { (writeField(object, model, def), ...); },
               M::fields());
    return json;
}

template <WireModel M>
bool equalModels(const M &a, const M &b) {
    if (&a == &b) {
        return true;
    }
    return std::apply(
        [&a, &b](const auto &...def) { return ((a.*(def.member) == b.*(def.member)) && ...); },
        M::fields());
}

template <class T>
std::size_t hashValue(const T &value) {
    if constexpr (OptionalOf<T>::value) {
        return value.has_value() ? hashValue(*value) : 0;
    } else if constexpr (std::is_same_v<T, QString>) {
        return qHash(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? kHashTrue : kHashFalse;
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>) {
        return std::hash<T>{}(value);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return value.hash();
    } else if constexpr (WireEnum<T>) {
        return std::hash<std::string_view>{}(wireText(value)) ^
               std::hash<std::string_view>{}(EnumTraits<T>::kTypeName);
    } else if constexpr (std::is_same_v<T, QStringList> || VectorOf<T>::value) {
        std::size_t hash = 1;
        for (const auto &element : value) {
            hash = hash * 31 + hashValue(element);
        }
        return hash;
    } else if constexpr (WireModel<T>) {
        return value.hashCode();
    } else if constexpr (std::is_same_v<T, Json>) {
        return value.is_null() ? 0 : std::hash<Json>{}(value);
    } else {
        static_assert(kUnsupportedKind<T>, "unsupported field kind");
    }
}

// The sum of the fields' hashes, wrapping, so equal models hash alike.
template <WireModel M>
std::size_t hashModel(const M &model) noexcept {
    return std::apply(
        [&model](const auto &...def) {
            std::size_t sum = 0;
            ((sum += hashValue(model.*(def.member))), ...);
            return sum;
        },
        M::fields());
}

template <class T>
void appendText(QString &out, const T &value) {
    if constexpr (OptionalOf<T>::value) {
        if (value.has_value()) {
            appendText(out, *value);
        } else {
            out += QLatin1String("null");
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        out += value;
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? QLatin1String("true") : QLatin1String("false");
    } else if constexpr (std::is_same_v<T, qint64>) {
        out += QString::number(value);
    } else if constexpr (std::is_same_v<T, double>) {
        out += doubleText(value);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        out += value.toString();
    } else if constexpr (WireEnum<T>) {
        out += wireQString(value);
    } else if constexpr (std::is_same_v<T, QStringList> || VectorOf<T>::value) {
        out += QLatin1Char('[');
        bool first = true;
        for (const auto &element : value) {
            if (!first) {
                out += QLatin1String(", ");
            }
            first = false;
            appendText(out, element);
        }
        out += QLatin1Char(']');
    } else if constexpr (WireModel<T>) {
        out += value.toString();
    } else if constexpr (std::is_same_v<T, Json>) {
        out += jsonText(value);
    } else {
        static_assert(kUnsupportedKind<T>, "unsupported field kind");
    }
}

// "Name[field=value, ...]", secret fields left out entirely.
template <WireModel M>
QString modelText(const M &model) {
    QString out = latin1View(M::kTypeName);
    out += QLatin1Char('[');
    bool first = true;
    std::apply(
        [&out, &first, &model](const auto &...def) {
            const auto appendField = [&out, &first, &model](const auto &s) {
                if (s.has(field_option::kSecret)) {
                    return;
                }
                if (!first) {
                    out += QLatin1String(", ");
                }
                first = false;
                out += latin1View(s.name);
                out += QLatin1Char('=');
                appendText(out, model.*(s.member));
            };
            (appendField(def), ...);
        },
        M::fields());
    out += QLatin1Char(']');
    return out;
}

} // namespace detail

// Lets models key a std::unordered_map or a QHash.
template <WireModel M>
std::size_t qHash(const M &model, std::size_t seed = 0) noexcept {
    return model.hashCode() ^ seed;
}

} // namespace lirva::api::models

template <lirva::api::models::WireModel M>
struct std::hash<M> {
    std::size_t operator()(const M &model) const noexcept { return model.hashCode(); }
};

// Declares a model's operations inside its struct.
#define LIRVA_API_MODEL(Type)                                                                      \
    static constexpr std::string_view kTypeName = #Type;                                           \
    /* The model, or nullopt when `value` is not a JSON object; throws ModelReadError when a  */   \
    /* required field cannot be read. */                                                           \
    [[nodiscard]] static std::optional<Type> fromJson(const ::lirva::api::models::Json &value);    \
    /* Every readable object element of a JSON array, in order; empty for anything else. */        \
    [[nodiscard]] static std::vector<Type> listFromJson(const ::lirva::api::models::Json &value);  \
    [[nodiscard]] ::lirva::api::models::Json toJson() const;                                       \
    [[nodiscard]] std::size_t hashCode() const noexcept;                                           \
    [[nodiscard]] QString toString() const;                                                        \
    friend bool operator==(const Type &a, const Type &b)

// Defines the operations declared by LIRVA_API_MODEL from the model's fields();
// used once, in the model's source file, inside namespace lirva::api::models.
#define LIRVA_API_MODEL_DEFINE(Type)                                                               \
    std::optional<Type> Type::fromJson(const Json &value) {                                        \
        return detail::readModel<Type>(value);                                                     \
    }                                                                                              \
    std::vector<Type> Type::listFromJson(const Json &value) {                                      \
        return detail::readModelList<Type>(value, {}, {});                                         \
    }                                                                                              \
    Json Type::toJson() const {                                                                    \
        return detail::writeModel(*this);                                                          \
    }                                                                                              \
    std::size_t Type::hashCode() const noexcept {                                                  \
        return detail::hashModel(*this);                                                           \
    }                                                                                              \
    QString Type::toString() const {                                                               \
        return detail::modelText(*this);                                                           \
    }                                                                                              \
    bool operator==(const Type &a, const Type &b) {                                                \
        return detail::equalModels(a, b);                                                          \
    }
