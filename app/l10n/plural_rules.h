#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class PluralRules;
U_NAMESPACE_END

namespace lirva::app::l10n {

enum class PluralCategory {
    Zero,
    One,
    Two,
    Few,
    Many,
    Other
};

[[nodiscard]] std::optional<PluralCategory> pluralCategoryFromName(QStringView name);
[[nodiscard]] QString pluralCategoryName(PluralCategory category);

// The CLDR cardinal plural rules of one locale. A locale without rules of its
// own uses its nearest parent's, down to the root rule that answers "other"
// for every number. A name that is not a well-formed locale id
// (locale_name_rules::isWellFormed) gets the English rules.
class PluralRules {
public:
    explicit PluralRules(const QString &localeName);
    ~PluralRules();
    PluralRules(const PluralRules &) = delete;
    PluralRules &operator=(const PluralRules &) = delete;

    // The locale whose rules these are ("en" for a rejected name).
    [[nodiscard]] const QString &localeName() const { return localeName_; }

    // A number without a fractional part counts as an integer.
    [[nodiscard]] PluralCategory select(double number) const;

private:
    QString localeName_;
    std::unique_ptr<icu::PluralRules> rules_;
};

} // namespace lirva::app::l10n
