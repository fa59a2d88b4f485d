/*
 * Turns the JSON text of one locale's messages into a table looked up by key. Each entry passes
 * three checks in turn: its key is in the key list, its value parses as a message, and that
 * message fits the key's definition. A failed entry costs only itself and adds a line to the
 * problems, while a document of the wrong shape gives no table at all.
 */
#include "app/l10n/message_table.h"

#include "app/l10n/message_key_def.h"

#include <utility>

namespace lirva::app::l10n {

namespace {

// Why `message` cannot stand for the key defined by `def`, or an empty text
// when it can.
QString mismatch(const MessageKeyDef &def, const Message &message) {
    if (def.argumentCount == 0) {
        return message.kind() == Message::Kind::Fixed ? QString()
                                                      : QStringLiteral("must be a fixed text");
    }
    if (message.kind() == Message::Kind::Fixed) {
        return QStringLiteral("must take its %1 argument(s)").arg(def.argumentCount);
    }
    // A locale may render a count key with one form for every number.
    if (message.kind() == Message::Kind::Plural && !def.plural) {
        return QStringLiteral("must not be a plural message");
    }
    // Using fewer arguments than the key supplies is allowed: with two defined, a message counting
    // 1 passes and one counting 3 gives "reads argument 3 of 2".
    if (message.argumentCount() > def.argumentCount) {
        return QStringLiteral("reads argument %1 of %2")
            .arg(message.argumentCount())
            .arg(def.argumentCount);
    }
    return {};
}

} // namespace

MessageTable::MessageTable(QString localeName, QHash<QString, Message> messages)
    : localeName_(std::move(localeName)), messages_(std::move(messages)) {}

MessageTableLoadResult MessageTable::fromJson(const QByteArray &utf8) {
    MessageTableLoadResult result;
    const auto document = nlohmann::ordered_json::parse(utf8.cbegin(), utf8.cend(), nullptr,
                                                        /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value, so it has to be tested
    // before the members are looked up.
    if (document.is_discarded() || !document.is_object()) {
        result.problems.append(QStringLiteral("not a JSON object"));
        return result;
    }
    const auto localeName = document.find("localeName");
    const auto messages = document.find("messages");
    if (localeName == document.end() || !localeName->is_string() || messages == document.end() ||
        !messages->is_object()) {
        result.problems.append(
            QStringLiteral("needs a text \"localeName\" and an object \"messages\""));
        return result;
    }

    QHash<QString, Message> entries;
    entries.reserve(static_cast<qsizetype>(messages->size()));
    for (const auto &[keyText, value] : messages->items()) {
        const QString key = QString::fromStdString(keyText);
        const MessageKeyDef *def = findMessageKey(key);
        if (!def) {
            result.problems.append(key + QStringLiteral(": not in the key list"));
            continue;
        }
        QString error;
        auto message = Message::fromJson(value, error);
        if (!message) {
            result.problems.append(key + QStringLiteral(": ") + error);
            continue;
        }
        if (const QString why = mismatch(*def, *message); !why.isEmpty()) {
            result.problems.append(key + QStringLiteral(": ") + why);
            continue;
        }
        entries.insert(key, std::move(*message));
    }
    // The table is set even when every entry was dropped, so a refusal shows as an empty optional,
    // not as a non-empty problem list.
    result.table.emplace(QString::fromStdString(localeName->get<std::string>()),
                         std::move(entries));
    return result;
}

// The pointer refers into the table's own hash, so it must not outlive the table.
const Message *MessageTable::find(const QString &key) const {
    const auto it = messages_.constFind(key);
    return it == messages_.cend() ? nullptr : &it.value();
}

} // namespace lirva::app::l10n
