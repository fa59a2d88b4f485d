/*
 * Picks the English or Russian wording of a text; both functions rest on one language test, so
 * views with the same locale agree.
 */
#include "app/screens/share_link/share_inline_text.h"

#include "app/l10n/locale_id.h"

#include <QtCore/QLocale>

namespace lirva::app::screens::share_link {

bool writesRussian(const QLocale &locale) {
    return l10n::LocaleId::fromQLocale(locale).languageCode() == QStringLiteral("ru");
}

QString shareInlineText(const QLocale &locale, const QString &english, const QString &russian) {
    return writesRussian(locale) ? russian : english;
}

} // namespace lirva::app::screens::share_link
