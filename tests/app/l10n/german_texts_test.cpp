// The German table as compiled into the program, checked against texts typed
// by hand: line breaks, German quotation marks, ellipsis against three full
// stops, dashes and arrows must come out exactly; arguments must land in the
// German word order; keys the table lacks show in English; every German
// locale name finds the one German table.
#include "app/l10n/custom_localization.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace {

// A catalogue reading the compiled tables, with German (Germany) loaded.
struct GermanCatalogue {
    // Has to be declared before texts, whose initialiser passes it to load; C++ initialises
    // members in declaration order, whatever order the initialisers appear to suggest.
    MessageCatalogue catalogue;
    // The middle argument of the locale is left empty. Loading here, in a member initialiser,
    // means a test that declares a GermanCatalogue already has German current on its next line.
    CustomLocalization texts = CustomLocalization::load(
        LocaleId(QStringLiteral("de"), std::nullopt, QStringLiteral("DE")), catalogue);
};

// Holds a key, not an accessor call, so a text can be tested by its table entry alone. Keys that
// need arguments do not fit, since the lookup passes an empty list.
struct GermanTextCase {
    const char *name;
    // Decoded as Latin-1 by the test, which is exact for the plain ASCII keys used in the rows.
    const char *key;
    QString expected;
};

// Prints the row's name in failure messages; GoogleTest would otherwise dump the bytes of the
// struct, pointers included.
void PrintTo(const GermanTextCase &c, std::ostream *os) {
    *os << c.name;
}

class GermanTextTest : public ::testing::TestWithParam<GermanTextCase> {};

TEST_P(GermanTextTest, ComesOutExactly) {
    // Built anew for each row, so no row depends on what another one loaded and any of them can be
    // run alone.
    GermanCatalogue german;
    // An absent key gives an empty optional, which equals no text, so a gap in the German table
    // cannot pass by way of the English fallback.
    EXPECT_EQ(german.catalogue.findMessage(QString::fromLatin1(GetParam().key), {}),
              GetParam().expected);
}

// German quotation marks open low with U+201E and close high with U+201C, the character that opens
// a quotation in English; U+201D at the end would be wrong here. Likewise liveActivityChecking
// ends in the single character U+2026 while connectingAppleMusic ends in three full stops.
// errorWidgetText and errorTopPlLoad are separate keys with equal texts, so a change to one of
// them does not call for a change to the other row.
INSTANTIATE_TEST_SUITE_P(
    Texts, GermanTextTest,
    ::testing::Values(
        GermanTextCase{"three_lines_formal", "errorPlLoad",
                       QStringLiteral("Ups!\nSieht so aus, als wären Sie offline.\n"
                                      "Überprüfen Sie Ihre Verbindung.")},
        GermanTextCase{"two_lines", "errorWidgetText",
                       QStringLiteral("Hoppla!\nEtwas ist schiefgelaufen.")},
        GermanTextCase{"two_lines_shared_by_error_keys", "errorTopPlLoad",
                       QStringLiteral("Hoppla!\nEtwas ist schiefgelaufen.")},
        GermanTextCase{"report_sent", "unexpected_bearer_format_exception",
                       QStringLiteral("Unerwarteter Fehler.\nBericht wurde an den Entwickler "
                                      "gesendet.")},
        GermanTextCase{"german_quotes_at_end", "audioQualityChange",
                       QStringLiteral("Klangeinstellungen in der App \u201EMusik\u201C")},
        GermanTextCase{"german_quotes_first", "openNowPlaying",
                       QStringLiteral("\u201EJetzt läuft\u201C öffnen")},
        GermanTextCase{
            "german_quotes_formal", "shareCreateInviteFromLinksTab",
            QStringLiteral("Oder erstellen Sie eine Einladung im Tab \u201ELinks\u201C")},
        GermanTextCase{"ellipsis_character", "liveActivityChecking",
                       QStringLiteral("Verfügbarkeit wird geprüft\u2026")},
        GermanTextCase{"three_full_stops", "connectingAppleMusic",
                       QStringLiteral("Apple Music wird geladen...")},
        GermanTextCase{"en_dash", "introDevicesDescription",
                       QStringLiteral("Überspringe Songs von einem anderen Gerät aus \u2013 oder "
                                      "lass die Familie auswählen.")},
        GermanTextCase{"arrows_and_ampersand", "remoteKeysOpenFailed",
                       QStringLiteral("Einstellungen konnten nicht geöffnet werden. Öffne "
                                      "macOS-Einstellungen \u2192 Datenschutz & Sicherheit "
                                      "\u2192 Bedienungshilfen und aktiviere Lirva.")},
        GermanTextCase{"straight_apostrophes_as_quotes", "recommendationAll",
                       QStringLiteral("Alle 'Für dich'")},
        GermanTextCase{"hyphen_as_empty_value", "shareStatusPublishIdle",
                       QStringLiteral("Sync: -")},
        GermanTextCase{"parentheses_and_figures", "shareStatusPublishPermissionDenied",
                       QStringLiteral("Sync: verweigert (Code 103)")},
        GermanTextCase{"web_domain_after_article", "albumRecentHeader",
                       QStringLiteral("Alben, die du in der Lirva.app gehört hast")},
        GermanTextCase{"web_domain_mid_sentence", "currentEmpty",
                       QStringLiteral("Jetzt Musik in Lirva.app hören")},
        GermanTextCase{"link_addresses", "spotifyLinkLabel",
                       QStringLiteral("https://open.spotify.com/ oder https://spotify.link/")},
        GermanTextCase{"same_as_english", "navigationHighlights", QStringLiteral("HIGHLIGHTS")},
        GermanTextCase{"companion_app", "outputVolumeInstallPexa",
                       QStringLiteral("Installiere Pexa, um diesen Ausgang zu steuern")}),
    [](const ::testing::TestParamInfo<GermanTextCase> &info) {
        // The suffix comes from the row, so one text can be picked with a filter such as
        // *ComesOutExactly/en_dash.
        return std::string(info.param.name);
    });

TEST(GermanMessageTest, PutsArgumentsInGermanOrder) {
    GermanCatalogue german;
    const CustomLocalization &t = german.texts;
    // The number ends the text in this line and the next, after a colon, so the wording around it
    // is the same for any count.
    EXPECT_EQ(t.genresExcludedCount(3), QStringLiteral("Alle Genres \u00B7 ausgeschlossen: 3"));
    EXPECT_EQ(t.genresIncludedCount(3), QStringLiteral("Einbezogene Genres: 3"));
    EXPECT_EQ(t.spotifyTracksCount(QStringLiteral("Spotify"), QStringLiteral("12")),
              QStringLiteral("Spotify \u2022 12 Titel"));
    // The argument stands before the closing verb "entspricht", so this fails if the value is
    // merely appended to the sentence. The quotes around it are ASCII, not the low and high German
    // ones.
    EXPECT_EQ(t.allPlNotFound(QStringLiteral("Rock")),
              QStringLiteral("Konnte nichts finden, das \"Rock\" entspricht."));
    EXPECT_EQ(t.shareDeleteLinkMessage(QStringLiteral("Freunde")),
              QStringLiteral("Link \"Freunde\" wird dauerhaft gelöscht."));
    // A null query leaves U+2018 and U+2019 side by side: the sentence keeps its shape and shows
    // no placeholder.
    EXPECT_EQ(t.searchDidNotFind(QString()),
              QStringLiteral("Für \u2018\u2019 wurde nichts gefunden."));
    // Looked up by key with its argument list given directly. The optional must hold the finished
    // text, with "R-7" already in place after the colon.
    EXPECT_EQ(german.catalogue.findMessage(QStringLiteral("spotifyRedirectUriError"), {"R-7"}),
              QStringLiteral("Prüfen Sie die Redirect-URI im Spotify-Dashboard: R-7"));
}

TEST(GermanMessageTest, CountsHaveOneFormForEveryNumber) {
    GermanCatalogue german;
    const CustomLocalization &t = german.texts;
    // 0 and 1 are where a singular form would show up. 21 ends in 1, which some languages, Russian
    // among them, treat like 1, so it would reveal a plural rule that looks at the last digit.
    EXPECT_EQ(t.stationHistoryTrackCount(0), QStringLiteral("Gespielte Songs: 0"));
    EXPECT_EQ(t.stationHistoryTrackCount(1), QStringLiteral("Gespielte Songs: 1"));
    EXPECT_EQ(t.stationHistoryTrackCount(21), QStringLiteral("Gespielte Songs: 21"));
}

TEST(GermanMessageTest, ExistingLinksReadAlikeInBothModes) {
    GermanCatalogue german;
    const CustomLocalization &t = german.texts;
    // This text is spelled out and the listening one is then compared with it. Both steps are
    // needed: the first fixes the wording, the second ties the two modes together.
    EXPECT_EQ(t.shareControlExistingLinks(QStringLiteral("2")),
              QStringLiteral("Vorhandene Links: 2. Wähle einen aus oder erstelle einen neuen."));
    EXPECT_EQ(t.shareListenExistingLinks(QStringLiteral("2")),
              t.shareControlExistingLinks(QStringLiteral("2")));
    // An argument with an umlaut and a blank inside must arrive whole after the colon.
    EXPECT_EQ(t.shareLinksModeTitle(QStringLiteral("Gemeinsam hören")),
              QStringLiteral("Links: Gemeinsam hören"));
}

// The 51 keys only the English and Russian tables hold show in English, the
// count keys with the English forms.
TEST(GermanMessageTest, KeysTheTableLacksShowInEnglish) {
    GermanCatalogue german;
    const CustomLocalization &t = german.texts;
    // The lookup gives nothing even though a fitting argument is supplied, so it is the missing
    // entry that decides. The accessor in the next line then builds the English text with the same
    // number.
    EXPECT_EQ(german.catalogue.findMessage(QStringLiteral("authorSelectedCount"), {3}),
              std::nullopt);
    EXPECT_EQ(t.authorSelectedCount(3), QStringLiteral("Selected: 3"));
    EXPECT_EQ(t.artistReleaseSongCount(1), QStringLiteral("1 song"));
    EXPECT_EQ(t.artistReleaseSongCount(4), QStringLiteral("4 songs"));
    EXPECT_EQ(
        t.shareQuickDisconnectFirst(),
        QStringLiteral("Disconnect from the current session before joining another invitation."));
    // Only the sentence falls back to English; the argument is inserted as given, so the German
    // country name stays.
    EXPECT_EQ(t.appleMusicRestoreStore(QStringLiteral("Deutschland")),
              QStringLiteral("Return to the Deutschland store"));
}

struct GermanLocaleCase {
    const char *name;
    // Given to load as it stands, so a row controls which parts of the locale are present.
    LocaleId locale;
};

void PrintTo(const GermanLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

// Separate from GermanTextTest because its rows are of another type, and a fixture takes one
// parameter type.
class GermanLocaleTest : public ::testing::TestWithParam<GermanLocaleCase> {};

TEST_P(GermanLocaleTest, FindsTheGermanTable) {
    // Declared before texts so that it is destroyed after it. GermanCatalogue is no use here, as
    // it settles the region itself.
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(texts.cancel(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(texts.loading(), QStringLiteral("Wird geladen..."));
    // The label is the full word "Synchronisieren", while shareStatusPublishIdle above begins with
    // "Sync". The direct lookup shows that the German table itself answered.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("shareStatusPublishOk"), {}),
              QStringLiteral("Synchronisieren: OK"));
}

// Austria and Switzerland have no expectations of their own: all four rows must give the same
// three texts, so a regional German table with other wording would make this test fail.
INSTANTIATE_TEST_SUITE_P(
    Locales, GermanLocaleTest,
    ::testing::Values(GermanLocaleCase{"austria", LocaleId(QStringLiteral("de"), std::nullopt,
                                                           QStringLiteral("AT"))},
                      GermanLocaleCase{"germany", LocaleId(QStringLiteral("de"), std::nullopt,
                                                           QStringLiteral("DE"))},
                      GermanLocaleCase{"switzerland", LocaleId(QStringLiteral("de"), std::nullopt,
                                                               QStringLiteral("CH"))},
                      GermanLocaleCase{"language_alone", LocaleId(QStringLiteral("de"))}),
    [](const ::testing::TestParamInfo<GermanLocaleCase> &info) {
        // Without this generator the four cases would be numbered 0 to 3, and a failure would not
        // say which country it concerns.
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
