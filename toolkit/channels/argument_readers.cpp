/*
 * Reads typed entries out of a call's argument map and builds values for the way back. Each reader
 * looks its key up through member() and checks the kind of the value before converting it, so a
 * bad argument comes out as nullopt and the caller decides whether that matters.
 */
#include "toolkit/channels/argument_readers.h"

#include <cstdint>

namespace lirva::toolkit::channels::args {

namespace {

// The pointer aims into `map` and holds only while that map is alive and unchanged. An entry that
// is null is still found; the callers' kind checks turn it away.
const Value *member(const Value &map, const char *key) {
    if (!map.is_object()) {
        return nullptr;
    }
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

} // namespace

std::optional<QString> text(const Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return toQString(value->get<std::string>());
}

std::optional<QStringList> textList(const Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    list.reserve(static_cast<qsizetype>(value->size()));
    for (const auto &element : *value) {
        // One wrong element discards the whole list: ["a", 5] reads as missing, not as ["a"]. An
        // empty array is valid and gives an empty list.
        if (!element.is_string()) {
            return std::nullopt;
        }
        list << toQString(element.get<std::string>());
    }
    return list;
}

std::optional<bool> flag(const Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    // Read as a double, 0.5 counts as true; an integer read would cut it to 0.
    if (value->is_number_float()) {
        return value->get<double>() != 0.0;
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>() != 0;
    }
    return std::nullopt;
}

std::optional<double> number(const Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

Value textListValue(const QStringList &texts) {
    Value list = Value::array();
    for (const QString &item : texts) {
        list.push_back(toStdString(item));
    }
    return list;
}

Value optionalTextValue(const std::optional<QString> &text) {
    return text ? Value(toStdString(*text)) : Value(nullptr);
}

} // namespace lirva::toolkit::channels::args
