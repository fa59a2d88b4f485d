#pragma once

#include <QtCore/QStringView>

#include <span>
#include <string_view>

namespace lirva::app::l10n {

// The definition of one key: an entry of the key list that every message
// table and the accessor class are derived from (message_keys.json; the list
// itself is generated into the program at build time).
struct MessageKeyDef {
    std::string_view key;
    // Arguments the key's messages take, in the accessor's order.
    int argumentCount = 0;
    // Count-driven: the English table chooses among plural forms.
    bool plural = false;
    // Read through a CustomLocalization member; otherwise only by key.
    bool hasAccessor = true;
    // Expected in every locale's table; otherwise only in the English and
    // Russian ones.
    bool inAllLocales = true;
};

// All keys, in ascending UTF-16 order.
[[nodiscard]] std::span<const MessageKeyDef> messageKeys();

[[nodiscard]] const MessageKeyDef *findMessageKey(QStringView key);

} // namespace lirva::app::l10n
