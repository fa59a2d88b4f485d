/*
 * Binary-searches the key list for one key, which works only while that list keeps the ascending
 * UTF-16 order the comparator uses.
 */
#include "app/l10n/message_key_def.h"

#include <QtCore/QLatin1StringView>

#include <algorithm>

namespace lirva::app::l10n {

const MessageKeyDef *findMessageKey(QStringView key) {
    const auto keys = messageKeys();
    const auto it = std::lower_bound(
        keys.begin(), keys.end(), key, [](const MessageKeyDef &def, QStringView wanted) {
            return wanted.compare(QLatin1StringView(def.key.data(),
                                                    static_cast<qsizetype>(def.key.size()))) > 0;
        });
    // lower_bound stops at the first key not below the wanted one, which may be another key.
    if (it == keys.end() ||
        key != QLatin1StringView(it->key.data(), static_cast<qsizetype>(it->key.size()))) {
        return nullptr;
    }
    return &*it;
}

} // namespace lirva::app::l10n
