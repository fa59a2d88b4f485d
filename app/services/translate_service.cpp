#include "app/services/translate_service.h"

#include "app/l10n/names/name_catalogue.h"
#include "app/l10n/supported_locales.h"
#include "utils/base_exception.h"

namespace lirva::app::services {

TranslateService::TranslateService(QString platformLocaleName, l10n::MessageCatalogue &catalogue,
                                   QObject *parent)
    : QObject(parent), platformLocaleName_(std::move(platformLocaleName)), catalogue_(catalogue) {}

l10n::LocaleId TranslateService::parsePlatformLocale(const QString &name) {
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() < 2) {
        return l10n::LocaleId(name);
    }
    return l10n::LocaleId(parts.at(0), std::nullopt, parts.at(1));
}

l10n::LocaleId TranslateService::chooseLocale(const QString &platformLocaleName) {
    const l10n::LocaleId platform = parsePlatformLocale(platformLocaleName);
    const QList<l10n::LocaleId> &supported = l10n::supportedLocales();
    for (const l10n::LocaleId &candidate : supported) {
        if (candidate.toString() == platform.toString()) {
            return candidate;
        }
    }
    for (const l10n::LocaleId &candidate : supported) {
        if (candidate.languageCode() == platform.languageCode()) {
            return candidate;
        }
    }
    return l10n::LocaleId(QStringLiteral("en"));
}

const l10n::LocaleId &TranslateService::locale() {
    if (!current_) {
        current_ = chooseLocale(platformLocaleName_);
    }
    return *current_;
}

QString TranslateService::languageCode() {
    return locale().languageCode();
}

QCoro::Task<void> TranslateService::changeLocale(l10n::LocaleId locale) {
    if (localization_ && current_ == locale) {
        co_return;
    }
    current_ = locale;
    // Every change loads the catalogue for the new locale: nothing else in a
    // widget application moves the catalogue's current locale, and a load only
    // registers a table and sets the name.
    localization_.emplace(l10n::CustomLocalization::load(locale, catalogue_));
    // The country and language names load after the messages, so a locale's
    // message table is always the one registered under its name.
    if (l10n::names::AppLocalizationDelegate::isSupported(locale)) {
        l10n::names::AppLocalizationDelegate::load(locale, catalogue_);
    }
    emit localeChanged(locale);
}

const l10n::CustomLocalization *TranslateService::localization() const {
    return localization_ ? &*localization_ : nullptr;
}

const l10n::CustomLocalization &TranslateService::requireLocalization() const {
    if (!localization_) {
        throw utils::LocalizationNotInitialized();
    }
    return *localization_;
}

} // namespace lirva::app::services
