/*
 * Looks up one JSON object member and converts it to text according to its type.
 */
#include "utils/json_text.h"

#include <string>

namespace lirva::utils {

std::optional<QString> jsonTextAt(const Json &map, const char *key) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) {
        return std::nullopt;
    }
    // dump() would put quotes around a string, so strings are extracted directly.
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    return QString::fromStdString(found->dump());
}

} // namespace lirva::utils
