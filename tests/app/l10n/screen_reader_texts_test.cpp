// The names a screen reader gives a text field's clear button, a song
// row's artist action and the copy of a list's songs into the library. A table that lacks them
// reads them in English in the middle of the user's own language, so every table the program ships
// holds them in its language.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_table.h"
#include "app/l10n/plural_rules.h"
#include "app/l10n/supported_locales.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

TEST(ScreenReaderTextsTest, EveryTableNamesTheClearButtonAndTheArtistActionInItsLanguage) {
    ASSERT_EQ(tableLocaleNames().size(), 38);
    for (const QString &name : tableLocaleNames()) {
        SCOPED_TRACE(name.toStdString());
        QFile file(QStringLiteral(":/l10n/tables/%1.json").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto loaded = MessageTable::fromJson(file.readAll());
        ASSERT_TRUE(loaded.table);
        for (const auto &[key, english] :
             {std::pair{u"clearText", u"Clear"}, std::pair{u"openArtist", u"Open artist"},
              std::pair{u"copyToLibrary", u"Copy to library"}}) {
            const Message *message = loaded.table->find(QString::fromUtf16(key));
            ASSERT_NE(message, nullptr) << QString::fromUtf16(key).toStdString();
            const QString text = message->apply({}, PluralRules(name));
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(text == QString::fromUtf16(english), name == u"en") << text.toStdString();
        }
        // The playlist page offers both: each is heard apart in every
        // language.
        EXPECT_NE(loaded.table->find(QStringLiteral("copyToLibrary"))->apply({}, PluralRules(name)),
                  loaded.table->find(QStringLiteral("addToLibrary"))->apply({}, PluralRules(name)));
    }
}

struct ScreenReaderTextCase {
    const char *name;
    LocaleId locale;
    QString clear;
    QString openArtist;
    QString copyToLibrary;
};

void PrintTo(const ScreenReaderTextCase &c, std::ostream *os) {
    *os << c.name;
}

class ScreenReaderTextTest : public ::testing::TestWithParam<ScreenReaderTextCase> {};

// Read as the app reads them: through the accessors, the user's locale
// (a regional one included) finding its table.
TEST_P(ScreenReaderTextTest, ReadInTheUsersLanguage) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(texts.clearText(), GetParam().clear);
    EXPECT_EQ(texts.openArtist(), GetParam().openArtist);
    EXPECT_EQ(texts.copyToLibrary(), GetParam().copyToLibrary);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ScreenReaderTextTest,
    ::testing::Values(
        ScreenReaderTextCase{"en", LocaleId("en"), QStringLiteral("Clear"),
                             QStringLiteral("Open artist"), QStringLiteral("Copy to library")},
        ScreenReaderTextCase{"ru", LocaleId("ru"), QStringLiteral("Очистить"),
                             QStringLiteral("Открыть исполнителя"),
                             QStringLiteral("Копировать в медиатеку")},
        ScreenReaderTextCase{"de", LocaleId("de"), QStringLiteral("Löschen"),
                             QStringLiteral("Künstler öffnen"),
                             QStringLiteral("In die Mediathek kopieren")},
        ScreenReaderTextCase{"fr", LocaleId("fr"), QStringLiteral("Effacer"),
                             QStringLiteral("Ouvrir l\u2019artiste"),
                             QStringLiteral("Copier dans la bibliothèque")},
        ScreenReaderTextCase{"pt_BR", LocaleId("pt", {}, "BR"), QStringLiteral("Limpar"),
                             QStringLiteral("Abrir artista"),
                             QStringLiteral("Copiar para a biblioteca")},
        ScreenReaderTextCase{"uk", LocaleId("uk"), QStringLiteral("Очистити"),
                             QStringLiteral("Відкрити виконавця"),
                             QStringLiteral("Копіювати до медіатеки")},
        ScreenReaderTextCase{"ja", LocaleId("ja"), QStringLiteral("消去"),
                             QStringLiteral("アーティストを開く"),
                             QStringLiteral("ライブラリにコピー")},
        ScreenReaderTextCase{"zh_Hant", LocaleId("zh", "Hant"), QStringLiteral("清除"),
                             QStringLiteral("開啟藝術家"), QStringLiteral("複製到資料庫")},
        ScreenReaderTextCase{"ar", LocaleId("ar"), QStringLiteral("مسح"),
                             QStringLiteral("فتح الفنان"), QStringLiteral("نسخ إلى المكتبة")},
        ScreenReaderTextCase{"he", LocaleId("he"), QStringLiteral("ניקוי"),
                             QStringLiteral("פתיחת האמן"), QStringLiteral("העתקה לספרייה")}),
    [](const ::testing::TestParamInfo<ScreenReaderTextCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
