/*
 * Switches a message catalogue to a locale and returns a text accessor bound to that catalogue. A
 * request to the delegate passes straight to CustomLocalization::load, which canonicalizes the
 * name and then works on the catalogue. All state stays in the catalogue and the installed
 * resolver.
 */
#include "app/l10n/custom_localization.h"

#include "app/l10n/catalogue_l10n_resolver.h"
#include "app/l10n/locale_name_rules.h"
#include "app/l10n/supported_locales.h"

namespace lirva::app::l10n {

CustomLocalization::CustomLocalization(MessageCatalogue &catalogue)
    : CustomLocalizationTexts(catalogue) {}

CustomLocalization CustomLocalization::load(const LocaleId &locale, MessageCatalogue &catalogue) {
    const QString name = locale_name_rules::canonical(locale.catalogueName());
    // The table is registered before the name changes, because the change is announced by a signal
    // and a listener that reads texts at once must find the new table.
    catalogue.initializeMessages(name);
    catalogue.setCurrentLocaleName(name);
    // Deferred messages resolve against the application's catalogue from its
    // first load on; before that they show their default texts anyway.
    if (&catalogue == &MessageCatalogue::shared() && !utils::L10NResolver::current()) {
        CatalogueL10NResolver::install(catalogue);
    }
    return CustomLocalization(catalogue);
}

bool AppLocalizationDelegate::isSupported(const LocaleId &locale) {
    return isSupportedLocale(locale);
}

CustomLocalization AppLocalizationDelegate::load(const LocaleId &locale,
                                                 MessageCatalogue &catalogue) {
    return CustomLocalization::load(locale, catalogue);
}

} // namespace lirva::app::l10n
