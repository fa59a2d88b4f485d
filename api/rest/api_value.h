#pragma once

#include "api/models/any_model.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace lirva::api::rest {

struct ApiMapEntry;

// A value decoded by type name: none, a scalar, a backend model or
// enumeration constant, or a list or map of such values.
struct ApiValue {
    using List = std::vector<ApiValue>;
    // A named struct rather than std::pair: a pair of an incomplete type
    // cannot be instantiated inside the class that completes it, which
    // clang's library checks refuse.
    using Map = std::vector<ApiMapEntry>;

    std::variant<std::monostate, QString, qint64, double, bool, QDateTime, models::AnyModel, List,
                 Map>
        value;

    [[nodiscard]] bool isNone() const { return std::holds_alternative<std::monostate>(value); }
};

// One key of a decoded map, in answer order.
struct ApiMapEntry {
    QString first;
    ApiValue second;
};

// A decoded value that is not of the kind the caller asked for: a fault of
// the program or of the backend's contract, never mapped to ApiException.
class ApiTypeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The type switch: `value` read as the type `typeName` names ("String",
// "int", "double", "bool", "DateTime", a backend model or enumeration,
// "List<X>", "Map<String,X>"). Spaces in the name are ignored.
[[nodiscard]] ApiValue fromJson(const models::Json &value, QString typeName);

// A decoded single result as the model T; ApiTypeError for anything else.
template <class T>
[[nodiscard]] T modelOf(const ApiValue &decoded) {
    if (const auto *any = std::get_if<models::AnyModel>(&decoded.value)) {
        if (const T *model = any->as<T>()) {
            return *model;
        }
    }
    throw ApiTypeError("The answer is not of the operation's result type");
}

// A decoded list result as a list of T in answer order; ApiTypeError when
// it is no list or any element is not a T.
template <class T>
[[nodiscard]] std::vector<T> modelListOf(const ApiValue &decoded) {
    const auto *list = std::get_if<ApiValue::List>(&decoded.value);
    if (list == nullptr) {
        throw ApiTypeError("The answer is not a list");
    }
    std::vector<T> models;
    models.reserve(list->size());
    for (const ApiValue &element : *list) {
        models.push_back(modelOf<T>(element));
    }
    return models;
}

} // namespace lirva::api::rest
