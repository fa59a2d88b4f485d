#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::utils {

// The member `key` of `map` as text: a text as is, any other value as its
// JSON text; none when it is absent or null, or `map` is no object.
[[nodiscard]] std::optional<QString> jsonTextAt(const Json &map, const char *key);

} // namespace lirva::utils
