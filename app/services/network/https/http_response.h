#pragma once

#include "app/services/network/https/http_headers.h"
#include "app/services/network/https/request_options.h"
#include "utils/json_sync.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <variant>

namespace lirva::app::services::network {

// A reply body after the client's body codec: none (a JSON reply without
// bytes, or JSON "null"), decoded JSON (a reply with a JSON content type), or
// text (any other reply).
using ResponseBody = std::variant<std::monostate, utils::Json, QString>;

// The raw response of one exchange.
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    ResponseBody body;
    // The request as it was sent (after the request steps).
    RequestOptions request;
    // The address that answered, after redirects.
    QUrl realUri;
    // Answered from the response cache, not the network.
    bool fromCache = false;
    // The body's bytes as they came (shared, not copied): binary bodies such
    // as images are read from here, and the response cache keeps these
    // instead of encoding the decoded body again.
    QByteArray rawBody;

    [[nodiscard]] bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
    [[nodiscard]] const utils::Json *json() const { return std::get_if<utils::Json>(&body); }
    [[nodiscard]] const QString *text() const { return std::get_if<QString>(&body); }
    // The body's JSON text when it is a map, else the body's own text ("" for none).
    [[nodiscard]] QString toString() const;
};

} // namespace lirva::app::services::network
