// The origin files beside the locale tables (app/l10n/origins/<locale>.json)
// say for every entry of a table whether its text was given to us or written
// by us. Each must cover exactly the keys of its compiled table, in key-list
// order, with one of the two known origins.
#include "app/l10n/message_key_def.h"
#include "app/l10n/message_table.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lirva::app::l10n {
namespace {

QDir localeOriginsFolder() {
    // ctest names the checkout in the environment: a compiled-in source path
    // would differ between clones and defeat the compiler cache.
    const QString root = qEnvironmentVariable("LIRVA_SOURCE_ROOT");
    EXPECT_FALSE(root.isEmpty()) << "LIRVA_SOURCE_ROOT is not set (run through ctest)";
    return QDir(QDir(root).filePath(QStringLiteral("app/l10n/origins")));
}

QByteArray localeOriginsRead(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(LocaleOriginsTest, EveryOriginFileMatchesItsCompiledTable) {
    const QDir folder = localeOriginsFolder();
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The Russian table is the first whose entries were given in part.
    ASSERT_TRUE(files.contains(u"ru.json")) << folder.path().toStdString();

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString localeName = file.chopped(5);

        const QByteArray originsJson = localeOriginsRead(folder.filePath(file));
        const auto origins = nlohmann::ordered_json::parse(originsJson.cbegin(), originsJson.cend(),
                                                           nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(origins.is_object());
        ASSERT_TRUE(origins.contains("localeName"));
        EXPECT_EQ(origins["localeName"], localeName.toStdString());
        ASSERT_TRUE(origins.contains("origins"));
        ASSERT_TRUE(origins["origins"].is_object());

        auto loaded = MessageTable::fromJson(
            localeOriginsRead(QStringLiteral(":/l10n/tables/%1.json").arg(localeName)));
        ASSERT_TRUE(loaded.table) << "no compiled table for this origin file";
        const QStringList tableKeys = loaded.table->keys();

        QSet<QString> originKeys;
        qsizetype previousPosition = -1;
        for (const auto &[keyText, origin] : origins["origins"].items()) {
            const QString key = QString::fromStdString(keyText);
            EXPECT_TRUE(origin == "given" || origin == "written") << keyText << ": " << origin;
            const MessageKeyDef *spec = findMessageKey(key);
            ASSERT_NE(spec, nullptr) << keyText << " is not in the key list";
            const qsizetype position = spec - messageKeys().data();
            EXPECT_GT(position, previousPosition) << keyText << " is out of key-list order";
            previousPosition = position;
            originKeys.insert(key);
        }
        EXPECT_EQ(originKeys.size(), static_cast<qsizetype>(origins["origins"].size()));
        EXPECT_EQ(originKeys, QSet<QString>(tableKeys.cbegin(), tableKeys.cend()));
    }
}

// The Russian table: 100 entries given (28 messages with arguments and 72
// fixed texts), the other 379 written.
TEST(LocaleOriginsTest, RussianCountsGivenAndWrittenEntries) {
    const QByteArray json =
        localeOriginsRead(localeOriginsFolder().filePath(QStringLiteral("ru.json")));
    const auto origins = nlohmann::ordered_json::parse(json.cbegin(), json.cend(), nullptr, false);
    ASSERT_TRUE(origins.is_object() && origins.contains("origins"));
    const auto &byKey = origins.at("origins");
    int given = 0;
    int written = 0;
    for (const auto &origin : byKey) {
        given += origin == "given" ? 1 : 0;
        written += origin == "written" ? 1 : 0;
    }
    EXPECT_EQ(given, 100);
    EXPECT_EQ(written, 379);
    // Every message with arguments was given.
    for (const MessageKeyDef &spec : messageKeys()) {
        if (spec.argumentCount > 0) {
            EXPECT_EQ(byKey.value(std::string(spec.key), ""), "given") << spec.key;
        }
    }
}

} // namespace
} // namespace lirva::app::l10n
