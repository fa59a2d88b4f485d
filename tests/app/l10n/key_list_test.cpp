// The key list, the English table and the accessor class must agree: same
// keys, same argument counts, same English texts.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"
#include "app/l10n/supported_locales.h"
#include "test_tables.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace lirva::app::l10n {
namespace {

// The explicit length means the key view needs no terminating zero. The UTF-16 result is the form
// that findMessageKey and MessageTable::find are called with in these tests.
QString keyOf(const MessageKeyDef &def) {
    return QString::fromLatin1(def.key.data(), static_cast<qsizetype>(def.key.size()));
}

// A number serves every argument: integer members take it as is, text
// members as its decimal text.
MessageArguments sampleArguments(const MessageKeyDef &def, int count) {
    // This asks for argumentCount copies of the number: with two arguments and count 5 the list is
    // [5, 5], and with none it is empty.
    return MessageArguments(static_cast<std::size_t>(def.argumentCount),
                            nlohmann::ordered_json(count));
}

TEST(KeyListTest, HoldsTheKeysOfEveryKind) {
    const auto keys = messageKeys();
    // A wrong total stops the test here, so the counts by kind below are compared only for a list
    // of the expected length.
    ASSERT_EQ(keys.size(), 479u);
    const auto count = [&keys](auto predicate) {
        return std::count_if(keys.begin(), keys.end(), predicate);
    };
    // This count and the next split the whole list: 451 fixed texts and 28 messages with arguments
    // make 479.
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.argumentCount == 0; }), 451);
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.argumentCount > 0; }), 28);
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.plural; }), 2);
    // The same 390 is expected of CustomLocalizationTexts::accessors() below. The next two counts
    // split it into 365 without and 25 with arguments.
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.hasAccessor; }), 390);
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.hasAccessor && k.argumentCount == 0; }),
              365);
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.hasAccessor && k.argumentCount > 0; }),
              25);
    // The other 424 keys are the ones a table other than English and Russian must hold.
    EXPECT_EQ(count([](const MessageKeyDef &k) { return !k.inAllLocales; }), 55);
    EXPECT_EQ(count([](const MessageKeyDef &k) { return k.argumentCount == 2; }), 1);
}

TEST(KeyListTest, IsInAscendingCodeUnitOrder) {
    const auto keys = messageKeys();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // The strict comparison rejects a repeated key as well as a misplaced one. Starting at 1
        // keeps the index i - 1 valid.
        EXPECT_LT(keyOf(keys[i - 1]), keyOf(keys[i])) << keys[i].key;
    }
    // Capitals before "_" before small letters.
    const auto position = [&keys](QStringView key) { return findMessageKey(key) - keys.data(); };
    // All three share "auth", so the fifth character decides: E is 0x45, the underscore 0x5F and o
    // 0x6F. An order that ignored case or skipped punctuation would fail here.
    EXPECT_LT(position(u"authError"), position(u"auth_music"));
    EXPECT_LT(position(u"auth_music"), position(u"authorArtistsEmpty"));
    EXPECT_LT(position(u"artistTopSongs"), position(u"artist_single_albums"));
    EXPECT_LT(position(u"artist_single_albums"), position(u"artists"));
}

// Each message with arguments gets its index from two passes over the list, so adding or removing
// such a key, or changing its inAllLocales flag, moves the numbers after it.
TEST(KeyListTest, NumbersMessageFunctionsSharedKeysFirst) {
    QStringList order;
    // The pass for true comes first, so the shared keys take the low numbers. Each pass keeps the
    // ascending order of the key list.
    for (const bool shared : {true, false}) {
        for (const MessageKeyDef &def : messageKeys()) {
            if (def.argumentCount > 0 && def.inAllLocales == shared) {
                order.append(keyOf(def));
            }
        }
    }
    ASSERT_EQ(order.size(), 28);
    EXPECT_EQ(order.at(0), u"allPlNotFound");
    EXPECT_EQ(order.at(3), u"localizely_key_not_found_exception");
    EXPECT_EQ(order.at(18), u"spotifyTracksCount");
    EXPECT_EQ(order.at(20), u"stationHistoryTrackCount");
    EXPECT_EQ(order.at(22), u"updaterNewVersion");
    // The names start again near the front of the alphabet here: indexes 0 to 22 are shared keys
    // and 23 to 27 the five that only some locales hold.
    EXPECT_EQ(order.at(23), u"appleMusicRestoreStore");
    EXPECT_EQ(order.at(26), u"artistReleaseSongCount");
    EXPECT_EQ(order.at(27), u"authorSelectedCount");
}

TEST(KeyListTest, FindsKeysExactly) {
    EXPECT_NE(findMessageKey(u"addToLibrary"), nullptr);
    EXPECT_NE(findMessageKey(u"year_range_title"), nullptr);
    EXPECT_EQ(findMessageKey(u"required_error"), nullptr);
    // The trailing space must count, as a search that trims its input would find a key here. The
    // empty key must likewise give null, not the first entry.
    EXPECT_EQ(findMessageKey(u"album "), nullptr);
    EXPECT_EQ(findMessageKey(u""), nullptr);
}

TEST(KeyListTest, AccessorsMatchTheKeyList) {
    const auto accessors = CustomLocalizationTexts::accessors();
    // The loop below checks only from accessor to key. This size, equal to the number of keys
    // marked hasAccessor, covers the other direction as long as no accessor key repeats.
    ASSERT_EQ(accessors.size(), 390u);
    for (const auto &accessor : accessors) {
        const QString key =
            QString::fromLatin1(accessor.key.data(), static_cast<qsizetype>(accessor.key.size()));
        const MessageKeyDef *def = findMessageKey(key);
        ASSERT_NE(def, nullptr) << accessor.key;
        EXPECT_TRUE(def->hasAccessor) << accessor.key;
        EXPECT_EQ(accessor.argumentCount, def->argumentCount) << accessor.key;
    }
}

TEST(KeyListTest, EnglishTableHoldsEveryKeyWithItsArguments) {
    const MessageTable english = test::tableFromJson(test::englishTableJson());
    EXPECT_EQ(english.localeName(), u"en");
    // Together with the search for every key below, the equal size shows that the table has no
    // keys beyond the list.
    EXPECT_EQ(english.size(), 479);
    for (const MessageKeyDef &def : messageKeys()) {
        const Message *message = english.find(keyOf(def));
        ASSERT_NE(message, nullptr) << def.key;
        EXPECT_EQ(message->argumentCount(), def.argumentCount) << def.key;
        // The plural flag is tested first, since a plural message with arguments would otherwise
        // be expected to be a Function.
        const Message::Kind expected = def.plural              ? Message::Kind::Plural
                                       : def.argumentCount > 0 ? Message::Kind::Function
                                                               : Message::Kind::Fixed;
        EXPECT_EQ(message->kind(), expected) << def.key;
    }
}

// Every table compiled into the program follows the key list: no entry is
// left out for disagreeing with it, and each holds the keys its locale must.
TEST(KeyListTest, EveryCompiledTableFollowsTheKeyList) {
    const QStringList files = QDir(QStringLiteral(":/l10n/tables")).entryList(QDir::Files);
    // Without this check an empty resource folder would give no files, and the loop would pass
    // with nothing tested.
    ASSERT_TRUE(files.contains(u"en.json"));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // Five characters are the length of ".json", so "zh_Hans.json" gives "zh_Hans".
        const QString name = file.chopped(5);
        EXPECT_TRUE(tableLocaleNames().contains(name));
        QFile data(QStringLiteral(":/l10n/tables/") + file);
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const auto result = MessageTable::fromJson(data.readAll());
        // Problems are checked apart from the table because a table can be returned with faulty
        // entries left out; the joined messages then name them.
        EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
        ASSERT_TRUE(result.table);
        EXPECT_EQ(result.table->localeName(), name);
        const bool holdsAll = name == u"en" || name == u"ru";
        for (const MessageKeyDef &def : messageKeys()) {
            const bool present = result.table->find(keyOf(def)) != nullptr;
            // Comparing two booleans checks both directions: a key that not all locales share must
            // be absent from, say, the German table, not merely optional.
            EXPECT_EQ(present, holdsAll || def.inAllLocales) << def.key;
        }
    }
}

// The English texts built into the accessors equal the English table's:
// every accessor gives the same text with no table at all as with the
// English table registered.
TEST(KeyListTest, AccessorDefaultsEqualTheEnglishTable) {
    // The empty source leaves this catalogue with no table to find, so its accessors can answer
    // only with their built-in texts.
    MessageCatalogue withoutTables(MessageCatalogue::TableSource{});
    test::FakeTables tables;
    MessageCatalogue withEnglish(tables.source());
    const CustomLocalization defaults(withoutTables);
    const CustomLocalization english =
        CustomLocalization::load(LocaleId(QStringLiteral("en")), withEnglish);
    for (const auto &accessor : CustomLocalizationTexts::accessors()) {
        const MessageKeyDef *def = findMessageKey(
            QString::fromLatin1(accessor.key.data(), static_cast<qsizetype>(accessor.key.size())));
        ASSERT_NE(def, nullptr);
        // The counts cover zero, one and larger numbers, so both the singular and the other form
        // of an English plural are compared. Keys without arguments get an empty list each time.
        for (const int count : {0, 1, 2, 5}) {
            const MessageArguments arguments = sampleArguments(*def, count);
            const QString fallback = accessor.invoke(defaults, arguments);
            // Two empty strings would be equal, so the comparison below proves something only when
            // the text is not empty.
            EXPECT_FALSE(fallback.isEmpty()) << accessor.key;
            EXPECT_EQ(fallback, accessor.invoke(english, arguments)) << accessor.key;
        }
    }
}

} // namespace
} // namespace lirva::app::l10n
