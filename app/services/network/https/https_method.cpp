/*
 * Gives an HttpsMethod its text forms; the other two functions build on methodName, so each
 * spelling is set in one place.
 */
#include "app/services/network/https/https_method.h"

namespace lirva::app::services::network {

QString description(HttpsMethod method) {
    return methodName(method).toUpper();
}

QString methodName(HttpsMethod method) {
    switch (method) {
    case HttpsMethod::get:
        return QStringLiteral("get");
    case HttpsMethod::head:
        return QStringLiteral("head");
    case HttpsMethod::post:
        return QStringLiteral("post");
    case HttpsMethod::put:
        return QStringLiteral("put");
    case HttpsMethod::delete_:
        return QStringLiteral("delete");
    case HttpsMethod::connect:
        return QStringLiteral("connect");
    case HttpsMethod::options:
        return QStringLiteral("options");
    case HttpsMethod::trace:
        return QStringLiteral("trace");
    case HttpsMethod::patch:
        return QStringLiteral("patch");
    }
    // Reached only by a value outside the enum. Without a default case, a compiler can warn when a
    // new method has no branch.
    return QStringLiteral("get");
}

QString methodText(HttpsMethod method) {
    return QStringLiteral("HttpsMethod.") + methodName(method);
}

} // namespace lirva::app::services::network
