#pragma once

#include "app/l10n/locale_id.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace lirva::app::settings {

// The native name of an interface language ("Deutsch", "繁體中文"): a locale
// with a script is looked up as language-script ("ZH-HANT"), any other by its
// language; "" for a locale outside the table.
[[nodiscard]] QString langDescription(const l10n::LocaleId &locale);

// "en - English" (the settings row) or "EN - English" (the chooser's list).
[[nodiscard]] QString langLabel(const l10n::LocaleId &locale, bool upperCase);

// The supported locales whose upper-case code contains the upper-case query,
// or whose lower-case native name contains the lower-case query; sorted by
// language code, the two Chinese locales in the catalogue's order.
[[nodiscard]] QList<l10n::LocaleId> filterLanguages(const QString &query);

} // namespace lirva::app::settings
