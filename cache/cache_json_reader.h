#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace lirva::cache {

// The reader of stored JSON values. It reads what utils::BoundedJson reads,
// to the same value (the same kinds of numbers, a later duplicate key
// winning at the earlier one's place, a byte order mark skipped) and refuses
// what it refuses (a NUL byte ends the text, as there), with the same kinds of errors:
// Json::parse_error for bad syntax or ill-formed UTF-8, Json::out_of_range for a number beyond a
// double and utils::JsonTooDeepError past BoundedJson::kMaxDepth. It builds
// the value as it reads instead of through the JSON library's lexer and
// parser events, which took most of the time of a large stored value's read
// (an album of hundreds of songs).
class CacheJsonReader {
public:
    [[nodiscard]] static nlohmann::ordered_json read(std::string_view text);
};

} // namespace lirva::cache
