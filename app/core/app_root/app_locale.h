#pragma once

#include "app/l10n/locale_id.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>

#include <functional>

namespace lirva::app::services {
class TranslateService;
}

namespace lirva::app::core::app_root {

// The reading direction of an interface language: right to left for Arabic
// and Hebrew, the two such among the supported ones.
[[nodiscard]] Qt::LayoutDirection layoutDirectionFor(const l10n::LocaleId &locale);

// Follows the interface language for the whole window: each new locale is
// stored first (the "lang" setting), then the window takes the locale's
// reading direction and its way of writing dates and numbers, then the
// root is built again in the new language (so whatever the new root reads
// finds the language stored and writes its dates in it). The locale current
// at start sets the direction and the formats at once.
class AppLocaleFollower final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const l10n::LocaleId &)> storeLanguage;
        std::function<void(Qt::LayoutDirection)> setDirection;
        std::function<void()> rebuildRoot;
        std::function<void(const QLocale &)> setFormats;
    };

    AppLocaleFollower(services::TranslateService &translate, Hooks hooks,
                      QObject *parent = nullptr);

    void localeChanged(const l10n::LocaleId &locale);

private:
    Hooks hooks_;
};

} // namespace lirva::app::core::app_root
