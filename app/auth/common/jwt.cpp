/*
 * Reads the payload of a three-part token without verifying its signature. The middle part is
 * padded to plain base64, decoded to bytes, then to UTF-8 text and JSON, with an empty optional
 * for a failure on the way. Jwt::parse turns such a failure into an exception, while
 * ApiOld::isUsableToken takes the same steps and answers false, then compares the expiry with the
 * given time.
 */
#include "app/auth/common/jwt.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

#include <limits>

namespace lirva::app::auth {

namespace {

// Strict: bytes that are not base64 or not UTF-8 give nothing.
std::optional<utils::Json> jwtDecodeJson(const QString &base64) {
    const auto decoded = QByteArray::fromBase64Encoding(
        base64.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64.size() % 4 != 0) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when the result is converted to QString, so hasError must be asked
    // after this line. Stateless makes a sequence cut off at the end an error rather than
    // something to continue later.
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    try {
        return utils::JsonSync::decode(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// base64url to base64 with its padding; nothing for a length of 1 modulo 4.
std::optional<QString> jwtPadded(QString part) {
    part.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // Each 4 characters stand for 3 bytes: "eyJ9" passes as it is, "e30" becomes "e30=". One
    // left-over character holds 6 bits, less than a byte, so no padding can complete it.
    switch (part.size() % 4) {
    case 0:
        return part;
    case 2:
        return part + QStringLiteral("==");
    case 3:
        return part + QStringLiteral("=");
    default:
        return std::nullopt;
    }
}

} // namespace

utils::Json Jwt::parse(const QString &token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        throw JwtFormatError("invalid token");
    }
    const std::optional<QString> padded = jwtPadded(parts[1]);
    if (!padded) {
        throw JwtFormatError("Illegal base64url string!\"");
    }
    const std::optional<utils::Json> payload = jwtDecodeJson(*padded);
    if (!payload) {
        throw JwtFormatError("invalid payload encoding");
    }
    if (!payload->is_object()) {
        throw JwtFormatError("invalid payload");
    }
    return *payload;
}

std::optional<utils::Json> Jwt::parse(const std::optional<QString> &token) {
    if (!token) {
        return std::nullopt;
    }
    return parse(*token);
}

bool Jwt::hasNonEmptyClaim(const utils::Json &claims, const char *name) {
    if (!claims.is_object()) {
        return false;
    }
    const auto it = claims.find(name);
    if (it == claims.end() || it->is_null()) {
        return false;
    }
    if (it->is_string()) {
        return !it->get<std::string>().empty();
    }
    // Any other value's text form ("42", "true", "{}") is never empty.
    return true;
}

bool ApiOld::isUsableToken(const QString &token, qint64 nowSeconds) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return false;
    }
    const std::optional<QString> padded = jwtPadded(parts[1]);
    if (!padded) {
        return false;
    }
    const std::optional<utils::Json> payload = jwtDecodeJson(*padded);
    if (!payload || !payload->is_object()) {
        return false;
    }
    const auto exp = payload->find("exp");
    // A fraction such as 1700000000.5 or a quoted number is refused.
    if (exp == payload->end() || !exp->is_number_integer()) {
        return false;
    }
    if (exp->is_number_unsigned()) {
        // A value above the signed 64-bit maximum would turn negative in the cast and look
        // expired, so it counts as still ahead.
        const auto value = exp->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()) ||
               nowSeconds < static_cast<qint64>(value);
    }
    return nowSeconds < exp->get<qint64>();
}

} // namespace lirva::app::auth
