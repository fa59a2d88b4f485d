#pragma once

#include <nlohmann/json_fwd.hpp>

namespace lirva::toolkit {

// The channel value type, declared without the JSON library's templates: for
// public headers that only pass values through (`toolkit/value.h` defines it).
using Value = nlohmann::ordered_json;

} // namespace lirva::toolkit
