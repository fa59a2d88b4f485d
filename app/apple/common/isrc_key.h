#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::apple {

// The key by which songs of one recording are compared and deduplicated: the
// ISRC trimmed and upper-cased; none for an absent or blank ISRC.
[[nodiscard]] std::optional<QString> isrcKey(const std::optional<QString> &isrc);

} // namespace lirva::app::apple
