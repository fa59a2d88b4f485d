/*
 * Turns a JSON value into an ApiValue by following a type name. fromJson strips the spaces and
 * enters the switch, which tries scalars, then registered models, then lists and maps. Containers
 * call the switch again for each element with the inner type name, so nesting follows the name's
 * structure. The rules report through a flag whether a name applied at all, and the switch turns
 * failures into ApiException 500, except logic errors, which pass unchanged.
 */
#include "api/rest/api_value.h"

#include "api/client/api_exception.h"
#include "api/models/model_registry.h"
#include "utils/stack_trace.h"

#include <QtCore/QRegularExpression>

namespace lirva::api::rest {

namespace {

using client::ApiException;

// A text the switch could not read as the number it asked for.
class ApiValueFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives a string without JSON quotes and anything else as its JSON text, so the number 5 can be
// read as "5" and a null becomes "null".
QString apiValueText(const models::Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

// Declared ahead because the rules and the switch call each other for nested types.
ApiValue apiValueSwitch(const models::Json &value, const QString &name);

// Sets matched to false only when no rule fits, which keeps that case apart from a rule that fits
// and yields none.
ApiValue apiValueRules(const models::Json &value, const QString &name, bool &matched) {
    matched = true;
    if (name == QLatin1String("String")) {
        return ApiValue{apiValueText(value)};
    }
    if (name == QLatin1String("int")) {
        // Only JSON integers take the direct way. The text "12" is parsed to 12, while 3.0 is read
        // as the text 3.0 and fails.
        if (value.is_number_integer()) {
            return ApiValue{value.get<qint64>()};
        }
        bool ok = false;
        const qint64 number = apiValueText(value).toLongLong(&ok, 10);
        if (!ok) {
            throw ApiValueFormatError("Not a decimal integer");
        }
        return ApiValue{number};
    }
    if (name == QLatin1String("double")) {
        if (value.is_number()) {
            return ApiValue{value.get<double>()};
        }
        bool ok = false;
        const double number = apiValueText(value).toDouble(&ok);
        if (!ok) {
            throw ApiValueFormatError("Not a number");
        }
        return ApiValue{number};
    }
    if (name == QLatin1String("bool")) {
        if (value.is_boolean()) {
            return ApiValue{value.get<bool>()};
        }
        const QString text = apiValueText(value).toLower();
        // Unlike the numbers, this never fails on odd input: true in any case and 1 give true,
        // everything else gives false.
        return ApiValue{text == QLatin1String("true") || text == QLatin1String("1")};
    }
    if (name == QLatin1String("DateTime")) {
        if (!value.is_string()) {
            throw ApiTypeError("A date-time must be a text");
        }
        const QDateTime parsed = QDateTime::fromString(apiValueText(value), Qt::ISODateWithMs);
        // An unreadable date text becomes none, whereas a value that is not a text throws above.
        return parsed.isValid() ? ApiValue{parsed} : ApiValue{};
    }
    const QByteArray utf8 = name.toUtf8();
    // The view points into utf8, which must stay alive until the lookup is done.
    const std::string_view plain(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (const auto decode = models::ModelRegistry::instance().find(plain)) {
        std::optional<models::AnyModel> model = decode(value);
        return model ? ApiValue{std::move(*model)} : ApiValue{};
    }
    // The greedy group runs to the last bracket: Map<String,List<int>> yields List<int> as the
    // inner name.
    static const QRegularExpression listName(QStringLiteral("^List<(.*)>$"));
    static const QRegularExpression mapName(QStringLiteral("^Map<String,(.*)>$"));
    // The JSON kind must agree with the name. A null or an object asked for as List<int> matches
    // nothing and ends as the "suitable class" failure.
    if (value.is_array()) {
        const QRegularExpressionMatch match = listName.match(name);
        if (match.hasMatch()) {
            const QString inner = match.captured(1);
            ApiValue::List list;
            list.reserve(value.size());
            for (const models::Json &element : value) {
                list.push_back(apiValueSwitch(element, inner));
            }
            return ApiValue{std::move(list)};
        }
    }
    if (value.is_object()) {
        const QRegularExpressionMatch match = mapName.match(name);
        if (match.hasMatch()) {
            const QString inner = match.captured(1);
            ApiValue::Map map;
            for (const auto &[key, element] : value.items()) {
                map.push_back(
                    ApiMapEntry{QString::fromStdString(key), apiValueSwitch(element, inner)});
            }
            return ApiValue{std::move(map)};
        }
    }
    matched = false;
    return {};
}

ApiValue apiValueSwitch(const models::Json &value, const QString &name) {
    bool matched = false;
    ApiValue result;
    try {
        result = apiValueRules(value, name, matched);
    } catch (const ApiTypeError &) {
        throw;
    } catch (const std::logic_error &) {
        // ApiTypeError is a logic_error, so a wrong kind deep inside a list reaches the caller
        // unwrapped.
        throw;
    } catch (const std::exception &) {
        // Unreadable numbers, models and nested failures: each level wraps.
        throw ApiException(500, QStringLiteral("Exception during deserialization."),
                           std::current_exception(), utils::StackTrace::current());
    }
    if (!matched) {
        throw ApiException(500,
                           QStringLiteral("Could not find a suitable class for deserialization"));
    }
    return result;
}

} // namespace

ApiValue fromJson(const models::Json &value, QString typeName) {
    typeName.remove(QLatin1Char(' '));
    return apiValueSwitch(value, typeName);
}

} // namespace lirva::api::rest
