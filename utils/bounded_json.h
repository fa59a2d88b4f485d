#pragma once

#include "utils/json_sync.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <string_view>

namespace lirva::utils {

// JSON text from outside read with a bound on nesting. Copying, writing,
// comparing and hashing a value all recurse once per level, so a body of
// twenty thousand nested arrays would overflow the stack long after it was
// parsed; it is refused while it is read instead, before any of it is built.
class BoundedJson {
public:
    // The deepest nesting of arrays and objects accepted: [[1]] is two deep,
    // a scalar none. The same bound as the binary channel codec.
    static constexpr std::size_t kMaxDepth = 256;

    // The value of a JSON text, as Json::parse reads it (the whole text, no
    // comments; a later duplicate key wins). Throws Json::parse_error for bad
    // syntax, Json::out_of_range for a number beyond a double and
    // JsonTooDeepError for nesting deeper than kMaxDepth.
    [[nodiscard]] static Json parse(std::string_view text);
    [[nodiscard]] static Json parse(const QByteArray &text);
    [[nodiscard]] static Json parse(const QString &text);

    // Whether `value` nests deeper than `limit`. Looks no deeper than
    // limit + 1 and does not recurse, so it is safe on any value however it
    // was built.
    [[nodiscard]] static bool exceedsDepth(const Json &value, std::size_t limit = kMaxDepth);
};

// JSON text nested deeper than BoundedJson::kMaxDepth. One of the JSON
// library's exceptions, so a caller that catches every bad JSON text
// (Json::exception) catches this too.
class JsonTooDeepError : public Json::exception {
public:
    explicit JsonTooDeepError(std::size_t limit);

    [[nodiscard]] std::size_t limit() const noexcept { return m_limit; }

private:
    std::size_t m_limit;
};

} // namespace lirva::utils
