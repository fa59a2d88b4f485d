/*
 * Turns a response body into text: a JSON string comes out without its quotes, other JSON is
 * encoded, and a missing body gives an empty string.
 */
#include "app/services/network/https/http_response.h"

namespace lirva::app::services::network {

QString HttpResponse::toString() const {
    if (const utils::Json *value = json()) {
        if (value->is_string()) {
            return QString::fromStdString(value->get<std::string>());
        }
        return QString::fromUtf8(utils::JsonSync::encodeBytes(*value));
    }
    if (const QString *value = text()) {
        return *value;
    }
    return {};
}

} // namespace lirva::app::services::network
