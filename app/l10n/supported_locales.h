#pragma once

#include "app/l10n/locale_id.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace lirva::app::l10n {

// The 38 interface languages, English first: where no supported locale
// matches, the first one is taken.
[[nodiscard]] const QList<LocaleId> &supportedLocales();

// The names of the 38 message tables, in code-point order ("ar" ... "zh_Hant").
[[nodiscard]] const QStringList &tableLocaleNames();

// True when the language code equals that of a supported locale; script and
// region are not compared.
[[nodiscard]] bool isSupportedLocale(const LocaleId &locale);

} // namespace lirva::app::l10n
