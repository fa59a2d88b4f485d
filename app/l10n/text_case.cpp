#include "app/l10n/text_case.h"

#include "app/l10n/locale_name_rules.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace lirva::app::l10n {

namespace {

bool foldsTurkicI(QStringView localeName) {
    if (!locale_name_rules::isWellFormed(localeName)) {
        return false;
    }
    const QString language = locale_name_rules::languagePart(localeName.toString());
    return language == u"tr" || language == u"az";
}

// The ICU locale id of `localeName` for case mapping: its language, the only
// part the case rules depend on; empty (the root rules) for a malformed name.
QByteArray caseLocaleOf(QStringView localeName) {
    if (!locale_name_rules::isWellFormed(localeName)) {
        return {};
    }
    return locale_name_rules::languagePart(localeName.toString()).toLatin1();
}

} // namespace

QString foldForSearch(QStringView text, QStringView localeName) {
    if (text.isEmpty()) {
        return {};
    }
    const uint32_t options =
        foldsTurkicI(localeName) ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Full folding grows a text by at most three times ("ΐ" becomes three
    // code units); one retry covers any other size the library reports.
    QString folded(text.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written =
        u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), static_cast<int32_t>(folded.size()),
                      source, length, options, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.resize(written);
        status = U_ZERO_ERROR;
        written =
            u_strFoldCase(reinterpret_cast<UChar *>(folded.data()),
                          static_cast<int32_t>(folded.size()), source, length, options, &status);
    }
    if (U_FAILURE(status)) {
        return text.toString().toCaseFolded();
    }
    folded.truncate(written);
    return folded;
}

bool searchMatches(QStringView text, QStringView query, QStringView localeName) {
    if (query.isEmpty()) {
        return true;
    }
    return foldForSearch(text, localeName).contains(foldForSearch(query, localeName));
}

QString upperForLocale(QStringView text, QStringView localeName) {
    if (text.isEmpty()) {
        return {};
    }
    const QByteArray locale = caseLocaleOf(localeName);
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Full upper-casing grows a text by at most three times ("ΐ" becomes
    // three code units); one retry covers any other size the library reports.
    QString upper(text.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written =
        u_strToUpper(reinterpret_cast<UChar *>(upper.data()), static_cast<int32_t>(upper.size()),
                     source, length, locale.constData(), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        upper.resize(written);
        status = U_ZERO_ERROR;
        written = u_strToUpper(reinterpret_cast<UChar *>(upper.data()),
                               static_cast<int32_t>(upper.size()), source, length,
                               locale.constData(), &status);
    }
    if (U_FAILURE(status)) {
        return text.toString().toUpper();
    }
    upper.truncate(written);
    return upper;
}

} // namespace lirva::app::l10n
