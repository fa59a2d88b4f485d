#pragma once

#include "app/l10n/custom_localization_texts.h" // generated from message_keys.json
#include "app/l10n/locale_id.h"
#include "app/l10n/message_catalogue.h"

namespace lirva::app::l10n {

// The accessor of every interface text: one member per text key (see
// CustomLocalizationTexts). An instance holds no locale of its own: every
// member resolves against its catalogue's current locale, so an instance made
// before a locale change reads the new locale's texts afterwards.
class CustomLocalization : public CustomLocalizationTexts {
public:
    explicit CustomLocalization(MessageCatalogue &catalogue = MessageCatalogue::shared());

    // Makes `locale` the current locale: registers the table its name resolves
    // to (if any) and sets the current locale name to the name's canonical
    // form, announcing the change. A locale without a table still becomes
    // current; its texts are the English ones. Never fails. The first load of
    // the shared catalogue also makes it the resolver of deferred messages
    // (utils::L10NMessage) unless one is installed already.
    static CustomLocalization load(const LocaleId &locale,
                                   MessageCatalogue &catalogue = MessageCatalogue::shared());
};

// What the application root asks of the catalogue when its locale changes.
class AppLocalizationDelegate {
public:
    // True when the locale's language is one of the supported languages.
    [[nodiscard]] static bool isSupported(const LocaleId &locale);
    static CustomLocalization load(const LocaleId &locale,
                                   MessageCatalogue &catalogue = MessageCatalogue::shared());
    // A new delegate object alone never reloads; only a locale change does.
    [[nodiscard]] static bool shouldReload() { return false; }
};

} // namespace lirva::app::l10n
