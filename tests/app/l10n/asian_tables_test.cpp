// The Traditional and Simplified Chinese, Vietnamese, Thai, Malay, Korean,
// Japanese, Indonesian and Hindi tables as compiled into the program: the
// keys every translated table holds with the key list's argument counts;
// texts typed by hand, the Hindi nukta and the Vietnamese stacked marks
// checked byte for byte (stored as given, never normalised); arguments in
// each language's word order and with its particles; keys the tables lack
// show in English under English plural rules; every locale name of these
// languages finds its table.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"
#include "app/l10n/plural_rules.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

const char *const kAsianTableNames[] = {"zh_Hant", "zh_Hans", "vi", "th", "ms",
                                        "ko",      "ja",      "id", "hi"};

std::optional<MessageTable> asianTable(const QString &name) {
    QFile file(QStringLiteral(":/l10n/tables/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    auto loaded = MessageTable::fromJson(file.readAll());
    EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join(u'\n').toStdString();
    return std::move(loaded.table);
}

QString asianKeyText(const MessageKeyDef &def) {
    return QString::fromLatin1(def.key.data(), static_cast<qsizetype>(def.key.size()));
}

// The locale of a table name: "zh_Hant" is Chinese in the Hant script.
LocaleId asianLocale(const char *tableName) {
    const QString name = QString::fromLatin1(tableName);
    if (name.startsWith(u"zh_")) {
        return LocaleId(QStringLiteral("zh"), name.mid(3));
    }
    return LocaleId(name);
}

class AsianTableShapeTest : public ::testing::TestWithParam<const char *> {};

TEST_P(AsianTableShapeTest, HoldsTheSharedKeysWithTheirArguments) {
    const QString name = QString::fromLatin1(GetParam());
    const auto table = asianTable(name);
    ASSERT_TRUE(table) << "no compiled table";
    EXPECT_EQ(table->localeName(), name);
    EXPECT_EQ(table->size(), 424);
    int functions = 0;
    for (const MessageKeyDef &def : messageKeys()) {
        const Message *message = table->find(asianKeyText(def));
        if (!def.inAllLocales) {
            EXPECT_EQ(message, nullptr) << def.key << " is English and Russian only";
            continue;
        }
        ASSERT_NE(message, nullptr) << def.key;
        EXPECT_EQ(message->argumentCount(), def.argumentCount) << def.key;
        EXPECT_NE(message->kind(), Message::Kind::Plural) << def.key;
        if (def.argumentCount == 0) {
            continue;
        }
        ++functions;
        MessageArguments arguments;
        for (int i = 0; i < def.argumentCount; ++i) {
            arguments.emplace_back(QStringLiteral("<arg%1>").arg(i).toStdString());
        }
        const QString text = message->apply(arguments, PluralRules(name));
        for (int i = 0; i < def.argumentCount; ++i) {
            EXPECT_EQ(text.count(QStringLiteral("<arg%1>").arg(i)), 1) << def.key;
        }
    }
    EXPECT_EQ(functions, 23);
}

// No text is empty or has blanks at its ends; none holds a direction mark,
// a no-break or zero-width space, a tab or an unreplaced build setting.
TEST_P(AsianTableShapeTest, TextsAreCleanAtTheirEnds) {
    const QString name = QString::fromLatin1(GetParam());
    const auto table = asianTable(name);
    ASSERT_TRUE(table);
    const QString forbidden = QStringLiteral("\u200B\u200C\u200D\u200E\u200F\u202A\u202B\u202C"
                                             "\u202D\u202E\u2066\u2067\u2068\u2069\u00A0\uFEFF\t@");
    for (const QString &key : table->keys()) {
        MessageArguments arguments;
        for (int i = 0; i < table->find(key)->argumentCount(); ++i) {
            arguments.emplace_back("x");
        }
        const QString text = table->find(key)->apply(arguments, PluralRules(name));
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        for (const QChar c : forbidden) {
            EXPECT_FALSE(text.contains(c))
                << key.toStdString() << " holds U+" << std::hex << static_cast<int>(c.unicode());
        }
        if (arguments.empty()) {
            EXPECT_EQ(text, text.trimmed()) << key.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, AsianTableShapeTest, ::testing::ValuesIn(kAsianTableNames),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// ---- texts typed by hand ----

struct AsianTextCase {
    const char *name;
    const char *table;
    const char *key;
    QString expected;
};

void PrintTo(const AsianTextCase &c, std::ostream *os) {
    *os << c.name;
}

class AsianTablesTextTest : public ::testing::TestWithParam<AsianTextCase> {};

TEST_P(AsianTablesTextTest, ComesOutExactly) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(asianLocale(GetParam().table), catalogue);
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), {}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AsianTablesTextTest,
    ::testing::Values(
        // Traditional Chinese: corner brackets, full-width parentheses, the
        // ASCII full stop against the habit, Chinese numerals.
        AsianTextCase{"zh_Hant_corner_brackets", "zh_Hant", "openNowPlaying",
                      QStringLiteral("開啟「播放中」")},
        AsianTextCase{"zh_Hant_full_width_parentheses", "zh_Hant", "audioQualityLossyStereo",
                      QStringLiteral("標準音質（立體聲）")},
        AsianTextCase{"zh_Hant_ascii_full_stop", "zh_Hant", "errorHttp",
                      QStringLiteral("網路錯誤.")},
        AsianTextCase{"zh_Hant_web_domain_spaced", "zh_Hant", "albumRecentHeader",
                      QStringLiteral("你在 Lirva.app 聽過的專輯")},
        AsianTextCase{"zh_Hant_two_lines", "zh_Hant", "errorControl",
                      QStringLiteral("哎呀！\n出了點問題。")},
        // Simplified Chinese: typographic double quotes, digits unspaced in
        // one text only, the formal pronoun.
        AsianTextCase{"zh_Hans_typographic_quotes", "zh_Hans", "openNowPlaying",
                      QStringLiteral("打开“正在播放”")},
        AsianTextCase{"zh_Hans_digits_unspaced", "zh_Hans", "introApple",
                      QStringLiteral("畅听超过1亿首歌曲")},
        AsianTextCase{"zh_Hans_formal_pronoun", "zh_Hans", "dislikeArtistHeader",
                      QStringLiteral("您不希望播放的艺人")},
        // Vietnamese: capitals with stacked marks, straight quotes.
        AsianTextCase{"vi_capital_section", "vi", "navigationYourMusic",
                      QStringLiteral("NHẠC CỦA BẠN")},
        AsianTextCase{"vi_straight_quotes", "vi", "shareCreateInviteFromLinksTab",
                      QStringLiteral("Hoặc tạo một lời mời trong tab \"Liên kết\"")},
        AsianTextCase{"vi_web_domain_last", "vi", "currentEmpty",
                      QStringLiteral("Bắt đầu nghe nhạc trên Lirva.app")},
        AsianTextCase{"vi_dashboard_translated", "vi", "spotifyOpenDashboard",
                      QStringLiteral("Mở Bảng điều khiển Spotify")},
        // Thai: no closing stop but in the listed texts, spaces around Latin
        // words, typographic quotes against straight ones.
        AsianTextCase{"th_no_closing_stop", "th", "appleMusicLinkLoadError",
                      QStringLiteral("ไม่สามารถโหลดลิงก์ Apple Music นี้ได้ โปรดลองอีกครั้ง")},
        AsianTextCase{"th_closing_stop", "th", "errorAuthAgain", QStringLiteral("กรุณาลองอีกครั้ง.")},
        AsianTextCase{"th_same_words_no_stop", "th", "error_load_again",
                      QStringLiteral("กรุณาลองอีกครั้ง")},
        AsianTextCase{"th_typographic_quotes", "th", "openNowPlaying",
                      QStringLiteral("เปิด “กำลังเล่น”")},
        AsianTextCase{"th_straight_quotes", "th", "settingCurrentPlay",
                      QStringLiteral("แสดงแผง \"กำลังเล่น\"")},
        AsianTextCase{"th_other_remote_word", "th", "shareControlMode",
                      QStringLiteral("รีโมตคอนโทรล")},
        // Malay: capitals and the familiar "saya".
        AsianTextCase{"ms_capital_section", "ms", "navigationHighlights",
                      QStringLiteral("PILIHAN UTAMA")},
        AsianTextCase{"ms_first_person", "ms", "onlyNew",
                      QStringLiteral("Hanya lagu yang belum saya dengar")},
        // Korean: particles joined to Latin names and to the web domain.
        AsianTextCase{"ko_particle_after_latin", "ko", "loginReturn",
                      QStringLiteral("Lirva로 돌아와 다시 연결해 주세요.")},
        AsianTextCase{"ko_domain_first", "ko", "songRecentHeader",
                      QStringLiteral("Lirva.app에서 들은 노래")},
        AsianTextCase{"ko_plain_imperative", "ko", "stop", QStringLiteral("멈춰")},
        // Japanese: no space between Japanese and Latin, both colons.
        AsianTextCase{"ja_no_space_before_latin", "ja", "appleMusicLinkOpenStation",
                      QStringLiteral("Apple Musicで開く")},
        AsianTextCase{"ja_full_width_colon", "ja", "shareStatusPublishError",
                      QStringLiteral("同期：エラー")},
        AsianTextCase{"ja_ascii_colon", "ja", "shareStatusPublishOk", QStringLiteral("同期: OK")},
        // Indonesian: familiar and formal address side by side.
        AsianTextCase{"id_familiar", "id", "recommendationAll", QStringLiteral("Semua 'Untukmu'")},
        AsianTextCase{
            "id_three_lines", "id", "errorPlLoad",
            QStringLiteral("Ups!\nSepertinya Anda sedang offline.\nPeriksa koneksi Anda.")},
        AsianTextCase{"id_as_in_english", "id", "shareStatus", QStringLiteral("Status")},
        // Hindi: the danda, crores, Spotify in Devanagari, curly quotes.
        AsianTextCase{"hi_danda", "hi", "loginReturn",
                      QStringLiteral("Lirva पर लौटें और फिर से कनेक्ट करें।")},
        AsianTextCase{"hi_curly_quotes", "hi", "openNowPlaying",
                      QStringLiteral("“अभी चल रहा है” खोलें")},
        AsianTextCase{"hi_links_tab_in_latin", "hi", "shareCreateInviteFromLinksTab",
                      QStringLiteral("या फिर \"Links\" टैब में एक आमंत्रण बनाएं")},
        AsianTextCase{"hi_domain_first", "hi", "currentEmpty",
                      QStringLiteral("Lirva.app पर संगीत सुनना शुरू करें")}),
    [](const ::testing::TestParamInfo<AsianTextCase> &info) {
        return std::string(info.param.name);
    });

// ---- marks, byte for byte ----

struct AsianBytesCase {
    const char *name;
    const char *table;
    const char *key;
    MessageArguments arguments;
    // The UTF-8 of the whole text, as given.
    QByteArray utf8;
};

void PrintTo(const AsianBytesCase &c, std::ostream *os) {
    *os << c.name;
}

class AsianTablesBytesTest : public ::testing::TestWithParam<AsianBytesCase> {};

TEST_P(AsianTablesBytesTest, KeepsTheMarksAsGiven) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(asianLocale(GetParam().table), catalogue);
    const std::optional<QString> text =
        catalogue.findMessage(QString::fromLatin1(GetParam().key), GetParam().arguments);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toUtf8().toHex(' ').toStdString(), GetParam().utf8.toHex(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, AsianTablesBytesTest,
    ::testing::Values(
        // "उफ़!": pha (e0 a4 ab) and then the combining nukta (e0 a4 bc),
        // never the precomposed fa; the second line ends with the danda.
        AsianBytesCase{"hi_nukta_after_pha",
                       "hi",
                       "errorWidgetText",
                       {},
                       QByteArray("\xe0\xa4\x89\xe0\xa4\xab\xe0\xa4\xbc!\n"
                                  "\xe0\xa4\x95\xe0\xa5\x81\xe0\xa4\x9b "
                                  "\xe0\xa4\x97\xe0\xa4\xb2\xe0\xa4\xa4 "
                                  "\xe0\xa4\xb9\xe0\xa5\x8b "
                                  "\xe0\xa4\x97\xe0\xa4\xaf\xe0\xa4\xbe\xe0\xa5\xa4")},
        // "छोड़े गए परिचित गाने: ": dda (e0 a4 a1) and the nukta in the one
        // template that holds one.
        AsianBytesCase{"hi_nukta_in_template",
                       "hi",
                       "stationSongSearchSkipped",
                       {1500},
                       QByteArray("\xe0\xa4\x9b\xe0\xa5\x8b\xe0\xa4\xa1\xe0\xa4\xbc\xe0\xa5\x87 "
                                  "\xe0\xa4\x97\xe0\xa4\x8f "
                                  "\xe0\xa4\xaa\xe0\xa4\xb0\xe0\xa4\xbf\xe0\xa4\x9a\xe0\xa4\xbf"
                                  "\xe0\xa4\xa4 \xe0\xa4\x97\xe0\xa4\xbe\xe0\xa4\xa8\xe0\xa5\x87"
                                  ": 1500")},
        // "NỔI BẬT": O with circumflex and hook above (e1 bb 94) and A with
        // circumflex and dot below (e1 ba ac), each one precomposed letter.
        AsianBytesCase{"vi_stacked_marks_precomposed",
                       "vi",
                       "navigationHighlights",
                       {},
                       QByteArray("N\xe1\xbb\x94I B\xe1\xba\xac"
                                  "T")},
        // "Tất cả bản nhạc": a with circumflex and acute (e1 ba a5), a with
        // hook above (e1 ba a3), a with dot below (e1 ba a1).
        AsianBytesCase{"vi_marks_in_a_term",
                       "vi",
                       "artistAllSongs",
                       {},
                       QByteArray("T\xe1\xba\xa5t c\xe1\xba\xa3 b\xe1\xba\xa3n nh\xe1\xba\xa1"
                                  "c")}),
    [](const ::testing::TestParamInfo<AsianBytesCase> &info) {
        return std::string(info.param.name);
    });

// Hindi writes every nukta letter as its base letter and the combining
// nukta: no text of the table holds one of the precomposed letters, and
// many hold the combining sign.
TEST(AsianTablesBytesTest, HindiNeverUsesPrecomposedNuktaLetters) {
    const auto table = asianTable(QStringLiteral("hi"));
    ASSERT_TRUE(table);
    int withNukta = 0;
    for (const QString &key : table->keys()) {
        MessageArguments arguments(static_cast<std::size_t>(table->find(key)->argumentCount()),
                                   nlohmann::ordered_json("x"));
        const QString text = table->find(key)->apply(arguments, PluralRules(QStringLiteral("hi")));
        for (const QChar c : text) {
            EXPECT_FALSE(c.unicode() >= 0x0958 && c.unicode() <= 0x095F) << key.toStdString();
        }
        withNukta += text.contains(QChar(0x093C)) ? 1 : 0;
    }
    EXPECT_GE(withNukta, 40);
}

// Vietnamese stores each accented letter as one precomposed character: the
// stored form is its own composed normalisation and differs from the
// decomposed one wherever a letter carries marks.
TEST(AsianTablesBytesTest, VietnameseLettersArePrecomposed) {
    const auto table = asianTable(QStringLiteral("vi"));
    ASSERT_TRUE(table);
    for (const QString &key : table->keys()) {
        MessageArguments arguments(static_cast<std::size_t>(table->find(key)->argumentCount()),
                                   nlohmann::ordered_json("x"));
        const QString text = table->find(key)->apply(arguments, PluralRules(QStringLiteral("vi")));
        EXPECT_EQ(text.normalized(QString::NormalizationForm_C), text) << key.toStdString();
    }
    const MessageArguments none;
    const QString highlights =
        table->find(QStringLiteral("navigationHighlights"))->apply(none, PluralRules("vi"));
    EXPECT_NE(highlights.normalized(QString::NormalizationForm_D), highlights);
    EXPECT_EQ(highlights.size(), 7);
}

// ---- arguments ----

struct AsianArgumentCase {
    const char *name;
    const char *table;
    const char *key;
    MessageArguments arguments;
    QString expected;
};

void PrintTo(const AsianArgumentCase &c, std::ostream *os) {
    *os << c.name;
}

class AsianTablesArgumentTest : public ::testing::TestWithParam<AsianArgumentCase> {};

TEST_P(AsianTablesArgumentTest, LandInTheLanguagesWordOrder) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(asianLocale(GetParam().table), catalogue);
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), GetParam().arguments),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, AsianTablesArgumentTest,
    ::testing::Values(
        AsianArgumentCase{"zh_Hant_corner_brackets_around_name",
                          "zh_Hant",
                          "shareDeleteLinkMessage",
                          {"朋友"},
                          QStringLiteral("連結「朋友」將會永久刪除。")},
        AsianArgumentCase{"zh_Hant_straight_quotes_spaced",
                          "zh_Hant",
                          "allPlNotFound",
                          {"abc"},
                          QStringLiteral("找不到任何像 \"abc\" 的項目。")},
        AsianArgumentCase{"zh_Hans_owner_then_count",
                          "zh_Hans",
                          "spotifyTracksCount",
                          {"Ana", "50"},
                          QStringLiteral("Ana • 50 首曲目")},
        AsianArgumentCase{"vi_owner_then_count",
                          "vi",
                          "spotifyTracksCount",
                          {"Ana", "50"},
                          QStringLiteral("Ana • 50 bản nhạc")},
        AsianArgumentCase{"th_empty_id_keeps_space",
                          "th",
                          "spotifyPlaylistFallback",
                          {""},
                          QStringLiteral("เพลย์ลิสต์ ")},
        AsianArgumentCase{"th_count_first",
                          "th",
                          "spotifyUnavailableCount",
                          {"3"},
                          QStringLiteral("3 ไม่พร้อมใช้งาน")},
        AsianArgumentCase{
            "ms_total", "ms", "spotifyTracksCount", {"Ana", "1"}, QStringLiteral("Ana • 1 lagu")},
        // One particle form whatever the number ends with.
        AsianArgumentCase{"ko_particle_after_count",
                          "ko",
                          "spotifyUnavailableCount",
                          {"2"},
                          QStringLiteral("2을 사용할 수 없습니다")},
        AsianArgumentCase{"ko_empty_search",
                          "ko",
                          "searchDidNotFind",
                          {""},
                          QStringLiteral("‘’에 대한 결과가 없습니다.")},
        AsianArgumentCase{"ja_quoted_search_first",
                          "ja",
                          "allPlNotFound",
                          {"abc"},
                          QStringLiteral("\"abc\" に一致するものは見つかりません.")},
        AsianArgumentCase{"id_count_after_words",
                          "id",
                          "genresExcludedCount",
                          {3},
                          QStringLiteral("Semua genre · dikecualikan: 3")},
        AsianArgumentCase{
            "id_empty_version", "id", "updaterNewVersion", {""}, QStringLiteral("Versi baru: ")},
        AsianArgumentCase{"hi_empty_search",
                          "hi",
                          "searchDidNotFind",
                          {""},
                          QStringLiteral("‘’ के लिए कुछ नहीं मिला।")},
        // An argument goes in unchanged, quotes and line breaks included.
        AsianArgumentCase{"hi_argument_unchanged",
                          "hi",
                          "shareDeleteLinkMessage",
                          {"a\"b\nc"},
                          QStringLiteral("लिंक \"a\"b\nc\" स्थायी रूप से हटा दिया जाएगा।")}),
    [](const ::testing::TestParamInfo<AsianArgumentCase> &info) {
        return std::string(info.param.name);
    });

// ---- per language ----

class AsianTablesLanguageTest : public ::testing::TestWithParam<const char *> {};

// A key the table lacks shows in English, and its count picks the English
// form by the English rules whatever the language's own categories: 0 is
// "one" in Hindi, yet reads "0 songs".
TEST_P(AsianTablesLanguageTest, FallsBackToEnglishForKeysItLacks) {
    MessageCatalogue catalogue;
    const CustomLocalization t = CustomLocalization::load(asianLocale(GetParam()), catalogue);
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("sharePlaylist"), {}), std::nullopt);
    EXPECT_EQ(t.sharePlaylist(), QStringLiteral("Share playlist"));
    EXPECT_EQ(t.authorSelectedCount(3), QStringLiteral("Selected: 3"));
    EXPECT_EQ(t.artistReleaseSongCount(1), QStringLiteral("1 song"));
    EXPECT_EQ(t.artistReleaseSongCount(0), QStringLiteral("0 songs"));
    EXPECT_EQ(t.artistReleaseSongCount(21), QStringLiteral("21 songs"));
    EXPECT_NE(t.cancel(), QStringLiteral("Cancel"));
}

TEST_P(AsianTablesLanguageTest, IsSupported) {
    const LocaleId locale = asianLocale(GetParam());
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(locale));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(
        LocaleId(locale.languageCode(), std::nullopt, QStringLiteral("XK"))));
}

// The remote-control and the listen-together link counts read alike, but
// for Vietnamese, which words each of its own.
TEST_P(AsianTablesLanguageTest, WordsBothLinkCountsAlikeButVietnamese) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(asianLocale(GetParam()), catalogue);
    const auto control = catalogue.findMessage(QStringLiteral("shareControlExistingLinks"), {"4"});
    const auto listen = catalogue.findMessage(QStringLiteral("shareListenExistingLinks"), {"4"});
    ASSERT_TRUE(control && listen);
    if (std::string(GetParam()) == "vi") {
        EXPECT_NE(control, listen);
    } else {
        EXPECT_EQ(control, listen);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, AsianTablesLanguageTest, ::testing::ValuesIn(kAsianTableNames),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

struct AsianLocaleCase {
    const char *name;
    LocaleId locale;
    QString cancel;
};

void PrintTo(const AsianLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class AsianTablesLocaleTest : public ::testing::TestWithParam<AsianLocaleCase> {};

TEST_P(AsianTablesLocaleTest, FindsTheLanguagesTable) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(texts.cancel(), GetParam().cancel);
}

LocaleId asianRegional(const char *language, const char *country) {
    return LocaleId(QString::fromLatin1(language), std::nullopt, QString::fromLatin1(country));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, AsianTablesLocaleTest,
    ::testing::Values(
        AsianLocaleCase{"traditional_chinese", LocaleId("zh", QStringLiteral("Hant")),
                        QStringLiteral("取消")},
        AsianLocaleCase{"simplified_chinese", LocaleId("zh", QStringLiteral("Hans")),
                        QStringLiteral("取消")},
        AsianLocaleCase{"vietnam", asianRegional("vi", "VN"), QStringLiteral("Hủy")},
        AsianLocaleCase{"thailand", asianRegional("th", "TH"), QStringLiteral("ยกเลิก")},
        AsianLocaleCase{"malaysia", asianRegional("ms", "MY"), QStringLiteral("Batal")},
        AsianLocaleCase{"south_korea", asianRegional("ko", "KR"), QStringLiteral("취소")},
        AsianLocaleCase{"japan", asianRegional("ja", "JP"), QStringLiteral("キャンセル")},
        AsianLocaleCase{"indonesia", asianRegional("id", "ID"), QStringLiteral("Batal")},
        // The retired code for Indonesian.
        AsianLocaleCase{"retired_indonesian", LocaleId(QStringLiteral("in")),
                        QStringLiteral("Batal")},
        AsianLocaleCase{"india", asianRegional("hi", "IN"), QStringLiteral("रद्द करें")}),
    [](const ::testing::TestParamInfo<AsianLocaleCase> &info) {
        return std::string(info.param.name);
    });

// The two Chinese tables answer apart: the script chooses.
TEST(AsianTablesLocaleTest, TheScriptChoosesTheChineseTable) {
    MessageCatalogue catalogue;
    const auto traditional =
        CustomLocalization::load(LocaleId("zh", QStringLiteral("Hant")), catalogue);
    EXPECT_EQ(traditional.settingTitle(), QStringLiteral("設定"));
    const auto simplified =
        CustomLocalization::load(LocaleId("zh", QStringLiteral("Hans")), catalogue);
    EXPECT_EQ(simplified.settingTitle(), QStringLiteral("设置"));
}

} // namespace
} // namespace lirva::app::l10n
