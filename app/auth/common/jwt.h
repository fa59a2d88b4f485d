#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <optional>
#include <stdexcept>

namespace lirva::app::auth {

// A token or its payload could not be read. The message never holds the
// token.
class JwtFormatError : public std::runtime_error {
public:
    explicit JwtFormatError(const std::string &what) : std::runtime_error(what) {}
};

// The claims of a JSON Web Token, read without checking its signature: the
// backend that issued it checks that; the app only reads what it says.
class Jwt {
public:
    // The payload object of a three-part token. Throws JwtFormatError:
    // "invalid token" unless there are exactly three parts, "Illegal
    // base64url string!\"" for a payload length of 1 modulo 4, "invalid
    // payload" for a payload that is not a JSON object, "invalid payload
    // encoding" for bytes that are not base64, UTF-8 or JSON.
    [[nodiscard]] static utils::Json parse(const QString &token);
    // None for none.
    [[nodiscard]] static std::optional<utils::Json> parse(const std::optional<QString> &token);

    // Whether the claim holds a text form that is not empty (a number counts).
    [[nodiscard]] static bool hasNonEmptyClaim(const utils::Json &claims, const char *name);
};

// The developer token's check.
class ApiOld {
public:
    // Exactly three parts, a base64url payload of UTF-8 JSON that is an
    // object with an integer "exp", and `nowSeconds` (whole seconds since the
    // Unix epoch) before it. No signature, no other claim, no skew margin.
    [[nodiscard]] static bool isUsableToken(const QString &token, qint64 nowSeconds);
};

} // namespace lirva::app::auth
