// The Slovak, Serbian, Turkish, Romanian, Polish, Lithuanian, Hungarian,
// Croatian and Czech tables as compiled into the program, checked against
// texts typed by hand: line breaks, each language's quotation marks, the one
// no-break space, case endings on the product's name, straight against
// typographic apostrophes; arguments in each language's word order; keys the
// tables lack show in English; every locale name of these languages, with a
// country or a script, finds its table.
#include "app/l10n/custom_localization.h"

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

// One row of the fixed-text checks. The test loads the table for language, looks key up without
// arguments and compares the result with expected as a whole string. Rows that need arguments
// belong in NineArgumentCase instead, because this test has no place to pass them.
struct NineTextCase {
    const char *name;
    const char *language;
    // Looked up as it stands through QString::fromLatin1, so it has to stay within Latin-1. A key
    // that the loaded table lacks gives an empty result, which does not equal expected, so a
    // misspelt key fails the row.
    const char *key;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the struct. Without it, a failure report would show the row as a dump of raw bytes;
// with it, the report shows the row's name.
void PrintTo(const NineTextCase &c, std::ostream *os) {
    *os << c.name;
}

class NineTablesTextTest : public ::testing::TestWithParam<NineTextCase> {};

// The lookup goes straight to the catalogue and not through an accessor such as sharePlaylist(),
// which shows English when the table has no text. That matters for rows that read like English,
// such as "Sync: -" in Slovak or "Control" in Romanian: they pass because the table itself holds
// that text, not because of the fallback.
TEST_P(NineTablesTextTest, ComesOutExactly) {
    // A new catalogue for each row keeps texts of one language from reaching a row of another.
    // load fills it through the reference; the localization it returns is not needed here, and the
    // cast to void says that it is dropped on purpose.
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().language)), catalogue);
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), {}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NineTablesTextTest,
    ::testing::Values(
        // Slovak
        NineTextCase{
            "sk_three_lines", "sk", "errorPlLoad",
            QStringLiteral("Ups!\nZdá sa, že ste offline.\nSkontrolujte svoje pripojenie.")},
        NineTextCase{"sk_english_sync_and_hyphen", "sk", "shareStatusPublishIdle",
                     QStringLiteral("Sync: -")},
        NineTextCase{"sk_straight_single_quotes", "sk", "recommendationAll",
                     QStringLiteral("Všetko 'Pre teba'")},
        NineTextCase{"sk_three_full_stops", "sk", "connectingAppleMusic",
                     QStringLiteral("Načítava sa Apple Music...")},
        NineTextCase{"sk_low_high_quotes", "sk", "openNowPlaying",
                     QStringLiteral("Otvoriť \u201EPráve hrá\u201C")},
        NineTextCase{"sk_web_domain_after_app", "sk", "albumRecentHeader",
                     QStringLiteral("Albumy, ktoré ste počúvali v aplikácii Lirva.app")},
        NineTextCase{"sk_shared_by_cancel", "sk", "shareRevoke", QStringLiteral("Zrušiť")},
        // Serbian, Latin script
        NineTextCase{"sr_locative_ending", "sr", "appleMusicLinkPlaySong",
                     QStringLiteral("Pusti u Lirvau")},
        NineTextCase{
            "sr_ending_after_hyphen", "sr", "loginTrial",
            QStringLiteral("Započnite besplatnu probu Apple Music-a od 1 meseca u Lirva-u.")},
        NineTextCase{"sr_companion_instrumental", "sr", "outputVolumeCheckPexa",
                     QStringLiteral("Proveri vezu sa Pexaom")},
        NineTextCase{"sr_other_second_line", "sr", "errorTopPlLoad",
                     QStringLiteral("Ups!\nNešto je pošlo naopako.")},
        NineTextCase{"sr_low_and_right_quotes", "sr", "openNowPlaying",
                     QStringLiteral("Otvori \u201ETrenutno svira\u201D")},
        NineTextCase{"sr_low_and_left_quotes", "sr", "shareCreateInviteFromLinksTab",
                     QStringLiteral("Ili kreirajte pozivnicu u kartici \u201EVeze\u201C")},
        NineTextCase{"sr_croatian_clipboard", "sr", "buffer_copy",
                     QStringLiteral("Kopirano u međuspremnik")},
        // Turkish
        NineTextCase{"tr_typographic_apostrophe", "tr", "appleMusicLinkPlaySong",
                     QStringLiteral("Lirva\u2019ta çal")},
        NineTextCase{"tr_straight_apostrophe", "tr", "loginReturn",
                     QStringLiteral("Lirva'a dön ve yeniden bağlanmayı dene.")},
        NineTextCase{"tr_suffix_after_closing_quote", "tr", "openNowPlaying",
                     QStringLiteral("\u201CŞu An Çalınan\u201Dı aç")},
        NineTextCase{"tr_straight_double_quotes", "tr", "shareCreateInviteFromLinksTab",
                     QStringLiteral("Veya \"Bağlantılar\" sekmesinde bir davet oluşturun")},
        NineTextCase{"tr_three_lines", "tr", "errorPlLoad",
                     QStringLiteral("Tüh!\nGörünüşe göre çevrimdışısınız.\n"
                                    "Bağlantınızı kontrol edin.")},
        NineTextCase{"tr_web_domain_with_suffix", "tr", "songRecentHeader",
                     QStringLiteral("Lirva.app'te dinlediğiniz şarkılar")},
        // Romanian
        NineTextCase{"ro_one_line", "ro", "unknown_error",
                     QStringLiteral("Ups! Ceva nu a mers bine.")},
        NineTextCase{"ro_two_lines", "ro", "errorWidgetText",
                     QStringLiteral("Ups!\nCeva nu a mers bine.")},
        NineTextCase{"ro_case_on_the_noun_before", "ro", "skCloudServiceAuthorizationStatusDenied",
                     QStringLiteral("Permite aplicației Lirva accesul la Apple Music din setările "
                                    "de confidențialitate ale dispozitivului, apoi încearcă din "
                                    "nou.")},
        NineTextCase{"ro_low_and_right_quotes", "ro", "openNowPlaying",
                     QStringLiteral("Deschide \u201EÎn redare\u201D")},
        NineTextCase{"ro_polite_web_domain", "ro", "currentEmpty",
                     QStringLiteral("Începeți să ascultați muzică pe Lirva.app")},
        NineTextCase{"ro_same_as_english", "ro", "shareControl", QStringLiteral("Control")},
        // Polish
        NineTextCase{"pl_no_break_space", "pl", "loginStart",
                     QStringLiteral("Połącz z Apple\u00A0Music")},
        NineTextCase{"pl_both_genders_parenthesised", "pl", "albumRecentHeader",
                     QStringLiteral("Albumy, których słuchałeś(-aś) w Lirva.app")},
        NineTextCase{"pl_both_genders_slashed", "pl", "plRecentHeader",
                     QStringLiteral("Playlisty, których słuchałeś/-aś w Lirva.app")},
        NineTextCase{"pl_em_dash", "pl", "introTogetherDescription",
                     QStringLiteral("Naciśnij Odtwórz \u2014 znajomi usłyszą muzykę na żywo, nawet "
                                    "z daleka.")},
        NineTextCase{"pl_low_and_right_quotes", "pl", "shareCreateInviteFromLinksTab",
                     QStringLiteral("Lub utwórz zaproszenie w zakładce \u201ELinki\u201D")},
        NineTextCase{"pl_code_in_parentheses", "pl", "shareStatusPublishPermissionDenied",
                     QStringLiteral("Synchronizacja: odmowa (kod 103)")},
        // Lithuanian
        NineTextCase{"lt_product_quoted_as_object", "lt", "appleMusicLinkPlaySong",
                     QStringLiteral("Leisti \u201ELirva\u201C")},
        NineTextCase{"lt_en_dash", "lt", "introTogetherDescription",
                     QStringLiteral("Paspauskite Leisti \u2013 draugai girdės gyvai, net būdami "
                                    "toli.")},
        NineTextCase{"lt_arrows_and_bare_product", "lt", "remoteKeysOpenFailed",
                     QStringLiteral("Nepavyko atidaryti nustatymų. Atidarykite macOS nustatymai "
                                    "\u2192 Privatumas ir sauga \u2192 Pritaikymas neįgaliesiems "
                                    "ir įjunkite Lirva.")},
        NineTextCase{"lt_capitals", "lt", "navigationYourMusic", QStringLiteral("JŪSŲ MUZIKA")},
        NineTextCase{"lt_three_full_stops", "lt", "plDetailLoading", QStringLiteral("Kraunama...")},
        // Hungarian
        NineTextCase{"hu_inessive_ending", "hu", "appleMusicLinkPlayStation",
                     QStringLiteral("Hallgatás a Lirvaban")},
        NineTextCase{"hu_illative_ending", "hu", "loginReturn",
                     QStringLiteral("Térj vissza a Lirvaba, és próbálj újra csatlakozni.")},
        NineTextCase{"hu_ending_on_web_domain", "hu", "albumRecentHeader",
                     QStringLiteral("Albumok, amelyeket a Lirva.appban hallgattál")},
        NineTextCase{"hu_two_endings_one_paragraph", "hu", "audioQualityInstructions",
                     QStringLiteral("A Zene app hangminőségét az app lejátszási beállításaiban "
                                    "módosíthatod. Ezek nem hatnak a Lirvara. A Lirvaban "
                                    "egyelőre nem választható ki a hangminőség.")},
        NineTextCase{"hu_companion_hyphenated", "hu", "outputVolumeCheckPexa",
                     QStringLiteral("Pexa-kapcsolat ellenőrzése")},
        NineTextCase{"hu_code_with_suffix", "hu", "shareStatusPublishPermissionDenied",
                     QStringLiteral("Szinkronizálás: megtagadva (103-as kód)")},
        // Croatian
        NineTextCase{"hr_straight_double_quotes_at_end", "hr", "shareCreateInviteFromLinksTab",
                     QStringLiteral("Ili izradite pozivnicu na kartici \"Veze\"")},
        NineTextCase{"hr_companion_instrumental", "hr", "outputVolumeCheckPexa",
                     QStringLiteral("Provjeri vezu s Pexaom")},
        NineTextCase{"hr_straight_single_quotes", "hr", "settingCurrentPlay",
                     QStringLiteral("Prikaži panel 'Sada se reproducira'")},
        NineTextCase{"hr_three_lines", "hr", "errorPlLoad",
                     QStringLiteral("Ups!\nIzgleda da ste izvan mreže.\nProvjerite vezu.")},
        NineTextCase{"hr_bare_and_locative", "hr", "audioQualityInstructions",
                     QStringLiteral("Kvalitetu zvuka u aplikaciji Glazba promijenite u njezinim "
                                    "postavkama reprodukcije. One ne utječu na Lirva. Kvalitetu "
                                    "zvuka u Lirvau zasad nije moguće odabrati.")},
        // Czech
        NineTextCase{"cs_feminine_in_parentheses", "cs", "onlyNew",
                     QStringLiteral("Jen skladby, které jsem ještě neslyšel(a)")},
        NineTextCase{"cs_english_sync", "cs", "shareStatusPublishIdle", QStringLiteral("Sync: -")},
        NineTextCase{"cs_czech_sync", "cs", "shareStatusPublishOk",
                     QStringLiteral("Synchronizace: OK")},
        NineTextCase{"cs_low_high_quotes", "cs", "settingCurrentPlay",
                     QStringLiteral("Zobrazit panel \u201ENyní hraje\u201C")},
        NineTextCase{"cs_routes_not_songs", "cs", "shareChangeTracks",
                     QStringLiteral("Změna tratí")},
        NineTextCase{"cs_formal_section_name", "cs", "recommendationAll",
                     QStringLiteral("Všechny 'Pro vás'")}),
    [](const ::testing::TestParamInfo<NineTextCase> &info) {
        // Without this generator GoogleTest would number the rows, and a row inserted in the
        // middle would shift the names of those after it. Returning the row's own name keeps
        // filters and reports stable.
        return std::string(info.param.name);
    });

// One row of the checks with arguments. It differs from NineTextCase in carrying the values to put
// into the message, so expected is the text after they have been filled in.
struct NineArgumentCase {
    const char *name;
    const char *language;
    const char *key;
    // The values go by position, and the order belongs to the key, not to the language:
    // spotifyTracksCount takes the owner first and the count second in the Romanian, Lithuanian
    // and Croatian rows alike. Text and numbers are both accepted, as {"12"} and {3} show. {""}
    // passes one empty text, which is not the same as passing no arguments.
    MessageArguments arguments;
    QString expected;
};

void PrintTo(const NineArgumentCase &c, std::ostream *os) {
    *os << c.name;
}

// A separate fixture is needed because TestWithParam ties a fixture to one parameter type, and
// these rows have a different type from the plain text rows.
class NineTablesArgumentTest : public ::testing::TestWithParam<NineArgumentCase> {};

// Besides word order, the rows with an empty argument show that the fixed text around the gap
// stays whole. For Slovak spotifyTotalCount, "" followed by " celkom" must keep its leading blank,
// and the Turkish shareLinksModeTitle must keep the blank after its colon. Trimming the finished
// message would make both fail.
TEST_P(NineTablesArgumentTest, LandInTheLanguagesWordOrder) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().language)), catalogue);
    // The same key and the same kind of argument can land in different places. For
    // spotifyTotalCount the Slovak table puts the number before its word, while the Serbian one
    // puts it after, so "12" gives "ukupno 12".
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), GetParam().arguments),
              GetParam().expected);
}

// Some tables word the sentence so that it suits whatever is filled in. Hungarian writes "A(z)"
// because its article depends on the first sound of the name that follows, and sets the ending
// "-ra" after the closing quote, so "Abba" itself stays unchanged. The query comes first in the
// Turkish allPlNotFound text and last in the Polish and Croatian ones.
INSTANTIATE_TEST_SUITE_P(
    Arguments, NineTablesArgumentTest,
    ::testing::Values(
        NineArgumentCase{"sk_empty_total_keeps_its_blank",
                         "sk",
                         "spotifyTotalCount",
                         {""},
                         QStringLiteral(" celkom")},
        NineArgumentCase{"sk_empty_name_between_quotes",
                         "sk",
                         "shareDeleteLinkMessage",
                         {""},
                         QStringLiteral("Odkaz \u201E\u201C bude natrvalo odstránený.")},
        NineArgumentCase{
            "sr_total_after_word", "sr", "spotifyTotalCount", {"12"}, QStringLiteral("ukupno 12")},
        NineArgumentCase{"sr_empty_unavailable",
                         "sr",
                         "spotifyUnavailableCount",
                         {""},
                         QStringLiteral(" nije dostupan")},
        NineArgumentCase{"tr_quoted_query_first",
                         "tr",
                         "allPlNotFound",
                         {"Rock"},
                         QStringLiteral("\"Rock\" gibi bir şey bulunamıyor.")},
        NineArgumentCase{
            "tr_empty_mode", "tr", "shareLinksModeTitle", {""}, QStringLiteral("Bağlantılar: ")},
        NineArgumentCase{"ro_owner_then_count",
                         "ro",
                         "spotifyTracksCount",
                         {"Spotify", "12"},
                         QStringLiteral("Spotify \u2022 12 piese")},
        NineArgumentCase{"ro_count_after_colon",
                         "ro",
                         "genresExcludedCount",
                         {3},
                         QStringLiteral("Toate genurile \u00B7 excluse: 3")},
        NineArgumentCase{"pl_empty_query",
                         "pl",
                         "allPlNotFound",
                         {""},
                         QStringLiteral("Nie można znaleźć niczego takiego jak \"\".")},
        NineArgumentCase{
            "pl_count_last", "pl", "spotifyLoadedCount", {"4"}, QStringLiteral("Załadowano 4")},
        NineArgumentCase{"lt_owner_then_count",
                         "lt",
                         "spotifyTracksCount",
                         {"Ana", "12"},
                         QStringLiteral("Ana \u2022 12 takeliai")},
        NineArgumentCase{
            "lt_empty_version", "lt", "updaterNewVersion", {""}, QStringLiteral("Nauja versija: ")},
        NineArgumentCase{"hu_case_ending_after_quote",
                         "hu",
                         "searchDidNotFind",
                         {"Abba"},
                         QStringLiteral("Nincs találat \u2018Abba\u2019-ra.")},
        NineArgumentCase{
            "hu_both_articles",
            "hu",
            "shareDeleteLinkMessage",
            {"Barátok"},
            QStringLiteral("A(z) \u201EBarátok\u201D hivatkozás véglegesen törlődik.")},
        NineArgumentCase{"hr_owner_then_count",
                         "hr",
                         "spotifyTracksCount",
                         {"Spotify", "25"},
                         QStringLiteral("Spotify \u2022 25 pjesama")},
        NineArgumentCase{"hr_empty_query",
                         "hr",
                         "allPlNotFound",
                         {""},
                         QStringLiteral("Ne mogu pronaći ništa slično \"\".")},
        NineArgumentCase{"cs_fallback_as_english",
                         "cs",
                         "spotifyPlaylistFallback",
                         {"37i9"},
                         QStringLiteral("Playlist 37i9")},
        NineArgumentCase{"cs_query_inside_sentence",
                         "cs",
                         "searchDidNotFind",
                         {"Piaf"},
                         QStringLiteral("Pro \u2018Piaf\u2019 nebylo nic nalezeno.")}),
    [](const ::testing::TestParamInfo<NineArgumentCase> &info) {
        return std::string(info.param.name);
    });

// The parameter is the bare language code. GoogleTest already prints a C string readably, so no
// PrintTo is needed here.
class NineTablesLanguageTest : public ::testing::TestWithParam<const char *> {};

// Both existing-links messages read alike, and the 51 keys only the English
// and Russian tables hold show in English, the count keys with English forms.
TEST_P(NineTablesLanguageTest, SharesExistingLinksTextAndFallsBackToEnglish) {
    // This test uses both views of the loaded language: the catalogue tells what the table itself
    // holds, and the accessors of t tell what the program would show.
    MessageCatalogue catalogue;
    const CustomLocalization t =
        CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam())), catalogue);
    // Equal texts alone do not show that the messages are translated, so the next check rules out
    // the English sentence. Because the two are equal, ruling it out for one rules it out for the
    // other.
    EXPECT_EQ(t.shareListenExistingLinks(QStringLiteral("2")),
              t.shareControlExistingLinks(QStringLiteral("2")));
    EXPECT_NE(t.shareControlExistingLinks(QStringLiteral("2")),
              QStringLiteral("Existing links: 2. Choose one or create a new one."));
    // An empty result means the table has no such key, which makes the next check a true test of
    // the fallback. If one of these tables gains a translation of sharePlaylist, both checks fail
    // for that language and have to change together.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("sharePlaylist"), {}), std::nullopt);
    EXPECT_EQ(t.sharePlaylist(), QStringLiteral("Share playlist"));
    EXPECT_EQ(t.authorSelectedCount(3), QStringLiteral("Selected: 3"));
    // The counts 1 and 4 cover the two English forms. 4 is the category few in Polish and
    // Lithuanian, a form English does not have, yet the English text must still come out as "4
    // songs" under those languages.
    EXPECT_EQ(t.artistReleaseSongCount(1), QStringLiteral("1 song"));
    EXPECT_EQ(t.artistReleaseSongCount(4), QStringLiteral("4 songs"));
    // The argument goes into the English sentence unchanged: "Polska" is not turned into an
    // English name, and the result is the same for the nine languages.
    EXPECT_EQ(t.appleMusicRestoreStore(QStringLiteral("Polska")),
              QStringLiteral("Return to the Polska store"));
}

// Each language is offered: the delegate supports it, with or without a
// country.
TEST_P(NineTablesLanguageTest, IsSupported) {
    const QString language = QString::fromLatin1(GetParam());
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(LocaleId(language)));
    // The second argument of LocaleId is the script and the third the country, so nullopt has to
    // hold the script's place; otherwise "XK" would be taken as a script. No row of the locale
    // table below uses this country, so support cannot rest on a list of usual pairs such as lt
    // with LT.
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(
        LocaleId(language, std::nullopt, QStringLiteral("XK"))));
}

// Both tests of the fixture run for each code, which makes 18 tests. A language added here must
// also lack the keys that the fallback test expects in English, or that test fails for it.
INSTANTIATE_TEST_SUITE_P(Languages, NineTablesLanguageTest,
                         ::testing::Values("sk", "sr", "tr", "ro", "pl", "lt", "hu", "hr", "cs"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The codes serve directly as test names. That works because they are
                             // plain letters; a code with a hyphen, such as one with a country
                             // attached, would be refused as a test name.
                             return std::string(info.param);
                         });

// One row of the locale checks. Unlike the rows above, it holds a complete LocaleId, so that a
// script, a country or a retired language code can take part in finding the table.
struct NineLocaleCase {
    const char *name;
    LocaleId locale;
    const char *key;
    // A text in the language whose table the locale should reach. The moldova and retired_moldovan
    // rows both expect Romanian, though one asks for "ro" with a country and the other for "mo".
    QString expected;
};

void PrintTo(const NineLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class NineTablesLocaleTest : public ::testing::TestWithParam<NineLocaleCase> {};

// The locale goes to load whole, and the match to a table happens there. The text is then read
// from the catalogue, so a row shows which table was loaded: "sr" with Cyrl and "sr" with Latn and
// RS must both give "Podešavanja".
TEST_P(NineTablesLocaleTest, FindsTheLanguagesTable) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), {}), GetParam().expected);
}

// The rows pair languages with countries beyond the most obvious one, such as Turkish with CY,
// Romanian with MD and Croatian with BA, so a country must not keep a language from its table. A
// new row needs a name not yet used in this list, as the name alone tells the rows apart in
// reports.
INSTANTIATE_TEST_SUITE_P(
    Locales, NineTablesLocaleTest,
    ::testing::Values(
        NineLocaleCase{"slovakia",
                       LocaleId(QStringLiteral("sk"), std::nullopt, QStringLiteral("SK")),
                       "errorWidgetText", QStringLiteral("Ups!\nNiečo sa pokazilo.")},
        // A Cyrillic request shows the Latin-script table: there is no other.
        NineLocaleCase{"serbian_cyrillic", LocaleId(QStringLiteral("sr"), QStringLiteral("Cyrl")),
                       "navSettings", QStringLiteral("Podešavanja")},
        NineLocaleCase{"serbian_latin_serbia",
                       LocaleId(QStringLiteral("sr"), QStringLiteral("Latn"), QStringLiteral("RS")),
                       "navSettings", QStringLiteral("Podešavanja")},
        NineLocaleCase{"turkey", LocaleId(QStringLiteral("tr"), std::nullopt, QStringLiteral("TR")),
                       "errorWidgetText", QStringLiteral("Tüh!\nBir şeyler yanlış gitti.")},
        NineLocaleCase{"cyprus_turkish",
                       LocaleId(QStringLiteral("tr"), std::nullopt, QStringLiteral("CY")),
                       "introSpotifyTitle", QStringLiteral("Spotify \u2192 Apple Music")},
        NineLocaleCase{"moldova",
                       LocaleId(QStringLiteral("ro"), std::nullopt, QStringLiteral("MD")),
                       "errorWidgetText", QStringLiteral("Ups!\nCeva nu a mers bine.")},
        // The retired code for Romanian in Moldova.
        NineLocaleCase{"retired_moldovan", LocaleId(QStringLiteral("mo")), "unknown_error",
                       QStringLiteral("Ups! Ceva nu a mers bine.")},
        NineLocaleCase{"poland", LocaleId(QStringLiteral("pl"), std::nullopt, QStringLiteral("PL")),
                       "errorWidgetText", QStringLiteral("Ups!\nCoś poszło nie tak.")},
        NineLocaleCase{"lithuania",
                       LocaleId(QStringLiteral("lt"), std::nullopt, QStringLiteral("LT")),
                       "errorWidgetText", QStringLiteral("Ups!\nĮvyko klaida.")},
        NineLocaleCase{"hungary",
                       LocaleId(QStringLiteral("hu"), std::nullopt, QStringLiteral("HU")),
                       "errorWidgetText", QStringLiteral("Hoppá!\nValami hiba történt.")},
        NineLocaleCase{
            "bosnian_croatian", LocaleId(QStringLiteral("hr"), std::nullopt, QStringLiteral("BA")),
            "shareHostDisconnected", QStringLiteral("Veza s poslužiteljem je izgubljena")},
        NineLocaleCase{"czechia",
                       LocaleId(QStringLiteral("cs"), std::nullopt, QStringLiteral("CZ")),
                       "errorWidgetText", QStringLiteral("Jejda!\nNěco se pokazilo.")}),
    [](const ::testing::TestParamInfo<NineLocaleCase> &info) {
        // The names here describe places or variants instead of starting with a language code, so
        // a filter by language prefix does not select these rows; use the suite name
        // NineTablesLocaleTest.
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
