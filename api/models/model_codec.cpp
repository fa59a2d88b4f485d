/*
 * Reads single JSON values into Qt and standard types and turns them back into JSON or text, as
 * the non-template half of the codec. The readField and readValue templates call the readers,
 * passing a FieldContext where an error must name the model and field. A value of the wrong kind
 * gives nullopt; readField then leaves an optional field empty or calls throwMissingRequired.
 * ModelReadError is kept for excessive nesting, out-of-range timestamps and missing required
 * fields, while a bad element of a text list is only reported.
 */
#include "api/models/model_codec.h"

#include "utils/bounded_json.h"
#include "utils/dynamic_casts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace lirva::api::models::detail {

namespace {

// The length is passed along, so a NUL inside the text does not cut it short.
QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string tooDeepDetail() {
    return "nested deeper than " + std::to_string(utils::BoundedJson::kMaxDepth) +
           " arrays and objects";
}

} // namespace

void refuseTooDeep(const Json &entry, const FieldContext &ctx) {
    if (utils::BoundedJson::exceedsDepth(entry)) {
        throw ModelReadError(ModelReadError::Kind::NestedTooDeeply, std::string(ctx.model),
                             std::string(ctx.field), tooDeepDetail());
    }
}

// Checking member by member lets the error name the key at fault; a too-deep array has no such
// key, so its field name stays empty.
void refuseTooDeepModel(const Json &value, std::string_view model) {
    if (value.is_object()) {
        // Each member is one level below the object.
        for (const auto &[key, member] : value.get_ref<const Json::object_t &>()) {
            if (utils::BoundedJson::exceedsDepth(member, utils::BoundedJson::kMaxDepth - 1)) {
                throw ModelReadError(ModelReadError::Kind::NestedTooDeeply, std::string(model), key,
                                     tooDeepDetail());
            }
        }
    } else if (utils::BoundedJson::exceedsDepth(value)) {
        throw ModelReadError(ModelReadError::Kind::NestedTooDeeply, std::string(model), {},
                             tooDeepDetail());
    }
}

std::optional<QString> readText(const Json &entry) {
    if (!entry.is_string()) {
        return std::nullopt;
    }
    return fromUtf8(entry.get_ref<const Json::string_t &>());
}

std::optional<qint64> readInteger(const Json &entry) {
    // Tested first because is_number_integer is also true for unsigned values.
    // 9223372036854775808, one above the qint64 maximum, gives nullopt here instead of wrapping to
    // a negative number.
    if (entry.is_number_unsigned()) {
        // Positive integers parse as unsigned; beyond 64-bit signed they are
        // no integer of the contract.
        const auto value = entry.get<Json::number_unsigned_t>();
        if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(value);
    }
    if (entry.is_number_integer()) {
        return static_cast<qint64>(entry.get<Json::number_integer_t>());
    }
    return std::nullopt;
}

std::optional<bool> readBoolean(const Json &entry) {
    if (!entry.is_boolean()) {
        return std::nullopt;
    }
    return entry.get<bool>();
}

std::optional<double> readLenientDouble(const Json &entry, const FieldContext &ctx) {
    // A double unchanged, an integer widened, a numeric text parsed; any
    // other kind is logged as a cast error by the cast itself, with the
    // value written out, which must not recurse too deep.
    if (entry.is_structured()) {
        refuseTooDeep(entry, ctx);
    }
    return utils::DynamicCasts::asDouble(entry);
}

// An out-of-range number throws even for an optional field, so it fails the whole model or, inside
// a model list, costs that element. A fraction or any other kind is merely absent.
std::optional<Timestamp> readDateTime(const Json &entry, const FieldContext &ctx) {
    if (entry.is_number_integer()) {
        const bool isUnsigned = entry.is_number_unsigned();
        // Clamping keeps a huge unsigned count huge: a plain cast would turn 18446744073709551615
        // into -1, one millisecond before the epoch.
        const auto ms =
            isUnsigned
                ? static_cast<qint64>(std::min<Json::number_unsigned_t>(
                      entry.get<Json::number_unsigned_t>(),
                      static_cast<Json::number_unsigned_t>(std::numeric_limits<qint64>::max())))
                : static_cast<qint64>(entry.get<Json::number_integer_t>());
        auto timestamp = Timestamp::fromEpochMilliseconds(ms, true);
        if (!timestamp) {
            throw ModelReadError(ModelReadError::Kind::OutOfRange, std::string(ctx.model),
                                 std::string(ctx.field),
                                 "milliseconds since the epoch out of range");
        }
        return timestamp;
    }
    if (entry.is_string()) {
        return Timestamp::parseIso(std::string_view(entry.get_ref<const Json::string_t &>()),
                                   (ctx.options & field_option::kUtc) != 0);
    }
    return std::nullopt;
}

QStringList readTextList(const Json *entry, const FieldContext &ctx) {
    QStringList out;
    // A null pointer stands for a missing or null entry; that and a value that is no list both
    // give an empty list without a report.
    if (entry == nullptr || !entry->is_array()) {
        return out;
    }
    out.reserve(static_cast<qsizetype>(entry->size()));
    // Counts source positions, dropped ones included: ["a", 5, "b"] yields a and b and reports
    // index 1.
    std::size_t index = 0;
    for (const Json &element : *entry) {
        if (element.is_string()) {
            out.push_back(fromUtf8(element.get_ref<const Json::string_t &>()));
        } else {
            reportDropped(ctx.model, ctx.field, index, QStringLiteral("not a text"));
        }
        ++index;
    }
    return out;
}

void reportDropped(std::string_view model, std::string_view field, std::size_t index,
                   const QString &reason) {
    ModelDiagnostics::reportDroppedElement(DroppedElement{model, field, index, reason});
}

// Both causes share one message because readField holds only an empty optional by then.
void throwMissingRequired(const FieldContext &ctx) {
    throw ModelReadError(ModelReadError::Kind::MissingRequired, std::string(ctx.model),
                         std::string(ctx.field), "required field missing or of another kind");
}

Json textToJson(const QString &text) {
    return Json(text.toStdString());
}

QString jsonText(const Json &value) {
    // Replacing rather than throwing on bad UTF-8: the text form never fails.
    return fromUtf8(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString doubleText(double value) {
    // NaN and the infinities leave before to_chars, whose "nan" and "inf" contain neither a dot
    // nor an e and would gain ".0" below.
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // Without a format, to_chars writes the shortest text that reads back as the same double, at
    // most 24 characters, so 32 suffice.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // Whole numbers keep a fraction so a double never reads like an integer.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        // 3 becomes 3.0, while 0.5 and 1e+100 stay as they are.
        text += QLatin1String(".0");
    }
    return text;
}

// Despite the name this copies, so the result may outlive the argument.
QString latin1View(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace lirva::api::models::detail
