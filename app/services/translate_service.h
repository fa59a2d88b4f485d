#pragma once

#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_id.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services {

// The current interface locale and the message catalogue for code that has
// no view to ask.
class TranslateService final : public QObject {
    Q_OBJECT

public:
    // `platformLocaleName` is the system's locale name ("en_US", "zh_Hans_CN").
    explicit TranslateService(QString platformLocaleName,
                              l10n::MessageCatalogue &catalogue = l10n::MessageCatalogue::shared(),
                              QObject *parent = nullptr);

    // The platform locale name split at "_": language, then the next part as
    // the country (so a three-part name yields its script there); without "_"
    // the whole name is the language.
    [[nodiscard]] static l10n::LocaleId parsePlatformLocale(const QString &name);
    // The first supported locale with the same text form, else the first with
    // the same language, else English.
    [[nodiscard]] static l10n::LocaleId chooseLocale(const QString &platformLocaleName);

    // Chosen on first read and kept; changed only by changeLocale.
    [[nodiscard]] const l10n::LocaleId &locale();
    // With deprecated codes replaced ("iw" -> "he").
    [[nodiscard]] QString languageCode();

    // Nothing when the catalogue is loaded and `locale` is already current.
    QCoro::Task<void> changeLocale(l10n::LocaleId locale);

    // Null until the first changeLocale.
    [[nodiscard]] const l10n::CustomLocalization *localization() const;
    // Throws utils::LocalizationNotInitialized when not loaded yet.
    [[nodiscard]] const l10n::CustomLocalization &requireLocalization() const;

signals:
    // Each locale set by changeLocale; no replay for late listeners.
    void localeChanged(const lirva::app::l10n::LocaleId &locale);

private:
    QString platformLocaleName_;
    l10n::MessageCatalogue &catalogue_;
    std::optional<l10n::LocaleId> current_;
    std::optional<l10n::CustomLocalization> localization_;
};

} // namespace lirva::app::services
