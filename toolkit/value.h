#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

namespace lirva::toolkit {

// The one dynamic value type of the project: JSON documents and every value
// that crosses a message channel. Keeps key order and tells 3 from 3.0.
// Byte lists are binary values.
using Value = nlohmann::ordered_json;

[[nodiscard]] inline QString toQString(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

[[nodiscard]] inline std::string toStdString(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

} // namespace lirva::toolkit
