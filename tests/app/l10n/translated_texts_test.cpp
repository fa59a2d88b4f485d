// Texts of the Portuguese, Dutch, Catalan, Danish, Norwegian, Swedish and
// Finnish tables, read through the catalogue with the locale current. The
// expected texts are typed by hand from each language's wording: line
// breaks, the quotation marks of each language, ellipsis against three full
// stops, the middle dot, case endings joined to the product's web domain
// and arguments in each language's word order must come out exactly.
#include "app/l10n/custom_localization.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace lirva::app::l10n {
namespace {

using TranslatedTexts = const CustomLocalization &;

// One text of one table. The test loads `locale`, hands the result to `text` and compares what
// comes back with `expected`; `locale` and `name` together make the test's name, so the pair must
// be unique within its list.
struct TranslatedTextCase {
    const char *locale;
    const char *name;
    // Holds either a lambda that calls a getter or the closure from translatedByKey. The two
    // differ when the table lacks the key: a getter can answer with the English text, while the
    // lookup by key gives "<absent>". A row whose text is the same in English therefore proves
    // more by key.
    std::function<QString(TranslatedTexts)> text;
    QString expected;
};

// Prints the same text as the end of the test's name, such as "pt_three_lines", so a failure
// report can be matched to its row.
void PrintTo(const TranslatedTextCase &c, std::ostream *os) {
    *os << c.locale << "_" << c.name;
}

// A key looked up in the current table; "<absent>" when the table lacks it.
std::function<QString(TranslatedTexts)> translatedByKey(const char *key,
                                                        MessageArguments arguments = {}) {
    // The closure owns its arguments, since it runs long after translatedByKey has returned. `key`
    // is kept as a bare pointer, so it must be a string literal or something else that lives as
    // long as the tests. The captured arguments stay const, so calling the closure again gives the
    // same lookup.
    return [key, arguments = std::move(arguments)](TranslatedTexts texts) {
        return texts.catalogue()
            .findMessage(QString::fromLatin1(key), arguments)
            .value_or(QStringLiteral("<absent>"));
    };
}

// One fixture for all the lists below. Each list has its own prefix, which gives full names such
// as "Portuguese/TranslatedTextTest.ComesOutExactly/pt_three_lines" and lets one language be run
// alone with a filter.
class TranslatedTextTest : public ::testing::TestWithParam<TranslatedTextCase> {};

TEST_P(TranslatedTextTest, ComesOutExactly) {
    MessageCatalogue catalogue;
    // Loading makes the locale current in the catalogue, so it has to come before any text is
    // read.
    const auto texts =
        CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().locale)), catalogue);
    // QString compares code unit by code unit, so a curly apostrophe against a straight one, a
    // missing final blank or a letter written with a separate combining accent all count as a
    // difference.
    EXPECT_EQ(GetParam().text(texts), GetParam().expected);
}

std::string translatedTextName(const ::testing::TestParamInfo<TranslatedTextCase> &info) {
    // The locale is made a std::string first so that + joins text; two plain char pointers cannot
    // be added.
    return std::string(info.param.locale) + "_" + info.param.name;
}

// The table's wording is checked as it stands, not evened out: the same idea is «Reproduzindo» in
// openNowPlaying and 'Agora a tocar' in settingCurrentPlay, and "7 carregado" keeps its singular
// for seven. A change of wording in the table has to be made here as well.
INSTANTIATE_TEST_SUITE_P(
    Portuguese, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{"pt", "three_lines", [](TranslatedTexts t) { return t.errorPlLoad(); },
                           QStringLiteral("Ops!\nParece que você está offline.\n"
                                          "Verifique sua conexão.")},
        TranslatedTextCase{"pt", "two_lines_for_another_key", translatedByKey("errorTopPlLoad"),
                           QStringLiteral("Ops!\nAlgo deu errado.")},
        TranslatedTextCase{"pt", "angle_quotes",
                           [](TranslatedTexts t) { return t.openNowPlaying(); },
                           QStringLiteral("Abrir \u00ABReproduzindo\u00BB")},
        TranslatedTextCase{"pt", "web_domain",
                           [](TranslatedTexts t) { return t.songRecentHeader(); },
                           QStringLiteral("Músicas que você ouviu no Lirva.app")},
        TranslatedTextCase{"pt", "european_progressive", translatedByKey("updaterUpToDateSubtitle"),
                           QStringLiteral("Você está a usar a versão mais recente.")},
        TranslatedTextCase{"pt", "straight_single_quotes",
                           [](TranslatedTexts t) { return t.settingCurrentPlay(); },
                           QStringLiteral("Mostrar painel 'Agora a tocar'")},
        TranslatedTextCase{"pt", "number_last_after_colon",
                           [](TranslatedTexts t) { return t.genresExcludedCount(3); },
                           QStringLiteral("Todos os gêneros \u00B7 excluídos: 3")},
        TranslatedTextCase{
            "pt", "singular_adjective_for_any_number",
            [](TranslatedTexts t) { return t.spotifyLoadedCount(QStringLiteral("7")); },
            QStringLiteral("7 carregado")},
        TranslatedTextCase{"pt", "mode_title_from_own_table",
                           [](TranslatedTexts t) {
                               // The title takes a mode name that is itself looked up in the
                               // current table: "shareListenMode" gives "Escuta partilhada", which
                               // the template turns into "Links: Escuta partilhada". Were that key
                               // missing, the empty string would go in and the row would fail,
                               // with no English name slipping into the title.
                               return t.shareLinksModeTitle(
                                   t.catalogue()
                                       .findMessage(QStringLiteral("shareListenMode"), {})
                                       .value_or(QString()));
                           },
                           QStringLiteral("Links: Escuta partilhada")}),
    translatedTextName);

// The blank after "je eigen." belongs to the stored text, so neither the table nor the lookup may
// trim it. "Download" reads the same in English and is looked up by key for that reason: it shows
// that the Dutch table holds the key. An empty link name still leaves both quotation marks, as in:
// Link "" wordt permanent verwijderd.
INSTANTIATE_TEST_SUITE_P(
    Dutch, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{"nl", "trailing_blank",
                           [](TranslatedTexts t) { return t.shareNoSessionSubtitle(); },
                           QStringLiteral("Sluit je aan met een uitnodiging of maak je eigen. ")},
        TranslatedTextCase{"nl", "typographic_single_quotes",
                           [](TranslatedTexts t) { return t.openNowPlaying(); },
                           QStringLiteral("\u2018Huidig nummer\u2019 openen")},
        TranslatedTextCase{"nl", "tab_name_in_straight_single_quotes",
                           translatedByKey("shareCreateInviteFromLinksTab"),
                           QStringLiteral("Of maak een uitnodiging aan in het tabblad 'Links'")},
        TranslatedTextCase{"nl", "article_before_web_domain",
                           [](TranslatedTexts t) { return t.albumRecentHeader(); },
                           QStringLiteral("Albums die je in de Lirva.app hebt beluisterd")},
        TranslatedTextCase{"nl", "formal_please", [](TranslatedTexts t) { return t.restart(); },
                           QStringLiteral("Speel het nummer alstublieft opnieuw af.")},
        TranslatedTextCase{"nl", "one_line_oops",
                           [](TranslatedTexts t) { return t.unknown_error(); },
                           QStringLiteral("Oeps! Er is iets misgegaan.")},
        TranslatedTextCase{"nl", "same_as_english", translatedByKey("download"),
                           QStringLiteral("Download")},
        TranslatedTextCase{"nl", "empty_argument_leaves_pieces",
                           [](TranslatedTexts t) { return t.shareDeleteLinkMessage(QString()); },
                           QStringLiteral("Link \"\" wordt permanent verwijderd.")},
        TranslatedTextCase{"nl", "both_arguments_in_order",
                           [](TranslatedTexts t) {
                               // Two different numbers reveal swapped arguments: the right order
                               // gives "12 • 40 nummers", the wrong one "40 • 12 nummers". Both
                               // are passed as strings and appear unchanged.
                               return t.spotifyTracksCount(QStringLiteral("12"),
                                                           QStringLiteral("40"));
                           },
                           QStringLiteral("12 \u2022 40 nummers")}),
    translatedTextName);

// Apostrophes follow each text, not one rule for the language: loginTrial has the curly U+2019 in
// "d’Apple", loginWaitingNote the straight one in "d'Apple". Replacing one by the other throughout
// the table would break a row. "Control" is looked up by key because it equals the English word,
// and an empty version number must leave the blank after the colon in "Nova versió: ".
INSTANTIATE_TEST_SUITE_P(
    Catalan, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{"ca", "middle_dot_and_curly_apostrophe", translatedByKey("loginTrial"),
                           QStringLiteral("Comença una prova gratuïta d\u20191 mes d\u2019Apple "
                                          "Music a Lirva.")},
        TranslatedTextCase{"ca", "middle_dot_straight_apostrophe",
                           [](TranslatedTexts t) { return t.loginWaitingNote(); },
                           QStringLiteral("Completa la sol\u00B7licitud d'Apple i torna a Lirva.")},
        TranslatedTextCase{"ca", "guillemets", [](TranslatedTexts t) { return t.openNowPlaying(); },
                           QStringLiteral("Obre \u00ABAra sona\u00BB")},
        TranslatedTextCase{"ca", "plural_address", [](TranslatedTexts t) { return t.restart(); },
                           QStringLiteral("Si us plau, reinicieu la reproducció de la cançó.")},
        TranslatedTextCase{"ca", "web_domain_after_the_app",
                           [](TranslatedTexts t) { return t.albumRecentHeader(); },
                           QStringLiteral("Àlbums que has escoltat a l'aplicació Lirva.app")},
        TranslatedTextCase{"ca", "same_as_english", translatedByKey("shareControl"),
                           QStringLiteral("Control")},
        TranslatedTextCase{"ca", "link_forms", translatedByKey("spotifyLinkLabel"),
                           QStringLiteral("https://open.spotify.com/ o https://spotify.link/")},
        TranslatedTextCase{"ca", "empty_argument_keeps_blank",
                           translatedByKey("updaterNewVersion", {""}),
                           QStringLiteral("Nova versió: ")}),
    translatedTextName);

// The Danish marks point inwards, »Afspiller nu«, the reverse of the «…» in the Portuguese,
// Catalan and Norwegian lists, so they cannot be shared between tables. In spotifyTotalCount the
// argument comes first, so an empty one leaves a text that begins with a blank: " i alt".
INSTANTIATE_TEST_SUITE_P(
    Danish, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{"da", "chevrons", [](TranslatedTexts t) { return t.openNowPlaying(); },
                           QStringLiteral("Åbn \u00BBAfspiller nu\u00AB")},
        TranslatedTextCase{"da", "three_lines", [](TranslatedTexts t) { return t.errorPlLoad(); },
                           QStringLiteral("Ups!\nDet ser ud til, at du er offline.\n"
                                          "Tjek din forbindelse.")},
        TranslatedTextCase{"da", "menu_path_with_ampersand",
                           [](TranslatedTexts t) { return t.remoteKeysOpenFailed(); },
                           QStringLiteral("Kunne ikke åbne Indstillinger. Åbn macOS-indstillinger "
                                          "\u2192 Anonymitet & sikkerhed \u2192 Tilgængelighed, "
                                          "og aktivér Lirva.")},
        TranslatedTextCase{"da", "en_dash", translatedByKey("introDevicesDescription"),
                           QStringLiteral("Spring sange over fra en anden enhed \u2013 eller lad "
                                          "familien vælge.")},
        TranslatedTextCase{"da", "control_and_listen_links_differ",
                           [](TranslatedTexts t) {
                               // Both texts are joined with a bar so that one row holds them side
                               // by side. They differ in gender and in a comma, "Vælg en eller
                               // opret en ny" against "Vælg et, eller opret et nyt", so the two
                               // keys cannot share one template.
                               return t.shareControlExistingLinks(QStringLiteral("2")) + u'|' +
                                      t.shareListenExistingLinks(QStringLiteral("2"));
                           },
                           QStringLiteral("Eksisterende links: 2. Vælg en eller opret en ny.|"
                                          "Eksisterende links: 2. Vælg et, eller opret et nyt.")},
        TranslatedTextCase{"da", "empty_argument_keeps_blank",
                           translatedByKey("spotifyTotalCount", {""}), QStringLiteral(" i alt")},
        TranslatedTextCase{"da", "noun_as_copy_label", [](TranslatedTexts t) { return t.copy(); },
                           QStringLiteral("Kopi")}),
    translatedTextName);

// The ellipsis in stationSongSearch is the single character U+2026, while connectingAppleMusic
// ends in three full stops; the comparison tells them apart although they look alike on screen. In
// "«Lenker»-fanen" the hyphen follows the closing mark without a blank.
INSTANTIATE_TEST_SUITE_P(
    Norwegian, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{
            "no", "guillemets_joined_to_word", translatedByKey("shareCreateInviteFromLinksTab"),
            QStringLiteral("Eller opprett en invitasjon i \u00ABLenker\u00BB-fanen")},
        TranslatedTextCase{"no", "section_left_in_english",
                           [](TranslatedTexts t) { return t.recommendationAll(); },
                           QStringLiteral("Alle 'For you'")},
        TranslatedTextCase{
            "no", "menu_path_with_og", [](TranslatedTexts t) { return t.remoteKeysOpenFailed(); },
            QStringLiteral("Kunne ikke åpne Innstillinger. Åpne macOS-innstillinger "
                           "\u2192 Personvern og sikkerhet \u2192 Tilgjengelighet og "
                           "aktiver Lirva.")},
        TranslatedTextCase{"no", "ellipsis_character",
                           [](TranslatedTexts t) { return t.stationSongSearch(); },
                           QStringLiteral("Finner en ukjent sang\u2026")},
        TranslatedTextCase{"no", "three_full_stops",
                           [](TranslatedTexts t) { return t.connectingAppleMusic(); },
                           QStringLiteral("Laster Apple Music...")},
        TranslatedTextCase{
            "no", "link_word_in_template",
            [](TranslatedTexts t) { return t.shareLinksModeTitle(QStringLiteral("X")); },
            QStringLiteral("Lenker: X")}),
    translatedTextName);

// Swedish opens and closes with the same mark, U+201D, so the opening one is not a slip. The
// doubled word in "Gå med med en inbjudan" is also right: "gå med" means to join and the second
// "med" means with. An empty search text still leaves the two straight quotes around nothing, and
// "R-7" must land unchanged after the colon.
INSTANTIATE_TEST_SUITE_P(
    Swedish, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{"sv", "right_double_quote_both_sides",
                           [](TranslatedTexts t) { return t.openNowPlaying(); },
                           QStringLiteral("Öppna \u201DSpelas nu\u201D")},
        TranslatedTextCase{"sv", "med_twice",
                           [](TranslatedTexts t) { return t.shareNoSessionSubtitle(); },
                           QStringLiteral("Gå med med en inbjudan eller skapa din egen.")},
        TranslatedTextCase{"sv", "straight_double_quotes",
                           translatedByKey("shareCreateInviteFromLinksTab"),
                           QStringLiteral("Eller skapa en inbjudan i fliken \"Länkar\"")},
        TranslatedTextCase{"sv", "hyphen_in_compound",
                           [](TranslatedTexts t) { return t.remoteKeysExplanation(); },
                           QStringLiteral("Aktivera Lirva under Hjälpmedel för att styra spår och "
                                          "volym på en annan enhet när Lirva-fönstret är aktivt.")},
        TranslatedTextCase{"sv", "same_plural_as_singular",
                           [](TranslatedTexts t) { return t.albums(); }, QStringLiteral("Album")},
        TranslatedTextCase{"sv", "both_quote_pieces_with_empty_argument",
                           [](TranslatedTexts t) { return t.allPlNotFound(QString()); },
                           QStringLiteral("Hittar inget som liknar \"\".")},
        TranslatedTextCase{"sv", "dashboard_name_in_english",
                           translatedByKey("spotifyRedirectUriError", {"R-7"}),
                           QStringLiteral("Kontrollera omdirigerings-URI i Spotify Dashboard: "
                                          "R-7")}),
    translatedTextName);

// Finnish joins case endings to names in several ways, and each has to survive: directly in
// "Lirva.appissa" and "Lirvaiin", after a colon in "iOS:ssä", and after a blank and hyphen in
// "Apple Music -kirjastoosi". Quotation marks vary by text too: curly double around a link name,
// straight double before "-välilehdellä", curly single around a search text, which stay as ‘’ when
// that text is empty.
INSTANTIATE_TEST_SUITE_P(
    Finnish, TranslatedTextTest,
    ::testing::Values(
        TranslatedTextCase{"fi", "case_ending_on_web_domain",
                           [](TranslatedTexts t) { return t.plRecentHeader(); },
                           QStringLiteral("Lirva.appissa kuuntelemasi soittolistat")},
        TranslatedTextCase{"fi", "case_endings_on_product",
                           [](TranslatedTexts t) { return t.audioQualityInstructions(); },
                           QStringLiteral("Voit muuttaa Musiikki-apin äänenlaatua sen "
                                          "toistoasetuksissa. Ne eivät vaikuta Lirvaiin. Lirvain "
                                          "äänenlaatua ei voi tällä hetkellä valita.")},
        TranslatedTextCase{"fi", "colon_before_ending", translatedByKey("liveActivityBlocked"),
                           QStringLiteral("Live-aktiviteetit ovat pois päältä iOS:ssä. Etsi Lirva "
                                          "asetuksista ja salli Live-aktiviteetit.")},
        TranslatedTextCase{"fi", "blank_before_hyphen_after_two_word_name",
                           [](TranslatedTexts t) { return t.setting_loveToLibrary(); },
                           QStringLiteral("Lisää Lirvaissa suosikeiksi merkitsemäsi kappaleet "
                                          "automaattisesti Apple Music -kirjastoosi.")},
        TranslatedTextCase{
            "fi", "curly_double_quotes",
            [](TranslatedTexts t) { return t.shareDeleteLinkMessage(QStringLiteral("Ystävät")); },
            QStringLiteral("Linkki \u201CYstävät\u201D poistetaan pysyvästi.")},
        TranslatedTextCase{"fi", "hyphen_after_closing_quote",
                           translatedByKey("shareCreateInviteFromLinksTab"),
                           QStringLiteral("Tai luo kutsu \"Linkit\"-välilehdellä")},
        TranslatedTextCase{"fi", "hups_on_two_lines_ups_on_one",
                           [](TranslatedTexts t) {
                               // translatedByKey builds the lookup and the second pair of brackets
                               // runs it at once on the loaded texts. The joined result keeps the
                               // two messages apart: "Hups!" with a line break after it, and
                               // "Ups!" with a blank.
                               return translatedByKey("errorWidgetText")(t) + u'|' +
                                      t.unknown_error();
                           },
                           QStringLiteral("Hups!\nJotain meni pieleen.|Ups! Jotain meni pieleen.")},
        TranslatedTextCase{"fi", "cancel_and_revoke_alike",
                           [](TranslatedTexts t) { return t.cancel() + u'|' + t.shareRevoke(); },
                           QStringLiteral("Peruuta|Peruuta")},
        TranslatedTextCase{"fi", "empty_search_text",
                           [](TranslatedTexts t) { return t.searchDidNotFind(QString()); },
                           QStringLiteral("Ei tuloksia haulle \u2018\u2019.")}),
    translatedTextName);

// The keys only the English and Russian tables hold show in English in every
// one of these languages, messages with their arguments.
class TranslatedAbsentKeyTest : public ::testing::TestWithParam<const char *> {};

TEST_P(TranslatedAbsentKeyTest, ShowsInEnglish) {
    MessageCatalogue catalogue;
    const auto texts =
        CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam())), catalogue);
    // This must come first and must stop the test. With no table loaded the getters would answer
    // in English, and the checks for English below would pass without proving anything. The
    // comparison is exact, so "Cancelar" and "Cancel·la" count as translated although they begin
    // with the English word.
    ASSERT_NE(texts.cancel(), QStringLiteral("Cancel")) << "the table is not loaded";
    // The catalogue itself reports the key as absent, which shows that "Family" on the next line
    // is supplied by the getter and not stored in the translated table.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("shareQuickFamily"), {}), std::nullopt);
    EXPECT_EQ(texts.shareQuickFamily(), QStringLiteral("Family"));
    EXPECT_EQ(texts.authorSelectedCount(3), QStringLiteral("Selected: 3"));
    // An argument is put in as given, so the Finnish name "Suomi" stands inside the English
    // sentence.
    EXPECT_EQ(texts.appleMusicRestoreStore(QStringLiteral("Suomi")),
              QStringLiteral("Return to the Suomi store"));
    EXPECT_EQ(texts.artistLatestRelease(), QStringLiteral("Latest release"));
}

// A language added here needs a word for cancel other than "Cancel", or the first check in the
// test refuses it. The locale code alone is the test's name, so each code may appear once.
INSTANTIATE_TEST_SUITE_P(Tables, TranslatedAbsentKeyTest,
                         ::testing::Values("pt", "nl", "ca", "da", "no", "sv", "fi"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace lirva::app::l10n
