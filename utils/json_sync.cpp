#include "utils/json_sync.h"

#include "utils/bounded_json.h"

namespace lirva::utils {

Json JsonSync::decode(std::string_view text) {
    if (text.empty() || text == "null") {
        return nullptr;
    }
    return BoundedJson::parse(text);
}

Json JsonSync::decode(const QByteArray &text) {
    return decode(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

Json JsonSync::decode(const QString &text) {
    return decode(text.toUtf8());
}

std::string JsonSync::encode(const Json &value) {
    // Replace invalid UTF-8 rather than throw: the value may hold text from outside.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray JsonSync::encodeBytes(const Json &value) {
    return QByteArray::fromStdString(encode(value));
}

} // namespace lirva::utils
