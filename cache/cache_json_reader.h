#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

    // A list inside the stored value handed over one element at a time as it
    // is read, instead of built into the value: a value of a thousand songs
    // was a tree of tens of thousands of blocks, made and freed all at once,
    // where one song's blocks made, used and freed in turn stay few and warm.
    struct ListTaker {
        // The member names from the outermost object down to the list.
        std::vector<std::string> path;
        // Each element in turn; it may move from it. What it throws is kept
        // until the whole text is read (a text that then fails to read fails
        // as it would have without a taker) and held in `error`; no element
        // is handed over after that.
        std::function<void(nlohmann::ordered_json &element)> take;

        // After the read: the list was there and was handed over; the value
        // holds an empty list in its place.
        bool taken = false;
        // After the read: a member on the path came twice, where the later
        // value wins, so the text was read again without taking anything.
        // Whatever was handed over before must be dropped.
        bool restarted = false;
        std::exception_ptr error;
    };

    // As `read`, with the list at `taker.path` handed to `taker.take` when
    // the text holds one there (an array; a member of another kind is read
    // into the value as usual). Elements are read under the same nesting
    // bound as in `read`.
    [[nodiscard]] static nlohmann::ordered_json read(std::string_view text, ListTaker &taker);
};

} // namespace lirva::cache
