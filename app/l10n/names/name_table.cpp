/*
 * Pairs one locale's constant array of texts with the shared sorted key array, and converts the
 * pair on request into the hash form that the message lookup holds. A key and its text are linked
 * only by having the same index, so both arrays must keep the same order.
 */
#include "app/l10n/names/name_table.h"

#include <QtCore/QHash>

#include <algorithm>

namespace lirva::app::l10n::names {

const data::NameTexts &nameKeys() {
    return data::kNameKeys;
}

// Only the address of the texts is kept, so the array must outlive the table.
NameTable::NameTable(QString localeName, const data::NameTexts &texts)
    : localeName_(std::move(localeName)), texts_(&texts) {}

std::optional<std::string_view> NameTable::find(std::string_view key) const {
    const auto &keys = nameKeys();
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    if (it == keys.end() || *it != key) {
        return std::nullopt;
    }
    // The key's position selects the text: a key found at index 287 returns texts entry 287.
    return (*texts_)[static_cast<std::size_t>(it - keys.begin())];
}

std::optional<QString> NameTable::text(const QString &key) const {
    const QByteArray utf8 = key.toUtf8();
    const auto found =
        find(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!found) {
        return std::nullopt;
    }
    return QString::fromUtf8(found->data(), static_cast<qsizetype>(found->size()));
}

std::shared_ptr<const MessageTable> NameTable::messageTable() const {
    // Later calls share this one table; the unguarded check relies on single-threaded use.
    if (!messageTable_) {
        QHash<QString, Message> messages;
        messages.reserve(static_cast<qsizetype>(size()));
        for (std::size_t i = 0; i < size(); ++i) {
            const std::string_view key = keyAt(i);
            const std::string_view text = textAt(i);
            messages.insert(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())),
                            Message::fixed(QString::fromUtf8(text.data(),
                                                             static_cast<qsizetype>(text.size()))));
        }
        messageTable_ = std::make_shared<const MessageTable>(localeName_, std::move(messages));
    }
    return messageTable_;
}

} // namespace lirva::app::l10n::names
