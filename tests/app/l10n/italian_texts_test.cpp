// The Italian table as compiled into the program, read through the catalogue
// with an Italian locale current. The expected texts are typed by hand from
// the Italian wording: line breaks, quotation marks, the two kinds of
// apostrophe and the two kinds of trailing dots must come out exactly; the
// arguments stand where the Italian wording puts them; the keys the table
// lacks show in English.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace lirva::app::l10n {
namespace {

// A row carries a function instead of a key, so one test body can serve accessors with and without
// arguments as well as keys looked up through italianByKey.
struct ItalianTextCase {
    const char *name;
    // Called inside the test body with texts that are already loaded. The rows are built earlier,
    // when no catalogue exists, so a row must describe the reading of a text and cannot hold the
    // result.
    std::function<QString(const CustomLocalization &)> text;
    QString expected;
};

// Found by GoogleTest through the namespace of the type. Printing the name keeps failure messages
// readable, as a std::function has no useful printed form.
void PrintTo(const ItalianTextCase &c, std::ostream *os) {
    *os << c.name;
}

// A key that no member reads, looked up in the current table; "<absent>"
// when the table lacks it.
std::function<QString(const CustomLocalization &)> italianByKey(const char *key,
                                                                MessageArguments arguments = {}) {
    // The lambda runs long after this function has returned. It keeps key as a bare pointer, so
    // callers must pass a string that lives on, such as the literals in the rows; the arguments
    // are moved into the closure, which owns them from then on.
    return [key, arguments = std::move(arguments)](const CustomLocalization &texts) {
        // Goes to the catalogue behind the texts, so no English fallback takes part. Replacing an
        // empty optional with "<absent>" gives a plain QString that a row can expect, as
        // "not_in_the_table" does, and that shows plainly in a failure for any other row.
        return texts.catalogue()
            .findMessage(QString::fromLatin1(key), arguments)
            .value_or(QStringLiteral("<absent>"));
    };
}

class ItalianTextTest : public ::testing::TestWithParam<ItalianTextCase> {};

// The three instantiations named Given, Arguments and Absent all run this one body; what a row
// tests depends on its function alone.
TEST_P(ItalianTextTest, ComesOutExactly) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(
        LocaleId(QStringLiteral("it"), {}, QStringLiteral("IT")), catalogue);
    // Asserted before the text is read, because with another locale current a wrong text would say
    // nothing about the Italian table. ASSERT ends the test at once, so the cause is reported
    // without a second, misleading failure.
    ASSERT_EQ(catalogue.currentLocaleName(), u"it_IT");
    EXPECT_EQ(GetParam().text(texts), GetParam().expected);
}

using ItalianTexts = const CustomLocalization &;

INSTANTIATE_TEST_SUITE_P(
    Given, ItalianTextTest,
    ::testing::Values(
        ItalianTextCase{"same_as_english", [](ItalianTexts t) { return t.album(); },
                        QStringLiteral("Album")},
        ItalianTextCase{"three_lines", [](ItalianTexts t) { return t.errorPlLoad(); },
                        QStringLiteral("Ops!\nSembra che tu sia offline.\nControlla la tua "
                                       "connessione.")},
        ItalianTextCase{"two_lines", italianByKey("errorWidgetText"),
                        QStringLiteral("Ops!\nQualcosa \u00E8 andato storto.")},
        ItalianTextCase{"two_lines_for_another_english_text", italianByKey("errorTopPlLoad"),
                        QStringLiteral("Ops!\nQualcosa \u00E8 andato storto.")},
        ItalianTextCase{"one_line_with_a_blank", [](ItalianTexts t) { return t.unknown_error(); },
                        QStringLiteral("Ops! Qualcosa \u00E8 andato storto.")},
        ItalianTextCase{"exception_text",
                        [](ItalianTexts t) { return t.unexpected_bearer_format_exception(); },
                        QStringLiteral("Errore imprevisto.\nIl report \u00E8 stato inviato allo "
                                       "sviluppatore.")},
        ItalianTextCase{"one_paragraph_without_path",
                        [](ItalianTexts t) { return t.audioQualityInstructions(); },
                        QStringLiteral("Per modificare la qualit\u00E0 audio in Musica, apri le "
                                       "sue impostazioni di riproduzione. Queste impostazioni non "
                                       "influiscono su Lirva. Al momento non \u00E8 possibile "
                                       "scegliere la qualit\u00E0 audio in Lirva.")},
        ItalianTextCase{"guillemets", [](ItalianTexts t) { return t.openNowPlaying(); },
                        QStringLiteral("Apri \u00ABIn riproduzione\u00BB")},
        ItalianTextCase{"ascii_apostrophes_as_quotes",
                        [](ItalianTexts t) { return t.recommendationAll(); },
                        QStringLiteral("Tutto 'Per te'")},
        ItalianTextCase{"straight_double_quotes_last",
                        italianByKey("shareCreateInviteFromLinksTab"),
                        QStringLiteral("Oppure crea un invito nella scheda \"Link\"")},
        ItalianTextCase{"typographic_apostrophes",
                        [](ItalianTexts t) { return t.audioQualityManagedByApple(); },
                        QStringLiteral("Apple Music gestisce la qualit\u00E0 audio in Lirva. Le "
                                       "impostazioni dell\u2019app Musica si applicano solo a "
                                       "quell\u2019app.")},
        ItalianTextCase{"ascii_apostrophe", [](ItalianTexts t) { return t.loginPermissionNote(); },
                        QStringLiteral("Apple ti chieder\u00E0 di consentire a Lirva l'accesso "
                                       "alla tua libreria musicale.")},
        ItalianTextCase{"ellipsis_character", italianByKey("liveActivityChecking"),
                        QStringLiteral("Verifica della disponibilit\u00E0\u2026")},
        ItalianTextCase{"three_full_stops", [](ItalianTexts t) { return t.connectingAppleMusic(); },
                        QStringLiteral("Caricamento di Apple Music...")},
        ItalianTextCase{"three_full_stops_and_apostrophe", italianByKey("updaterDownloading"),
                        QStringLiteral("Download dell\u2019aggiornamento...")},
        ItalianTextCase{"arrows", [](ItalianTexts t) { return t.remoteKeysOpenFailed(); },
                        QStringLiteral("Impossibile aprire le impostazioni. Apri Impostazioni "
                                       "macOS \u2192 Privacy e sicurezza \u2192 "
                                       "Accessibilit\u00E0 e abilita Lirva.")},
        ItalianTextCase{"web_domain", [](ItalianTexts t) { return t.plRecentHeader(); },
                        QStringLiteral("Le playlist che hai ascoltato in Lirva.app")},
        ItalianTextCase{"web_domain_where_english_names_nothing",
                        [](ItalianTexts t) { return t.currentEmpty(); },
                        QStringLiteral("Inizia ad ascoltare musica su Lirva.app")},
        ItalianTextCase{"addresses", italianByKey("spotifyLinkLabel"),
                        QStringLiteral("https://open.spotify.com/ o https://spotify.link/")},
        ItalianTextCase{"label_and_status", italianByKey("shareStatusPublishPermissionDenied"),
                        QStringLiteral("Sincronizzazione: negato (codice 103)")}),
    [](const ::testing::TestParamInfo<ItalianTextCase> &info) {
        // A name has to be unique within this list; the prefix Given keeps it apart from equal
        // names in the other two.
        return std::string(info.param.name);
    });

// These rows fix how values are written into the text: -4 keeps its sign and 1000000 gets no
// grouping marks. Two rows feed one table text into another, so shareUntitled gives "Senza
// titolo", which then stands between the quotes of shareDeleteLinkMessage. The two messages on
// existing links differ in Italian, "o" for control and "oppure" for listen, so each needs its own
// row; the French and German tables use one text for both.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ItalianTextTest,
    ::testing::Values(
        ItalianTextCase{"count_last_after_middle_dot",
                        [](ItalianTexts t) { return t.genresExcludedCount(3); },
                        QStringLiteral("Tutti i generi \u00B7 esclusi: 3")},
        ItalianTextCase{"negative_count_last",
                        [](ItalianTexts t) { return t.genresIncludedCount(-4); },
                        QStringLiteral("Generi inclusi: -4")},
        ItalianTextCase{"one_track", [](ItalianTexts t) { return t.stationHistoryTrackCount(1); },
                        QStringLiteral("Brani ascoltati: 1")},
        ItalianTextCase{"no_tracks", [](ItalianTexts t) { return t.stationHistoryTrackCount(0); },
                        QStringLiteral("Brani ascoltati: 0")},
        ItalianTextCase{"million_tracks",
                        [](ItalianTexts t) { return t.stationHistoryTrackCount(1000000); },
                        QStringLiteral("Brani ascoltati: 1000000")},
        ItalianTextCase{"owner_then_count",
                        [](ItalianTexts t) {
                            // Both arguments are text, so the compiler would accept them swapped.
                            // The expected result, "Spotify" before the dot and "12" after it, is
                            // what catches that.
                            return t.spotifyTracksCount(QStringLiteral("Spotify"),
                                                        QStringLiteral("12"));
                        },
                        QStringLiteral("Spotify \u2022 12 tracce")},
        ItalianTextCase{"empty_query_in_single_quotes",
                        [](ItalianTexts t) { return t.searchDidNotFind(QString()); },
                        QStringLiteral("Nessun risultato per \u2018\u2019.")},
        ItalianTextCase{"query_in_double_quotes",
                        [](ItalianTexts t) { return t.allPlNotFound(QStringLiteral("rock")); },
                        QStringLiteral("Non riesco a trovare nulla di simile a \"rock\".")},
        ItalianTextCase{
            "name_in_double_quotes",
            [](ItalianTexts t) { return t.shareDeleteLinkMessage(QStringLiteral("Amici")); },
            QStringLiteral("Il link \"Amici\" verr\u00E0 eliminato definitivamente.")},
        ItalianTextCase{"untitled_link",
                        [](ItalianTexts t) { return t.shareDeleteLinkMessage(t.shareUntitled()); },
                        QStringLiteral("Il link \"Senza titolo\" verr\u00E0 eliminato "
                                       "definitivamente.")},
        ItalianTextCase{
            "existing_links_control",
            [](ItalianTexts t) { return t.shareControlExistingLinks(QStringLiteral("2")); },
            QStringLiteral("Link esistenti: 2. Scegline uno o creane uno nuovo.")},
        ItalianTextCase{
            "existing_links_listen",
            [](ItalianTexts t) { return t.shareListenExistingLinks(QStringLiteral("2")); },
            QStringLiteral("Link esistenti: 2. Scegline uno oppure creane uno nuovo.")},
        ItalianTextCase{"mode_title_of_the_table",
                        [](ItalianTexts t) { return t.shareLinksModeTitle(t.shareListenMode()); },
                        QStringLiteral("Link: Ascolto condiviso")},
        ItalianTextCase{"count_first",
                        [](ItalianTexts t) { return t.spotifyLoadedCount(QStringLiteral("5")); },
                        QStringLiteral("5 caricato")},
        ItalianTextCase{
            "same_as_english_with_argument",
            [](ItalianTexts t) { return t.spotifyPlaylistFallback(QStringLiteral("37i9")); },
            QStringLiteral("Playlist 37i9")},
        ItalianTextCase{"without_accessor", italianByKey("updaterNewVersion", {"2.1.0"}),
                        QStringLiteral("Nuova versione: 2.1.0")}),
    [](const ::testing::TestParamInfo<ItalianTextCase> &info) {
        // The text after the last slash in the full name, as in
        // Arguments/ItalianTextTest.ComesOutExactly/one_track.
        return std::string(info.param.name);
    });

// Keys the Italian table lacks show their English texts, arguments included;
// the English count forms are chosen for Italian counts.
INSTANTIATE_TEST_SUITE_P(
    Absent, ItalianTextTest,
    ::testing::Values(
        ItalianTextCase{"fixed_text", [](ItalianTexts t) { return t.shareSong(); },
                        QStringLiteral("Share track")},
        ItalianTextCase{"not_in_the_table", italianByKey("shareSong"), QStringLiteral("<absent>")},
        ItalianTextCase{"with_argument", [](ItalianTexts t) { return t.authorSelectedCount(3); },
                        QStringLiteral("Selected: 3")},
        ItalianTextCase{
            "store_name",
            [](ItalianTexts t) { return t.appleMusicRestoreStore(QStringLiteral("Italia")); },
            QStringLiteral("Return to the Italia store")},
        ItalianTextCase{"one_song", [](ItalianTexts t) { return t.artistReleaseSongCount(1); },
                        QStringLiteral("1 song")},
        ItalianTextCase{"no_songs", [](ItalianTexts t) { return t.artistReleaseSongCount(0); },
                        QStringLiteral("0 songs")},
        ItalianTextCase{"million_songs",
                        [](ItalianTexts t) { return t.artistReleaseSongCount(1000000); },
                        QStringLiteral("1000000 songs")}),
    [](const ::testing::TestParamInfo<ItalianTextCase> &info) {
        // The rows above work as a pair at the start: "fixed_text" reads shareSong through its
        // accessor and gets English, while "not_in_the_table" looks up the same key directly and
        // gets "<absent>". The song counts cover both English forms, with 0 taking the plural: "0
        // songs", "1 song", "1000000 songs".
        return std::string(info.param.name);
    });

// Every Italian locale name finds the table, with or without a country.
struct ItalianLocaleCase {
    const char *name;
    LocaleId locale;
    // What the catalogue must report after loading, which can differ from the spelling in locale:
    // the region "ch" has to come back as "it_CH".
    QString currentLocaleName;
};

void PrintTo(const ItalianLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

// Needs its own class because the parameter is a locale row and not a text row.
class ItalianLocaleTest : public ::testing::TestWithParam<ItalianLocaleCase> {};

// Checks two separate things: which locale the catalogue calls current, and which table the texts
// come from. The region is kept in the name although all regions share one table.
TEST_P(ItalianLocaleTest, SelectsTheItalianTable) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(catalogue.currentLocaleName(), GetParam().currentLocaleName);
    // An accessor falls back to English when the table is not found, so an Italian word here is
    // the proof that it was.
    EXPECT_EQ(texts.cancel(), u"Annulla");
    // Repeats the check with an argument, so a count is known to go through the Italian wording
    // for every locale in the list.
    EXPECT_EQ(texts.stationHistoryTrackCount(2), u"Brani ascoltati: 2");
}

// With no region the name is plain "it", with no underscore left hanging. The last two rows differ
// in the case of the region and must give the same name, so a region in lower case is raised
// before it is reported.
INSTANTIATE_TEST_SUITE_P(
    Locales, ItalianLocaleTest,
    ::testing::Values(ItalianLocaleCase{"language_alone", LocaleId("it"), "it"},
                      ItalianLocaleCase{"italy", LocaleId("it", {}, "IT"), "it_IT"},
                      ItalianLocaleCase{"switzerland", LocaleId("it", {}, "CH"), "it_CH"},
                      ItalianLocaleCase{"lower_case_region", LocaleId("it", {}, "ch"), "it_CH"}),
    [](const ::testing::TestParamInfo<ItalianLocaleCase> &info) {
        // The locales "it_CH" and "it_ch" would be hard to tell apart in a report; the row name
        // says which spelling was given.
        return std::string(info.param.name);
    });

// No Italian fixed text is empty, begins or ends with a blank, holds two
// blanks in a row or a no-break space.
TEST(ItalianTableTest, FixedTextsHaveCleanBlanks) {
    // load is called below for its effect on this catalogue, which makes Italian current. The
    // returned texts are dropped on purpose, as the loop reads by key and needs no accessor.
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId("it"), catalogue);
    // Counts the texts really examined, because a loop that skipped every key would otherwise pass
    // without checking anything.
    int fixedTexts = 0;
    for (const MessageKeyDef &spec : messageKeys()) {
        // A text with arguments would need values, and those could bring in blanks of their own. A
        // key not marked for all locales may be absent from the Italian table, which the assertion
        // below would report as an error.
        if (spec.argumentCount > 0 || !spec.inAllLocales) {
            continue;
        }
        // The key is read by pointer and length, so it need not end in a null character. The cast
        // turns the unsigned size into the signed type Qt expects.
        const QString key =
            QString::fromLatin1(spec.key.data(), static_cast<qsizetype>(spec.key.size()));
        const auto text = catalogue.findMessage(key, {});
        // Has to come before the checks that follow, since dereferencing an empty optional is
        // undefined. A missing key ends the whole test here, whereas the blank checks let the loop
        // go on and report each faulty text.
        ASSERT_TRUE(text) << spec.key;
        ++fixedTexts;
        // Needed beside the next check: an empty text equals its trimmed form and would pass
        // there.
        EXPECT_FALSE(text->isEmpty()) << spec.key;
        // trimmed takes whitespace off both ends, line breaks included, so a text ending in a line
        // break fails too. Breaks inside a text, as in "Ops!\nQualcosa", are left alone.
        EXPECT_EQ(*text, text->trimmed()) << spec.key;
        EXPECT_FALSE(text->contains(u"  ")) << spec.key;
        // Looks just like a blank when printed, so it is tested by its code, U+00A0. This is a
        // rule for Italian alone: the French table needs the character, for example before the
        // question mark of shareDeleteLinkTitle.
        EXPECT_FALSE(text->contains(QChar(0x00A0))) << spec.key;
    }
    // An exact number, so adding or removing a key that is marked for all locales and takes no
    // arguments means changing it here as well.
    EXPECT_EQ(fixedTexts, 401);
}

} // namespace
} // namespace lirva::app::l10n
