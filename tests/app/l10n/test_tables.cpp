/*
 * Turns stored JSON into message tables for tests, and serves tables to a catalogue from JSON held
 * in memory. FakeTables keeps only the JSON; the function from source() parses it anew on each
 * request for a known name and counts the request. Both share one state, so a table added after
 * source() was called is still found.
 */
#include "test_tables.h"

#include "app/l10n/supported_locales.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace lirva::app::l10n::test {

MessageTable tableFromJson(const QByteArray &json) {
    auto result = MessageTable::fromJson(json);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
    if (!result.table) {
        ADD_FAILURE() << "table refused";
        return MessageTable(QString(), {});
    }
    return std::move(*result.table);
}

QByteArray englishTableJson() {
    QFile file(QStringLiteral(":/l10n/tables/en.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the English table is not compiled in";
    return file.readAll();
}

FakeTables::FakeTables() : state_(std::make_shared<State>()) {
    state_->tables.insert(QStringLiteral("en"), englishTableJson());
}

FakeTables &FakeTables::add(const QString &tableName, const QByteArray &json) {
    state_->tables.insert(tableName, json);
    return *this;
}

FakeTables &FakeTables::addMarkerTablesForAllNames() {
    for (const QString &name : tableLocaleNames()) {
        // A name already filled keeps its table, and "en" is filled by the constructor, so it gets
        // no marker.
        if (!state_->tables.contains(name)) {
            state_->tables.insert(
                name, QStringLiteral(R"({"localeName": "%1", "messages": {"album": "album:%1"}})")
                          .arg(name)
                          .toUtf8());
        }
    }
    return *this;
}

MessageCatalogue::TableSource FakeTables::source() {
    return [state = state_](const QString &tableName) -> std::optional<MessageTable> {
        // Counted before the lookup, so a request for a name without a table counts too.
        ++state->builds[tableName];
        const auto it = state->tables.constFind(tableName);
        if (it == state->tables.cend()) {
            return std::nullopt;
        }
        return MessageTable::fromJson(it.value()).table;
    };
}

int FakeTables::buildCount(const QString &tableName) const {
    return state_->builds.value(tableName);
}

} // namespace lirva::app::l10n::test
