/*
 * Turns an interface locale into a reading direction and passes locale changes on to the window
 * through hooks, each of which may be left empty and is then skipped. Construction applies
 * direction and formats only; storing the language and rebuilding the root wait for the translate
 * service's change signal.
 */
#include "app/core/app_root/app_locale.h"

#include "app/services/translate_service.h"

namespace lirva::app::core::app_root {

// Decides by the language code alone, lowered first so that "AR" counts as "ar"; a code other than
// these two gives left to right.
Qt::LayoutDirection layoutDirectionFor(const l10n::LocaleId &locale) {
    const QString language = locale.languageCode().toLower();
    return language == QStringLiteral("ar") || language == QStringLiteral("he") ? Qt::RightToLeft
                                                                                : Qt::LeftToRight;
}

AppLocaleFollower::AppLocaleFollower(services::TranslateService &translate, Hooks hooks,
                                     QObject *parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    if (hooks_.setDirection) {
        hooks_.setDirection(layoutDirectionFor(translate.locale()));
    }
    if (hooks_.setFormats) {
        hooks_.setFormats(translate.locale().toQLocale());
    }
    connect(&translate, &services::TranslateService::localeChanged, this,
            &AppLocaleFollower::localeChanged);
}

void AppLocaleFollower::localeChanged(const l10n::LocaleId &locale) {
    if (hooks_.storeLanguage) {
        hooks_.storeLanguage(locale);
    }
    if (hooks_.setDirection) {
        hooks_.setDirection(layoutDirectionFor(locale));
    }
    if (hooks_.setFormats) {
        hooks_.setFormats(locale.toQLocale());
    }
    if (hooks_.rebuildRoot) {
        hooks_.rebuildRoot();
    }
}

} // namespace lirva::app::core::app_root
