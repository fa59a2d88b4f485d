// The Russian table compiled into the program, read through the catalogue
// with the current locale "ru". Expected texts are typed by hand,
// independently of the stored table.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace lirva::app::l10n {
namespace {

// The key's length is passed along with its pointer, so the conversion does not depend on a
// terminating null. The cast is there because Qt counts in the signed qsizetype.
QString russianTextsKey(const MessageKeyDef &spec) {
    return QString::fromLatin1(spec.key.data(), static_cast<qsizetype>(spec.key.size()));
}

// A catalogue over the tables compiled into the program, loaded as Russian.
class RussianTextsFixture {
protected:
    // Must stay declared before texts_: members are built in declaration order, and the
    // initializer of texts_ reads this one.
    MessageCatalogue catalogue_;
    // Loading also leaves catalogue_ with Russian as its current locale. The tests that call
    // catalogue_.findMessage() without naming a locale depend on that.
    CustomLocalization texts_ =
        CustomLocalization::load(LocaleId(QStringLiteral("ru")), catalogue_);
};

// ---- Plural forms ----------------------------------------------------------

struct RussianCountCase {
    // Becomes the last part of the gtest name, so it must be unique within the suite and hold only
    // ASCII letters, digits and underscores.
    const char *name;
    int count;
    QString tracks; // stationHistoryTrackCount
    QString songs;  // artistReleaseSongCount
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the struct.
// Without it a failure would show the raw bytes of the parameter.
void PrintTo(const RussianCountCase &c, std::ostream *os) {
    *os << c.name;
}

// RussianTextsFixture is a plain class, not a ::testing::Test, so it can be joined with
// TestWithParam here and with Test further down without a second Test base. gtest builds a new
// object for each test, so each case loads its own catalogue and no state passes between cases.
class RussianCountTest
    : public RussianTextsFixture
    , public ::testing::TestWithParam<RussianCountCase> {};

// The count both selects the form and is printed in it. For 121, 121 mod 10 is 1 and 121 mod 100
// is 21, so the form is "one" and the text "121 трек"; for 111, 111 mod 100 is 11, which rules
// "one" out and gives "111 треков".
TEST_P(RussianCountTest, TrackCountTakesTheCategoryOfTheNumber) {
    EXPECT_EQ(texts_.stationHistoryTrackCount(GetParam().count), GetParam().tracks);
}

// Runs over the same counts as the track test, but the noun has its own endings stored under its
// own key, so a wrong form in one entry does not show in the other.
TEST_P(RussianCountTest, SongCountTakesTheCategoryOfTheNumber) {
    EXPECT_EQ(texts_.artistReleaseSongCount(GetParam().count), GetParam().songs);
}

// Zero belongs to "many" in Russian, and 104 is "few" because 104 mod 100 is 4, outside 12 to 14.
// A new count needs both nouns typed in full, number included.
INSTANTIATE_TEST_SUITE_P(
    Counts, RussianCountTest,
    ::testing::Values(
        // one: n mod 10 is 1 and n mod 100 is not 11
        RussianCountCase{"one_1", 1, QStringLiteral("1 трек"), QStringLiteral("1 песня")},
        RussianCountCase{"one_21", 21, QStringLiteral("21 трек"), QStringLiteral("21 песня")},
        RussianCountCase{"one_101", 101, QStringLiteral("101 трек"), QStringLiteral("101 песня")},
        RussianCountCase{"one_121", 121, QStringLiteral("121 трек"), QStringLiteral("121 песня")},
        // few: n mod 10 is 2 to 4 and n mod 100 is not 12 to 14
        RussianCountCase{"few_2", 2, QStringLiteral("2 трека"), QStringLiteral("2 песни")},
        RussianCountCase{"few_22", 22, QStringLiteral("22 трека"), QStringLiteral("22 песни")},
        RussianCountCase{"few_104", 104, QStringLiteral("104 трека"), QStringLiteral("104 песни")},
        // many: everything else among whole numbers
        RussianCountCase{"many_0", 0, QStringLiteral("0 треков"), QStringLiteral("0 песен")},
        RussianCountCase{"many_5", 5, QStringLiteral("5 треков"), QStringLiteral("5 песен")},
        RussianCountCase{"many_11", 11, QStringLiteral("11 треков"), QStringLiteral("11 песен")},
        RussianCountCase{"many_12", 12, QStringLiteral("12 треков"), QStringLiteral("12 песен")},
        RussianCountCase{"many_111", 111, QStringLiteral("111 треков"),
                         QStringLiteral("111 песен")}),
    [](const ::testing::TestParamInfo<RussianCountCase> &info) {
        // Gives test names such as
        // Counts/RussianCountTest.SongCountTakesTheCategoryOfTheNumber/few_22, which can be used
        // in a filter.
        return std::string(info.param.name);
    });

// The category other belongs to numbers with a fraction, which no accessor
// passes; the table still answers them by key.
TEST(RussianCountOtherTest, FractionTakesTheOtherForm) {
    MessageCatalogue catalogue;
    // An assertion rather than an expectation: without the table the lookups below could only
    // repeat the same failure.
    ASSERT_TRUE(catalogue.initializeMessages(QStringLiteral("ru")));
    // No CustomLocalization::load() runs in this test, so the current locale is set by hand; the
    // lookups below name no locale and go by it.
    catalogue.setCurrentLocaleName(QStringLiteral("ru"));
    // The outer braces make a list of one argument. The inner parentheses keep the value a JSON
    // number, where braces can make nlohmann::json build a one-element array.
    const MessageArguments fraction{nlohmann::ordered_json(1.5)};
    // The number keeps its decimal point, not the Russian comma. The noun has the same ending as
    // in "2 трека", while "many" would give "треков".
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("stationHistoryTrackCount"), fraction),
              u"1.5 трека");
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("artistReleaseSongCount"), fraction),
              u"1.5 песни");
}

// ---- Texts by key, with their arguments ------------------------------------

struct RussianTextCase {
    const char *name;
    const char *key;
    // In the order the text takes them; empty for a fixed text.
    MessageArguments arguments;
    QString expected;
};

// Adds the key, because the case names describe a feature of the text and do not say which entry
// of the table to look at.
void PrintTo(const RussianTextCase &c, std::ostream *os) {
    *os << c.name << " (" << c.key << ")";
}

class RussianTextTest
    : public RussianTextsFixture
    , public ::testing::TestWithParam<RussianTextCase> {};

// Looks the text up by key instead of through an accessor, so a failure here points at the table
// or the catalogue, not at the accessor layer.
TEST_P(RussianTextTest, ComesOutExactly) {
    const auto text =
        catalogue_.findMessage(QString::fromLatin1(GetParam().key), GetParam().arguments);
    // Stops the test before the dereference below, which is undefined for an empty optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, GetParam().expected);
}

// Spells out the element type, so a braced list turns into one JSON value per argument: {3}
// becomes one number and {"US"} one string.
MessageArguments russianTextsArguments(std::initializer_list<nlohmann::ordered_json> values) {
    return MessageArguments(values);
}

// Pairs of near-identical texts are pinned on purpose of their differences: errorWidgetText and
// unknown_error share their words but one breaks the line where the other has a blank, and some
// texts end in the single character U+2026 while updaterDownloading ends in three full stops. The
// escapes make such characters visible in the source.
INSTANTIATE_TEST_SUITE_P(
    GivenTexts, RussianTextTest,
    ::testing::Values(
        RussianTextCase{
            "two_line_breaks_in_a_row",
            "audioQualityInstructions",
            {},
            QStringLiteral("Чтобы изменить качество звука в приложении \u00ABМузыка\u00BB, "
                           "откройте Настройки \u2192 Воспроизведение \u2192 Качество "
                           "аудио.\n\nЭти настройки не влияют на Lirva. Выбрать "
                           "качество звука в Lirva пока нельзя.")},
        RussianTextCase{
            "one_line_break", "errorWidgetText", {}, QStringLiteral("Упс!\nЧто-то пошло не так.")},
        RussianTextCase{"blank_where_widget_text_breaks",
                        "unknown_error",
                        {},
                        QStringLiteral("Упс! Что-то пошло не так.")},
        RussianTextCase{"exception_line_break",
                        "unexpected_bearer_format_exception",
                        {},
                        QStringLiteral("Произошла непредвиденная ошибка.\nОтчёт отправлен "
                                       "разработчику.")},
        RussianTextCase{"guillemets_at_both_ends",
                        "liveActivityBlocked",
                        {},
                        QStringLiteral("\u00ABЭфир активности\u00BB выключен в iOS. В настройках "
                                       "найдите Lirva и разрешите \u00ABЭфир активности\u00BB.")},
        RussianTextCase{"guillemets_inflected",
                        "audioQualityOpenFailed",
                        {},
                        QStringLiteral("Не удалось открыть \u00ABМузыку\u00BB. Откройте её вручную "
                                       "и перейдите в Настройки \u2192 Воспроизведение.")},
        RussianTextCase{"ellipsis_character",
                        "spotifyLoadingMetadata",
                        {},
                        QStringLiteral("Загрузка сведений о плейлисте\u2026")},
        RussianTextCase{"ellipsis_character_short",
                        "spotifyAuthStatusAuthorizing",
                        {},
                        QStringLiteral("Вход\u2026")},
        RussianTextCase{
            "three_full_stops", "updaterDownloading", {}, QStringLiteral("Загрузка обновления...")},
        RussianTextCase{"em_dash",
                        "introTogetherDescription",
                        {},
                        QStringLiteral("Один плейлист играет у всех \u2014 даже в разных "
                                       "городах.")},
        RussianTextCase{"arrow_latin_only",
                        "introSpotifyTitle",
                        {},
                        QStringLiteral("Spotify \u2192 Apple Music")},
        RussianTextCase{
            "capitals_throughout", "navigationHighlights", {}, QStringLiteral("ГЛАВНОЕ")},
        RussianTextCase{"parentheses",
                        "audioQualityLossyStereo",
                        {},
                        QStringLiteral("Стандартное качество (стерео)")},
        RussianTextCase{"companion_app",
                        "outputVolumeInstallPexa",
                        {},
                        QStringLiteral("Установить Pexa для управления этим выходом")},
        RussianTextCase{"addresses",
                        "spotifyLinkLabel",
                        {},
                        QStringLiteral("https://open.spotify.com/ или https://spotify.link/")},
        RussianTextCase{"shared_by_three_keys",
                        "topPlNo",
                        {},
                        QStringLiteral("Не удалось загрузить плейлисты")},
        RussianTextCase{"shared_by_two_keys",
                        "hideArtistLikesDescription",
                        {},
                        QStringLiteral("Не показывать их в ваших общих плейлистах")},
        RussianTextCase{"informal_address",
                        "loginTrial",
                        {},
                        QStringLiteral("Начни бесплатный пробный период Apple Music на 1 месяц в "
                                       "Lirva.")}),
    [](const ::testing::TestParamInfo<RussianTextCase> &info) {
        // The prefixes GivenTexts and Arguments keep the two instantiations of this suite apart,
        // so a case name has to be unique only within its own list.
        return std::string(info.param.name);
    });

// Checks that the pieces around an argument stay whole: an empty query leaves the two quotation
// marks side by side, and -2 keeps its sign after "Выбрано: ".
INSTANTIATE_TEST_SUITE_P(
    Arguments, RussianTextTest,
    ::testing::Values(
        RussianTextCase{"straight_quotes_around_query", "allPlNotFound",
                        russianTextsArguments({"рок"}),
                        QStringLiteral("Ничего похожего на \"рок\" не найдено.")},
        RussianTextCase{"empty_query_leaves_the_pieces", "searchDidNotFind",
                        russianTextsArguments({""}),
                        QStringLiteral("Ничего не найдено для \u2018\u2019.")},
        RussianTextCase{"number_last", "genresExcludedCount", russianTextsArguments({3}),
                        QStringLiteral("Все жанры \u00B7 исключено: 3")},
        RussianTextCase{"number_last_total", "spotifyTotalCount", russianTextsArguments({7}),
                        QStringLiteral("Всего 7")},
        RussianTextCase{"two_arguments_in_order", "spotifyTracksCount",
                        russianTextsArguments({"Spotify", "1"}),
                        QStringLiteral("Spotify \u2022 1 треков")},
        RussianTextCase{"argument_inside_guillemets", "shareDeleteLinkMessage",
                        russianTextsArguments({"Друзья"}),
                        QStringLiteral("Ссылка \u00ABДрузья\u00BB будет удалена безвозвратно.")},
        RussianTextCase{"argument_mid_sentence", "appleMusicStorefrontSuggestion",
                        russianTextsArguments({"US"}),
                        QStringLiteral("Если вы недавно переключили регион App Store, вернитесь в "
                                       "магазин аккаунта Apple Music: US, затем повторите "
                                       "воспроизведение.")},
        RussianTextCase{"negative_number", "authorSelectedCount", russianTextsArguments({-2}),
                        QStringLiteral("Выбрано: -2")}),
    [](const ::testing::TestParamInfo<RussianTextCase> &info) {
        return std::string(info.param.name);
    });

// ---- Through the accessors -------------------------------------------------

class RussianAccessorTest
    : public RussianTextsFixture
    , public ::testing::Test {};

// One accessor's result is the argument of another. The guillemets belong to the outer message, so
// the inner text must come without its own or they would be doubled.
TEST_F(RussianAccessorTest, UntitledLinkNameGoesInsideTheGuillemets) {
    EXPECT_EQ(texts_.shareUntitled(), u"Без названия");
    EXPECT_EQ(texts_.shareDeleteLinkMessage(texts_.shareUntitled()),
              u"Ссылка \u00ABБез названия\u00BB будет удалена безвозвратно.");
}

// The mode name is itself a translated text, inserted unchanged after "Ссылки: ".
TEST_F(RussianAccessorTest, ModeTitleTakesTheRussianModeName) {
    EXPECT_EQ(texts_.shareLinksModeTitle(texts_.shareListenMode()), u"Ссылки: Слушать вместе");
}

// The two modes have separate accessors, so a change to one sentence has to be made to the other
// too. The count arrives as a string and stands after a colon, where the wording needs no plural
// form.
TEST_F(RussianAccessorTest, ExistingLinksReadAlikeInBothModes) {
    const QString expected =
        QStringLiteral("Существующие ссылки: 4. Выберите одну или создайте новую.");
    EXPECT_EQ(texts_.shareControlExistingLinks(QStringLiteral("4")), expected);
    EXPECT_EQ(texts_.shareListenExistingLinks(QStringLiteral("4")), expected);
}

// The "%20" matters: chained QString::arg() calls would take it for a place marker, so the address
// shows that an argument is inserted literally.
TEST_F(RussianAccessorTest, InvitationKeepsTheAddressUnchanged) {
    EXPECT_EQ(texts_.shareInviteMessage(QStringLiteral("https://lirva.app/s/Ab1?x=%20")),
              u"Слушайте музыку со мной! https://lirva.app/s/Ab1?x=%20");
}

// Every accessor shows Russian: the only text that reads as its English one
// is the title made of two product names.
TEST_F(RussianAccessorTest, NoAccessorFallsBackToEnglish) {
    // With an empty table source there is nothing to look up, so this object gives the English
    // texts that the Russian ones are compared with.
    MessageCatalogue withoutTables(MessageCatalogue::TableSource{});
    const CustomLocalization english(withoutTables);
    for (const auto &accessor : CustomLocalizationTexts::accessors()) {
        const MessageKeyDef *spec = findMessageKey(
            QString::fromLatin1(accessor.key.data(), static_cast<qsizetype>(accessor.key.size())));
        // The pointer is dereferenced on the next line, so an accessor whose key is not in the
        // list ends the test here.
        ASSERT_NE(spec, nullptr) << accessor.key;
        // Parentheses matter: they give argumentCount copies of 3, where braces would give a list
        // of two values. A number is used because plural messages throw std::invalid_argument for
        // a count that is not one.
        const MessageArguments arguments(static_cast<std::size_t>(spec->argumentCount),
                                         nlohmann::ordered_json(3));
        // Both languages get the same arguments, so a difference can come only from the wording.
        const QString russian = accessor.invoke(texts_, arguments);
        if (accessor.key == "introSpotifyTitle") {
            EXPECT_EQ(russian, accessor.invoke(english, arguments));
        } else {
            EXPECT_NE(russian, accessor.invoke(english, arguments)) << accessor.key;
        }
    }
}

// ---- The whole table -------------------------------------------------------

class RussianTableTest
    : public RussianTextsFixture
    , public ::testing::Test {};

// Goes by the key list, while NoAccessorFallsBackToEnglish goes by the accessors. A key added to
// the list fails here until the Russian table has it.
TEST_F(RussianTableTest, HoldsEveryKeyOfTheList) {
    for (const MessageKeyDef &spec : messageKeys()) {
        const MessageArguments arguments(static_cast<std::size_t>(spec.argumentCount),
                                         nlohmann::ordered_json(3));
        // findMessage() reports a missing key as an empty optional and does not put the English
        // text in its place, which is what lets the gap be seen here.
        const auto text = catalogue_.findMessage(russianTextsKey(spec), arguments);
        ASSERT_TRUE(text.has_value()) << spec.key << " would show in English";
        EXPECT_FALSE(text->isEmpty()) << spec.key;
    }
}

// Fixed texts carry no stray blanks, no markup or placeholders, and only
// ordinary spaces; every one but the product-name title holds Cyrillic.
TEST_F(RussianTableTest, FixedTextsAreCleanRussian) {
    for (const MessageKeyDef &spec : messageKeys()) {
        // An inserted value would become part of the text being checked, so only messages without
        // arguments are looked at.
        if (spec.argumentCount > 0) {
            continue;
        }
        // A missing key turns into an empty string. That passes the blank and markup checks but
        // fails the Cyrillic one, since any_of over nothing is false.
        const QString text = catalogue_.findMessage(russianTextsKey(spec), {}).value_or(QString());
        SCOPED_TRACE(spec.key);
        EXPECT_EQ(text, text.trimmed());
        // Only neighbouring blanks count; two line breaks in a row, as in
        // audioQualityInstructions, are allowed.
        EXPECT_FALSE(text.contains(u"  "));
        // A no-break space looks like an ordinary one in an editor, so it needs a check of its
        // own.
        EXPECT_FALSE(text.contains(u'\u00A0'));
        EXPECT_FALSE(text.contains(u'{') || text.contains(u'<') || text.contains(u'%'));
        // One letter is enough, so a sentence that also holds Latin names passes. The range is the
        // Unicode Cyrillic block, which fits in single UTF-16 units, so testing each QChar needs
        // no surrogate handling.
        const bool cyrillic = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
        });
        // Comparing the two booleans checks both directions: other texts must hold Cyrillic, and
        // the title must hold none.
        EXPECT_EQ(cyrillic, spec.key != "introSpotifyTitle");
    }
}

// ---- Choosing the table ----------------------------------------------------

struct RussianLocaleCase {
    const char *name;
    LocaleId locale;
};

void PrintTo(const RussianLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

// Does not use RussianTextsFixture, which always loads plain "ru"; here the locale is the
// parameter.
class RussianLocaleTest : public ::testing::TestWithParam<RussianLocaleCase> {};

TEST_P(RussianLocaleTest, FindsTheRussianTable) {
    MessageCatalogue catalogue;
    // Checked apart from load() so that a locale name that finds no table shows up as such, not
    // just as wrong texts below.
    EXPECT_TRUE(catalogue.initializeMessages(GetParam().locale.catalogueName()));
    const CustomLocalization texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(texts.album(), u"Альбом");
    // The count 21 tests the plural rules as well as the table: the English rules would not file
    // it under "one", and the noun would differ.
    EXPECT_EQ(texts.stationHistoryTrackCount(21), u"21 трек");
}

// The LocaleId arguments are language, script and country, with the script left empty. ru_KZ has
// to end up at the same texts as plain ru.
INSTANTIATE_TEST_SUITE_P(
    Names, RussianLocaleTest,
    ::testing::Values(RussianLocaleCase{"language", LocaleId(QStringLiteral("ru"))},
                      RussianLocaleCase{"language_and_country",
                                        LocaleId(QStringLiteral("ru"), {}, QStringLiteral("RU"))},
                      RussianLocaleCase{"other_country",
                                        LocaleId(QStringLiteral("ru"), {}, QStringLiteral("KZ"))}),
    [](const ::testing::TestParamInfo<RussianLocaleCase> &info) {
        return std::string(info.param.name);
    });

// Works on the catalogue alone with the name as a string, so no LocaleId takes part in getting
// from ru_RU to the Russian texts.
TEST(RussianLocaleNameTest, RegionNameResolvesThroughTheCatalogue) {
    MessageCatalogue catalogue;
    ASSERT_TRUE(catalogue.initializeMessages(QStringLiteral("ru_RU")));
    catalogue.setCurrentLocaleName(QStringLiteral("ru_RU"));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("navigationYourMusic"), {}), u"ВАША МУЗЫКА");
    // The third argument names the locale for this one lookup, in place of the current ru_RU.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("loading"), {}, QStringLiteral("ru")),
              u"Загрузка...");
}

} // namespace
} // namespace lirva::app::l10n
