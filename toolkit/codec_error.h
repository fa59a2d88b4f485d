#pragma once

#include <stdexcept>
#include <string>

namespace lirva::toolkit {

// A message that is not a well-formed standard-codec value (truncated,
// oversized, of an unknown type, too deeply nested) or a value that the codec
// cannot represent.
class CodecError : public std::runtime_error {
public:
    explicit CodecError(const std::string &what) : std::runtime_error(what) {}
};

} // namespace lirva::toolkit
