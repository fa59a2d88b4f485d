/*
 * Turns a number into one of the six plural categories by asking ICU for the locale's rule keyword
 * and mapping that keyword to the enum. The constructor settles the locale name and loads the
 * rules once; select() then only reads them. Missing rules, a number that is not finite and an
 * unknown keyword all end in Other, so callers have no error to handle.
 */
#include "app/l10n/plural_rules.h"

#include "app/l10n/locale_name_rules.h"

#include <QtCore/QLoggingCategory>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace lirva::app::l10n {

namespace {

Q_LOGGING_CATEGORY(lcPlural, "lirva.l10n.plural")

constexpr std::array<std::pair<char16_t const *, PluralCategory>, 6> kCategoryNames{{
    {u"zero", PluralCategory::Zero},
    {u"one", PluralCategory::One},
    {u"two", PluralCategory::Two},
    {u"few", PluralCategory::Few},
    {u"many", PluralCategory::Many},
    {u"other", PluralCategory::Other},
}};

} // namespace

// The match is exact and case-sensitive: "few" gives Few, while "Few" or an empty name gives no
// value.
std::optional<PluralCategory> pluralCategoryFromName(QStringView name) {
    for (const auto &[text, category] : kCategoryNames) {
        if (name == QStringView(text)) {
            return category;
        }
    }
    return std::nullopt;
}

QString pluralCategoryName(PluralCategory category) {
    for (const auto &[text, value] : kCategoryNames) {
        if (value == category) {
            return QString::fromUtf16(text);
        }
    }
    return QStringLiteral("other");
}

PluralRules::PluralRules(const QString &localeName) : localeName_(localeName) {
    // The library copies the name into fixed buffers on some paths; only a
    // real locale id goes there.
    if (!locale_name_rules::isWellFormed(localeName_)) {
        qCWarning(lcPlural) << "Not a locale id, English plural rules used (length"
                            << localeName_.size() << ")";
        localeName_ = QStringLiteral("en");
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName_.toUtf8().constData());
    // forLocale passes ownership of the rules to the caller, so rules_ takes them here. After a
    // failure rules_ stays null, which select() tests before it uses them.
    rules_.reset(icu::PluralRules::forLocale(locale, status));
    if (U_FAILURE(status)) {
        qCWarning(lcPlural) << "No plural rules for" << localeName_ << u_errorName(status);
        rules_.reset();
    }
}

PluralRules::~PluralRules() = default;

PluralCategory PluralRules::select(double number) const {
    if (!rules_ || !std::isfinite(number)) {
        return PluralCategory::Other;
    }
    icu::UnicodeString keyword;
    const double whole = std::trunc(number);
    // The range test guards the cast, which is undefined for a double that int32_t cannot hold.
    // 3.0 goes to the integer overload as 3, while 2.5 and 3000000000.0 go to the double overload.
    if (whole == number && std::fabs(number) <= std::numeric_limits<int32_t>::max()) {
        keyword = rules_->select(static_cast<int32_t>(number));
    } else {
        keyword = rules_->select(number);
    }
    const auto category = pluralCategoryFromName(
        QStringView(reinterpret_cast<const char16_t *>(keyword.getBuffer()), keyword.length()));
    return category.value_or(PluralCategory::Other);
}

} // namespace lirva::app::l10n
