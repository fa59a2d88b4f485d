/*
 * Turns typed values into the text the cache stores, and back. The three decode overloads end in
 * one function, which reads the JSON, then checks whether its outermost value is of the wanted
 * shape, and reports the outcome as a status. The scalar pairs convert plain text, and the number
 * decoders return an empty optional for text they cannot read. No state is kept between calls.
 */
#include "cache/cache_value_codec.h"

#include "cache/cache_json_reader.h"

#include <QtCore/QLocale>

#include <cmath>
#include <string_view>

namespace lirva::cache {

namespace {

using JsonShape = CacheValueCodec::JsonShape;
using DecodeStatus = CacheValueCodec::DecodeStatus;

// Borrows the bytes, so the array must outlive the view.
std::string_view utf8View(const QByteArray &text) {
    return {text.constData(), static_cast<std::size_t>(text.size())};
}

// With a taker, elements are handed over during the read, before the rest of the text has been
// parsed. The status can therefore be invalid after elements have already been taken.
CacheValueCodec::Decoded cacheValueDecode(const QByteArray &text, JsonShape shape,
                                          CacheJsonReader::ListTaker *taker = nullptr) {
    if (text.isEmpty()) {
        return {};
    }
    // A stored value is read with the same nesting bound as any JSON from
    // outside: a file that was tampered with must not overflow the stack.
    nlohmann::ordered_json value;
    try {
        value = taker != nullptr ? CacheJsonReader::read(utf8View(text), *taker)
                                 : CacheJsonReader::read(utf8View(text));
    } catch (const nlohmann::ordered_json::exception &) {
        return {DecodeStatus::invalid, {}};
    }
    const bool matches = shape == JsonShape::object ? value.is_object() : value.is_array();
    if (!matches) {
        return {DecodeStatus::wrongShape, {}};
    }
    return {DecodeStatus::ok, std::move(value)};
}

} // namespace

CacheValueCodec::Decoded CacheValueCodec::decode(const QString &text, JsonShape shape) {
    return cacheValueDecode(text.toUtf8(), shape);
}

CacheValueCodec::Decoded CacheValueCodec::decode(const QByteArray &text, JsonShape shape) {
    return cacheValueDecode(text, shape);
}

CacheValueCodec::Decoded CacheValueCodec::decode(const QByteArray &text, JsonShape shape,
                                                 CacheJsonReader::ListTaker &taker) {
    return cacheValueDecode(text, shape, &taker);
}

QString CacheValueCodec::encode(const nlohmann::ordered_json &value) {
    return QString::fromStdString(value.dump());
}

QString CacheValueCodec::encodeBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Only "true", in any letter case, counts as true; empty or padded text is false.
bool CacheValueCodec::decodeBool(const QString &text) {
    return text.toLower() == QLatin1String("true");
}

QString CacheValueCodec::encodeInt(std::int64_t value) {
    return QString::number(value);
}

std::optional<std::int64_t> CacheValueCodec::decodeInt(const QString &text) {
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10. Trailing characters or a number beyond 64 bits clear
    // ok.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

QString CacheValueCodec::encodeDouble(double value) {
    // NaN and the infinities are handled first, since the rule for whole numbers below would
    // append ".0" to their names.
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A form such as "1e+30" is left alone, because ".0" after an exponent would not read back as
    // a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

std::optional<double> CacheValueCodec::decodeDouble(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("NaN")) {
        return std::nan("");
    }
    if (trimmed == QLatin1String("Infinity")) {
        return HUGE_VAL;
    }
    if (trimmed == QLatin1String("-Infinity")) {
        return -HUGE_VAL;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace lirva::cache
