#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace lirva::app::l10n {

// Case folding for matching what the user types against titles and names, by
// the rules of the interface language rather than of the C locale: Unicode
// full case folding ("Straße" and "STRASSE" meet), and for Turkish and
// Azerbaijani their own dotted and dotless I ("I" folds to "ı", "İ" to "i"),
// which a locale-blind lower-casing gets wrong ("I" to "i", "İ" to "i̇").
// The language is the part of `localeName` before "_" or "-"; a name that is
// not a well-formed locale id folds by the default rules.
[[nodiscard]] QString foldForSearch(QStringView text, QStringView localeName);

// Whether `text` holds `query` once both are folded for `localeName`; an empty
// query matches everything.
[[nodiscard]] bool searchMatches(QStringView text, QStringView query, QStringView localeName);

// `text` in capitals by the rules of `localeName`'s language, for labels
// drawn in capitals: Turkish and Azerbaijani "i" becomes "İ" (a locale-blind
// upper-casing gives "I", another letter), Lithuanian drops the dot kept
// above "i" with an accent, "ß" becomes "SS". A name that is not a
// well-formed locale id upper-cases by the default rules.
[[nodiscard]] QString upperForLocale(QStringView text, QStringView localeName);

} // namespace lirva::app::l10n
