#pragma once

#include "utils/base_exception.h"
#include "utils/json_sync.h"
#include "utils/type_name.h"

#include <QtCore/QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lirva::utils {

// One named value of an enumeration, for `asEnum`.
template <typename E>
struct EnumName {
    E value;
    std::string_view name;
};

namespace cast_detail {

template <typename T>
struct Traits;

template <>
struct Traits<bool> {
    static constexpr std::string_view kName = "bool";
    static bool matches(const Json &v) { return v.is_boolean(); }
    static bool get(const Json &v) { return v.get<bool>(); }
};

template <>
struct Traits<qint64> {
    static constexpr std::string_view kName = "int";
    static bool matches(const Json &v) {
        return v.is_number_integer() &&
               (!v.is_number_unsigned() ||
                v.get<std::uint64_t>() <=
                    static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()));
    }
    static qint64 get(const Json &v) { return v.get<qint64>(); }
};

template <>
struct Traits<int> {
    static constexpr std::string_view kName = "int";
    static bool matches(const Json &v) {
        if (!Traits<qint64>::matches(v)) {
            return false;
        }
        const qint64 value = v.get<qint64>();
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    }
    static int get(const Json &v) { return static_cast<int>(v.get<qint64>()); }
};

// NaN and the infinities are no value a field can hold: JSON has no text for
// them (they write back as null) and NaN is not even equal to itself.
template <>
struct Traits<double> {
    static constexpr std::string_view kName = "double";
    static bool matches(const Json &v) {
        return v.is_number_float() && std::isfinite(v.get<double>());
    }
    static double get(const Json &v) { return v.get<double>(); }
};

template <>
struct Traits<QString> {
    static constexpr std::string_view kName = "String";
    static bool matches(const Json &v) { return v.is_string(); }
    static QString get(const Json &v) {
        return QString::fromStdString(v.get_ref<const std::string &>());
    }
};

template <>
struct Traits<std::string> {
    static constexpr std::string_view kName = "String";
    static bool matches(const Json &v) { return v.is_string(); }
    static std::string get(const Json &v) { return v.get<std::string>(); }
};

// Any non-null value.
template <>
struct Traits<Json> {
    static constexpr std::string_view kName = "dynamic";
    static bool matches(const Json &v) { return !v.is_null(); }
    static Json get(const Json &v) { return v; }
};

// The texts of the cast diagnostics.
QString valueText(const Json &value);
QString runtimeTypeName(const Json &value);
void logCastError(const QString &logMessage, const QString &errorText);
QString asTErrorText(std::string_view method, std::string_view type, const Json &value);
QString numberErrorText(std::string_view method, std::string_view type, const Json &value);
QString enumErrorText(const Json &value, const QString &enumName, const QString &cause);
QString asrNullText(std::string_view method, std::string_view type);
QString asrWrongText(std::string_view method, std::string_view type, const Json &value);

} // namespace cast_detail

// Checked casts of loosely typed JSON values. Optional casts turn a value of
// the wrong kind into nothing and log the mismatch (logger "core", tag
// "DynamicCasts"); an absent value is nothing without a log. Required casts
// throw `RequiredException`. Numbers keep their JSON kind: 3 is an integer,
// 3.0 is not; the text "3" is not a number except where a cast says it
// parses texts.
class DynamicCasts {
public:
    // The member `key` of an object; null when absent or when `object` is not one.
    [[nodiscard]] static const Json &field(const Json &object, std::string_view key);

    template <typename T>
    [[nodiscard]] static std::optional<T> asT(const Json &value, std::string_view method = "asT") {
        if (value.is_null()) {
            return std::nullopt;
        }
        if (cast_detail::Traits<T>::matches(value)) {
            return cast_detail::Traits<T>::get(value);
        }
        cast_detail::logCastError(
            QStringLiteral("Cast as exception"),
            cast_detail::asTErrorText(method, cast_detail::Traits<T>::kName, value));
        return std::nullopt;
    }

    [[nodiscard]] static std::optional<qint64> asInt(const Json &value);
    // A double, an integer widened or a numeric text parsed; NaN and the
    // infinities (the texts "nan" and "inf" among them) are nothing.
    [[nodiscard]] static std::optional<double> asDouble(const Json &value);
    [[nodiscard]] static std::optional<bool> asBool(const Json &value);
    [[nodiscard]] static std::optional<QString> asString(const Json &value);
    // The value itself when it is an object, else null (logged unless absent).
    [[nodiscard]] static const Json *asMap(const Json &value);

    template <typename T>
    [[nodiscard]] static std::optional<std::vector<std::optional<T>>> asList(const Json &value) {
        if (value.is_null()) {
            return std::nullopt;
        }
        if (!value.is_array()) {
            cast_detail::logCastError(QStringLiteral("Cast as exception"),
                                      cast_detail::asTErrorText("asList", "List", value));
            return std::nullopt;
        }
        std::vector<std::optional<T>> list;
        list.reserve(value.size());
        for (const Json &element : value) {
            list.push_back(asT<T>(element));
        }
        return list;
    }

    template <typename E>
    [[nodiscard]] static std::optional<E> asEnum(const Json &value,
                                                 std::span<const EnumName<E>> values) {
        if (value.is_null()) {
            return std::nullopt;
        }
        QString cause;
        if (value.is_number_integer()) {
            if (const std::optional<E> found = byIndex(value, values)) {
                return found;
            }
            cause = indexCause(value, values.size());
        } else if (value.is_string()) {
            return byName(value, values);
        } else {
            cause = kindCause(value);
        }
        cast_detail::logCastError(QStringLiteral("Cast as exception:"),
                                  cast_detail::enumErrorText(value, shortTypeName<E>(), cause));
        return std::nullopt;
    }

    template <typename T>
    [[nodiscard]] static T asrT(const Json &value, std::string_view method = "asrT") {
        if (value.is_null()) {
            throw RequiredException(
                cast_detail::asrNullText(method, cast_detail::Traits<T>::kName));
        }
        if (!cast_detail::Traits<T>::matches(value)) {
            throw RequiredException(
                cast_detail::asrWrongText(method, cast_detail::Traits<T>::kName, value));
        }
        return cast_detail::Traits<T>::get(value);
    }

    [[nodiscard]] static qint64 asrInt(const Json &value) { return asrT<qint64>(value, "asrInt"); }
    // Any finite number; NaN and the infinities raise like a wrong kind.
    [[nodiscard]] static double asrDouble(const Json &value);
    // The text form of any non-null value (a text as is, anything else as JSON).
    [[nodiscard]] static QString asrString(const Json &value);
    [[nodiscard]] static bool asrBool(const Json &value);
    [[nodiscard]] static const Json &asrMap(const Json &value);

    template <typename T>
    [[nodiscard]] static std::vector<T> asrList(const Json &value) {
        return requiredList<T>(value, "asrList");
    }
    template <typename T>
    [[nodiscard]] static std::vector<T> asrSafeList(const Json &value) {
        return requiredList<T>(value, "asList");
    }

    template <typename E>
    [[nodiscard]] static E asrEnum(const Json &value, std::span<const EnumName<E>> values) {
        QString cause;
        if (value.is_null()) {
            cause = QStringLiteral("value is null");
        } else if (value.is_number_integer()) {
            if (const std::optional<E> found = byIndex(value, values)) {
                return *found;
            }
            cause = indexCause(value, values.size());
        } else if (value.is_string()) {
            if (const std::optional<E> found = byName(value, values)) {
                return *found;
            }
            cause = QStringLiteral("no value is named ") + cast_detail::valueText(value);
        } else {
            cause = kindCause(value);
        }
        throw RequiredException(cast_detail::enumErrorText(value, shortTypeName<E>(), cause));
    }

private:
    template <typename T>
    static std::vector<T> requiredList(const Json &value, std::string_view method) {
        if (value.is_null()) {
            throw RequiredException(cast_detail::asrNullText(method, "List"));
        }
        if (!value.is_array()) {
            throw RequiredException(cast_detail::asrWrongText(method, "List", value));
        }
        std::vector<T> list;
        list.reserve(value.size());
        for (const Json &element : value) {
            list.push_back(asrT<T>(element));
        }
        return list;
    }

    template <typename E>
    static std::optional<E> byIndex(const Json &value, std::span<const EnumName<E>> values) {
        if (!cast_detail::Traits<qint64>::matches(value)) {
            return std::nullopt;
        }
        const qint64 index = value.get<qint64>();
        if (index < 0 || static_cast<std::size_t>(index) >= values.size()) {
            return std::nullopt;
        }
        return values[static_cast<std::size_t>(index)].value;
    }

    template <typename E>
    static std::optional<E> byName(const Json &value, std::span<const EnumName<E>> values) {
        const QString wanted = QString::fromStdString(value.get<std::string>()).toLower();
        for (const EnumName<E> &entry : values) {
            if (QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()))
                    .toLower() == wanted) {
                return entry.value;
            }
        }
        return std::nullopt;
    }

    static QString indexCause(const Json &value, std::size_t count);
    static QString kindCause(const Json &value);
};

} // namespace lirva::utils
