#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// Readers of a call's argument map, shared by every channel: a key that is
// missing, or holds a value of the wrong kind, reads as missing.
namespace lirva::toolkit::channels::args {

[[nodiscard]] std::optional<QString> text(const Value &map, const char *key);
// A list whose every element is a text.
[[nodiscard]] std::optional<QStringList> textList(const Value &map, const char *key);
// A boolean, or a number that counts as true when it is not zero.
[[nodiscard]] std::optional<bool> flag(const Value &map, const char *key);
[[nodiscard]] std::optional<double> number(const Value &map, const char *key);

// The writers' side: a text list, and a text or null.
[[nodiscard]] Value textListValue(const QStringList &texts);
[[nodiscard]] Value optionalTextValue(const std::optional<QString> &text);

} // namespace lirva::toolkit::channels::args
