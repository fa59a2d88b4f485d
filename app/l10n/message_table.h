#pragma once

#include "app/l10n/message.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lirva::app::l10n {

// The messages of one locale by key. Built once from its stored form and
// never changed afterwards.
struct MessageTableLoadResult;

class MessageTable {
public:
    MessageTable(QString localeName, QHash<QString, Message> messages);

    // Reads {"localeName": ..., "messages": {key: message, ...}} in UTF-8.
    // Entries whose key is not in the key list, or whose form or argument use
    // disagrees with it, are left out and reported; malformed JSON refuses the
    // whole table.
    [[nodiscard]] static MessageTableLoadResult fromJson(const QByteArray &utf8);

    [[nodiscard]] const QString &localeName() const { return localeName_; }
    [[nodiscard]] const Message *find(const QString &key) const;
    [[nodiscard]] qsizetype size() const { return messages_.size(); }
    [[nodiscard]] QStringList keys() const { return messages_.keys(); }

private:
    QString localeName_;
    QHash<QString, Message> messages_;
};

struct MessageTableLoadResult {
    std::optional<MessageTable> table;
    // Entries that were left out (and therefore show in English), or why the
    // whole table was refused.
    QStringList problems;
};

} // namespace lirva::app::l10n
