#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lirva::utils {

// The one dynamic value type of the application (JSON and channel values).
using Json = nlohmann::ordered_json;

// JSON text on the calling thread.
class JsonSync {
public:
    // Null for the texts "null" and ""; otherwise the decoded value, read by
    // BoundedJson::parse: text that is not JSON throws `Json::parse_error`,
    // text nested deeper than BoundedJson::kMaxDepth `JsonTooDeepError` (both
    // are `Json::exception`s).
    [[nodiscard]] static Json decode(std::string_view text);
    [[nodiscard]] static Json decode(const QByteArray &text);
    [[nodiscard]] static Json decode(const QString &text);

    [[nodiscard]] static std::string encode(const Json &value);
    [[nodiscard]] static QByteArray encodeBytes(const Json &value);
};

} // namespace lirva::utils
