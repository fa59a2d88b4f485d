/*
 * Converts loosely typed JSON values into C++ types and builds the texts that report a mismatch.
 * The optional casts test for null first, then for the kinds they accept; a kind left over is
 * logged through logCastError and gives nothing. The required casts throw RequiredException with a
 * text from the same group of helpers. The templates in the header call these helpers too, so a
 * change of wording here shows in both families.
 */
#include "utils/dynamic_casts.h"

#include "utils/logger_di.h"
#include "utils/stack_trace.h"
#include "utils/x_string.h"

#include <cmath>
#include <stdexcept>

namespace lirva::utils {

namespace cast_detail {

namespace {

// Quotes a name for the optional casts' texts. The length is passed along because a string_view
// need not end in a zero byte.
QString q(std::string_view text) {
    return QLatin1Char('"') + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) +
           QLatin1Char('"');
}

QString str(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// A string comes out without JSON quotes or escapes, which is why asrString can return this text
// as its result.
QString valueText(const Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string &>());
    }
    // JSON text has no word for these and would write null.
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        const double number = value.get<double>();
        return std::isnan(number)
                   ? QStringLiteral("NaN")
                   : (number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    }
    return QString::fromStdString(JsonSync::encode(value));
}

// Both integer kinds read as "int", so a message does not show whether a number was stored signed
// or unsigned.
QString runtimeTypeName(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::array:
        return QStringLiteral("List");
    case Json::value_t::object:
        return QStringLiteral("Map");
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("unknown");
}

// The text is wrapped in a runtime_error only to hand the logger an error object; it is not
// thrown.
void logCastError(const QString &logMessage, const QString &errorText) {
    LoggerDi::logger(QStringLiteral("core"))
        .e(logMessage, LogError(std::runtime_error(errorText.toStdString())),
           QStringLiteral("DynamicCasts"), StackTrace::current(2));
}

QString asTErrorText(std::string_view method, std::string_view type, const Json &value) {
    return QStringLiteral("as for method = ") + q(method) + QStringLiteral(" - and type = ") +
           q(type) + QStringLiteral(" not applied for ") + valueText(value);
}

// Names the kind found as well as the value: true given to asInt ends in "not applied for bool,
// value = true".
QString numberErrorText(std::string_view method, std::string_view type, const Json &value) {
    return QStringLiteral("as for method = ") + q(method) + QStringLiteral(" - and type = ") +
           q(type) + QStringLiteral(" not applied for ") + runtimeTypeName(value) +
           QStringLiteral(", value = ") + valueText(value);
}

// Serves asEnum and asrEnum alike; the cause at the end tells which test failed.
QString enumErrorText(const Json &value, const QString &enumName, const QString &cause) {
    return QStringLiteral("The value(") + valueText(value) +
           QStringLiteral(") cannot be converted to Enum ") + enumName +
           QStringLiteral(
               " (method asEnum),\nthe cause can be a new value from a server.\nDetails: ") +
           cause;
}

QString asrNullText(std::string_view method, std::string_view type) {
    return QStringLiteral("as required for method = ") + str(method) +
           QStringLiteral(" - and type = ") + str(type) +
           QStringLiteral(" not applied for null value");
}

QString asrWrongText(std::string_view method, std::string_view type, const Json &value) {
    return QStringLiteral("Cast exception as required for method = ") + str(method) +
           QStringLiteral(" - and type = ") + str(type) + QStringLiteral(" not applied for ") +
           valueText(value);
}

} // namespace cast_detail

// The result refers into the object or to one shared null, so it can go straight into a cast and a
// missing key acts like an explicit null. The caller must keep the object alive and unchanged
// while using the reference.
const Json &DynamicCasts::field(const Json &object, std::string_view key) {
    static const Json kNull;
    if (!object.is_object()) {
        return kNull;
    }
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

std::optional<qint64> DynamicCasts::asInt(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    // Fails for an unsigned number above 9223372036854775807, which then reaches the log below
    // instead of wrapping to a negative value.
    if (cast_detail::Traits<qint64>::matches(value)) {
        return value.get<qint64>();
    }
    if (value.is_string()) {
        // The parser's answer is passed on as it is, with no log from this function.
        return XNString::toInt(cast_detail::Traits<QString>::get(value));
    }
    cast_detail::logCastError(QStringLiteral("Cast as exception"),
                              cast_detail::numberErrorText("asInt", "int", value));
    return std::nullopt;
}

namespace {

// Drops NaN and the infinities without a log, unlike a value of the wrong kind.
std::optional<double> finiteDouble(std::optional<double> value) {
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<double> DynamicCasts::asDouble(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number_float()) {
        return finiteDouble(value.get<double>());
    }
    if (value.is_number_integer()) {
        // Unsigned numbers are read as 64-bit unsigned so that those above the signed maximum stay
        // positive. Integers beyond 2^53 may be rounded by the widening.
        return value.is_number_unsigned() ? static_cast<double>(value.get<std::uint64_t>())
                                          : static_cast<double>(value.get<qint64>());
    }
    if (value.is_string()) {
        // QString::toDouble reads "nan" and "inf" too.
        return finiteDouble(XNString::toDouble(cast_detail::Traits<QString>::get(value)));
    }
    cast_detail::logCastError(QStringLiteral("Cast as exception"),
                              cast_detail::numberErrorText("asDouble", "double", value));
    return std::nullopt;
}

std::optional<bool> DynamicCasts::asBool(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    // The integer 1 is true and other integers are false, not nothing: 0, 2 and -1 all give false.
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? value.get<std::uint64_t>() == 1U
                                          : value.get<qint64>() == 1;
    }
    if (value.is_string()) {
        // The whole text is compared without regard to case, so "TRUE" is true, while "1" and
        // "yes" are false without a log.
        return cast_detail::Traits<QString>::get(value).toLower() == QStringLiteral("true");
    }
    // No boolean gets this far, so asT cannot match; the call is there to log the mismatch under
    // this method's name and return nothing.
    return asT<bool>(value, "asBool");
}

std::optional<QString> DynamicCasts::asString(const Json &value) {
    return asT<QString>(value, "asString");
}

// The pointer is to the argument itself, not to a copy, so it must not outlive that value.
const Json *DynamicCasts::asMap(const Json &value) {
    if (value.is_null()) {
        return nullptr;
    }
    if (value.is_object()) {
        return &value;
    }
    cast_detail::logCastError(QStringLiteral("Cast as exception"),
                              cast_detail::asTErrorText("asMap", "Map<String, dynamic>", value));
    return nullptr;
}

double DynamicCasts::asrDouble(const Json &value) {
    if (value.is_null()) {
        throw RequiredException(cast_detail::asrNullText("asrDouble", "double"));
    }
    // Integers pass here, though asrT<double> refuses them: 3 gives 3.0, while the text "3"
    // throws. The kind is tested first because get<double> on a text would throw the JSON
    // library's own exception.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw RequiredException(cast_detail::asrWrongText("asrDouble", "double", value));
    }
    return value.get<double>();
}

QString DynamicCasts::asrString(const Json &value) {
    if (value.is_null()) {
        throw RequiredException(cast_detail::asrNullText("asrString", "String"));
    }
    return cast_detail::valueText(value);
}

// Accepts what asBool accepts, so an integer or a text gives a result and does not throw.
bool DynamicCasts::asrBool(const Json &value) {
    const std::optional<bool> result = asBool(value);
    if (!result) {
        throw RequiredException(cast_detail::asrNullText("asBool", "bool"));
    }
    return *result;
}

const Json &DynamicCasts::asrMap(const Json &value) {
    if (value.is_null()) {
        throw RequiredException(cast_detail::asrNullText("asrMap", "Map<String, dynamic>"));
    }
    if (!value.is_object()) {
        throw RequiredException(cast_detail::asrWrongText("asrMap", "Map<String, dynamic>", value));
    }
    return value;
}

// Indexes count from 0, so with three values the index 3 reads "index 3 is outside the 3 values".
QString DynamicCasts::indexCause(const Json &value, std::size_t count) {
    return QStringLiteral("index ") + cast_detail::valueText(value) +
           QStringLiteral(" is outside the ") + QString::number(count) + QStringLiteral(" values");
}

QString DynamicCasts::kindCause(const Json &value) {
    return QStringLiteral("value must be \"int\" or \"String\" type but it is \"") +
           cast_detail::runtimeTypeName(value) + QStringLiteral("\" type");
}

} // namespace lirva::utils
