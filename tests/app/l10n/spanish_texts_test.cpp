// The Spanish table as compiled into the program, read through the catalogue
// with a Spanish locale current. The expected texts are typed by hand from
// the Spanish wording: line breaks, inverted punctuation, quotation marks and
// the two kinds of trailing dots must come out exactly; the arguments stand
// where the Spanish wording puts them; the keys the table lacks show in
// English.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace lirva::app::l10n {
namespace {

struct SpanishTextCase {
    const char *name;
    // Fetches the text from the loaded object, either through an accessor or through spanishByKey.
    // The choice matters: an accessor shows English for a key the table lacks, a lookup by key
    // does not.
    std::function<QString(const CustomLocalization &)> text;
    QString expected;
};

// Prints the name because the function member has no readable form; GoogleTest would otherwise
// dump the bytes of the struct.
void PrintTo(const SpanishTextCase &c, std::ostream *os) {
    *os << c.name;
}

// A key that no member reads, looked up in the current table; "<absent>"
// when the table lacks it.
std::function<QString(const CustomLocalization &)> spanishByKey(const char *key,
                                                                MessageArguments arguments = {}) {
    // The lambda runs long after this function has returned, when the test body calls it, so it
    // owns its arguments. The key is kept as a bare pointer and must therefore be a string literal
    // or something that lives as long. The key shareSong is read both ways below: the accessor
    // gives "Share track" and this lookup gives "<absent>", which shows that the English text is a
    // fallback and not a table entry.
    return [key, arguments = std::move(arguments)](const CustomLocalization &texts) {
        return texts.catalogue()
            .findMessage(QString::fromLatin1(key), arguments)
            .value_or(QStringLiteral("<absent>"));
    };
}

// Serves three instantiations, Given, Arguments and Absent, which differ only in their cases.
class SpanishTextTest : public ::testing::TestWithParam<SpanishTextCase> {};

// Loads Spanish for Spain into a new catalogue for each case, then lets the case fetch its own
// text.
TEST_P(SpanishTextTest, ComesOutExactly) {
    MessageCatalogue catalogue;
    // The empty braces leave the middle part of the locale unset.
    const auto texts = CustomLocalization::load(
        LocaleId(QStringLiteral("es"), {}, QStringLiteral("ES")), catalogue);
    // Checked before the text because the Absent cases expect English: with an English locale
    // current most of them would pass without showing anything about the Spanish table.
    ASSERT_EQ(catalogue.currentLocaleName(), u"es_ES");
    // For the count cases of Absent, 1000000 is the telling number: the plural rules for Spanish
    // put it in the category "many", which English lacks, and the English text must still read
    // "1000000 songs".
    EXPECT_EQ(GetParam().text(texts), GetParam().expected);
}

using SpanishTexts = const CustomLocalization &;

// The cases keep differences that a tidy-up would lose: the single character U+2026 in one text
// and three full stops in another, angle quotes beside straight ones, and the formal "Complete"
// beside the familiar "Revisa". Two keys expect the same Spanish sentence, so one changed wording
// can fail more than one case.
INSTANTIATE_TEST_SUITE_P(
    Given, SpanishTextTest,
    ::testing::Values(
        SpanishTextCase{"same_as_english", [](SpanishTexts t) { return t.shareControl(); },
                        QStringLiteral("Control")},
        SpanishTextCase{"three_lines", [](SpanishTexts t) { return t.errorPlLoad(); },
                        QStringLiteral("\u00A1Ups!\nParece que est\u00E1s sin conexi\u00F3n.\n"
                                       "Revisa tu conexi\u00F3n.")},
        SpanishTextCase{"two_lines", spanishByKey("errorWidgetText"),
                        QStringLiteral("\u00A1Ups!\nAlgo sali\u00F3 mal.")},
        SpanishTextCase{"two_lines_for_another_english_text", spanishByKey("errorAllPlLoad"),
                        QStringLiteral("\u00A1Ups!\nAlgo sali\u00F3 mal.")},
        SpanishTextCase{"one_line_with_a_blank", [](SpanishTexts t) { return t.unknown_error(); },
                        QStringLiteral("\u00A1Ups! Algo sali\u00F3 mal.")},
        SpanishTextCase{"exception_text",
                        [](SpanishTexts t) { return t.request_canceled_exception(); },
                        QStringLiteral("Error inesperado.\nSe ha enviado el informe al "
                                       "desarrollador.")},
        SpanishTextCase{"two_questions", spanishByKey("introTogetherTagline"),
                        QStringLiteral("\u00BFTe atreves? P\u00E1sales el mando.")},
        SpanishTextCase{"question_then_sentence", spanishByKey("updaterInstallNow"),
                        QStringLiteral("\u00BFInstalar la actualizaci\u00F3n ahora? La app se "
                                       "reiniciar\u00E1.")},
        SpanishTextCase{"angle_quotes", [](SpanishTexts t) { return t.openNowPlaying(); },
                        QStringLiteral("Abrir \u00ABAhora suena\u00BB")},
        SpanishTextCase{"straight_apostrophes_as_quotes",
                        [](SpanishTexts t) { return t.settingCurrentPlay(); },
                        QStringLiteral("Mostrar panel 'Reproduciendo ahora'")},
        SpanishTextCase{
            "straight_double_quotes_last", spanishByKey("shareCreateInviteFromLinksTab"),
            QStringLiteral("O crea una invitaci\u00F3n en la pesta\u00F1a \"Enlaces\"")},
        SpanishTextCase{"ellipsis_character", [](SpanishTexts t) { return t.stationSongSearch(); },
                        QStringLiteral("Buscando una canci\u00F3n desconocida\u2026")},
        SpanishTextCase{"three_full_stops",
                        [](SpanishTexts t) { return t.spotifyLoadingMetadata(); },
                        QStringLiteral("Cargando...")},
        SpanishTextCase{"formal_address", spanishByKey("spotifyAuthCompleteInBrowser"),
                        QStringLiteral("Complete la autorizaci\u00F3n en el navegador y vuelva a "
                                       "la aplicaci\u00F3n.")},
        SpanishTextCase{"arrows", [](SpanishTexts t) { return t.remoteKeysOpenFailed(); },
                        QStringLiteral("No se pudieron abrir los ajustes. Abre Ajustes de macOS "
                                       "\u2192 Privacidad y seguridad \u2192 Accesibilidad y "
                                       "activa Lirva.")},
        SpanishTextCase{"web_domain", [](SpanishTexts t) { return t.albumRecentHeader(); },
                        QStringLiteral("\u00C1lbumes que escuchaste en Lirva.app")},
        SpanishTextCase{"addresses", spanishByKey("spotifyLinkLabel"),
                        QStringLiteral("https://open.spotify.com/ o https://spotify.link/")},
        SpanishTextCase{"label_and_status", spanishByKey("shareStatusPublishPermissionDenied"),
                        QStringLiteral("Sincronizaci\u00F3n: denegada (c\u00F3digo 103)")},
        SpanishTextCase{"one_text_for_three_keys",
                        [](SpanishTexts t) { return t.errorAuthCode1_music(); },
                        QStringLiteral("Reproduce una canci\u00F3n en Apple Music, luego vuelve "
                                       "y prueba de nuevo.")}),
    [](const ::testing::TestParamInfo<SpanishTextCase> &info) {
        // A name has to be unique within its own instantiation only; the prefix keeps the three
        // groups apart.
        return std::string(info.param.name);
    });

// The counts 0, 1 and 1000000 check that the wording stays the same whatever the number, and that
// a million is written without separators. Some accessors take an integer and others a ready text,
// so each case passes what its accessor asks for.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SpanishTextTest,
    ::testing::Values(
        SpanishTextCase{"count_last_after_middle_dot",
                        [](SpanishTexts t) { return t.genresExcludedCount(3); },
                        QStringLiteral("Todos los g\u00E9neros \u00B7 excluidos: 3")},
        SpanishTextCase{"count_last", [](SpanishTexts t) { return t.genresIncludedCount(4); },
                        QStringLiteral("G\u00E9neros incluidos: 4")},
        SpanishTextCase{"one_track", [](SpanishTexts t) { return t.stationHistoryTrackCount(1); },
                        QStringLiteral("Canciones reproducidas: 1")},
        SpanishTextCase{"no_tracks", [](SpanishTexts t) { return t.stationHistoryTrackCount(0); },
                        QStringLiteral("Canciones reproducidas: 0")},
        SpanishTextCase{"million_tracks",
                        [](SpanishTexts t) { return t.stationHistoryTrackCount(1000000); },
                        QStringLiteral("Canciones reproducidas: 1000000")},
        SpanishTextCase{"owner_then_count",
                        [](SpanishTexts t) {
                            // Owner first, then count, the same order of arguments as for this key
                            // in the other languages' tables.
                            return t.spotifyTracksCount(QStringLiteral("Spotify"),
                                                        QStringLiteral("12"));
                        },
                        QStringLiteral("Spotify \u2022 12 pistas")},
        SpanishTextCase{"query_in_single_quotes",
                        [](SpanishTexts t) { return t.searchDidNotFind(QStringLiteral("Abba")); },
                        QStringLiteral("No se encontr\u00F3 nada para \u2018"
                                       "Abba\u2019.")},
        SpanishTextCase{"empty_query_in_double_quotes",
                        [](SpanishTexts t) { return t.allPlNotFound(QString()); },
                        QStringLiteral("No se encontr\u00F3 nada similar a \"\".")},
        SpanishTextCase{
            "name_in_double_quotes",
            [](SpanishTexts t) { return t.shareDeleteLinkMessage(QStringLiteral("Amigos")); },
            QStringLiteral("El enlace \"Amigos\" se eliminar\u00E1 "
                           "permanentemente.")},
        SpanishTextCase{"exclamation_then_address",
                        [](SpanishTexts t) {
                            // The address must come out unchanged, with its capital letters, after
                            // a single blank.
                            return t.shareInviteMessage(QStringLiteral("https://lirva.app/s/AbC"));
                        },
                        QStringLiteral("\u00A1Escucha m\u00FAsica conmigo! "
                                       "https://lirva.app/s/AbC")},
        SpanishTextCase{
            "existing_links_control",
            [](SpanishTexts t) { return t.shareControlExistingLinks(QStringLiteral("3")); },
            QStringLiteral("Enlaces existentes: 3. Elige uno o crea uno nuevo.")},
        SpanishTextCase{
            "existing_links_listen",
            [](SpanishTexts t) { return t.shareListenExistingLinks(QStringLiteral("3")); },
            QStringLiteral("Enlaces existentes: 3. Elige uno o crea uno nuevo.")},
        SpanishTextCase{"mode_title_of_the_table",
                        [](SpanishTexts t) { return t.shareLinksModeTitle(t.shareControlMode()); },
                        QStringLiteral("Enlaces: Control remoto")},
        SpanishTextCase{
            "count_first",
            [](SpanishTexts t) { return t.spotifyUnavailableCount(QStringLiteral("2")); },
            QStringLiteral("2 no disponible")},
        SpanishTextCase{"integer_count",
                        [](SpanishTexts t) { return t.stationSongSearchSkipped(5); },
                        QStringLiteral("Canciones conocidas omitidas: 5")},
        SpanishTextCase{"same_as_english_without_accessor",
                        spanishByKey("spotifyTotalCount", {"7"}), QStringLiteral("7 total")}),
    [](const ::testing::TestParamInfo<SpanishTextCase> &info) {
        return std::string(info.param.name);
    });

// Keys the Spanish table lacks show their English texts, arguments included;
// the English count forms are chosen for Spanish counts.
INSTANTIATE_TEST_SUITE_P(
    Absent, SpanishTextTest,
    ::testing::Values(
        SpanishTextCase{"fixed_text", [](SpanishTexts t) { return t.shareSong(); },
                        QStringLiteral("Share track")},
        SpanishTextCase{"not_in_the_table", spanishByKey("shareSong"), QStringLiteral("<absent>")},
        SpanishTextCase{
            "with_argument",
            [](SpanishTexts t) { return t.appleMusicStorefrontMismatch(QStringLiteral("ES")); },
            QStringLiteral("Your App Store region differs from your Apple Music "
                           "account\u2019s store: ES. Return to that store, then try "
                           "playback again.")},
        SpanishTextCase{"one_song", [](SpanishTexts t) { return t.artistReleaseSongCount(1); },
                        QStringLiteral("1 song")},
        SpanishTextCase{"no_songs", [](SpanishTexts t) { return t.artistReleaseSongCount(0); },
                        QStringLiteral("0 songs")},
        SpanishTextCase{"million_songs",
                        [](SpanishTexts t) { return t.artistReleaseSongCount(1000000); },
                        QStringLiteral("1000000 songs")}),
    [](const ::testing::TestParamInfo<SpanishTextCase> &info) {
        return std::string(info.param.name);
    });

// Every Spanish locale name finds the table, with or without a country.
struct SpanishLocaleCase {
    const char *name;
    LocaleId locale;
    // Keeps the country that was asked for, though the table is the same in each case.
    QString currentLocaleName;
};

void PrintTo(const SpanishLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class SpanishLocaleTest : public ::testing::TestWithParam<SpanishLocaleCase> {};

// Checks two separate things: which locale the catalogue reports as current, and whose wording the
// accessors give.
TEST_P(SpanishLocaleTest, SelectsTheSpanishTable) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    // Mexico must be reported as es_MX and not be cut down to "es" or replaced by es_ES.
    EXPECT_EQ(catalogue.currentLocaleName(), GetParam().currentLocaleName);
    // Tells Spanish from the English fallback, which the locale name alone could not do.
    EXPECT_EQ(texts.cancel(), u"Cancelar");
    // One text with an argument, to show that filling in also works for each of these locales.
    EXPECT_EQ(texts.stationHistoryTrackCount(2), u"Canciones reproducidas: 2");
}

// The first case has no country at all; the other three differ in nothing but the country.
INSTANTIATE_TEST_SUITE_P(
    Locales, SpanishLocaleTest,
    ::testing::Values(SpanishLocaleCase{"language_alone", LocaleId("es"), "es"},
                      SpanishLocaleCase{"spain", LocaleId("es", {}, "ES"), "es_ES"},
                      SpanishLocaleCase{"mexico", LocaleId("es", {}, "MX"), "es_MX"},
                      SpanishLocaleCase{"united_states", LocaleId("es", {}, "US"), "es_US"}),
    [](const ::testing::TestParamInfo<SpanishLocaleCase> &info) {
        return std::string(info.param.name);
    });

// No Spanish fixed text is empty or begins or ends with a blank.
TEST(SpanishTableTest, FixedTextsHaveCleanEnds) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId("es"), catalogue);
    // Counts the texts actually examined, for the check at the end.
    int fixedTexts = 0;
    for (const MessageKeyDef &spec : messageKeys()) {
        // Texts with arguments would need values to be filled in. Keys that are not in all locales
        // are skipped because a table may lack them, and the ASSERT below would then end the test.
        if (spec.argumentCount > 0 || !spec.inAllLocales) {
            continue;
        }
        const QString key =
            QString::fromLatin1(spec.key.data(), static_cast<qsizetype>(spec.key.size()));
        // Asks the catalogue and not an accessor, so a missing Spanish text is noticed instead of
        // being covered by English.
        const auto text = catalogue.findMessage(key, {});
        // Names the missing key and stops, since the following checks read the text.
        ASSERT_TRUE(text) << spec.key;
        ++fixedTexts;
        EXPECT_FALSE(text->isEmpty()) << spec.key;
        EXPECT_EQ(*text, text->trimmed()) << spec.key;
    }
    // Shows that the loop did not skip more than it should. Together with the 23 shared keys that
    // take arguments, the 401 make up the 424 entries expected of the other translated tables. A
    // new shared text without arguments raises both 401 and 424.
    EXPECT_EQ(fixedTexts, 401);
}

} // namespace
} // namespace lirva::app::l10n
