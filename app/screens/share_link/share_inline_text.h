#pragma once

#include <QtCore/QString>

class QLocale;

namespace lirva::app::screens::share_link {

// The language a shared-listening view writes in: Russian when the
// locale's language code, deprecated codes replaced ("iw" -> "he"), is
// "ru"; English otherwise.
[[nodiscard]] bool writesRussian(const QLocale &locale);
[[nodiscard]] QString shareInlineText(const QLocale &locale, const QString &english,
                                      const QString &russian);

} // namespace lirva::app::screens::share_link
