#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "cache/cache_json_reader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace lirva::cache {

// Text encodings of the typed values the cache stores.
class CacheValueCodec {
public:
    enum class JsonShape {
        object,
        list
    };

    enum class DecodeStatus {
        ok,
        empty,      // empty text: absent
        wrongShape, // valid JSON of the other shape: absent
        invalid,    // not JSON at all
    };

    struct Decoded {
        DecodeStatus status = DecodeStatus::empty;
        nlohmann::ordered_json value;
    };

    [[nodiscard]] static Decoded decode(const QString &text, JsonShape shape);
    // The same from the stored UTF-8 bytes.
    [[nodiscard]] static Decoded decode(const QByteArray &text, JsonShape shape);
    // The same with a list of the value handed to `taker` as it is read
    // (CacheJsonReader::ListTaker). The status is the one `decode` gives;
    // what the taker threw is left in `taker.error`.
    [[nodiscard]] static Decoded decode(const QByteArray &text, JsonShape shape,
                                        CacheJsonReader::ListTaker &taker);
    // Throws nlohmann::json::exception for values that cannot be encoded.
    [[nodiscard]] static QString encode(const nlohmann::ordered_json &value);

    [[nodiscard]] static QString encodeBool(bool value);
    [[nodiscard]] static bool decodeBool(const QString &text);
    [[nodiscard]] static QString encodeInt(std::int64_t value);
    [[nodiscard]] static std::optional<std::int64_t> decodeInt(const QString &text);
    // Shortest text that reads back as the same double; whole numbers keep
    // ".0" (320 -> "320.0").
    [[nodiscard]] static QString encodeDouble(double value);
    [[nodiscard]] static std::optional<double> decodeDouble(const QString &text);
};

} // namespace lirva::cache
