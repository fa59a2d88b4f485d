#pragma once

#include "app/l10n/locale_id.h"

namespace lirva::app::services::settings {

// What the settings need of the translation service: its current interface
// locale and a way to switch it.
class InterfaceLocale {
public:
    virtual ~InterfaceLocale() = default;
    // The locale in use (the platform's best match before any choice).
    [[nodiscard]] virtual l10n::LocaleId currentLocale() = 0;
    // Starts the switch and returns; the switch reports its own failures.
    virtual void switchLocale(const l10n::LocaleId &locale) = 0;
};

} // namespace lirva::app::services::settings
