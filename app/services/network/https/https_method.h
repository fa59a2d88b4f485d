#pragma once

#include <QtCore/QString>

namespace lirva::app::services::network {

// The HTTP method of a request; requests use only get, post, put and delete.
enum class HttpsMethod {
    get,
    head,
    post,
    put,
    delete_,
    connect,
    options,
    trace,
    patch
};

// The upper-case method name ("GET").
[[nodiscard]] QString description(HttpsMethod method);
// The value's name ("get"), as the request's text form writes it.
[[nodiscard]] QString methodName(HttpsMethod method);
// "HttpsMethod." followed by the value's name.
[[nodiscard]] QString methodText(HttpsMethod method);

} // namespace lirva::app::services::network
