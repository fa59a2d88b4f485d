#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::share_link {

// Names and ids from the server or a peer may come padded or blank: the
// trimmed text, none when absent or blank.
[[nodiscard]] inline std::optional<QString> trimmedText(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace lirva::app::share_link
