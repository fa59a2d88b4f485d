/*
 * Compares text for search by folding both sides with ICU under the same locale and then looking
 * for one inside the other. The locale matters only for the choice between the default folding and
 * the Turkic one for the letter I.
 */
#include "app/l10n/search_fold.h"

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
    // The result is the length the folded text needs, even when the buffer is too small, so the
    // retry can resize to exactly that.
    int32_t written =
        u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), static_cast<int32_t>(folded.size()),
                      source, length, options, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.resize(written);
        // ICU functions return at once when they are handed a failed status, so it must be cleared
        // before the second call.
        status = U_ZERO_ERROR;
        written =
            u_strFoldCase(reinterpret_cast<UChar *>(folded.data()),
                          static_cast<int32_t>(folded.size()), source, length, options, &status);
    }
    if (U_FAILURE(status)) {
        return text.toString().toCaseFolded();
    }
    // Cuts off the unused part of the buffer: "Straße" has 6 units, gets room for 18 and folds to
    // the 7 of "strasse".
    folded.truncate(written);
    return folded;
}

bool searchMatches(QStringView text, QStringView query, QStringView localeName) {
    if (query.isEmpty()) {
        return true;
    }
    return foldForSearch(text, localeName).contains(foldForSearch(query, localeName));
}

} // namespace lirva::app::l10n
