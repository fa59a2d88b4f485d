// The Ukrainian, Kazakh, Georgian, Hebrew, Greek, Belarusian and Arabic
// tables as compiled into the program: the keys every translated table
// holds with the key list's argument counts; texts typed by hand, with the
// marks of Hebrew and Arabic checked byte for byte (they are stored as
// given, never normalised, and carry no direction marks); arguments in each
// language's word order; keys the tables lack show in English; every locale
// name of these languages finds its table.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"
#include "app/l10n/plural_rules.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

// Each name does three jobs: it is the file name of a compiled table, the language of a locale,
// and the ending of a test name. An entry added here runs through both the shape tests and the
// per-language tests. The cases for texts, bytes, arguments and locales are written out by hand
// further down and do not grow with this list.
const char *const kScriptTableNames[] = {"uk", "kk", "ka", "he", "el", "be", "ar"};

// Reads a table straight from the program's resources, without a catalogue or a locale, so the
// shape tests see the table alone with no English standing in for a missing text. The result is
// empty when the resource cannot be opened, and callers must check it before use.
std::optional<MessageTable> scriptTable(const QString &name) {
    QFile file(QStringLiteral(":/l10n/tables/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // No failure is reported here; the caller's ASSERT_TRUE turns the empty result into one
        // and stops before the table is read.
        return std::nullopt;
    }
    auto loaded = MessageTable::fromJson(file.readAll());
    // Problems found while parsing fail the test but do not end it, so a table that was still
    // built gets its other checks too. It has to be an EXPECT: the ASSERT macros return without a
    // value and do not compile in a function that returns something.
    EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join(u'\n').toStdString();
    // The table is a member of a local object, which a return statement does not move by itself;
    // without std::move it would be copied.
    return std::move(loaded.table);
}

// Passes the length along with the pointer, so the conversion does not rely on a terminating zero
// after the key. The cast is there because Qt takes a signed length.
QString scriptKeyText(const MessageKeyDef &def) {
    return QString::fromLatin1(def.key.data(), static_cast<qsizetype>(def.key.size()));
}

// Has no state of its own; it ties the table name to the two tests below, and each of them runs
// once per name.
class ScriptTableShapeTest : public ::testing::TestWithParam<const char *> {};

// Goes through the program's key list and looks each key up in the table, so a key missing from
// the table is reported by name. The reverse, a key in the table that the list does not know,
// shows in the size check.
TEST_P(ScriptTableShapeTest, HoldsTheSharedKeysWithTheirArguments) {
    const QString name = QString::fromLatin1(GetParam());
    const auto table = scriptTable(name);
    // Must be an ASSERT, as the lines below read through the optional.
    ASSERT_TRUE(table) << "no compiled table";
    EXPECT_EQ(table->localeName(), name);
    // 424 is made up of the 23 keys with arguments counted at the end of this test and the 401
    // fixed texts that the Spanish table test counts over the same key list. With each shared key
    // found in the loop, an equal size leaves no room for a stray key. A new shared key changes
    // this number and one of the other two.
    EXPECT_EQ(table->size(), 424);
    int functions = 0;
    for (const MessageKeyDef &def : messageKeys()) {
        const Message *message = table->find(scriptKeyText(def));
        // A key not shared by the locales has to be absent, not merely unused: a text stored for
        // it would be found in place of the English fallback. The continue also keeps the null
        // pointer away from the checks below.
        if (!def.inAllLocales) {
            EXPECT_EQ(message, nullptr) << def.key << " is English and Russian only";
            continue;
        }
        // Ends the test for this language at the first missing key, since the next lines read
        // through the pointer.
        ASSERT_NE(message, nullptr) << def.key;
        EXPECT_EQ(message->argumentCount(), def.argumentCount) << def.key;
        // No shared text may choose its wording by a count. That is why the Ukrainian case further
        // down expects "1 треків", the same word form for one track as for many.
        EXPECT_NE(message->kind(), Message::Kind::Plural) << def.key;
        // A fixed text has nothing to put in; its content is looked at in
        // TextsCarryNoDirectionMarks.
        if (def.argumentCount == 0) {
            continue;
        }
        ++functions;
        MessageArguments arguments;
        for (int i = 0; i < def.argumentCount; ++i) {
            // Gives each argument a text of its own: a message with two arguments gets "<arg0>"
            // and "<arg1>". The closing bracket keeps "<arg1>" from being found inside a longer
            // number such as "<arg10>".
            arguments.emplace_back(QStringLiteral("<arg%1>").arg(i).toStdString());
        }
        const QString text = message->apply(arguments, PluralRules(name));
        for (int i = 0; i < def.argumentCount; ++i) {
            // Exactly one occurrence catches both a dropped argument and one used twice. The
            // position is left open, because languages place arguments differently; the order is
            // pinned by the argument cases below.
            EXPECT_EQ(text.count(QStringLiteral("<arg%1>").arg(i)), 1) << def.key;
        }
    }
    // Also guards the loop itself: if the key list lost its argument counts, the checks above
    // would be skipped without a failure, but this number would come out too low.
    EXPECT_EQ(functions, 23);
}

// No text is empty or has blanks at its ends; none holds a direction mark,
// a no-break space or a tab: laying texts out right to left is the
// layout's business, not the table's.
TEST_P(ScriptTableShapeTest, TextsCarryNoDirectionMarks) {
    const QString name = QString::fromLatin1(GetParam());
    const auto table = scriptTable(name);
    ASSERT_TRUE(table);
    // The two literals join into one string, and the loop below takes it character by character.
    // It covers the left-to-right and right-to-left marks, the embeddings and overrides from
    // U+202A to U+202E and the isolates from U+2066 to U+2069. The at sign at the end is refused
    // as well.
    const QString forbidden = QStringLiteral("\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066"
                                             "\u2067\u2068\u2069\u00A0\t@");
    // Walks the table's own keys rather than the key list, so a text stored under an unexpected
    // key is examined too.
    for (const QString &key : table->keys()) {
        MessageArguments arguments;
        for (int i = 0; i < table->find(key)->argumentCount(); ++i) {
            // A plain letter holds none of the forbidden characters, so whatever is found below
            // comes from the table's own wording.
            arguments.emplace_back("x");
        }
        const QString text = table->find(key)->apply(arguments, PluralRules(name));
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        for (const QChar c : forbidden) {
            // The cast to int makes the stream print the code as a number; with std::hex a
            // no-break space is reported as U+a0.
            EXPECT_FALSE(text.contains(c))
                << key.toStdString() << " holds U+" << std::hex << static_cast<int>(c.unicode());
        }
        // Texts with arguments are left out of this comparison. A blank next to an argument can
        // belong to the wording, as the Greek updaterNewVersion case shows, where it stays at the
        // end when the version is empty.
        if (arguments.empty()) {
            EXPECT_EQ(text, text.trimmed()) << key.toStdString();
        }
    }
}

// Runs both shape tests for each name in the array.
INSTANTIATE_TEST_SUITE_P(Tables, ScriptTableShapeTest, ::testing::ValuesIn(kScriptTableNames),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Ends the test name with the language, as in
                             // HoldsTheSharedKeysWithTheirArguments/uk, where GoogleTest would
                             // otherwise put a number. It accepts letters, digits and underscores
                             // here and needs each name to be unique within the instantiation.
                             return std::string(info.param);
                         });

// ---- texts typed by hand ----

struct ScriptTextCase {
    // Becomes the end of the test name, so it must be unique among the cases and free of blanks
    // and hyphens.
    const char *name;
    const char *language;
    const char *key;
    // The whole text, line breaks included; it is compared as it stands, with no trimming.
    QString expected;
};

// GoogleTest finds this overload through the type's namespace. Without it a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const ScriptTextCase &c, std::ostream *os) {
    *os << c.name;
}

class ScriptTablesTextTest : public ::testing::TestWithParam<ScriptTextCase> {};

// Makes the language current by loading it into a fresh catalogue, then asks the catalogue by key.
// The object load returns is dropped because no typed accessor is needed. With a catalogue for
// each case, no case depends on another having run first.
TEST_P(ScriptTablesTextTest, ComesOutExactly) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().language)), catalogue);
    // The lookup gives an optional. A missing key compares unequal to the expected text and fails
    // as an ordinary mismatch, so no separate check for presence is needed.
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), {}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptTablesTextTest,
    ::testing::Values(
        // Ukrainian: two apostrophes, each part of its word.
        ScriptTextCase{"uk_typographic_apostrophe", "uk", "shareDisconnect",
                       QStringLiteral("Від\u2019єднатися")},
        ScriptTextCase{"uk_straight_apostrophe", "uk", "outputVolumeCheckPexa",
                       QStringLiteral("Перевірити з'єднання Pexa")},
        ScriptTextCase{"uk_three_lines", "uk", "errorPlLoad",
                       QStringLiteral("Упс!\nСхоже, ви офлайн.\nПеревірте підключення.")},
        ScriptTextCase{"uk_one_line", "uk", "unknown_error",
                       QStringLiteral("Упс! Щось пішло не так.")},
        ScriptTextCase{"uk_web_domain_as_app", "uk", "albumRecentHeader",
                       QStringLiteral("Альбоми, які ви прослухали у додатку Lirva.app")},
        ScriptTextCase{"uk_guillemets", "uk", "openNowPlaying",
                       QStringLiteral("Відкрити \u00ABЗараз грає\u00BB")},
        // Kazakh: case endings after a hyphen.
        ScriptTextCase{"kk_ending_after_domain", "kk", "currentEmpty",
                       QStringLiteral("Lirva.app-та музыка тыңдауды бастаңыз")},
        ScriptTextCase{"kk_other_second_line", "kk", "errorTopPlLoad",
                       QStringLiteral("Ой!\nБірдеңе дұрыс болмады.")},
        ScriptTextCase{"kk_app_with_ending", "kk", "loginReturn",
                       QStringLiteral("Lirva қолданбасына оралып, қайта қосылып көріңіз.")},
        // Georgian: low-high quotation marks, endings after a hyphen.
        ScriptTextCase{"ka_low_high_quotes", "ka", "openNowPlaying",
                       QStringLiteral("\u201Eახლა უკრავს\u201C განყოფილების გახსნა")},
        ScriptTextCase{"ka_ending_after_product", "ka", "loginReturn",
                       QStringLiteral("დაბრუნდით Lirva-ში და ხელახლა სცადეთ დაკავშირება.")},
        ScriptTextCase{"ka_english_word_inside", "ka", "spotifyNoHardcodedPlaylists",
                       QStringLiteral("არ არის კონფიგურირებული hardcoded დასაკრავი სიები")},
        // Hebrew: geresh and gershayim beside the straight apostrophe, the
        // leftwards arrow of the settings path, prefix letters before Latin.
        ScriptTextCase{"he_geresh", "he", "genresAllIncluded",
                       QStringLiteral("\u05DB\u05DC \u05D4\u05D6\u05F3\u05D0\u05E0\u05E8\u05D9"
                                      "\u05DD \u05DB\u05DC\u05D5\u05DC\u05D9\u05DD")},
        ScriptTextCase{"he_apostrophe_as_geresh", "he", "genre_title",
                       QStringLiteral("\u05D6'\u05D0\u05E0\u05E8")},
        ScriptTextCase{"he_gershayim_quotes", "he", "openNowPlaying",
                       QStringLiteral("\u05E4\u05EA\u05D9\u05D7\u05EA \u05F4\u05DE\u05EA\u05E0"
                                      "\u05D2\u05DF \u05DB\u05E2\u05EA\u05F4")},
        ScriptTextCase{"he_leftwards_arrows", "he", "remoteKeysOpenFailed",
                       QStringLiteral("לא ניתן לפתוח את ההגדרות. פתחו הגדרות macOS \u2190 פרטיות "
                                      "ואבטחה \u2190 נגישות והפעילו את Lirva.")},
        ScriptTextCase{"he_prefix_without_hyphen", "he", "songRecentHeader",
                       QStringLiteral("שירים שהאזנת בLirva.app")},
        ScriptTextCase{"he_latin_first", "he", "audioQualityManagedByApple",
                       QStringLiteral("Apple Music מנהל את איכות הצליל ב-Lirva. ההגדרות ביישום "
                                      "\u05F4מוזיקה\u05F4 חלות רק על היישום הזה.")},
        ScriptTextCase{"he_english_sync", "he", "shareStatusPublishOk", QStringLiteral("Sync: OK")},
        ScriptTextCase{"he_straight_quotes", "he", "shareCreateInviteFromLinksTab",
                       QStringLiteral("או ליצור הזמנה בלשונית \"קישורים\"")},
        // Greek: the question mark is the semicolon.
        ScriptTextCase{"el_greek_question_mark", "el", "shareDeleteLinkTitle",
                       QStringLiteral("Διαγραφή συνδέσμου;")},
        ScriptTextCase{"el_guillemets", "el", "settingCurrentPlay",
                       QStringLiteral("Εμφάνιση πάνελ \u00ABΤώρα παίζει\u00BB")},
        ScriptTextCase{"el_two_lines", "el", "errorControl",
                       QStringLiteral("Ουπς!\nΚάτι πήγε στραβά.")},
        // Belarusian: two wordings of the unexpected error, a typographic
        // apostrophe against the habit.
        ScriptTextCase{"be_first_error_wording", "be", "request_canceled_exception",
                       QStringLiteral("Нечаканая памылка.\nПаведамленне адпраўлена "
                                      "распрацоўшчыку.")},
        ScriptTextCase{"be_second_error_wording", "be", "unexpected_response_exception",
                       QStringLiteral("Нечаканая памылка.\nСправаздача была адпраўлена "
                                      "распрацоўшчыку.")},
        ScriptTextCase{"be_one_line_top_error", "be", "errorTopPlLoad",
                       QStringLiteral("Ой! Штось пайшло не так.")},
        ScriptTextCase{"be_right_quote_apostrophe", "be", "introDevicesDescription",
                       QStringLiteral("Прапускайце трэкі з іншай прылады або перадайце кіраванне "
                                      "сям\u2019і.")},
        ScriptTextCase{"be_cyrillic_ok", "be", "shareStatusPublishOk",
                       QStringLiteral("Сінхранізацыя: \u041E\u041A")},
        // Arabic: the Arabic comma and question mark, the tatweel before a
        // Latin name, a conjunction joined to the word after it.
        ScriptTextCase{"ar_tatweel_before_latin", "ar", "settingChooseCountry",
                       QStringLiteral("اختر المنطقة \u0644\u0640 Apple Music")},
        ScriptTextCase{"ar_conjunction_joined", "ar", "introDevicesTitle",
                       QStringLiteral("هذا الكمبيوتر يشغّل الموسيقى. \u0648هاتفك هو جهاز التحكم.")},
        ScriptTextCase{"ar_ascii_comma_after_latin", "ar", "authError",
                       QStringLiteral("شغّل أغنية في Apple Music, ثم ارجع وحاول مرة أخرى.")},
        ScriptTextCase{"ar_arabic_question_mark", "ar", "shareDeleteLinkTitle",
                       QStringLiteral("حذف الرابط\u061F")},
        ScriptTextCase{"ar_leftwards_arrows", "ar", "remoteKeysOpenFailed",
                       QStringLiteral("تعذر فتح الإعدادات. افتح إعدادات macOS \u2190 الخصوصية "
                                      "والأمن \u2190 تسهيلات الاستخدام وفعّل Lirva.")},
        ScriptTextCase{"ar_domain_ends_text", "ar", "songRecentHeader",
                       QStringLiteral("الأغاني التي استمعت إليها في Lirva.app")}),
    [](const ::testing::TestParamInfo<ScriptTextCase> &info) {
        return std::string(info.param.name);
    });

// ---- marks, byte for byte ----

struct ScriptBytesCase {
    // Names the mark or the order that the case is about, and ends the test name.
    const char *name;
    const char *language;
    const char *key;
    // The UTF-8 of the whole text, as given.
    QByteArray utf8;
};

void PrintTo(const ScriptBytesCase &c, std::ostream *os) {
    *os << c.name;
}

class ScriptTablesBytesTest : public ::testing::TestWithParam<ScriptBytesCase> {};

// Works like ScriptTablesTextTest but compares the encoded bytes, where the order of combining
// marks can be seen and typed without doubt.
TEST_P(ScriptTablesBytesTest, KeepsTheMarksInTheirGivenOrder) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().language)), catalogue);
    const std::optional<QString> text =
        catalogue.findMessage(QString::fromLatin1(GetParam().key), {});
    // Must stop here when the key is missing, as the next line reads the text through the
    // optional.
    ASSERT_TRUE(text);
    // Both sides become hex with a blank between bytes, so a failure prints something like "d9 91
    // d9 8e" against "d9 8e d9 91". Printed as Arabic, the two orders could look the same.
    EXPECT_EQ(text->toUtf8().toHex(' ').toStdString(), GetParam().utf8.toHex(' ').toStdString());
}

// When editing these literals, mind that a \x escape takes in as many hex digits as follow it. A
// digit or a letter from a to f right after an escape has to start a new literal, or it becomes
// part of the byte. Blanks, full stops and exclamation marks can follow directly, as they do here.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ScriptTablesBytesTest,
    ::testing::Values(
        // "تخطَّ": shadda (d9 91) before fatha (d9 8e), the order the text
        // was given in; canonical normalisation would swap them.
        ScriptBytesCase{"ar_shadda_before_fatha", "ar", "introDevicesDescription",
                        QByteArray("\xd8\xaa\xd8\xae\xd8\xb7\xd9\x91\xd9\x8e "
                                   "\xd8\xa7\xd9\x84\xd8\xa3\xd8\xba\xd8\xa7\xd9\x86\xd9\x8a "
                                   "\xd9\x85\xd9\x86 \xd8\xac\xd9\x87\xd8\xa7\xd8\xb2 "
                                   "\xd8\xa2\xd8\xae\xd8\xb1\xd8\x8c \xd8\xa3\xd9\x88 "
                                   "\xd8\xaf\xd8\xb9 \xd8\xa3\xd8\xad\xd8\xaf "
                                   "\xd8\xa3\xd9\x81\xd8\xb1\xd8\xa7\xd8\xaf "
                                   "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd8\xa6\xd9\x84\xd8\xa9 "
                                   "\xd9\x8a\xd8\xae\xd8\xaa\xd8\xa7\xd8\xb1.")},
        // "عفواً": the nunation (d9 8b) after the alif in this one text...
        ScriptBytesCase{"ar_nunation_after_alif", "ar", "errorPlLoad",
                        QByteArray("\xd8\xb9\xd9\x81\xd9\x88\xd8\xa7\xd9\x8b!\n"
                                   "\xd9\x8a\xd8\xa8\xd8\xaf\xd9\x88 "
                                   "\xd8\xa3\xd9\x86\xd9\x83 \xd8\xba\xd9\x8a\xd8\xb1 "
                                   "\xd9\x85\xd8\xaa\xd8\xb5\xd9\x84 "
                                   "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xa5\xd9\x86\xd8\xaa\xd8\xb1"
                                   "\xd9\x86\xd8\xaa.\n"
                                   "\xd8\xaa\xd8\xad\xd9\x82\xd9\x82 \xd9\x85\xd9\x86 "
                                   "\xd8\xa7\xd8\xaa\xd8\xb5\xd8\xa7\xd9\x84\xd9\x83.")},
        // ... and before it in the others.
        ScriptBytesCase{"ar_nunation_before_alif", "ar", "errorWidgetText",
                        QByteArray("\xd8\xb9\xd9\x81\xd9\x88\xd9\x8b\xd8\xa7!\n"
                                   "\xd8\xad\xd8\xaf\xd8\xab \xd8\xae\xd8\xb7\xd8\xa3 "
                                   "\xd9\x85\xd8\xa7.")},
        // The geresh (d7 b3) of the word for genre against the apostrophe.
        ScriptBytesCase{"he_geresh_bytes", "he", "genresUnavailable",
                        QByteArray("\xd7\x90\xd7\x99\xd7\x9f \xd7\x96\xd7\xb3\xd7\x90\xd7\xa0"
                                   "\xd7\xa8\xd7\x99\xd7\x9d \xd7\x96\xd7\x9e\xd7\x99\xd7\xa0"
                                   "\xd7\x99\xd7\x9d")},
        ScriptBytesCase{"he_gershayim_bytes", "he", "audioQualityChange",
                        QByteArray("\xd7\x94\xd7\x92\xd7\x93\xd7\xa8\xd7\x95\xd7\xaa "
                                   "\xd7\xa9\xd7\x9e\xd7\xa2 "
                                   "\xd7\x91\xd7\x99\xd7\x99\xd7\xa9\xd7\x95\xd7\x9d "
                                   "\xd7\xb4\xd7\x9e\xd7\x95\xd7\x96\xd7\x99\xd7\xa7\xd7\x94"
                                   "\xd7\xb4")}),
    [](const ::testing::TestParamInfo<ScriptBytesCase> &info) {
        return std::string(info.param.name);
    });

// The stored Arabic is not in canonical order where it was not given so:
// a table that normalised its texts would fail here.
TEST(ScriptTablesBytesTest, ArabicMarksAreNotNormalised) {
    // A plain test, not one of the parameterised cases: those run under
    // Bytes/ScriptTablesBytesTest, so a filter on ScriptTablesBytesTest.* picks this one alone.
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QStringLiteral("ar")), catalogue);
    const std::optional<QString> text =
        catalogue.findMessage(QStringLiteral("introDevicesDescription"), {});
    ASSERT_TRUE(text);
    // Normalisation sorts combining marks by their class: fatha has 30 and shadda 33, so fatha
    // would move to the front. As the stored text has shadda first, its normalised copy must
    // differ. If the two were equal, the stored order would have been lost.
    EXPECT_NE(text->normalized(QString::NormalizationForm_C), *text);
    // Ties the difference to the first word, with U+0651 before U+064E. The inequality above would
    // also hold if some other part of the text were out of canonical order.
    EXPECT_TRUE(text->startsWith(QStringLiteral("\u062A\u062E\u0637\u0651\u064E ")));
}

// ---- arguments ----

struct ScriptArgumentCase {
    const char *name;
    const char *language;
    const char *key;
    // Listed in the order the key defines, whatever place the wording gives them. They are
    // ready-made texts, counts included.
    MessageArguments arguments;
    QString expected;
};

void PrintTo(const ScriptArgumentCase &c, std::ostream *os) {
    *os << c.name;
}

class ScriptTablesArgumentTest : public ::testing::TestWithParam<ScriptArgumentCase> {};

// Calls the catalogue by key as the text cases do, but with arguments, so both the stored wording
// and the filling in are checked.
TEST_P(ScriptTablesArgumentTest, LandInTheLanguagesWordOrder) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().language)), catalogue);
    // A key the table lacks gives an empty optional, which fails the comparison.
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), GetParam().arguments),
              GetParam().expected);
}

// The same key shows how the order varies: spotifyTotalCount with "120" gives "усього 120" in
// Ukrainian, while "7" gives "7 усяго" in Belarusian. Empty arguments are put in as they are: the
// Kazakh query leaves two quotation marks with nothing between them, and the Greek version leaves
// the blank after the colon. The two Kazakh link keys expect different words for "links", so one
// must not be copied over the other.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ScriptTablesArgumentTest,
    ::testing::Values(
        ScriptArgumentCase{"uk_total_lower_case_first",
                           "uk",
                           "spotifyTotalCount",
                           {"120"},
                           QStringLiteral("усього 120")},
        ScriptArgumentCase{"uk_one_track_plural_word",
                           "uk",
                           "spotifyTracksCount",
                           {"Spotify", "1"},
                           QStringLiteral("Spotify \u2022 1 треків")},
        ScriptArgumentCase{"kk_quoted_query_first",
                           "kk",
                           "allPlNotFound",
                           {""},
                           QStringLiteral("\"\" сияқты ештеңе табылмады.")},
        ScriptArgumentCase{"kk_listen_links_differ",
                           "kk",
                           "shareListenExistingLinks",
                           {"2"},
                           QStringLiteral("Бар байланыстар: 2. Біреуін таңдаңыз немесе жаңасын "
                                          "жасаңыз.")},
        ScriptArgumentCase{"kk_control_links",
                           "kk",
                           "shareControlExistingLinks",
                           {"2"},
                           QStringLiteral("Бар сілтемелер: 2. Біреуін таңдаңыз немесе жаңасын "
                                          "жасаңыз.")},
        ScriptArgumentCase{"ka_case_ending_after_quote",
                           "ka",
                           "searchDidNotFind",
                           {"abc"},
                           QStringLiteral("არაფერი მოიძებნა \u2018abc\u2019-ისთვის.")},
        ScriptArgumentCase{"he_gershayim_as_straight_quote",
                           "he",
                           "spotifyTotalCount",
                           {"120"},
                           QStringLiteral("סה\"כ 120")},
        ScriptArgumentCase{
            "he_count_first", "he", "spotifyLoadedCount", {"12"}, QStringLiteral("12 נטען")},
        ScriptArgumentCase{"el_owner_then_count",
                           "el",
                           "spotifyTracksCount",
                           {"Ana", "50"},
                           QStringLiteral("Ana \u2022 50 κομμάτια")},
        ScriptArgumentCase{"el_empty_version_keeps_blank",
                           "el",
                           "updaterNewVersion",
                           {""},
                           QStringLiteral("Νέα έκδοση: ")},
        ScriptArgumentCase{
            "be_total_last", "be", "spotifyTotalCount", {"7"}, QStringLiteral("7 усяго")},
        ScriptArgumentCase{"ar_link_after_text_no_marks",
                           "ar",
                           "shareInviteMessage",
                           {"https://lirva.app/s/1"},
                           QStringLiteral("استمع إلى الموسيقى معي! https://lirva.app/s/1")},
        ScriptArgumentCase{"ar_latin_title_inside",
                           "ar",
                           "searchDidNotFind",
                           {"Let It Be"},
                           QStringLiteral("لم يتم العثور على أي نتائج \u0644\u0640 "
                                          "\u2018Let It Be\u2019.")}),
    [](const ::testing::TestParamInfo<ScriptArgumentCase> &info) {
        return std::string(info.param.name);
    });

// ---- per language ----

class ScriptTablesLanguageTest : public ::testing::TestWithParam<const char *> {};

// Compares two ways of reading: the catalogue, which reports a missing key, and the typed
// accessors, which then show English.
TEST_P(ScriptTablesLanguageTest, FallsBackToEnglishForKeysItLacks) {
    MessageCatalogue catalogue;
    // The catalogue is declared first and so outlives the object that was loaded with it.
    const CustomLocalization t =
        CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam())), catalogue);
    // Shows that the table really lacks the key. Without this line, the English below could just
    // as well come from a table that stores English wording.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("sharePlaylist"), {}), std::nullopt);
    EXPECT_EQ(t.sharePlaylist(), QStringLiteral("Share playlist"));
    EXPECT_EQ(t.authorSelectedCount(3), QStringLiteral("Selected: 3"));
    EXPECT_EQ(t.artistReleaseSongCount(1), QStringLiteral("1 song"));
    // For Ukrainian, Belarusian and Arabic, 4 falls in the plural category "few", which English
    // does not have. The English fallback must still give "songs" there.
    EXPECT_EQ(t.artistReleaseSongCount(4), QStringLiteral("4 songs"));
    // The counter-check: cancel is a translated key, so it must not be English. If the table had
    // not been loaded at all, the checks above would still pass and this one would fail.
    EXPECT_NE(t.cancel(), QStringLiteral("Cancel"));
}

TEST_P(ScriptTablesLanguageTest, IsSupported) {
    const QString language = QString::fromLatin1(GetParam());
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(LocaleId(language)));
    // None of the locale cases below uses this country, so support has to follow from the language
    // alone.
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(
        LocaleId(language, std::nullopt, QStringLiteral("XK"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptTablesLanguageTest,
                         ::testing::ValuesIn(kScriptTableNames),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

struct ScriptLocaleCase {
    const char *name;
    // Built by scriptRegional for a language with a country, or directly for a language alone.
    LocaleId locale;
    // The word that tells the tables apart: it is different in each of the seven languages, so a
    // locale that ended up with a neighbour's table would show at once.
    QString cancel;
};

void PrintTo(const ScriptLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class ScriptTablesLocaleTest : public ::testing::TestWithParam<ScriptLocaleCase> {};

TEST_P(ScriptTablesLocaleTest, FindsTheLanguagesTable) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    // Read through the accessor, so a locale that finds no table shows up as the English word
    // against the expected one.
    EXPECT_EQ(texts.cancel(), GetParam().cancel);
}

// Shortens the rows below; the middle part of the locale is left unset.
LocaleId scriptRegional(const char *language, const char *country) {
    return LocaleId(QString::fromLatin1(language), std::nullopt, QString::fromLatin1(country));
}

// Locales that share a language expect the same word: Greece and Cyprus, Egypt and Saudi Arabia.
// The code "iw" is not among the table names at the top, so it has to lead to the same table as
// "he".
INSTANTIATE_TEST_SUITE_P(
    Locales, ScriptTablesLocaleTest,
    ::testing::Values(
        ScriptLocaleCase{"ukraine", scriptRegional("uk", "UA"), QStringLiteral("Скасувати")},
        ScriptLocaleCase{"kazakhstan", scriptRegional("kk", "KZ"), QStringLiteral("Бас тарту")},
        ScriptLocaleCase{"georgia", scriptRegional("ka", "GE"), QStringLiteral("გაუქმება")},
        ScriptLocaleCase{"israel", scriptRegional("he", "IL"), QStringLiteral("ביטול")},
        // The retired code for Hebrew.
        ScriptLocaleCase{"retired_hebrew", LocaleId(QStringLiteral("iw")), QStringLiteral("ביטול")},
        ScriptLocaleCase{"greece", scriptRegional("el", "GR"), QStringLiteral("Ακύρωση")},
        ScriptLocaleCase{"cyprus_greek", scriptRegional("el", "CY"), QStringLiteral("Ακύρωση")},
        ScriptLocaleCase{"belarus", scriptRegional("be", "BY"), QStringLiteral("Скасаваць")},
        ScriptLocaleCase{"egypt", scriptRegional("ar", "EG"), QStringLiteral("إلغاء")},
        ScriptLocaleCase{"saudi_arabia", scriptRegional("ar", "SA"), QStringLiteral("إلغاء")}),
    [](const ::testing::TestParamInfo<ScriptLocaleCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
