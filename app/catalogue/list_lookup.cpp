/*
 * Case-insensitive substring test for list filters: the query " Jazz " matches "Smooth jazz", and
 * blanks alone match everything.
 */
#include "app/catalogue/list_lookup.h"

namespace lirva::app::catalogue {

bool lookupTextMatches(const QString &text, const QString &query) {
    const QString needle = query.trimmed();
    if (needle.isEmpty()) {
        return true;
    }
    return text.contains(needle, Qt::CaseInsensitive);
}

} // namespace lirva::app::catalogue
