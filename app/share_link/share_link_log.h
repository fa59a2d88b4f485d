#pragma once

#include <QtCore/QString>

#include <optional>

// The structured form of the bloc's log lines: absent values print as
// "null", booleans as "true" or "false".
namespace lirva::app::share_link::log_text {

inline QString tag() {
    return QStringLiteral("ShareLinkBloc");
}
inline QString orNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}
inline QString number(std::optional<qint64> value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}
inline QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
// How many a list holds, "null" while it is not known.
inline QString countOf(const auto &list) {
    return list ? QString::number(list->size()) : QStringLiteral("null");
}

} // namespace lirva::app::share_link::log_text
