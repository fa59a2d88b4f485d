#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lirva::app::l10n {

// Rules that turn a locale name ("en-us", "pt_BR", "zh_Hans", "iw") into the
// forms under which message tables and plural rules are known. They mirror
// the way the tables were named, so every caller resolves names the same way.
namespace locale_name_rules {

// Index of the "-" or "_" between the language and the rest: the third
// character, else the fourth; names of two characters or fewer have none.
[[nodiscard]] std::optional<qsizetype> separatorIndex(const QString &name);

// Whether `name` is a locale id the catalogue and the plural rules accept: a
// language of 2-3 or 5-8 letters, then optionally a script of 4 letters, a
// region of 2 letters or 3 digits, and variants of 5-8 letters and digits or
// of a digit and 3 more, joined by "-" or "_", 64 characters at most. Names
// from outside are checked before they reach the plural rules library, whose
// fixed buffers do not survive long names; a rejected name counts as English.
[[nodiscard]] bool isWellFormed(QStringView name);

// "C" becomes "en_ISO"; names of four characters or fewer, and names without a
// separator, stay; otherwise language + "_" + the rest, the rest upper-cased
// when it is shorter than four characters ("en-us" -> "en_US", "zh-Hans" ->
// "zh_Hans").
[[nodiscard]] QString canonical(const QString &name);

// The language part: "invalid" gives "in"; with a separator, the part before
// it in lower case; without one, a name of three characters or fewer in lower
// case, a longer one unchanged.
[[nodiscard]] QString languagePart(const QString &name);

// Language codes that were renamed and are still found under both names:
// "iw"/"he", "fil"/"tl", "id"/"in", "no"/"nb". Any other name stays.
[[nodiscard]] QString codeSwap(const QString &name);

// The first of name, canonical(name), languagePart(name), codeSwap(name),
// codeSwap(languagePart(name)), codeSwap(canonical(name)) and "fallback" that
// isKnown accepts; nothing when none is known.
[[nodiscard]] std::optional<QString> resolve(const QString &name,
                                             const std::function<bool(const QString &)> &isKnown);

} // namespace locale_name_rules

} // namespace lirva::app::l10n
