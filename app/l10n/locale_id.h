#pragma once

#include <QtCore/QString>

#include <optional>

class QLocale;

namespace lirva::app::l10n {

// A platform locale as the catalogue sees it: a language code with an
// optional script and region. Deprecated language and region codes are
// replaced by their current ones when the value is made ("iw" -> "he",
// "in" -> "id", "BU" -> "MM"), as platform locales report them.
class LocaleId {
public:
    explicit LocaleId(const QString &languageCode, std::optional<QString> scriptCode = std::nullopt,
                      std::optional<QString> countryCode = std::nullopt);

    // Language and territory of a Qt locale; the script only when Qt names it
    // explicitly (it is not the default script of the language and region).
    [[nodiscard]] static LocaleId fromQLocale(const QLocale &locale);

    [[nodiscard]] const QString &languageCode() const { return languageCode_; }
    [[nodiscard]] const std::optional<QString> &scriptCode() const { return scriptCode_; }
    [[nodiscard]] const std::optional<QString> &countryCode() const { return countryCode_; }

    // Language, then "_" and the script, then "_" and a non-empty region:
    // "de", "pt_BR", "zh_Hans".
    [[nodiscard]] QString toString() const;

    // The Qt locale that writes dates and numbers as this interface language
    // is written: its language, script and region. Serbian keeps the Latin
    // script its table is written in (Qt's Serbian is Cyrillic).
    [[nodiscard]] QLocale toQLocale() const;

    // The name under which the catalogue loads this locale: the language alone
    // when the region is present but empty, else toString().
    [[nodiscard]] QString catalogueName() const;

    friend bool operator==(const LocaleId &, const LocaleId &) = default;

private:
    QString languageCode_;
    std::optional<QString> scriptCode_;
    std::optional<QString> countryCode_;
};

} // namespace lirva::app::l10n
