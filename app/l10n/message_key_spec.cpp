/*
 * Finds the entry of one message key by binary search, so messageKeys() must be sorted the way the
 * comparator orders keys.
 */
#include "app/l10n/message_key_spec.h"

#include <QtCore/QLatin1StringView>

#include <algorithm>

namespace lirva::app::l10n {

const MessageKeySpec *findMessageKey(QStringView key) {
    const auto keys = messageKeys();
    const auto it = std::lower_bound(
        keys.begin(), keys.end(), key, [](const MessageKeySpec &spec, QStringView wanted) {
            return wanted.compare(QLatin1StringView(spec.key.data(),
                                                    static_cast<qsizetype>(spec.key.size()))) > 0;
        });
    // An absent key lands on the next greater entry or the end, hence both tests.
    if (it == keys.end() ||
        key != QLatin1StringView(it->key.data(), static_cast<qsizetype>(it->key.size()))) {
        return nullptr;
    }
    return &*it;
}

} // namespace lirva::app::l10n
