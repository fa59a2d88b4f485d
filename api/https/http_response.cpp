/*
 * Gives a response as one string, trying json() first, then text(), and returning a null QString
 * when both yield nullptr.
 */
#include "api/https/http_response.h"

namespace lirva::api::https {

QString HttpResponse::toString() const {
    if (const utils::Json *value = json()) {
        // A JSON string yields its content rather than its encoding, so "ok" comes back as ok
        // without the quotes.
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

} // namespace lirva::api::https
