#pragma once

#include "app/l10n/message_catalogue.h"
#include "app/l10n/message_table.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::app::l10n::test {

// A table from its stored form; fails the test when the form has problems.
[[nodiscard]] MessageTable tableFromJson(const QByteArray &json);

// The English table compiled into the program.
[[nodiscard]] QByteArray englishTableJson();

// A catalogue whose tables are the given stored forms by table name (the
// English one from the program unless replaced), counting how often each
// table is built.
class FakeTables {
public:
    FakeTables();

    FakeTables &add(const QString &tableName, const QByteArray &json);
    // Gives every table name that has no table yet one that answers `album`
    // with "album:" + its name, so tests can see which table a name finds.
    FakeTables &addMarkerTablesForAllNames();

    [[nodiscard]] MessageCatalogue::TableSource source();
    [[nodiscard]] int buildCount(const QString &tableName) const;

private:
    struct State {
        QHash<QString, QByteArray> tables;
        QHash<QString, int> builds;
    };
    std::shared_ptr<State> state_;
};

} // namespace lirva::app::l10n::test
