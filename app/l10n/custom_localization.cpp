#include "app/l10n/custom_localization.h"

#include "app/l10n/locale_name_rules.h"
#include "app/l10n/supported_locales.h"

namespace lirva::app::l10n {

CustomLocalization::CustomLocalization(MessageCatalogue &catalogue)
    : CustomLocalizationTexts(catalogue) {}

CustomLocalization CustomLocalization::load(const LocaleId &locale, MessageCatalogue &catalogue) {
  const QString name = locale_name_rules::canonical(locale.catalogueName());
  catalogue.initializeMessages(name);
  catalogue.setCurrentLocaleName(name);
  return CustomLocalization(catalogue);
}

bool AppLocalizationDelegate::isSupported(const LocaleId &locale) {
  return isSupportedLocale(locale);
}

CustomLocalization AppLocalizationDelegate::load(const LocaleId &locale,
                                                 MessageCatalogue &catalogue) {
  return CustomLocalization::load(locale, catalogue);
}

}  // namespace lirva::app::l10n
